// Short-string operations.
#include "common/short_string.h"

#include <algorithm>
#include <cstring>

namespace kov {

// Edits short texts in place, in the fixed 256-byte record or in a std::string. Assign, Append and
// Resize cut at the capacity before storing the length, so it fits its single byte. The Str
// functions come in pairs with the same rules for both string kinds, and both word counts share
// CountWords.
void ShortString::Assign(std::string_view text, std::size_t maximum)
{
    const std::size_t n = std::min({text.size(), maximum, kCapacity});
    if (n > 0) {
        // memmove permits text to be a view of this same string.
        std::memmove(chars, text.data(), n);
    }
    length = static_cast<std::uint8_t>(n);
}

void ShortString::Append(std::string_view text, std::size_t maximum)
{
    const std::size_t limit = std::min(maximum, kCapacity);
    // Leaving here also keeps limit - length from wrapping when maximum is below the current
    // length.
    if (length >= limit) {
        return;
    }
    const std::size_t n = std::min(text.size(), limit - length);
    if (n > 0) {
        std::memmove(chars + length, text.data(), n);
    }
    length = static_cast<std::uint8_t>(length + n);
}

void ShortString::Append(char c)
{
    if (length < kCapacity) {
        chars[length++] = c;
    }
}

void ShortString::Resize(std::size_t newLength)
{
    length = static_cast<std::uint8_t>(std::min(newLength, kCapacity));
}

namespace {

// Only a space separates words: "a  b" counts 2, while a tab between letters leaves one word.
int CountWords(std::string_view s)
{
    int words = 0;
    bool inWord = false;
    for (char c : s) {
        if (c == ' ') {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}

} // namespace

void StrUpper(ShortString& s)
{
    std::transform(s.chars, s.chars + s.length, s.chars, AsciiUpper);
}

void StrTrimRight(ShortString& s)
{
    while (s.length > 0 && IsBlankChar(s.chars[s.length - 1])) {
        --s.length;
    }
}

void StrBlanksToZeros(ShortString& s)
{
    // Inner spaces change too: " 7 1" becomes "0701".
    std::replace(s.chars, s.chars + s.length, ' ', '0');
}

int StrWordCount(const ShortString& s)
{
    return CountWords(s.View());
}

bool StrEquals(const ShortString& s, const ShortString& other)
{
    return s.View() == other.View();
}

void StrUpper(std::string& s)
{
    std::transform(s.begin(), s.end(), s.begin(), AsciiUpper);
}

std::string UpperCase(std::string_view text)
{
    std::string out(text);
    StrUpper(out);
    return out;
}

void StrTrimRight(std::string& s)
{
    while (!s.empty() && IsBlankChar(s.back())) {
        s.pop_back();
    }
}

void StrBlanksToZeros(std::string& s)
{
    std::replace(s.begin(), s.end(), ' ', '0');
}

int StrWordCount(std::string_view s)
{
    return CountWords(s);
}

} // namespace kov
