// The packed entry coding: a kept prefix of the previous word followed by code bytes.
#include "engine/shell/packed_words.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/shell/spell_format.h"

namespace kov::shell {

namespace {

// Appends the shortest sequence of code bytes for text (every character packable), the last one
// marked with bit 7; an empty text is the single end code.
void AppendCodes(std::string_view text, std::string& out)
{
    if (text.empty()) {
        out += static_cast<char>(kLastCodeFlag);
        return;
    }
    // cost[i]: fewest code bytes for text[i..]; code[i], step[i]: the first of them.
    const std::size_t n = text.size();
    std::array<std::size_t, kMaxWordLength + 1> cost{};
    std::array<std::uint8_t, kMaxWordLength + 1> code{};
    std::array<std::uint8_t, kMaxWordLength + 1> step{};
    for (std::size_t i = n; i-- > 0;) {
        const auto c = static_cast<unsigned char>(text[i]);
        cost[i] = cost[i + 1] + 1;
        code[i] = static_cast<std::uint8_t>(CharacterCode(c));
        step[i] = 1;
        if (i + 1 < n && text[i + 1] == text[i] && c >= 'a' && c <= 'z' &&
            cost[i + 2] + 1 < cost[i]) {
            cost[i] = cost[i + 2] + 1;
            code[i] = static_cast<std::uint8_t>(c - 96);
            step[i] = 2;
        }
        for (const SuffixCode& s : kSuffixCodes) {
            const std::size_t len = s.text.size();
            if (text.substr(i, len) == s.text && cost[i + len] + 1 < cost[i]) {
                cost[i] = cost[i + len] + 1;
                code[i] = s.code;
                step[i] = static_cast<std::uint8_t>(len);
            }
        }
    }
    for (std::size_t i = 0; i < n; i += step[i]) {
        const bool last = i + step[i] == n;
        out += static_cast<char>(code[i] | (last ? kLastCodeFlag : 0));
    }
}

} // namespace

bool IsPackableWord(std::string_view word)
{
    if (word.empty() || word.size() > kMaxWordLength) {
        return false;
    }
    if (word.size() == 1 && static_cast<unsigned char>(word[0]) < kOneLetterFlag) {
        return true;
    }
    return std::all_of(word.begin(), word.end(),
                       [](char c) { return CharacterCode(static_cast<unsigned char>(c)) >= 0; });
}

bool EncodePackedWord(std::string_view previous, std::string_view word, bool standalone,
                      std::string& out)
{
    if (!IsPackableWord(word)) {
        return false;
    }
    if (word.size() == 1 && static_cast<unsigned char>(word[0]) < kOneLetterFlag) {
        out += static_cast<char>(kOneLetterFlag | static_cast<unsigned char>(word[0]));
        return true;
    }
    if (!standalone && word.size() == previous.size() + 1 && word.back() == 's' &&
        word.substr(0, previous.size()) == previous) {
        out += static_cast<char>(kPluralCode);
        return true;
    }
    std::size_t kept = 0;
    if (!standalone) {
        const std::size_t limit =
            std::min({previous.size(), word.size(), std::size_t{kMaxKeptPrefix}});
        while (kept < limit && previous[kept] == word[kept]) {
            ++kept;
        }
        // 33 would read as the plural code: keep one character less.
        if (kept == kPluralCode) {
            --kept;
        }
    }
    out += static_cast<char>(kept);
    AppendCodes(word.substr(kept), out);
    return true;
}

} // namespace kov::shell
