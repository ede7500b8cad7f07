// The scoring that decides whether a dictionary word is offered as a correction for a word.
#pragma once

#include <string_view>

namespace kov::shell {

// The sum over the characters of x of 1 for a vowel (a, e, i, o, u) and 2 for any other
// character; a character equal to the one before it does not count.
int WordWeight(std::string_view x);

// How well the characters of s are found in p (cut to 40 characters): for each character of s
// that differs from the last character of s that was matched, its first remaining occurrence
// in p is crossed out; that adds 1 when the two positions differ by at most 2, and 1 more for a
// character that is not a vowel.
int MatchCount(std::string_view p, std::string_view s);

// The score of dictionary word d as a correction for w: both match counts less the difference
// of the weights.
int SimilarityScore(std::string_view w, std::string_view d);

// The score a word must reach to be offered for w: 162% of w's weight for words of fewer than
// 7 characters, 168% for longer ones (rounded down).
int SimilarityThreshold(std::string_view w);

// How many characters longer or shorter than w a candidate may be: 2 for words of fewer than
// 8 characters, a quarter of the length for longer ones.
int LengthTolerance(std::string_view w);

} // namespace kov::shell
