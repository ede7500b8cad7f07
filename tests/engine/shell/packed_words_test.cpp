// Tests of the packed word-list coding: entry decoding and encoding, folding, the index key and
// the OEM letters.
#include "engine/shell/packed_words.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/shell/spell_format.h"

namespace kov::shell {
namespace {

class BytesSource
{
public:
    explicit BytesSource(std::string bytes) : bytes_(std::move(bytes)) {}
    int NextByte() { return at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_++]) : -1; }

private:
    std::string bytes_;
    std::size_t at_ = 0;
};

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (const int v : values) {
        s += static_cast<char>(v);
    }
    return s;
}

std::vector<std::string> DecodeAll(const std::string& bytes)
{
    BytesSource source(bytes);
    std::vector<std::string> words;
    std::string word;
    while (DecodePackedWord(source, word)) {
        words.push_back(word);
    }
    return words;
}

TEST(PackedWordsTest, ExampleEntriesDecode)
{
    // cat: keep 0, c, a, t + 128; cats: the plural code; catty: keep 3, t, y + 128.
    EXPECT_EQ(DecodeAll(Bytes({0, 99, 97, 244, 33, 3, 116, 249})),
              (std::vector<std::string>{"cat", "cats", "catty"}));
}

TEST(PackedWordsTest, EveryKindOfCodeByteDecodes)
{
    struct Case
    {
        int code;
        std::string appends;
    };
    const Case cases[] = {
        {1, "aa"},     {12, "ll"},   {26, "zz"},   {34, "ed"},   {35, "ing"}, {36, "ent"},
        {37, "ion"},   {38, "ly"},   {40, "or"},   {41, "ive"},  {42, "er"},  {43, "at"},
        {94, "able"},  {33, "!"},    {39, "'"},    {45, "-"},    {97, "a"},   {122, "z"},
        {127, "\x7f"}, {48, "\x80"}, {50, "\x82"}, {90, "\xaa"}, {0, ""},
    };
    for (const Case& c : cases) {
        // "ab" kept from the previous word "abc", then the code as the last code byte.
        BytesSource source(Bytes({2, c.code | 0x80}));
        std::string word = "abc";
        ASSERT_TRUE(DecodePackedWord(source, word)) << c.code;
        EXPECT_EQ(word, "ab" + c.appends) << c.code;
    }
}

TEST(PackedWordsTest, SpecialFirstBytesAndDamagedData)
{
    std::string word = "prev";
    BytesSource oneLetter(Bytes({0x80 | 'x'}));
    ASSERT_TRUE(DecodePackedWord(oneLetter, word));
    EXPECT_EQ(word, "x");

    // 81..127 end the list; so does data that stops inside an entry. The word is kept.
    for (const std::string& bytes : {Bytes({81}), Bytes({127}), Bytes({0, 'a', 'b'}), Bytes({})}) {
        BytesSource source(bytes);
        word = "kept";
        EXPECT_FALSE(DecodePackedWord(source, word));
        EXPECT_EQ(word, "kept");
    }

    // A kept prefix longer than the previous word keeps the whole word; a zero code byte ends
    // the entry even without bit 7.
    BytesSource longPrefix(Bytes({10, 's', 0, 'q'}));
    word = "ab";
    ASSERT_TRUE(DecodePackedWord(longPrefix, word));
    EXPECT_EQ(word, "abs");

    // Characters beyond the 80th are dropped, also from the plural code.
    const std::string seventyNine(79, 'k');
    BytesSource longWord(Bytes({79, 35, 35 | 0x80, 33}));
    word = seventyNine;
    ASSERT_TRUE(DecodePackedWord(longWord, word));
    EXPECT_EQ(word, seventyNine + "i");
    ASSERT_TRUE(DecodePackedWord(longWord, word));
    EXPECT_EQ(word.size(), kMaxWordLength);
}

