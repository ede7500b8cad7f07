// Tests of the dictionary slots: opening, the block cache, text and packed lists with and
// without the letter index, lookup, walking and the similar-word search.
#include "engine/shell/dictionary.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/shell/spell_format.h"
#include "engine/shell/word_list_packer.h"
#include "tests/engine/shell/temp_dir.h"

namespace kov::shell {
namespace {

using testing::TempDir;

// In filing order already; "\x82clair" is "éclair" in OEM bytes, filed under "ec".
const std::vector<std::string> kWords = {
    "a",
    "apple",
    "apples",
    "cab",
    "cat",
    "cats",
    "catty",
    "co",
    "cow",
    "cows",
    "dog",
    "dogs",
    "eat",
    "\x82"
    "clair",
    "egg",
    "t",
    "tech",
    "the",
    "then",
    "toe",
    "zebra",
};

// Packs the same words twice, with and without the letter index, so that a test can run the same
// checks on both files. The slots under test all belong to set_.
class DictionaryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plainFile_ = Pack("PLAIN.DIC", false);
        indexedFile_ = Pack("INDEXED.DIC", true);
    }
    // Closes whatever a test left open before the members, dir_ among them, are destroyed.
    void TearDown() override { set_.CloseAll(); }

    std::string Pack(const std::string& name, bool withIndex)
    {
        PackedWordList packed;
        PackError error;
        // EXPECT is needed here because the ASSERT macros return without a value and so cannot
        // stand in a function that returns a string.
        EXPECT_TRUE(PackWordList(kWords, withIndex, packed, error)) << error.reason;
        // Shows that kWords was in filing order to begin with, which is why a walk can be compared
        // with it directly.
        EXPECT_FALSE(packed.reordered);
        EXPECT_EQ(packed.words, kWords.size());
        return dir_.Write(name, packed.bytes);
    }

    // Collects words from the current position of the reader up to the end, so it yields the whole
    // list only right after opening or after a rewind.
    std::vector<std::string> Walk(int slot)
    {
        std::vector<std::string> words;
        for (std::string word; !(word = set_.NextWord(slot)).empty();) {
            words.push_back(word);
        }
        return words;
    }

    TempDir dir_;
    std::string plainFile_;
    std::string indexedFile_;
    DictionarySet set_;
};

TEST_F(DictionaryTest, EveryWordIsFoundAndWalkedAtAnyBlockSize)
{
    // The tiny sizes make words run across block borders, 1 even at each byte; 0 asks for the
    // default size.
    for (const int blockSize : {0, 1, 2, 3, 7, 64, 65000}) {
        for (const bool indexed : {false, true}) {
            SCOPED_TRACE("block size " + std::to_string(blockSize) + (indexed ? " indexed" : ""));
            ASSERT_EQ(set_.OpenDic(indexed ? indexedFile_ : plainFile_, 3, indexed, blockSize), 1);
            EXPECT_EQ(set_.Slot(3)->HasIndex(), indexed);
            // The walk has to come before the lookups, because each lookup moves the reader.
            // Afterwards the reader is at the end, so the first lookup also shows that a search
            // does not depend on where it stands.
            EXPECT_EQ(Walk(3), kWords);
            for (const std::string& word : kWords) {
                EXPECT_EQ(set_.LookupWord(word, 3), 1) << word;
                EXPECT_EQ(set_.CurrentWord(), word);
            }
            // These include beginnings of words, words with a letter too many, one that differs
            // only in case and a single accented letter.
            for (const char* absent : {"b", "ca", "cot", "cowss", "Cat", "\x82", "zz", "zebras"}) {
                EXPECT_EQ(set_.LookupWord(absent, 3), 0) << absent;
            }
            // Slot 3 must be free again, or the next round's OpenDic would return 2 and leave the
            // old file in place.
            EXPECT_EQ(set_.CloseDic(3), 0);
            EXPECT_EQ(set_.Slot(3), nullptr);
        }
    }
}

TEST_F(DictionaryTest, IndexedLookupStartsAtItsLettersAndStopsAtTheNextLetter)
{
    ASSERT_EQ(set_.OpenDic(indexedFile_, 0, 1, 4), 1);
    const Dictionary* dictionary = set_.Slot(0);
    const std::uint32_t start = dictionary->IndexPosition("cot");
    // With blocks of 4 bytes, a start of 8 or more makes the loop below check at least blocks 1
    // and 2.
    ASSERT_GE(start, 8u);
    // The scan reads co, cow and cows and does not end at cow, although that would be filed after
    // "cot". It goes on until the first letter changes.
    EXPECT_EQ(set_.LookupWord("cot", 0), 0);
    // The scan stopped at the first word beginning with d; no block before "co" was read.
    EXPECT_EQ(set_.CurrentWord(), "dog");
    for (std::size_t block = 1; block <= start / 4; ++block) {
        EXPECT_FALSE(dictionary->IsBlockCached(block)) << block;
    }
    EXPECT_EQ(set_.NextWord(0), "dogs"); // the reader stays where the scan stopped

    // Pairs that no word begins with lead to the next pair that has words, or to the end.
    EXPECT_EQ(dictionary->IndexPosition("cb"), dictionary->IndexPosition("co"));
    // No word follows zebra, so both pairs lead to the same place at the end of the data.
    EXPECT_EQ(dictionary->IndexPosition("zz"), dictionary->IndexPosition("zf"));
    EXPECT_EQ(set_.LookupWord("zz", 0), 0);
    EXPECT_EQ(set_.NextWord(0), "");
    // An accented first letter is looked up under its plain letter.
    EXPECT_EQ(dictionary->IndexPosition("\x82"
                                        "clair"),
              dictionary->IndexPosition("ec"));
}

