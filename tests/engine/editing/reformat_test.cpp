// Tests of paragraph reformatting: wrapping, joining, paragraph ends and the cursor.
#include "engine/editing/reformat.h"

#include "editing_test_support.h"

namespace kov::text {
namespace {

using testing::Texts;

class ReformatTest : public testing::EditingTest
{};

struct ReformatCase
{
    const char* name;
    Texts lines;
    int margin;
    bool joinAll;
    int indentLevel;
    bool indentStyle;
    char hardReturn;
    Texts expected;
};

TEST_F(ReformatTest, Table)
{
    // The margin column itself may hold text: "aa bb cc" is exactly 8 columns and stays whole at
    // margin 8, while "aaa bbb ccc" needs 11 and breaks at margin 10. The spaces at the break
    // belong to neither line. A continuation starts at the indent level, so level 3 gives two
    // spaces, but level 12 with margin 8 is ignored and the line starts at column 1. With
    // indentStyle set, the first word of the line decides instead, even though the level is 1.
    const ReformatCase cases[] = {
        {"wrap at the last space",
         {"aaa bbb ccc ddd"},
         10,
         true,
         1,
         false,
         0,
         {"aaa bbb", "ccc ddd"}},
        {"wrap skips a run of spaces",
         {"aaa   bbbbbbb"},
         8,
         false,
         1,
         false,
         0,
         {"aaa", "bbbbbbb"}},
        {"a word longer than the margin stays",
         {"aaaaaaaaaaaa bb"},
         8,
         false,
         1,
         false,
         0,
         {"aaaaaaaaaaaa bb"}},
        {"join up to an empty line",
         {"aaa", "  bbb", "ccc", "", "ddd"},
         20,
         true,
         1,
         false,
         0,
         {"aaa bbb ccc", "", "ddd"}},
        {"join then wrap", {"aa", "bb cc dd", "ee"}, 8, true, 1, false, 0, {"aa bb cc", "dd ee"}},
        {"hard return ends the paragraph",
         {"aaa", "bbb~", "ccc"},
         20,
         true,
         1,
         false,
         '~',
         {"aaa bbb~", "ccc"}},
        {"page break ends the paragraph",
         {"aaa", "\f", "ccc"},
         20,
         true,
         1,
         false,
         0,
         {"aaa", "\f", "ccc"}},
        {"continuation at the indent level",
         {"aaa bbb ccc"},
         8,
         false,
         3,
         false,
         0,
         {"aaa bbb", "  ccc"}},
        {"indent level right of the margin",
         {"aaa bbb ccc"},
         8,
         false,
         12,
         false,
         0,
         {"aaa bbb", "ccc"}},
        {"continuation at the first word",
         {"  aaa bbb ccc"},
         9,
         false,
         1,
         true,
         0,
         {"  aaa bbb", "  ccc"}},
    };
    for (const ReformatCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one window. Old lines would be joined into the new text, and old undo
        // records could be what the Undo below takes back.
        EraseLines(win);
        DiscardUndo(win);
        Fill(c.lines);
        Win().rightMargin = static_cast<std::uint16_t>(c.margin);
        Win().indentLevel = static_cast<std::uint16_t>(c.indentLevel);
        EditingOf(Win()).indentStyle = c.indentStyle ? 1 : 0;
        Buf().hardReturn = static_cast<std::uint8_t>(c.hardReturn);
        Cursor(1, 1);
        ReformatOptions options;
        options.joinAll = c.joinAll;
        // A failed ASSERT leaves the whole test, so the remaining rows are not run; the EXPECT
        // lines below let the loop go on.
        ASSERT_TRUE(Reformat(LineNumber(1), options));
        EXPECT_EQ(Lines(), c.expected);
        // One Undo must restore every line, so all the joins and wraps of a call have to form a
        // single undo step.
        Undo();
        EXPECT_EQ(Lines(), c.lines);
    }
}

TEST_F(ReformatTest, CursorFollowsItsText)
{
    Fill({"aaa", "bbb ccc", "ddd"});
    Win().rightMargin = 9;
    // The cursor on the 'c' of ccc.
    Cursor(2, 5);
    ReformatOptions options;
    options.joinAll = true;
    ASSERT_TRUE(Reformat(LineNumber(1), options));
    EXPECT_EQ(Lines(), (Texts{"aaa bbb", "ccc ddd"}));
    EXPECT_EQ(Line(), 2);
    EXPECT_EQ(Col(), 1);
    // The settings it changes are back.
    EXPECT_TRUE(runtime::Values().insertMode);
    EXPECT_FALSE(Editing().reformatRunning);
}

TEST_F(ReformatTest, StreamBlockEndsMoveWithTheirText)
{
    Set(Setting::PERSISTENT_BLOCKS, 1);
    Fill({"aaa", "bbb ccc"});
    Win().rightMargin = 9;
    // A reference to the buffer's own block, so the checks after the call read the positions that
    // Reformat has updated.
    BlockFields& k = Buf().block;
    k.status = 3;
    k.line1 = LineNumber(1);
    k.column1 = 2;
    k.line2 = LineNumber(2);
    k.column2 = 6;
    ReformatOptions options;
    options.joinAll = true;
    ASSERT_TRUE(Reformat(LineNumber(1), options));
    ASSERT_EQ(Lines(), (Texts{"aaa bbb", "ccc"}));
    // The end stood on the second 'c' of ccc.
    EXPECT_EQ(k.line1.value, 1);
    // The start is on the second 'a' of aaa, ahead of every join and break, so it keeps its place.
    EXPECT_EQ(k.column1, 2);
    EXPECT_EQ(k.line2.value, 2);
    EXPECT_EQ(k.column2, 2);
}

TEST_F(ReformatTest, NextParagraphRunsTheMacroAndReentryIsRefused)
{
    Fill({"aaa", "bbb"});
    Win().rightMargin = 20;
    std::vector<std::string> runs;
    // Starts as true, so it proves nothing if the macro never runs; the check on runs below makes
    // sure that it ran exactly once.
    bool nested = true;
    Editing().runMacro = [&](std::string_view command) {
        runs.emplace_back(command);
        nested = Reformat(LineNumber(1), ReformatOptions{});
    };
    Cursor(1, 1);
    WordWrapLine(true);
    ASSERT_EQ(runs, (std::vector<std::string>{"TEXT^NEXT_PARAGRAPH"}));
    // The macro runs once the reformat is over, so it may reformat again.
    EXPECT_TRUE(nested);
    // Set by hand to stand for a reformat in progress. Reformat must then return false, and the
    // test clears the flag that it set itself.
    Editing().reformatRunning = true;
    EXPECT_FALSE(Reformat(LineNumber(1), ReformatOptions{}));
    Editing().reformatRunning = false;
}

} // namespace
} // namespace kov::text