TEST(PackedWordsTest, EncodingRoundTripsAndUsesTheShortCodes)
{
    std::string out;
    ASSERT_TRUE(EncodePackedWord("cat", "cats", false, out));
    EXPECT_EQ(out, Bytes({33}));
    out.clear();
    ASSERT_TRUE(EncodePackedWord("cats", "catty", false, out));
    EXPECT_EQ(out, Bytes({3, 't', 'y' | 0x80}));
    out.clear();
    ASSERT_TRUE(EncodePackedWord("", "balloting", false, out));
    EXPECT_EQ(out, Bytes({0, 'b', 'a', 12, 'o', 't', 35 | 0x80}));
    out.clear();
    ASSERT_TRUE(EncodePackedWord("cat", "cats", true, out)); // standalone: no plural code
    EXPECT_EQ(out, Bytes({0, 'c', 43, 's' | 0x80}));

    // Random words over the packable alphabet, coded against each other, decode back.
    const std::string alphabet = "abcdeilnorstuy'-!\x82\x8f\x94\xa4";
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<std::size_t> length(1, 80);
    std::uniform_int_distribution<int> coin(0, 3);
    std::vector<std::string> words;
    std::string bytes;
    std::string previous;
    for (int i = 0; i < 3000; ++i) {
        std::string word;
        if (!words.empty() && coin(rng) == 0) {
            word = words.back().substr(0, length(rng) % (words.back().size() + 1));
        }
        for (std::size_t n = length(rng) % 12 + 1; n > 0 && word.size() < kMaxWordLength; --n) {
            word += alphabet[pick(rng)];
        }
        ASSERT_TRUE(EncodePackedWord(previous, word, coin(rng) == 0, bytes)) << word;
        words.push_back(word);
        previous = word;
    }
    EXPECT_EQ(DecodeAll(bytes), words);
}

TEST(PackedWordsTest, UnstorableWordsAreRefused)
{
    std::string out;
    for (const std::string& word :
         {std::string(), std::string("Ab"), std::string("ab1"), std::string("a b"),
          std::string("a\xff"), std::string(81, 'a')}) {
        EXPECT_FALSE(IsPackableWord(word)) << word;
        EXPECT_FALSE(EncodePackedWord("", word, false, out)) << word;
    }
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(IsPackableWord("A")); // one-letter words take any character below 128
    EXPECT_TRUE(IsPackableWord(std::string(80, 'a')));
}

TEST(SpellFormatTest, AccentFoldingAndIndexKey)
{
    const std::pair<int, char> folds[] = {{129, 'u'}, {130, 'e'}, {134, 'a'}, {135, 'z'},
                                          {145, 'z'}, {152, 'y'}, {158, 'p'}, {165, 'n'}};
    for (const auto& [code, letter] : folds) {
        EXPECT_EQ(FoldAccent(static_cast<unsigned char>(code)), letter) << code;
    }
    EXPECT_EQ(FoldAccent(128), 128);
    EXPECT_EQ(FoldAccent(166), 166);
    EXPECT_EQ(FoldAccent('q'), 'q');

    EXPECT_EQ(IndexEntryOffset("cot"), 104u * 2 + 4 * 14);
    EXPECT_EQ(IndexEntryOffset("c"), 104u * 2); // one letter: with "a"
    EXPECT_EQ(IndexEntryOffset("\x82"
                               "clair"),
              104u * 4 + 4 * 2);                          // folded to "ec"
    EXPECT_EQ(IndexEntryOffset("Zulu"), 4u * 20);         // "Z" is clamped to "a"
    EXPECT_EQ(IndexEntryOffset("z\xff"), kIndexSize - 4); // 255 is clamped to "z"
}

TEST(SpellFormatTest, Utf8AndOemLetters)
{
    std::string oem;
    ASSERT_TRUE(Utf8ToOem("\xc3\xa9"
                          "clair",
                          oem));
    EXPECT_EQ(oem, "\x82"
                   "clair");
    ASSERT_TRUE(Utf8ToOem("\xc3\x85ngstr\xc3\xb6m", oem));
    EXPECT_EQ(oem, "\x8fngstr\x94m");
    EXPECT_EQ(OemToUtf8(oem), "\xc3\x85ngstr\xc3\xb6m");
    EXPECT_FALSE(Utf8ToOem("\xe2\x82\xac", oem)); // the euro sign has no OEM letter
    EXPECT_FALSE(Utf8ToOem("\xc3", oem));         // cut short
    EXPECT_FALSE(Utf8ToOem("\xc3(", oem));        // bad continuation
    for (int c = kFirstOemLetter; c <= kLastOemLetter; ++c) {
        const std::string letter(1, static_cast<char>(c));
        ASSERT_TRUE(Utf8ToOem(OemToUtf8(letter), oem)) << c;
        EXPECT_EQ(oem, letter);
    }
}

} // namespace
} // namespace kov::shell
