// Decoding and encoding of single entries of a packed word list.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/shell/spell_format.h"

namespace kov::shell {

// Decodes the next entry into word, which holds the previous word on entry. Source is anything
// with a member int NextByte() that returns the next byte (0..255), or -1 when the data has
// ended. Returns false, leaving word unchanged, at the end of the list (an end byte 81..127, or
// data that ends before the entry is complete). Characters beyond the 80th are dropped.
template <typename Source> bool DecodePackedWord(Source& source, std::string& word);

// Appends the entry for word, coded against previous, to out. With standalone set the entry
// does not depend on previous (the letter index points at such entries). Returns false, with
// out unchanged, when word is empty, longer than 80 characters or holds a character the format
// cannot store.
bool EncodePackedWord(std::string_view previous, std::string_view word, bool standalone,
                      std::string& out);

// True when every character of word can be stored in a packed list (see EncodePackedWord).
bool IsPackableWord(std::string_view word);

// ---- implementation ----

template <typename Source> bool DecodePackedWord(Source& source, std::string& word)
{
    const int first = source.NextByte();
    if (first < 0) {
        return false;
    }
    const auto b = static_cast<std::uint8_t>(first);
    if (b & kOneLetterFlag) {
        word.assign(1, static_cast<char>(b - kOneLetterFlag));
        return true;
    }
    if (b == kPluralCode) {
        if (word.size() < kMaxWordLength) {
            word += 's';
        }
        return true;
    }
    if (b > kMaxKeptPrefix) {
        return false;
    }
    // The word is built on the stack so that decoding allocates nothing.
    char next[kMaxWordLength + 4];
    std::size_t length = std::min<std::size_t>(b, word.size());
    std::memcpy(next, word.data(), length);
    for (;;) {
        const int c = source.NextByte();
        if (c < 0) {
            return false;
        }
        // The expansion is written whole (room for 4 is kept) and then cut at 80.
        const std::size_t count = CodeExpansion(static_cast<std::uint8_t>(c), next + length);
        length = std::min(length + count, kMaxWordLength);
        if ((c & kLastCodeFlag) != 0 || count == 0) {
            break;
        }
    }
    word.assign(next, length);
    return true;
}

} // namespace kov::shell