TEST_F(DictionaryTest, EmptyWordIsFoundAndRewindsTheReader)
{
    ASSERT_EQ(set_.OpenDic(indexedFile_, 1, 1, 16), 1);
    EXPECT_EQ(set_.LookupWord("dog", 1), 1);
    // The empty word counts as found although the list does not hold it. The lookup before it had
    // moved the reader to the middle, so the "a" below proves the rewind.
    EXPECT_EQ(set_.LookupWord("", 1), 1);
    EXPECT_EQ(set_.CurrentWord(), "a");
    // The first word comes a second time: the lookup made it the current word but left the reader
    // in front of it.
    EXPECT_EQ(set_.NextWord(1), "a");
    EXPECT_EQ(set_.NextWord(1), "apple");
}

TEST_F(DictionaryTest, NextMatchOffersSimilarWordsOfTheLetterInOrder)
{
    ASSERT_EQ(set_.OpenDic(indexedFile_, 2, 1, 0), 1);
    // NextMatch goes on from the reader's position, so this lookup is needed to place it just
    // behind "t".
    ASSERT_EQ(set_.LookupWord("t", 2), 1);
    // Threshold 8 for "teh": tech and then score 5 + 5 - 2, the 5 + 5 - 0; toe only 6.
    const std::vector<std::pair<std::string, int>> expected = {
        {"tech", 8}, {"the", 10}, {"then", 8}, {"", 0}};
    for (const auto& [word, score] : expected) {
        const SpellMatch match = set_.NextMatch("teh", 2);
        EXPECT_EQ(match.word, word);
        EXPECT_EQ(match.score, score);
    }
    // The search does not go on past the first word beyond "t".
    EXPECT_EQ(set_.CurrentWord(), "zebra");
    // The reader is already past zebra, and the search does not go back for it.
    EXPECT_EQ(set_.NextMatch("zebar", 2).word, "");

    EXPECT_EQ(set_.NextMatch("", 2).word, "");
}

TEST_F(DictionaryTest, OpeningAnOpenSlotLeavesItAsItWas)
{
    ASSERT_EQ(set_.OpenDic(indexedFile_, 6, 1, 100), 1);
    const std::string textFile = dir_.Write("OTHER.TXT", "other\r\n");
    // The result 2 reports a slot already in use. Neither the file, the kind of list nor the block
    // size of the new call is taken over.
    EXPECT_EQ(set_.OpenDic(textFile, 6, 0, 10), 2);
    EXPECT_FALSE(set_.Slot(6)->IsText());
    EXPECT_EQ(set_.Slot(6)->BlockSize(), 100u);
    EXPECT_EQ(set_.LookupWord("catty", 6), 1);
}

TEST_F(DictionaryTest, BlockSizesSlotsAndMissingFiles)
{
    const std::int32_t fileSize = static_cast<std::int32_t>(std::filesystem::file_size(plainFile_));
    // Pairs of the size asked for and the size used: zero, negative and too large values all
    // become 65000.
    const std::pair<int, std::uint32_t> sizes[] = {{0, 65000}, {-5, 65000},    {70000, 65000},
                                                   {1, 1},     {65000, 65000}, {10, 10}};
    for (const auto& [asked, used] : sizes) {
        ASSERT_EQ(set_.OpenDic(plainFile_, 0, 0, asked), 1);
        EXPECT_EQ(set_.Slot(0)->BlockSize(), used);
        // The division rounds down and one block is added: 25 bytes in blocks of 10 give 3 blocks,
        // and 20 bytes also give 3, the last one empty.
        EXPECT_EQ(set_.Slot(0)->BlockCount(), fileSize / used + 1);
        // Opening a plain list caches nothing; blocks come in when words are read.
        EXPECT_EQ(set_.Slot(0)->CachedBlocks(), 0u);
        set_.CloseDic(0);
    }

    // Valid slots run from 0 to 6, so -1 and 7 are the nearest bad ones. Every call must answer
    // with its failure or empty value instead of reaching outside the slots.
    for (const int bad : {-1, 7, 1000}) {
        EXPECT_EQ(set_.OpenDic(plainFile_, bad, 0, 0), 0);
        EXPECT_EQ(set_.LookupWord("cat", bad), 0);
        EXPECT_EQ(set_.NextWord(bad), "");
        EXPECT_EQ(set_.NextMatch("cat", bad).word, "");
        EXPECT_EQ(set_.CloseDic(bad), 0);
    }
    EXPECT_EQ(set_.LookupWord("cat", 4), 0); // closed slot
    EXPECT_EQ(set_.OpenDic(dir_ / "MISSING.DIC", 4, 0, 0), 0);
    EXPECT_EQ(set_.OpenDic(dir_.Path().string(), 4, 0, 0), 0); // a directory
    EXPECT_EQ(set_.Slot(4), nullptr);

    // The same file can be open in all slots at once.
    for (int slot = 0; slot < DictionarySet::kSlotCount; ++slot) {
        EXPECT_EQ(set_.OpenDic(plainFile_, slot, 0, 0), 1);
    }
    EXPECT_EQ(set_.LookupWord("zebra", 6), 1);
}

