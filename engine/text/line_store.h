// The primitive line operations on a window's buffer: find, read, replace, insert, delete and
// erase lines.
#pragma once

#include "common/text_string.h"
#include "engine/text/text_types.h"
#include "engine/text/vm.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kov::text {

struct LineRecordHeader;
struct WindowRecord;

// Longest line text in a working string.
inline constexpr int kMaxLineLength = 2048;

// A line found by FindLine.
struct FoundLine
{
    VmHandle handle; // nil for an empty buffer
    LineNumber number;
};

// Finds line n of the window's buffer (reading more of its file when needed) and makes it the
// cached position. The number found is lower than asked when the buffer has fewer lines.
FoundLine FindLine(LineNumber line, int window);
// Copies line n in in-editing form into text; empty when the line does not exist.
void GetLine(TextString& text, LineNumber line, int window);
// Line n as a standard string in in-editing form (for callers outside the engine's strings).
std::string GetLineText(LineNumber line, int window);
// Replaces line n's text (given in in-editing form), creating lines up to n when the buffer is
// shorter. False when the buffer is read only or memory ran out (the line is unchanged).
bool PutLine(std::string_view text, LineNumber line, int window, bool recordUndo);
// Inserts count empty lines so that the first has number n, padding a shorter buffer.
bool InsertLines(LineNumber line, std::int32_t count, int window, bool recordUndo);
// Deletes count lines from line n, adjusting cursor, marks and block.
void DeleteLines(LineNumber line, std::int32_t count, int window, bool recordUndo,
                 bool recordBlock);
// True when the whole file is in memory and the current window's cursor is past the last line
// or on the last line beyond its end.
bool AtEof();
// Frees all lines of the current buffer.
void EraseLines();
// Frees all lines of the window's buffer.
void EraseLines(int window);
// Closes the buffer's source file, discards its undo records and erases its lines, keeping the
// other buffer fields.
void BufferEraseNoReset(int window);

// The flags byte and attribute of line n (0 when it does not exist).
std::uint8_t LineFlags(LineNumber line, int window);
std::uint8_t LineAttribute(LineNumber line, int window);
// Sets the flags byte or attribute of line n; nothing when it does not exist.
void SetLineFlags(LineNumber line, int window, std::uint8_t flags);
void SetLineAttribute(LineNumber line, int window, std::uint8_t attribute);

// True when text contains the page-break string.
bool IsPageBreak(std::string_view text);

// Reads lines of a window's buffer one after another, as FindLine and the line record give
// them, without a search from the cached position for each: a line next to the one read before
// is reached through its link, and lines on the same page without locking again. The page of
// the line read last stays locked until the next read or the reader's end, so the reader must
// not outlive the operation that made it. The buffer's cached position follows the reader as it
// would follow FindLine.
class LineReader
{
public:
    explicit LineReader(int window) : windowNumber_(window) {}
    ~LineReader() { Release(); }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The stored text of line n, valid until the next call; false when line n does not exist.
    bool Stored(LineNumber n, std::string_view& text);
    // Moves on over at most `most` lines that follow the line read last on its page, as Stored
    // would for each; how many.
    std::int32_t SkipOnPage(std::int32_t most);
    // Lets the page of the line read last go.
    void Release();
    // The data area of the page that holds the line read last (locked while the reader holds
    // it), and its page number; valid after a successful Stored.
    std::string_view PageData() const;
    std::uint16_t Page() const { return held_.page; }
    // How often the reader had to find a line through FindLine: a change tells that the buffer
    // may have changed in between.
    std::uint32_t Finds() const { return finds_; }

private:
    // Moves to the neighbour of the line held, when the buffer still stands there; false when
    // the way through FindLine must be taken.
    bool Step(LineNumber n);

    int windowNumber_;
    const WindowRecord* window_ = nullptr;
    bool highlighting_ = false;
    VmHandle held_;
    LineNumber number_;
    const LineRecordHeader* record_ = nullptr;
    std::uint32_t finds_ = 0;
};

} // namespace kov::text
