// Tests of the string scrambler: restoring, the reserved bytes, key handling and the cut.
#include "engine/shell/scrambler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kov::shell {
namespace {

// A scrambled text holds no reserved byte except the one that follows each escape byte.
::testing::AssertionResult HasNoBareReservedByte(const std::string& scrambled)
{
    for (std::size_t i = 0; i < scrambled.size(); ++i) {
        const auto b = static_cast<unsigned char>(scrambled[i]);
        if (b == kScrambleEscape) {
            if (i + 1 == scrambled.size()) {
                return ::testing::AssertionFailure() << "escape byte at the very end";
            }
            ++i;
        } else if (IsScrambleReserved(b)) {
            return ::testing::AssertionFailure() << "bare reserved byte " << int(b) << " at " << i;
        }
    }
    return ::testing::AssertionSuccess();
}

// Random texts and keys, drawn half of the time from the reserved bytes and the escape byte.
std::string RandomBytes(std::mt19937& rng, std::size_t length)
{
    static const unsigned char kSpecial[] = {' ', '\t', '\n', '\r', 255, kScrambleEscape, 0};
    std::uniform_int_distribution<int> coin(0, 1);
    std::uniform_int_distribution<int> special(0, sizeof(kSpecial) - 1);
    std::uniform_int_distribution<int> any(0, 255);
    std::string text(length, '\0');
    for (char& c : text) {
        c = static_cast<char>(coin(rng) ? kSpecial[special(rng)] : any(rng));
    }
    return text;
}

TEST(ScramblerTest, RandomTextsAndKeysAlwaysRestore)
{
    std::mt19937 rng(20261221);
    std::uniform_int_distribution<std::size_t> textLength(0, 1000);
    std::uniform_int_distribution<std::size_t> keyLength(0, 300);
    for (int round = 0; round < 2000; ++round) {
        const std::string text = RandomBytes(rng, textLength(rng));
        const std::string key = RandomBytes(rng, keyLength(rng));
        const std::string scrambled = ScrambleText(text, key);
        ASSERT_TRUE(HasNoBareReservedByte(scrambled)) << "round " << round;
        ASSERT_GE(scrambled.size(), text.size());
        ASSERT_EQ(UnscrambleText(scrambled, key), text) << "round " << round;
    }
}

TEST(ScramblerTest, ConstantsAreFixedValues)
{
    // The stored form depends on both constants: "A" with key "B" is 75 + 66 + 1 + 65 = 207.
    EXPECT_EQ(ScrambleText("A", "B"), std::string(1, static_cast<char>(207)));
    EXPECT_EQ(kScrambleEscape, '~');
    EXPECT_FALSE(IsScrambleReserved(kScrambleInitialChain));
    // A character whose shifted byte is reserved is written escaped: 75 + 66 + 1 + t = 32
    // for t = 146.
    EXPECT_EQ(ScrambleText(std::string(1, static_cast<char>(146)), "B"),
              std::string("~") + static_cast<char>(146));
}

TEST(ScramblerTest, EqualCharactersInARowGiveDifferentBytes)
{
    const std::string scrambled = ScrambleText("aaaa", "xyz");
    ASSERT_EQ(scrambled.size(), 4u);
    EXPECT_NE(scrambled[0], scrambled[1]);
    EXPECT_NE(scrambled[1], scrambled[2]);
    EXPECT_NE(scrambled[2], scrambled[3]);
    EXPECT_NE(ScrambleText("abc", "xyz"), ScrambleText("abc", "xyw"));
}

TEST(ScramblerTest, EmptyKeyActsAsTheZeroKey)
{
    const std::string text = "secret text\twith\r\nline ends";
    const std::string scrambled = ScrambleText(text, "");
    EXPECT_EQ(scrambled, ScrambleText(text, std::string(1, '\0')));
    EXPECT_NE(scrambled, text);
    EXPECT_TRUE(HasNoBareReservedByte(scrambled));
    EXPECT_EQ(UnscrambleText(scrambled, ""), text);
}

TEST(ScramblerTest, ResultIsCutAtTheCapacityWithoutSplittingAnEscape)
{
    std::string text;
    for (int i = 0; i < 2048; ++i) {
        text += static_cast<char>(i * 7 % 256);
    }
    for (const std::size_t capacity : {std::size_t{10}, std::size_t{2048}}) {
        const std::string scrambled = ScrambleText(text, "key", capacity);
        EXPECT_LE(scrambled.size(), capacity);
        EXPECT_GE(scrambled.size(), capacity - 1);
        EXPECT_TRUE(HasNoBareReservedByte(scrambled));
        const std::string restored = UnscrambleText(scrambled, "key");
        EXPECT_EQ(restored, text.substr(0, restored.size()));
    }
    // With key "k" (107) the shift is 75 + 107 + 1 = 183 for the first character and
    // 107 + 107 + 1 = 215 after it, so "i" (105) and then "I" (73) all land on the blank and
    // are escaped: the result is twice as long, up to the working capacity of 2049.
    const std::string allEscaped = "i" + std::string(1499, 'I');
    EXPECT_EQ(ScrambleText(allEscaped.substr(0, 1000), "k").size(), 2000u);
    const std::string full = ScrambleText(allEscaped, "k");
    EXPECT_EQ(full.size(), 2048u);
    EXPECT_EQ(UnscrambleText(full, "k"), allEscaped.substr(0, 1024));
}

TEST(ScramblerTest, ExportsWorkInPlaceOnLongStrings)
{
    TextBuffer<16> text("hello world");
    const TextBuffer<8> key("pw");
    EncryptStr(text, key);
    EXPECT_NE(text.View(), "hello world");
    EXPECT_TRUE(HasNoBareReservedByte(text.Str()));
    DecypherStr(text, key);
    EXPECT_EQ(text.View(), "hello world");

    // A text whose scrambled form does not fit is cut at the text's capacity.
    TextBuffer<6> small("      ");
    EncryptStr(small, key);
    EXPECT_LE(small.Length(), 6);
    EXPECT_TRUE(HasNoBareReservedByte(small.Str()));
}

} // namespace
} // namespace kov::shell
