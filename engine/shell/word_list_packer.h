// Building a packed word-list file, with or without the letter index, from a list of words.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kov::shell {

// What packing made of a list.
struct PackedWordList
{
    std::string bytes;          // the whole file
    std::size_t words = 0;      // entries written
    std::size_t duplicates = 0; // repeated words dropped
    bool reordered = false;     // the input was not in filing order and was sorted
};

// The order in which a list is stored: by the accent-folded first letter, which lookups rely on,
// then by the index pair of the first two letters, then byte by byte. Repeated words are
// dropped (counted in duplicates). Words must not be empty.
std::vector<std::string> FileWordList(const std::vector<std::string>& words,
                                      std::size_t* duplicates = nullptr, bool* reordered = nullptr);

// Why a list could not be packed.
struct PackError
{
    std::size_t word = 0; // 0-based position of the offending word in the input
    std::string reason;   // "is empty", "is longer than 80 characters", ...
};

// Packs words (OEM bytes, each packable: see IsPackableWord) in the stored order. With withIndex
// the file begins with the letter index; every entry the index points at is coded so that it
// decodes without its predecessor. Returns false and fills error when a word cannot be stored.
bool PackWordList(const std::vector<std::string>& words, bool withIndex, PackedWordList& result,
                  PackError& error);

} // namespace kov::shell
