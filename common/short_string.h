// Length-prefixed strings of up to 255 characters and the operations the engine applies to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kov {

// The byte that pads a tab up to its tab stop in the in-editing form of a line.
inline constexpr unsigned char kFillerByte = 255;

// True for the characters that count as blank at the end of a line: space, tab and filler.
inline bool IsBlankChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u == ' ' || u == '\t' || u == kFillerByte;
}

// The upper case of an ASCII letter a..z; every other byte, ASCII or not, comes back as it is.
// Names, keys and case-insensitive comparisons all follow this one rule, whatever the C locale.
constexpr char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// a and b hold the same characters once a..z are upper-cased.
inline bool SameTextIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) {
            return false;
        }
    }
    return true;
}

// a and b hold the same characters. Names and tokens are short, so a plain loop beats the call
// to memcmp that comparing views makes.
inline bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// A short string: one length byte followed by up to 255 characters, without terminator.
// The layout is exactly those 256 bytes, so the record can sit in memory that macros see.
struct ShortString
{
    static constexpr std::size_t kCapacity = 255;

    std::uint8_t length = 0;
    char chars[kCapacity] = {};

    ShortString() = default;
    // Builds from text, cut at maximum (at most 255) characters.
    explicit ShortString(std::string_view text, std::size_t maximum = kCapacity)
    {
        Assign(text, maximum);
    }

    // Replaces the contents with text, cut at maximum (at most 255) characters.
    void Assign(std::string_view text, std::size_t maximum = kCapacity);
    // Appends text as far as room is left below maximum (at most 255).
    void Append(std::string_view text, std::size_t maximum = kCapacity);
    // Appends one character when there is room.
    void Append(char c);
    // Sets the length, cut at 255; new characters are whatever the storage holds.
    void Resize(std::size_t newLength);
    void Clear() { length = 0; }

    std::size_t Size() const { return length; }
    bool Empty() const { return length == 0; }
    char* Data() { return chars; }
    const char* Data() const { return chars; }
    // 1-based character access; position must lie in 1..length.
    char& At(std::size_t position) { return chars[position - 1]; }
    char At(std::size_t position) const { return chars[position - 1]; }

    std::string_view View() const { return std::string_view(chars, length); }
    std::string Str() const { return std::string(chars, length); }
    operator std::string_view() const { return View(); }
};
static_assert(sizeof(ShortString) == 256);

// Upper-cases a..z; other characters are unchanged.
void StrUpper(ShortString& s);
// Drops trailing spaces, tabs and filler bytes.
void StrTrimRight(ShortString& s);
// Turns every space into the digit 0 (for zero-padded numbers).
void StrBlanksToZeros(ShortString& s);
// Counts the words separated by spaces.
int StrWordCount(const ShortString& s);
// True when both strings have the same length and characters.
bool StrEquals(const ShortString& s, const ShortString& other);

// The same operations over std::string, for code that keeps short texts in standard strings.
void StrUpper(std::string& s);
// A copy of text with a..z upper-cased.
std::string UpperCase(std::string_view text);
void StrTrimRight(std::string& s);
void StrBlanksToZeros(std::string& s);
int StrWordCount(std::string_view s);

} // namespace kov
