// Tests of searching a buffer, the last match and its highlight, and REPLACE on the buffer.
#include "engine/editing/buffer_search.h"
#include "engine/editing/cursor.h"
#include "engine/text/file_load.h"

#include "editing_test_support.h"

#include <span>

namespace kov::text {
namespace {

using testing::Texts;

// Runs searches over the lines of a test window and checks where the cursor lands, what the last
// match holds and which buffer owns its highlight. The replace tests build on that state:
// ReplaceFound takes no position and works on the match that the preceding search left, so a
// successful SearchBuffer has to come first. CheckReplacements drives that sequence for tables of
// cases and ends each with an undo. Other tests cover errors, page skipping and files read only in
// part.
constexpr int kDialectU = 1;
constexpr int kDialectC = 2;
constexpr int kCaseSensitive = 4;
constexpr int kBackward = 8;

// Declared ahead because CheckReplacements names the type in its signature before the struct is
// defined.
struct ReplaceCase;

class BufferSearchTest : public testing::EditingTest
{
protected:
    // Searches and replaces each case from line 1, then undoes the replacement.
    void CheckReplacements(std::span<const ReplaceCase> cases);
};

struct SearchCase
{
    const char* name;
    Texts lines;
    int line, col;
    std::string pattern;
    int lineCount;
    int flags;
    bool found;
    // Both count from 1 and are compared only when found is true; otherwise the cursor must still
    // be at line and col.
    int foundLine, foundCol;
    std::string text;
};

TEST_F(BufferSearchTest, SearchTable)
{
    const SearchCase cases[] = {
        {"plain forward", {"aaa", "xbbb"}, 1, 1, "bbb", 0, 0, true, 2, 2, "bbb"},
        {"case ignored without the flag", {"aaa", "xbbb"}, 1, 1, "BBB", 0, 0, true, 2, 2, "bbb"},
        {"case kept with the flag",
         {"aaa", "xbbb"},
         1,
         1,
         "BBB",
         0,
         kCaseSensitive,
         false,
         0,
         0,
         ""},
        {"from the cursor column", {"ab ab"}, 1, 2, "ab", 0, 0, true, 1, 4, "ab"},
        {"backward", {"ab ab", "x"}, 2, 1, "ab", 0, kBackward, true, 1, 4, "ab"},
        {"line limit", {"a", "b", "c"}, 1, 1, "c", 2, 0, false, 0, 0, ""},
        {"line limit reaches", {"a", "b", "c"}, 1, 1, "c", 3, 0, true, 3, 1, "c"},
        {"dialect C across lines",
         {"xabc", "defy"},
         1,
         1,
         "abc$def",
         0,
         kDialectC,
         true,
         1,
         2,
         "abc\r\ndef"},
        {"dialect U most first", {"baaa"}, 1, 1, "a*a", 0, kDialectU, true, 1, 2, "aaa"},
        {"dialect C fewest first", {"baaa"}, 1, 1, "a*a", 0, kDialectC, true, 1, 2, "a"},
        {"absent", {"aaa"}, 1, 1, "q", 0, 0, false, 0, 0, ""},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        EraseLines(win);
        Fill(c.lines);
        Cursor(c.line, c.col);
        // Cleared so that a match from an earlier case can't satisfy the checks below; a search
        // that finds nothing must leave it 0.
        Editing().found.bufferId = 0;
        EXPECT_EQ(SearchBuffer(c.pattern, c.lineCount, c.flags), c.found);
        if (c.found) {
            EXPECT_EQ(Line(), c.foundLine);
            EXPECT_EQ(Col(), c.foundCol);
            EXPECT_EQ(LastFound().text, c.text);
            EXPECT_EQ(Editing().found.bufferId, Buf().bufferId);
            EXPECT_EQ(Editing().found.firstColumn, c.foundCol);
        } else {
            EXPECT_EQ(Line(), c.line);
            EXPECT_EQ(Col(), c.col);
            EXPECT_EQ(Editing().found.bufferId, 0);
        }
    }
}

TEST_F(BufferSearchTest, ErrorsLeaveTheLastMatch)
{
    Fill({"abc"});
    ASSERT_TRUE(SearchBuffer("b", 0, 0));
    Cursor(1, 1);
    // The group is never closed, so the pattern is an error rather than a miss: the level becomes
    // 1010, while the cursor and the earlier match "b" stay.
    EXPECT_FALSE(SearchBuffer("{ab", 0, kDialectC));
    EXPECT_EQ(ErrorLevel(), 1010);
    EXPECT_EQ(LastFound().text, "b");
    EXPECT_EQ(Col(), 1);

    // Reset so that the 1015 below can only come from the interrupted search, not from the pattern
    // error above.
    SetErrorLevel(0);
    EraseLines(win);
    Fill(Texts(60, "nothing here"));
    // Reports a break at every call, so the search ends with an error level instead of a plain
    // "not found".
    Editing().breakPressed = [] { return true; };
    EXPECT_FALSE(SearchBuffer("absent", 0, 0));
    EXPECT_EQ(ErrorLevel(), 1015);
    EXPECT_EQ(LastFound().text, "b");
}

TEST_F(BufferSearchTest, SearchForwardUsesTheSettings)
{
    Fill({"a.c abc"});
    Cursor(1, 1);
    // With expressions off the dot is literal and "a.c" matches at column 1. With them on, the
    // search from column 2 can only succeed if the dot matches any character, which gives "abc" at
    // column 5.
    Editing().regExpStat = false;
    ASSERT_TRUE(SearchForward("a.c"));
    EXPECT_EQ(Col(), 1);
    Editing().regExpStat = true;
    Editing().dialect = regex::Dialect::U;
    Cursor(1, 2);
    ASSERT_TRUE(SearchForward("a.c"));
    EXPECT_EQ(Col(), 5);
    // Every search puts the dialect back to C.
    EXPECT_EQ(Editing().dialect, regex::Dialect::C);
    // The cursor stands on the last character of "abc", columns 5 to 7, and the backward search
    // still finds that match.
    Cursor(1, 7);
    ASSERT_TRUE(SearchBackward("abc"));
    EXPECT_EQ(Col(), 5);
}

TEST_F(BufferSearchTest, TabbedLinesAreSearchedInStoredForm)
{
    // The only stop is at column 9, so the tab covers columns 1 to 8 and the match is reported at
    // 9, not at the tab's neighbour, column 2.
    Buf().formatLine = FormatWithStops({9}, 16);
    Fill({"\tabc"});
    Cursor(1, 1);
    ASSERT_TRUE(SearchBuffer("abc", 0, 0));
    EXPECT_EQ(Col(), 9);
}

TEST_F(BufferSearchTest, WholePagesWithoutTheTextAreSkippedAndLimitsStillHold)
{
    // Enough lines for many pages; the text sought stands on one line only.
    constexpr int kLines = 8000;
    for (int i = 1; i <= kLines; ++i)
        ASSERT_TRUE(PutLine("line " + std::to_string(i) + (i == 6000 ? " needle" : ""),
                            LineNumber(i), win, false));
    Cursor(1, 1);
    EXPECT_FALSE(SearchBuffer("needle", 5998, kCaseSensitive));
    EXPECT_EQ(Line(), 1);
    ASSERT_TRUE(SearchBuffer("needle", 6000, kCaseSensitive));
    EXPECT_EQ(Line(), 6000);
    EXPECT_EQ(Col(), 11);
    Cursor(kLines, 1);
    ASSERT_TRUE(SearchBuffer("needle", 0, kCaseSensitive | kBackward));
    EXPECT_EQ(Line(), 6000);
    // Starting one line below the needle shows that a forward search doesn't wrap round to the
    // top.
    Cursor(6001, 1);
    EXPECT_FALSE(SearchBuffer("needle", 0, kCaseSensitive));
    // A record stored with two fillers in a row: in stored form the second drops out, and the
    // text that spans it is found although the record itself does not hold it.
    Set(Setting::TAB_EXPAND, 0);
    const std::string filler(1, static_cast<char>(kFillerByte));
    ASSERT_TRUE(PutLine("ab" + filler + filler + "cd", LineNumber(7000), win, false));
    Set(Setting::TAB_EXPAND, 1);
    Cursor(1, 1);
    ASSERT_TRUE(SearchBuffer("b" + filler + "c", 0, kCaseSensitive));
    EXPECT_EQ(Line(), 7000);
}

TEST_F(BufferSearchTest, CursorMoveClearsTheHighlight)
{
    Fill({"xabc"});
    Cursor(1, 1);
    ASSERT_TRUE(SearchBuffer("abc", 0, 0));
    EXPECT_EQ(Editing().found.bufferId, Buf().bufferId);
    GotoColumn(1);
    EXPECT_EQ(SearchHighlight(), 0);
    // The match outlives its cleared highlight, so the owner can be set again. "abc" in "xabc"
    // covers columns 2 to 4, and lastColumn is the last one covered, not one past it.
    SetSearchHighlight(Buf().bufferId);
    EXPECT_EQ(Editing().found.lastColumn, 4);
    EXPECT_EQ(LastFound().highlightOwner, Buf().bufferId);
}

struct ReplaceCase
{
    const char* name;
    Texts lines;
    std::string pattern;
    int flags;
    std::string replacement;
    Texts expected;
    // Where the cursor stands after the replacement: behind the inserted text, or at the ^ mark if
    // there is one. "12^34" put after "a" leaves it on the 3, column 4.
    int endLine, endCol;
};

void BufferSearchTest::CheckReplacements(std::span<const ReplaceCase> cases)
{
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EraseLines(win);
        // Drops the steps of the previous case so that they can't be what Undo below takes back.
        DiscardUndo(win);
        Fill(c.lines);
        Cursor(1, 1);
        ASSERT_TRUE(SearchBuffer(c.pattern, 0, c.flags));
        ASSERT_TRUE(ReplaceFound(c.replacement));
        EXPECT_EQ(Lines(), c.expected);
        EXPECT_EQ(Line(), c.endLine);
        EXPECT_EQ(Col(), c.endCol);
        // A single undo must bring back all lines, also where the replacement joined or split
        // some.
        Undo();
        EXPECT_EQ(Lines(), c.lines);
    }
}

TEST_F(BufferSearchTest, ReplaceTable)
{
    // The & is plain text without a dialect but the whole match in dialect U. In dialect C, #0 is
    // the first group, so "#0#0" turns "xabc" into "xabab", and $ in a replacement starts a new
    // line.
    const ReplaceCase cases[] = {
        {"plain", {"xbbby"}, "bbb", 0, "Q&", {"xQ&y"}, 1, 4},
        {"whole match", {"xbbby"}, "b+", kDialectU, "[&]", {"x[bbb]y"}, 1, 7},
        {"group of dialect C", {"xabc"}, "{ab}c", kDialectC, "#0#0", {"xabab"}, 1, 6},
        {"group of dialect U", {"xabc"}, "(ab)c", kDialectU, "\\0-", {"xab-"}, 1, 5},
        {"across lines", {"xabc", "defy", "z"}, "abc$def", kDialectC, "Z", {"xZy", "z"}, 1, 3},
        {"new line", {"abc"}, "b", kDialectC, "1$2", {"a1", "2c"}, 2, 2},
        {"cursor mark", {"abc"}, "b", kDialectC, "12^34", {"a1234c"}, 1, 4},
        {"delete next", {"abcd"}, "b", kDialectC, "X%", {"aXd"}, 1, 3},
    };
    CheckReplacements(cases);
}

// Records of four characters without line ends: a replacement is cut into records again.
TEST_F(BufferSearchTest, ReplaceInFixedLengthRecords)
{
    // Text behind the match moves across record bounds. In "longer", "abcdefghij" becomes
    // "aXYZcdefghij" and is cut into aXYZ, cdef and ghij; the cursor behind the Z thus falls on
    // column 1 of record 2.
    const ReplaceCase cases[] = {
        {"same length", {"abcd", "efgh"}, "c", 0, "X", {"abXd", "efgh"}, 1, 4},
        {"longer", {"abcd", "efgh", "ij"}, "b", 0, "XYZ", {"aXYZ", "cdef", "ghij"}, 2, 1},
        {"one record more", {"abcd", "efgh"}, "b", 0, "bbbbb", {"abbb", "bbcd", "efgh"}, 2, 3},
        {"shorter, last record goes", {"abcd", "efgh", "ij"}, "bc", 0, "", {"adef", "ghij"}, 1, 2},
        {"match across records", {"abcd", "efgh"}, "cdef", kDialectC, "Q", {"abQg", "h"}, 1, 4},
        // A new line in records joins again: records have no line ends.
        {"new line", {"abcd", "efgh"}, "b", kDialectC, "1$2", {"a12c", "defg", "h"}, 1, 4},
        {"cursor mark", {"abcd", "efgh"}, "b", kDialectC, "12^34", {"a123", "4cde", "fgh"}, 1, 4},
        // The next character at a record's end is the record boundary: the records join.
        {"delete next", {"abcd", "efgh"}, "d", kDialectC, "%", {"abce", "fgh"}, 1, 4},
        {"fills the last record", {"abcd", "ef"}, "ef", 0, "efgh", {"abcd", "efgh"}, 2, 5},
        {"everything", {"abcd", "ef"}, "abcdef", kDialectC, "", {}, 1, 1},
    };
    // Set before the cases run, so that each Fill and replacement already works on records of
    // four.
    Buf().fixedLineLength = 4;
    Buf().terminator = {0, 0};
    CheckReplacements(cases);
}

// A record file read only in part: the records not yet read are cut too, and no character is
// lost.
TEST_F(BufferSearchTest, ReplaceInRecordsOfAFileNotYetRead)
{
    std::string bytes;
    for (int i = 0; i < 100; ++i)
        bytes += "record " + std::to_string(1000 + i) + " xyzw";
    ASSERT_EQ(bytes.size(), 1600u);
    const std::string path = scratch.File("records.bin");
    testing::WriteWhole(path, bytes);
    Buf().fileType = kFileTypeBinary;
    Buf().fixedLineLength = 16;
    ASSERT_TRUE(LoadFile(path, 2, false));
    ASSERT_EQ(Buf().fixedLineLength, 16);
    // Some records must still be unread here, or the test would not reach the case it is meant
    // for.
    ASSERT_LT(Buf().lineCount, 100);
    Cursor(1, 1);
    ASSERT_TRUE(SearchBuffer("1000", 0, 0));
    // Four characters become one, so 1600 bytes shrink to 1597: 99 full records of 16 and a last
    // one of 13.
    ASSERT_TRUE(ReplaceFound("1"));
    const Texts lines = Lines();
    ASSERT_EQ(lines.size(), 100u);
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].size(), i + 1 < lines.size() ? 16u : 13u) << i;
        joined += lines[i];
    }
    // The new text ends with the "1"; the original continues at offset 11, behind "record 1000".
    EXPECT_EQ(joined, "record 1" + bytes.substr(11));
}

TEST_F(BufferSearchTest, ReplaceNeedsAMatchInThisBuffer)
{
    Fill({"abc"});
    EXPECT_FALSE(ReplaceFound("x"));
    Cursor(1, 1);
    ASSERT_TRUE(SearchBuffer("b", 0, 0));
    ASSERT_TRUE(NewWindow());
    // The second window gets the same text, so the refusal can't be due to missing text: the match
    // belongs to the other buffer.
    PutLine("abc", LineNumber(1), Windows().currentNumber, false);
    EXPECT_FALSE(ReplaceFound("x"));
    EXPECT_EQ(GetLineText(LineNumber(1), Windows().currentNumber), "abc");
}

} // namespace
} // namespace kov::text
