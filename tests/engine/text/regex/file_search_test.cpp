// SEARCH_FILE over files on disk: the first matching line, case, and the error numbers.
#include "engine/text/regex/file_search.h"

#include "common/buffered_file.h"
#include "engine/text/regex/pattern.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kov::text::regex {
namespace {

class SearchFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() /
               ("kov_regex_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& content)
    {
        const std::filesystem::path path = dir_ / name;
        // Binary mode keeps CR LF and lone LF as given on every platform. The temporary stream
        // closes at the end of this statement, so the content is on disk before the path is
        // returned.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    std::filesystem::path dir_;
};

TEST_F(SearchFileTest, ReturnsTheFirstMatchingLine)
{
    const std::string path = Write("a.txt", "alpha\r\nbeta gamma\r\ndelta\r\ngamma\r\n");
    struct Case
    {
        const char* pattern;
        int flags;
        int line;
    } cases[] = {
        {"gamma", 0, 2},          {"GAMMA", 0, 2},          {"GAMMA", kFlagCaseSensitive, 0},
        {"^gam", kFlagRegExp, 4}, {"%d?l", kFlagOldExp, 3}, {"a$b", kFlagOldExp, 0},
        {"ta$", kFlagOldExp, 3},  {"omega", 0, 0},
    };
    for (const Case& c : cases) {
        const FileSearchResult r = SearchFile(path, c.pattern, OptionsFromFlags(c.flags));
        EXPECT_EQ(r.line, c.line) << c.pattern;
        EXPECT_EQ(r.errorLevel, 0) << c.pattern;
    }
}

TEST_F(SearchFileTest, LinesLongerThan2048AreSearchedInPieces)
{
    const std::string path = Write("long.txt", std::string(2048, 'x') + "needle\r\nend\r\n");
    EXPECT_EQ(SearchFile(path, "needle", OptionsFromFlags(0)).line, 2);
    EXPECT_EQ(SearchFile(path, "end", OptionsFromFlags(0)).line, 3);
}

// Each file is read with its own line ends, whatever the current terminator: a Unix file is not
// one long line under CR LF, nor a DOS file lines with a carriage return at the end under LF.
TEST_F(SearchFileTest, EachFileIsReadWithItsOwnLineEnds)
{
    std::string unix, dos;
    for (int i = 1; i <= 3000; ++i) {
        unix += "line " + std::to_string(i) + "\n";
        dos += "line " + std::to_string(i) + "\r\n";
    }
    const std::string unixPath = Write("unix.txt", unix);
    const std::string dosPath = Write("dos.txt", dos);
    // The terminator is shared state, so it is put back at the end; the EXPECT checks in between
    // carry on after a failure and still reach that call.
    const TerminatorPair current = BfCurrentTerminator();
    for (const TerminatorPair terminator : {TerminatorPair{13, 10}, TerminatorPair{10, 0}}) {
        BfSetCurrentTerminator(terminator);
        for (const std::string& path : {unixPath, dosPath}) {
            EXPECT_EQ(SearchFile(path, "line 2999", OptionsFromFlags(0)).line, 2999) << path;
            EXPECT_EQ(SearchFile(path, "^line 7$", OptionsFromFlags(kFlagRegExp)).line, 7) << path;
        }
    }
    BfSetCurrentTerminator(current);
}

TEST_F(SearchFileTest, ReportsErrors)
{
    const std::string path = Write("b.txt", "text\r\n");
    EXPECT_EQ(SearchFile(path, "{", OptionsFromFlags(kFlagOldExp)).errorLevel, kErrorBadPattern);
    const FileSearchResult missing =
        SearchFile((dir_ / "missing.txt").string(), "x", OptionsFromFlags(0));
    EXPECT_EQ(missing.line, 0);
    EXPECT_EQ(missing.errorLevel, 2);
}

} // namespace
} // namespace kov::text::regex
