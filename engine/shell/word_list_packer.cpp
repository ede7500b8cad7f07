// Orders a word list the way lookups need it, codes it entry by entry and writes the index.
#include "engine/shell/word_list_packer.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/shell/packed_words.h"
#include "engine/shell/spell_format.h"

namespace kov::shell {

namespace {

constexpr std::size_t kIndexEntries = kIndexLetters * kIndexLetters;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

unsigned char FiledLetter(const std::string& word)
{
    return word.empty() ? 0 : FoldAccent(static_cast<unsigned char>(word[0]));
}

// Words are filed by their folded first letter (which lookups rely on), then by the index pair
// of their first two letters (so that the words of one index entry lie together), then byte by
// byte (so that neighbours share long prefixes).
bool FiledBefore(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty()) {
        return a.empty() && !b.empty();
    }
    const unsigned char letterA = FiledLetter(a);
    const unsigned char letterB = FiledLetter(b);
    if (letterA != letterB) {
        return letterA < letterB;
    }
    const std::size_t pairA = IndexEntryOffset(a);
    const std::size_t pairB = IndexEntryOffset(b);
    if (pairA != pairB) {
        return pairA < pairB;
    }
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

void PutLittleEndian32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

} // namespace

std::vector<std::string> FileWordList(const std::vector<std::string>& words,
                                      std::size_t* duplicates, bool* reordered)
{
    std::vector<std::string> filed = words;
    const bool sorted = std::is_sorted(filed.begin(), filed.end(), FiledBefore);
    if (!sorted) {
        std::sort(filed.begin(), filed.end(), FiledBefore);
    }
    const auto end = std::unique(filed.begin(), filed.end());
    if (duplicates != nullptr) {
        *duplicates = static_cast<std::size_t>(filed.end() - end);
    }
    if (reordered != nullptr) {
        *reordered = !sorted;
    }
    filed.erase(end, filed.end());
    return filed;
}

bool PackWordList(const std::vector<std::string>& words, bool withIndex, PackedWordList& result,
                  PackError& error)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!IsPackableWord(words[i])) {
            error.word = i;
            error.reason = words[i].empty() ? "is empty"
                           : words[i].size() > kMaxWordLength
                               ? "is longer than 80 characters"
                               : "holds a character that a packed word list cannot store";
            return false;
        }
    }
    result = PackedWordList{};
    const std::vector<std::string> filed =
        FileWordList(words, &result.duplicates, &result.reordered);

    // The index points at the first word of each pair of first letters.
    std::array<std::uint32_t, kIndexEntries> entry;
    entry.fill(kNoEntry);
    std::vector<bool> standalone(filed.size(), false);
    if (withIndex) {
        for (std::size_t i = 0; i < filed.size(); ++i) {
            const std::size_t key = IndexEntryOffset(filed[i]) / 4;
            if (entry[key] == kNoEntry) {
                entry[key] = static_cast<std::uint32_t>(i);
                standalone[i] = true;
            }
        }
    }

    const std::size_t dataStart = withIndex ? kIndexSize : 0;
    std::string& bytes = result.bytes;
    bytes.assign(dataStart, '\0');
    std::vector<std::uint32_t> offset(filed.size());
    std::string_view previous;
    for (std::size_t i = 0; i < filed.size(); ++i) {
        offset[i] = static_cast<std::uint32_t>(bytes.size());
        EncodePackedWord(previous, filed[i], standalone[i], bytes);
        previous = filed[i];
    }
    const auto endOffset = static_cast<std::uint32_t>(bytes.size());
    bytes += static_cast<char>(kEndOfList);
    result.words = filed.size();

    if (withIndex) {
        // A pair no word begins with points at the next pair that has words (or the end), so
        // that a lookup of such a word finds nothing quickly and leaves the reader at a word.
        std::uint32_t next = endOffset;
        for (std::size_t key = kIndexEntries; key-- > 0;) {
            if (entry[key] != kNoEntry) {
                next = offset[entry[key]];
            }
            PutLittleEndian32(bytes, 4 * key, next);
        }
    }
    return true;
}

} // namespace kov::shell
