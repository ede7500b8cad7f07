// File access of the compiler on disk, through the buffered file unit: source lines, whole
// compiled files, and the delete and rename steps that replace an output file.
#pragma once

#include "compiler/source.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kov {
struct BufferedFile;
}

namespace kov::compiler {

// Makes a file opened for reading end its lines at LF, so that both CR LF and LF files read
// line by line (a CR before the LF is removed by the reader of the line).
void UseLineFeedLines(BufferedFile& file);

// Opens source files on disk (names resolved ignoring case where the file system keeps it).
class DiskSources : public SourceOpener
{
public:
    std::unique_ptr<LineSource> Open(const std::string& name) override;
};

// Whole-file operations; each returns 0 or a DOS error number.
int ReadWholeFile(const std::string& name, std::vector<std::uint8_t>& bytes);
int WriteWholeFile(const std::string& name, const std::vector<std::uint8_t>& bytes);
// Writes the parts one after the other as the whole file.
int WriteWholeFile(const std::string& name, std::span<const std::span<const std::uint8_t>> parts);
int WriteTextFile(const std::string& name, const std::vector<std::string>& lines);
bool FileIsThere(const std::string& name);
int RemoveFile(const std::string& name);
// Replaces target by the file `working`: the old target is deleted only once the working
// file is complete, then the working file takes its name.
int ReplaceFile(const std::string& working, const std::string& target);

// A text file written line by line (the log file).
class TextFileWriter
{
public:
    TextFileWriter();
    ~TextFileWriter();
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;
    bool Create(const std::string& name);
    bool IsOpen() const { return file_ != nullptr; }
    void WriteLine(const std::string& line);
    void Close();

private:
    struct Block;
    std::unique_ptr<Block> file_;
};

} // namespace kov::compiler
