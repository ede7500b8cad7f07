// The packed word-list format of the spelling dictionaries: how words are coded against the word
// before them, the letter index, accent folding, and the OEM letters the format stores.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kov::shell {

// The longest word a dictionary holds; longer words are cut.
inline constexpr std::size_t kMaxWordLength = 80;

// The letter index: 26 x 26 little-endian 32-bit file offsets at the start of a packed list.
inline constexpr std::size_t kIndexLetters = 26;
inline constexpr std::size_t kIndexSize = kIndexLetters * kIndexLetters * 4;
static_assert(kIndexSize == 2704);

// First bytes of a packed entry.
inline constexpr std::uint8_t kOneLetterFlag = 0x80; // with bit 7: the one-letter word b - 128
inline constexpr std::uint8_t kPluralCode = 33;      // the previous word with "s" appended
inline constexpr std::uint8_t kMaxKeptPrefix = 80;   // 0..80 except 33: keep that many characters
inline constexpr std::uint8_t kEndOfList = 127;      // 81..127 end the list; this one is written
// Code bytes: bit 7 marks the word's last code byte.
inline constexpr std::uint8_t kLastCodeFlag = 0x80;

// The accented letters 128..170 of the OEM character set, which code bytes 48..90 stand for.
inline constexpr unsigned char kFirstOemLetter = 128;
inline constexpr unsigned char kLastOemLetter = 170;

// What each code byte (bit 7 cleared) appends to the word: a fixed text or one character; the
// code 0, which ends the word, appends nothing.
struct CodeText
{
    char text[4];
    std::uint8_t length;
};
extern const std::array<CodeText, 128> kCodeTexts;

// Writes what code (bit 7 ignored) appends to out (always 4 bytes written, the rest unused) and
// returns its length, 0..4.
inline std::size_t CodeExpansion(std::uint8_t code, char out[4])
{
    const CodeText& e = kCodeTexts[code & 0x7F];
    std::memcpy(out, e.text, 4);
    return e.length;
}

// The suffix texts that single code bytes stand for, with their codes, longest first.
struct SuffixCode
{
    std::string_view text;
    std::uint8_t code;
};
inline constexpr SuffixCode kSuffixCodes[] = {
    {"able", 94}, {"ing", 35}, {"ent", 36}, {"ion", 37}, {"ive", 41},
    {"ed", 34},   {"ly", 38},  {"or", 40},  {"er", 42},  {"at", 43},
};

// The code byte (bit 7 cleared) that stands for character c on its own, or -1 when the format
// cannot store c as a character of a word.
int CharacterCode(unsigned char c);

// Folds an accented letter (129..165) to the plain letter it is filed under; other bytes are
// returned unchanged.
unsigned char FoldAccent(unsigned char c);

// The byte offset inside the letter index of the entry that a lookup of word starts from: the
// first two letters folded and clamped to a..z; a one-letter word uses its letter with "a".
// word must not be empty.
std::size_t IndexEntryOffset(std::string_view word);

// The Unicode code point of an OEM letter 128..170.
char32_t OemLetterToUnicode(unsigned char c);
// Converts UTF-8 text to OEM bytes: ASCII stays, the accented OEM letters are mapped; returns
// false (and leaves out undefined) on malformed UTF-8 or a character with no OEM letter here.
bool Utf8ToOem(std::string_view utf8, std::string& out);
// Converts OEM bytes to UTF-8: bytes 128..170 become their letters, other bytes above 127 are
// written as U+FFFD.
std::string OemToUtf8(std::string_view oem);

} // namespace kov::shell
