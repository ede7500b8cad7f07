// Tests of the similar-word scoring: weights, match counts, thresholds and tolerances.
#include "engine/shell/similar_words.h"

#include <gtest/gtest.h>

#include <string>

namespace kov::shell {
namespace {

TEST(SimilarWordsTest, WeightCountsVowelsOnceConsonantsTwiceAndSkipsRepeats)
{
    EXPECT_EQ(WordWeight(""), 0);
    EXPECT_EQ(WordWeight("teh"), 5);
    EXPECT_EQ(WordWeight("ball"), 5); // the second l does not count
    EXPECT_EQ(WordWeight("aaa"), 1);
    EXPECT_EQ(WordWeight("book"), 5);
    EXPECT_EQ(WordWeight("A'b"), 6); // upper-case letters and others weigh 2
}

TEST(SimilarWordsTest, MatchCountTable)
{
    struct Case
    {
        std::string p;
        std::string s;
        int count;
    };
    const Case cases[] = {
        {"the", "teh", 5},   // t 1+1, e 1 (one place off), h 1+1 (one place off)
        {"ball", "ball", 5}, // the repeated l of s is skipped
        {"", "abc", 0},
        {"xyz", "abc", 0},
        // h lies seven places away: only its consonant point counts.
        {"abcdefgh", "hxxxxxxx", 1},
        // c is not found, so the last matched character is still a and the second a is skipped.
        {"aba", "aca", 1},
        // The b after the unmatched c equals the last matched character and is skipped.
        {"bab", "bcb", 2},
        // A matched occurrence is crossed out: the second b of s finds the far b of p (three
        // places off, 1) instead of the first one (two places off, 2).
        {"bxxxab", "bab", 3},
        // Only the first 40 characters of p are searched.
        {std::string(40, 'x') + "q", "q", 0},
        {std::string(39, 'x') + "q", "q", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchCount(c.p, c.s), c.count) << c.p << " / " << c.s;
    }
}

TEST(SimilarWordsTest, ScoreIsBothMatchCountsLessTheWeightDifference)
{
    EXPECT_EQ(SimilarityScore("teh", "the"), 10);
    EXPECT_EQ(SimilarityScore("ball", "ball"), 10);
    EXPECT_EQ(SimilarityScore("cat", "dog"), 0);
    EXPECT_EQ(SimilarityScore("a", "bbbb"), -1);
    // 5 + 5 - 0: the repeated e of "thee" neither counts in its weight nor matches again.
    EXPECT_EQ(SimilarityScore("teh", "thee"), 10);
}

TEST(SimilarWordsTest, ThresholdAndLengthTolerance)
{
    EXPECT_EQ(SimilarityThreshold("teh"), 8);      // 5 * 162 / 100
    EXPECT_EQ(SimilarityThreshold("abcdef"), 16);  // 10 * 162 / 100
    EXPECT_EQ(SimilarityThreshold("abcdefg"), 20); // 12 * 168 / 100
    EXPECT_EQ(LengthTolerance("abcdefg"), 2);
    EXPECT_EQ(LengthTolerance("abcdefgh"), 2);
    EXPECT_EQ(LengthTolerance("abcdefghijkl"), 3);
    EXPECT_EQ(LengthTolerance(std::string(20, 'x')), 5);
}

} // namespace
} // namespace kov::shell