TEST_F(DictionaryTest, TextListsReadLinesAndCutLongWords)
{
    // The word is cut to 80 characters, and the five left over must not turn up as a word of their
    // own. The file also mixes both kinds of line end and has none after the last line.
    const std::string longLine(85, 'x');
    const std::string file =
        dir_.Write("words.txt", "alpha\r\nbeta\n\x82t\x82\r\ngamma\r\n" + longLine + "\r\nzeta");
    ASSERT_EQ(set_.OpenDic(file, 5, 1, 3), 1);
    EXPECT_TRUE(set_.Slot(5)->IsText());
    EXPECT_FALSE(set_.Slot(5)->HasIndex()); // only packed lists have an index
    const std::vector<std::string> expected = {
        "alpha", "beta", "\x82t\x82", "gamma", std::string(80, 'x'), "zeta"};
    EXPECT_EQ(Walk(5), expected);
    for (const std::string& word : expected) {
        EXPECT_EQ(set_.LookupWord(word, 5), 1) << word;
    }
    EXPECT_EQ(set_.LookupWord("delta", 5), 0);
    EXPECT_EQ(set_.CurrentWord(), "\x82t\x82"); // filed under e, so the scan stops there
}

TEST_F(DictionaryTest, DamagedFilesEndTheDataWithoutHarm)
{
    // A fixed seed gives the same junk on every run, so a failure can be repeated.
    std::mt19937 rng(99);
    std::string junk(5000, '\0');
    for (char& c : junk) {
        c = static_cast<char>(rng());
    }
    const std::string file = dir_.Write("JUNK.DIC", junk);
    const std::string shortFile = dir_.Write("SHORT.DIC", "\x05\x06");
    for (const std::string& name : {file, shortFile}) {
        for (const int indexed : {0, 1}) {
            // Opening does not judge the contents, so even junk gives 1.
            ASSERT_EQ(set_.OpenDic(name, 0, indexed, 5), 1);
            for (const char* word : {"abc", "zzz", "\x82t\x82", "q", ""}) {
                // The results are ignored because junk may hold anything; what counts is that the
                // calls come back.
                set_.LookupWord(word, 0);
                set_.NextMatch("abc", 0);
            }
            // The limit turns a walk that never ends into a failed check instead of a test that
            // hangs.
            int words = 0;
            while (!set_.NextWord(0).empty() && words < 100000) {
                ++words;
            }
            EXPECT_LT(words, 100000);
            EXPECT_LE(set_.CurrentWord().size(), kMaxWordLength);
            set_.CloseDic(0);
        }
    }
}

TEST(WordListPackerTest, FilingOrderAndRefusedWords)
{
    std::size_t duplicates = 0;
    bool reordered = false;
    // The accented word is filed as "ete", so it comes after egg and before zoo. The second apple
    // is dropped and counted.
    EXPECT_EQ(
        FileWordList({"zoo", "apple", "\x82t\x82", "bee", "apple", "egg"}, &duplicates, &reordered),
        (std::vector<std::string>{"apple", "bee", "egg", "\x82t\x82", "zoo"}));
    EXPECT_EQ(duplicates, 1u);
    EXPECT_TRUE(reordered);

    PackedWordList packed;
    PackError error;
    EXPECT_FALSE(PackWordList({"fine", "Bad"}, true, packed, error));
    // The position counts from 0, so 1 names "Bad", refused for its capital letter.
    EXPECT_EQ(error.word, 1u);
    EXPECT_FALSE(PackWordList({std::string(81, 'a')}, false, packed, error));
    EXPECT_EQ(error.reason, "is longer than 80 characters");

    // An empty list is the end byte alone, after the index when there is one.
    ASSERT_TRUE(PackWordList({}, true, packed, error));
    EXPECT_EQ(packed.bytes.size(), kIndexSize + 1);
}

} // namespace
} // namespace kov::shell
