// Long strings (16-bit length and capacity, up to 65535 characters) and their operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/short_string.h"

namespace kov {

// The capacity of working line strings, macro string values and the interpreter's registers.
inline constexpr std::uint16_t kTextStringWorkingCapacity = 2048;
// The longest in-editing line that tab expansion produces.
inline constexpr std::uint16_t kExpandedLineMaximum = 2049;
// The character that marks a tab stop in a format line.
inline constexpr char kTabStopChar = 16;

// A long string record: a 16-bit current length, a 16-bit capacity and then the characters,
// without terminator. The characters follow the 4-byte header directly in memory, so the record
// is exactly 4 + capacity bytes wherever it is placed. A bare TextString is never constructed
// or copied on its own: use TextBuffer<N> (owning storage) or TextString::Place (external block).
class TextString
{
public:
    // Lays a record of the given capacity out in a caller block of at least 4 + capacity bytes,
    // empty, and returns it. The block must be 2-byte aligned.
    static TextString* Place(void* block, std::uint16_t capacity);
    // Views a record that already sits in a block (length and capacity as stored).
    static TextString* At(void* block) { return static_cast<TextString*>(block); }
    static const TextString* At(const void* block) { return static_cast<const TextString*>(block); }

    std::uint16_t Length() const { return length_; }
    std::uint16_t Capacity() const { return capacity_; }
    bool Empty() const { return length_ == 0; }
    char* Data() { return reinterpret_cast<char*>(this) + sizeof(TextString); }
    const char* Data() const { return reinterpret_cast<const char*>(this) + sizeof(TextString); }
    // 1-based character access; position must lie in 1..Length().
    char& operator[](int position) { return Data()[position - 1]; }
    char operator[](int position) const { return Data()[position - 1]; }

    // Sets the length, cut at the capacity; new characters are whatever the storage holds.
    void SetLength(std::size_t length);
    void Clear() { length_ = 0; }
    // Replaces the contents with text, cut at the capacity.
    void Assign(std::string_view text);

    std::string_view View() const { return std::string_view(Data(), length_); }
    std::string Str() const { return std::string(Data(), length_); }
    operator std::string_view() const { return View(); }

protected:
    explicit TextString(std::uint16_t capacity) : length_(0), capacity_(capacity) {}
    TextString(const TextString&) = default;
    TextString& operator=(const TextString&) = default;
    ~TextString() = default;

private:
    std::uint16_t length_;
    std::uint16_t capacity_;
};
static_assert(sizeof(TextString) == 4);

// A long string that owns storage for N characters.
template <std::uint16_t N> class TextBuffer : public TextString
{
public:
    TextBuffer() : TextString(N) {}
    explicit TextBuffer(std::string_view text) : TextString(N) { Assign(text); }
    TextBuffer(const TextBuffer& other) : TextString(N) { Assign(other.View()); }
    TextBuffer& operator=(const TextBuffer& other)
    {
        Assign(other.View());
        return *this;
    }
    TextBuffer& operator=(std::string_view text)
    {
        Assign(text);
        return *this;
    }

private:
    char storage_[N];
};

// The common working form: a line string of capacity 2048.
using WorkingText = TextBuffer<kTextStringWorkingCapacity>;
static_assert(sizeof(WorkingText) == 4 + kTextStringWorkingCapacity);

// Source texts are taken as string views: a TextString or ShortString converts implicitly.
// Positions are 1-based; a source may overlap the destination.

// Copies source, cut at the destination's capacity.
void TsCopy(TextString& destination, std::string_view source);
// The count characters of source from position, cut at the source's end and the destination's
// capacity; empty for a position of 0 or less or past the end.
void TsSub(TextString& destination, std::string_view source, int position, int count);
// The same into a short string (cut at 255).
void TsSubToShort(ShortString& destination, std::string_view source, int position, int count);
// Inserts text before position (appends when position is past the end); nothing when the
// result would exceed the capacity or position is 0 or less.
void TsInsert(TextString& destination, std::string_view text, int position);
// Deletes count characters from position (cut at the end); nothing for a position of 0 or less
// or past the end.
void TsDelete(TextString& s, int position, int count);
// Appends source, cut at the capacity.
void TsAppend(TextString& destination, std::string_view source);
// Appends one character when there is room.
void TsAppendChar(TextString& s, char c);
// Conversions, cut at the capacity or at maximum (at most 255).
void TsFromShort(TextString& destination, const ShortString& source);
void TsToShort(ShortString& destination, std::string_view source, int maximum);
// Byte-wise comparison (bytes unsigned), then by length: -1, 0 or 1.
int TsCompare(std::string_view a, std::string_view b);
// Position of the first occurrence of needle lying wholly inside text[start..end] (1-based,
// end inclusive and cut at the text's end), 0 when none or when needle is empty.
int TsPos(std::string_view needle, std::string_view text, int start, int end);
// Position of the first occurrence of c in text[start..end], 0 when none.
int TsCharPos(char c, std::string_view text, int start, int end);
// Extends the string to length (cut at the capacity) with c; nothing when already as long.
void TsFill(TextString& s, char c, int length);
// Drops trailing spaces, tabs and filler bytes.
void TsTrimRight(TextString& s);
// A string made only of spaces, tabs and filler bytes becomes empty.
void TsBlankToEmpty(TextString& s);
// Drops leading spaces and trailing blanks, then reduces every run of spaces to one space.
void TsNormalizeSpaces(TextString& s);
// a..z to A..Z, or A..Z to a..z; other characters unchanged.
void TsUpper(TextString& s);
void TsLower(TextString& s);
// Turns the stored form into the in-editing form: each tab is followed by filler bytes
// (keepTabs) or replaced by spaces up to the next tab stop of formatLine (column k is a stop
// when formatLine's character k is 16; past its end nothing is filled). column (1-based) moves
// right by the fill inserted before it. The result is cut at the capacity and at 2049.
void TsExpandTabs(TextString& s, std::string_view formatLine, int& column, bool keepTabs);
// Turns the in-editing form back into the stored form: filler bytes that follow a tab or a
// filler are removed and column moves left by those removed before it.
void TsCollapseTabs(TextString& s, int& column);
// Each tab and the fillers after it become spaces.
void TsTabsToSpaces(TextString& s);
// Every zero byte becomes a space.
void TsZerosToSpaces(TextString& s);
// With position 0: leading and trailing filler bytes become spaces. Otherwise the fillers from
// position up to the first other character become spaces.
void TsFillersToSpaces(TextString& s, int position);
// Fills the string to its capacity with an indentation: with tabs and a format line, fillers
// with a tab at column 1 and at every tab stop; with tabs and no format line (empty), tabs;
// otherwise spaces.
void TsIndentLine(TextString& s, bool tabs, std::string_view formatLine);

} // namespace kov
