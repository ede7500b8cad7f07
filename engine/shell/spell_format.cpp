// Code tables of the packed word-list format, accent folding and the OEM letter table.
#include "engine/shell/spell_format.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kov::shell {

namespace {

// The plain letter each accented letter 129..165 is filed under.
constexpr char kFoldTable[] = "u"     // 129
                              "eaaaa" // 130..134
                              "z"     // 135
                              "eee"   // 136..138
                              "iii"   // 139..141
                              "aa"    // 142..143
                              "e"     // 144
                              "z"     // 145
                              "a"     // 146
                              "ooo"   // 147..149
                              "uu"    // 150..151
                              "y"     // 152
                              "o"     // 153
                              "u"     // 154
                              "zzz"   // 155..157
                              "p"     // 158
                              "z"     // 159
                              "aiou"  // 160..163
                              "nn";   // 164..165
// The - 1 leaves out the string's closing zero; FoldAccent indexes the table without any further
// check, so it must hold exactly 37 letters.
static_assert(sizeof(kFoldTable) - 1 == 165 - 129 + 1);

// The code points of the OEM characters 128..170.
constexpr char32_t kOemLetters[] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC,
};
// Both conversions take an entry's position plus 128 as the OEM byte, so the order of the entries
// matters as much as their number.
static_assert(std::size(kOemLetters) == kLastOemLetter - kFirstOemLetter + 1);

// Code bytes 48..90 stand for the OEM letters 128..170.
constexpr std::uint8_t kFirstLetterCode = 48;
constexpr std::uint8_t kLastLetterCode = 90;
// The shift is 128 - 48 = 80, so code 50 stands for OEM byte 130.
constexpr std::uint8_t kOemLetterShift = kFirstOemLetter - kFirstLetterCode;
// Code bytes 1..32 stand for a doubled letter c + 96.
constexpr std::uint8_t kLastDoubledCode = 32;
// Code 5 gives 5 + 96 = 101, the letter e, and so expands to "ee".
constexpr std::uint8_t kDoubledShift = 96;

bool IsSuffixCode(std::uint8_t code)
{
    return std::any_of(std::begin(kSuffixCodes), std::end(kSuffixCodes),
                       [code](const SuffixCode& s) { return s.code == code; });
}

unsigned char ClampToLetter(unsigned char c)
{
    // Anything below "a", such as a digit, an apostrophe or a capital, goes to "a", and anything
    // above "z" goes to "z", so an index lookup always lands inside the table.
    return std::clamp<unsigned char>(c, 'a', 'z');
}

void AppendUtf8(std::string& out, char32_t cp)
{
    // Three bytes at most are enough for the letters of kOemLetters and for U+FFFD. U+00E9, for
    // example, takes two bytes, C3 A9.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

// The table is filled by running this lambda during static initialization, so initializers in
// other source files must not rely on it. Entry 0 keeps its zero length, which makes code 0 append
// nothing.
const std::array<CodeText, 128> kCodeTexts = [] {
    std::array<CodeText, 128> table{};
    for (std::uint8_t c = 1; c < 128; ++c) {
        CodeText& e = table[c];
        if (c <= kLastDoubledCode) {
            e.text[0] = e.text[1] = static_cast<char>(c + kDoubledShift);
            e.length = 2;
        } else if (c >= kFirstLetterCode && c <= kLastLetterCode) {
            e.text[0] = static_cast<char>(c + kOemLetterShift);
            e.length = 1;
        } else {
            e.text[0] = static_cast<char>(c);
            e.length = 1;
        }
    }
    // The suffix codes take precedence over the rules above.
    for (const SuffixCode& suffix : kSuffixCodes) {
        // This pass has to come last: code 35 was first entered as the character "#" and is now
        // overwritten with "ing". The text has no closing zero, and "able" fills all four bytes,
        // so a longer suffix would not fit.
        CodeText& e = table[suffix.code];
        std::memcpy(e.text, suffix.text.data(), suffix.text.size());
        e.length = static_cast<std::uint8_t>(suffix.text.size());
    }
    return table;
}();

int CharacterCode(unsigned char c)
{
    if (c >= kFirstOemLetter && c <= kLastOemLetter) {
        // This is the inverse of the table's letter rule: OEM byte 130 gives code 50.
        return c - kOemLetterShift;
    }
    // A byte may stand for itself only if the table does not give its code another meaning. Digits
    // and capitals fall in 48..90 and so cannot be stored: "A" is 65, which would be read back as
    // OEM byte 145.
    if (c > kLastDoubledCode && c < 128 && !IsSuffixCode(c) &&
        !(c >= kFirstLetterCode && c <= kLastLetterCode)) {
        return c;
    }
    return -1;
}

unsigned char FoldAccent(unsigned char c)
{
    // Byte 128 and bytes 166..170 have no entry and come back unchanged, so IndexEntryOffset then
    // clamps them to "z".
    if (c >= 129 && c <= 165) {
        return static_cast<unsigned char>(kFoldTable[c - 129]);
    }
    return c;
}

std::size_t IndexEntryOffset(std::string_view word)
{
    // Folding has to come before clamping, otherwise every accented letter would be filed under
    // "z".
    const unsigned char first = ClampToLetter(FoldAccent(static_cast<unsigned char>(word[0])));
    const unsigned char second =
        word.size() > 1 ? ClampToLetter(FoldAccent(static_cast<unsigned char>(word[1]))) : 'a';
    // Each entry takes 4 bytes: "cat" gives 4 * (26 * 2 + 0) = 208, and "zz" gives 2700, the last
    // entry of the 2704-byte index.
    return 4 * (kIndexLetters * (first - 'a') + (second - 'a'));
}

char32_t OemLetterToUnicode(unsigned char c)
{
    // There is no range check here, so the caller must make sure that c is in 128..170, as
    // OemToUtf8 does.
    return kOemLetters[c - kFirstOemLetter];
}

bool Utf8ToOem(std::string_view utf8, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        std::size_t extra = 0;
        char32_t cp = 0;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else {
            // Stray continuation bytes and leads of four-byte sequences end up here; no letter in
            // the table needs four bytes.
            return false;
        }
        // i + extra is the index of the sequence's last byte, so a sequence cut off by the end of
        // the text is refused before it is read.
        if (i + extra >= utf8.size()) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(utf8[i + k]);
            if ((b & 0xC0) != 0x80) {
                return false;
            }
            // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes 3 * 64 + 41 =
            // 233, which is U+00E9, the table's third entry and so OEM byte 130.
            cp = (cp << 6) | (b & 0x3F);
        }
        const auto* found = std::find(std::begin(kOemLetters), std::end(kOemLetters), cp);
        if (found == std::end(kOemLetters)) {
            return false;
        }
        out += static_cast<char>(kFirstOemLetter + (found - std::begin(kOemLetters)));
        i += extra + 1;
    }
    return true;
}

std::string OemToUtf8(std::string_view oem)
{
    std::string out;
    out.reserve(oem.size());
    for (const char ch : oem) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else if (c <= kLastOemLetter) {
            AppendUtf8(out, OemLetterToUnicode(c));
        } else {
            // This replacement is one-way: Utf8ToOem finds no entry for U+FFFD and returns false,
            // so text with bytes above 170 does not convert back.
            AppendUtf8(out, 0xFFFD);
        }
    }
    return out;
}

} // namespace kov::shell
