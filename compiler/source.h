// Where the reader gets its lines from: an opener that turns a file name into a line source,
// with an in-memory implementation for tests and the fuzz target.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace kov::compiler {

// Longest line the reader keeps; longer lines are split into pieces of this length.
inline constexpr std::size_t kMaxLineLength = 2048;

// A file open for reading line by line.
class LineSource
{
public:
    virtual ~LineSource() = default;
    // Reads the next line without its terminator into line; false at the end of the file or
    // on a read error (which the reader treats as the end).
    virtual bool ReadLine(std::string& line) = 0;
};

// A byte stream read in blocks (a file, or memory in tests).
class ByteStream
{
public:
    virtual ~ByteStream() = default;
    // Reads up to capacity bytes into buffer; got is 0 at the end. False on a read error.
    virtual bool Read(char* buffer, std::size_t capacity, std::size_t& got) = 0;
};

// Splits a byte stream into lines ending in LF, reading it in large blocks. A line longer than
// kMaxLineLength comes in pieces of that length; CRs at the end of a line are removed, and at
// the end of the stream a last line without LF loses one trailing Ctrl-Z (a Ctrl-Z alone is no
// line). A read error ends the lines, dropping the line it interrupted.
class BlockLineSource : public LineSource
{
public:
    static constexpr std::size_t kDefaultBlock = 64 * 1024;
    explicit BlockLineSource(std::unique_ptr<ByteStream> stream,
                             std::size_t blockSize = kDefaultBlock);
    bool ReadLine(std::string& line) override;

private:
    bool Refill();

    std::unique_ptr<ByteStream> stream_;
    std::string block_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool finished_ = false;
    bool failed_ = false;
};

// Opens source files by name.
class SourceOpener
{
public:
    virtual ~SourceOpener() = default;
    // The open file, or nullptr when it cannot be opened.
    virtual std::unique_ptr<LineSource> Open(const std::string& name) = 0;
};

// Splits a text held in memory into lines ending in LF or CR LF.
class MemoryLineSource : public LineSource
{
public:
    explicit MemoryLineSource(std::string_view text) : text_(text) {}
    bool ReadLine(std::string& line) override;

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Source files held in memory, looked up by name ignoring ASCII case.
class MemorySources : public SourceOpener
{
public:
    void Add(const std::string& name, std::string text);
    std::unique_ptr<LineSource> Open(const std::string& name) override;

private:
    std::map<std::string, std::string> files_;
};

} // namespace kov::compiler
