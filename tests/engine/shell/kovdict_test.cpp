// Tests of the kovdict tool, and of the system's American English word list packed by it:
// lookups, the walk in stored order, accented words and similar-word offers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/shell/dictionary.h"
#include "engine/shell/spell_format.h"
#include "engine/shell/word_list_packer.h"
#include "tests/engine/shell/temp_dir.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace kov::shell {
namespace {

#ifdef KOVDICT_PATH
// Runs kovdict with arguments, its standard error going to a file; returns its exit code.
int RunKovdict(const std::string& arguments, const testing::TempDir& dir, std::string* errors)
{
    const std::string errorFile = dir / "errors.txt";
    const int status =
        std::system((KOVDICT_PATH " " + arguments + " > /dev/null 2> " + errorFile).c_str());
    std::ifstream in(errorFile);
    if (errors != nullptr) {
        errors->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(KovdictToolTest, PacksUnpacksAndReportsBadInput)
{
    const testing::TempDir dir;
    const std::string list = dir.Write("list.txt", "zoo\r\napple\n\nCat  \n");
    std::string errors;
    EXPECT_EQ(RunKovdict("pack " + list + " " + (dir / "A.DIC"), dir, &errors), 1);
    EXPECT_NE(errors.find("list.txt:4: the word \"Cat\""), std::string::npos) << errors;

    ASSERT_EQ(RunKovdict("pack --lower --index " + list + " " + (dir / "A.DIC"), dir, nullptr), 0);
    ASSERT_EQ(
        RunKovdict("unpack --index " + (dir / "A.DIC") + " " + (dir / "out.txt"), dir, nullptr), 0);
    std::ifstream out(dir / "out.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>()),
              "apple\ncat\nzoo\n");

    EXPECT_EQ(RunKovdict("", dir, nullptr), 2);
    EXPECT_EQ(RunKovdict("pack --bogus " + list + " x", dir, nullptr), 2);
    EXPECT_EQ(RunKovdict("unpack " + (dir / "MISSING.DIC") + " x", dir, &errors), 1);
    EXPECT_NE(errors.find("cannot open"), std::string::npos) << errors;
}
#endif

class WordListTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
#ifndef WORD_LIST_DIR
        GTEST_SKIP() << "no /usr/share/dict/american-english to pack with kovdict";
#else
        // The words as they are stored: OEM letters, lower case, in filing order.
        std::ifstream in(WORD_LIST_PATH, std::ios::binary);
        ASSERT_TRUE(in) << WORD_LIST_PATH;
        std::vector<std::string> words;
        for (std::string line, word; std::getline(in, line);) {
            ASSERT_TRUE(Utf8ToOem(line, word)) << line;
            for (char& c : word) {
                c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            }
            words.push_back(word);
        }
        words_ = new std::vector<std::string>(FileWordList(words));
#endif
    }
    static void TearDownTestSuite()
    {
        delete words_;
        words_ = nullptr;
    }
    void SetUp() override
    {
        if (words_ == nullptr) {
            GTEST_SKIP() << "no word list";
        }
    }
    void TearDown() override
    {
        set_.CloseAll();
    }

#ifdef WORD_LIST_DIR
    // Packed by kovdict before the tests run, without and with the index, and unpacked again.
    const std::string plain_ = WORD_LIST_DIR "/AMERICAN.DIC";
    const std::string indexed_ = WORD_LIST_DIR "/AMERICANX.DIC";
    const std::string unpacked_ = WORD_LIST_DIR "/unpacked.txt";
#else
    const std::string plain_, indexed_, unpacked_;
#endif
    static std::vector<std::string>* words_;
    DictionarySet set_;
};

std::vector<std::string>* WordListTest::words_ = nullptr;

TEST_F(WordListTest, WalkReturnsTheListInStoredOrder)
{
    ASSERT_GT(words_->size(), 90000u);
    for (const std::string& file : {plain_, indexed_}) {
        ASSERT_EQ(set_.OpenDic(file, 0, file == indexed_, 4096), 1) << file;
        std::size_t i = 0;
        for (std::string word; !(word = set_.NextWord(0)).empty(); ++i) {
            ASSERT_LT(i, words_->size());
            ASSERT_EQ(word, (*words_)[i]) << "word " << i;
        }
        EXPECT_EQ(i, words_->size());
        set_.CloseDic(0);
    }
    // kovdict unpack gives the same list back as UTF-8 lines.
    std::ifstream in(unpacked_, std::ios::binary);
    std::size_t i = 0;
    for (std::string line; std::getline(in, line); ++i) {
        ASSERT_LT(i, words_->size());
        ASSERT_EQ(line, OemToUtf8((*words_)[i]));
    }
    EXPECT_EQ(i, words_->size());
}

TEST_F(WordListTest, EveryWordIsFoundWithTheIndex)
{
    ASSERT_EQ(set_.OpenDic(indexed_, 1, 1, 0), 1);
    for (const std::string& word : *words_) {
        ASSERT_EQ(set_.LookupWord(word, 1), 1) << word;
    }
    EXPECT_EQ(set_.LookupWord("teh", 1), 0);
    EXPECT_EQ(set_.LookupWord("zzzz", 1), 0);
}

TEST_F(WordListTest, WordsAreFoundWithoutTheIndex)
{
    // Without the index every lookup scans from the first word, so all 100000 lookups would
    // take many minutes: check every 200th word and the last word filed under each letter.
    ASSERT_EQ(set_.OpenDic(plain_, 2, 0, 0), 1);
    const std::vector<std::string>& words = *words_;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const bool lastOfLetter =
            i + 1 == words.size() || FoldAccent(static_cast<unsigned char>(words[i][0])) !=
                                         FoldAccent(static_cast<unsigned char>(words[i + 1][0]));
        if (i % 200 == 0 || lastOfLetter) {
            ASSERT_EQ(set_.LookupWord(words[i], 2), 1) << words[i];
        }
    }
    EXPECT_EQ(set_.LookupWord("teh", 2), 0);
}

