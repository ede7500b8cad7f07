// Weights and match counts of words, for offering similar dictionary words.
#include "engine/shell/similar_words.h"

#include <array>
#include <cstdlib>

namespace kov::shell {

namespace {

// Only the first 40 characters of the word searched in take part in a match count.
constexpr std::size_t kMatchCopyLength = 40;

bool IsVowel(char c)
{
    // Only plain lower-case vowels count; capitals and accented letters are weighed like
    // consonants.
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}

} // namespace

int WordWeight(std::string_view x)
{
    int weight = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // "letter" weighs 2 + 1 + 2 + 1 + 2 = 8, the second t of the pair adding nothing.
        if (i > 0 && x[i] == x[i - 1]) {
            continue;
        }
        weight += IsVowel(x[i]) ? 1 : 2;
    }
    return weight;
}

int MatchCount(std::string_view p, std::string_view s)
{
    const std::string_view copy = p.substr(0, kMatchCopyLength);
    std::array<bool, kMatchCopyLength> crossed{};
    int count = 0;
    bool anyMatched = false;
    char lastMatched = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Characters without a match leave lastMatched alone, so in "tat" the second t is still
        // skipped when p has no a.
        if (anyMatched && c == lastMatched) {
            continue;
        }
        std::size_t found = copy.size();
        for (std::size_t k = 0; k < copy.size(); ++k) {
            if (!crossed[k] && copy[k] == c) {
                found = k;
                break;
            }
        }
        if (found == copy.size()) {
            continue;
        }
        crossed[found] = true;
        const long distance = static_cast<long>(found) - static_cast<long>(i);
        if (std::labs(distance) <= 2) {
            ++count;
        }
        // A consonant earns this point however far apart the positions are, while a distant vowel
        // earns nothing.
        if (!IsVowel(c)) {
            ++count;
        }
        anyMatched = true;
        lastMatched = c;
    }
    return count;
}

int SimilarityScore(std::string_view w, std::string_view d)
{
    // The count is taken in both directions because crossing out is not symmetric. For "cat"
    // against "cut" each direction gives 4 and the weights are equal, so the score is 8, which
    // just reaches the threshold 5 * 162 / 100 = 8.
    return MatchCount(d, w) + MatchCount(w, d) - std::abs(WordWeight(w) - WordWeight(d));
}

int SimilarityThreshold(std::string_view w)
{
    const int percent = w.size() < 7 ? 162 : 168;
    return WordWeight(w) * percent / 100;
}

int LengthTolerance(std::string_view w)
{
    return w.size() < 8 ? 2 : static_cast<int>(w.size() / 4);
}

} // namespace kov::shell