TEST_F(WordListTest, AccentedWordsAreFiledUnderTheirPlainLetter)
{
    ASSERT_EQ(set_.OpenDic(indexed_, 3, 1, 0), 1);
    ASSERT_EQ(set_.OpenDic(plain_, 4, 0, 0), 1);
    // éclair, élan, émigrés and Ångström begin with accented letters; château, Schrödinger and
    // Paraná hold them further on.
    for (const char* utf8 :
         {"\xc3\xa9"
          "clair",
          "\xc3\xa9lan", "\xc3\xa9migr\xc3\xa9s", "\xc3\x85ngstr\xc3\xb6m", "ch\xc3\xa2teau",
          "schr\xc3\xb6"
          "dinger",
          "paran\xc3\xa1"}) {
        std::string word;
        ASSERT_TRUE(Utf8ToOem(utf8, word));
        EXPECT_EQ(set_.LookupWord(word, 3), 1) << utf8;
        EXPECT_EQ(set_.LookupWord(word, 4), 1) << utf8;
    }
}

TEST_F(WordListTest, TehOffersTheWithScore10)
{
    ASSERT_EQ(set_.OpenDic(indexed_, 5, 1, 0), 1);
    ASSERT_EQ(set_.LookupWord("t", 5), 1);
    int theScore = -1;
    int offers = 0;
    for (SpellMatch match; !(match = set_.NextMatch("teh", 5)).word.empty();) {
        ++offers;
        EXPECT_GE(match.score, 8) << match.word;
        if (match.word == "the") {
            theScore = match.score;
        }
    }
    EXPECT_EQ(theScore, 10);
    EXPECT_GT(offers, 1);
    EXPECT_EQ(set_.NextMatch("teh", 5).score, 0);
}

} // namespace
} // namespace kov::shell
