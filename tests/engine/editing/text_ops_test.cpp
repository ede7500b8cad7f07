// Tests of inserting and typing text, splitting, deleting, and the word and tab-stop moves.
#include "engine/editing/text_ops.h"
#include "engine/editing/word_moves.h"

#include "editing_test_support.h"

namespace kov::text {
namespace {

using testing::Texts;

// The filler bytes behind a tab in column 1 when the next stop is column 9: the tab byte and seven
// fillers cover columns 1 to 8, one byte for each column.
const std::string F7(7, '\xff');

class TextOpsTest : public testing::EditingTest
{
protected:
    void UseStops() { Buf().formatLine = FormatWithStops({9, 17, 25}, 32); }
    // Sends the characters one by one, as keys would arrive, so wrapping, block replacement and
    // undo grouping can act between two characters. InsertText takes its whole string at once.
    void Type(const std::string& s)
    {
        for (char c : s)
            TypeCharacter(c);
    }
};

// One row of the insert table. Columns count from 1, and endCol is where the cursor must stand
// after the text.
struct InsertCase
{
    const char* name;
    std::string line;
    int col;
    bool insert;
    bool formatLine;
    std::string text;
    std::string expected;
    int endCol;
};

TEST_F(TextOpsTest, InsertTextTable)
{
    // Text to the right of a tab keeps its column when the tab is broken up. With "\tx" the x
    // stands at column 9; inserting A at column 3 gives two spaces, A, and a tab with four fillers
    // over columns 4 to 8, so x is still at 9. Overwriting turns the rest of the tab into spaces
    // instead. On the empty line, column 12 needs 11 columns of indentation: a tab with seven
    // fillers, then three spaces.
    const InsertCase cases[] = {
        {"insert inside", "abcd", 3, true, false, "XY", "abXYcd", 5},
        {"overwrite inside", "abcd", 3, false, false, "XY", "abXY", 5},
        {"overwrite past the end", "abcd", 4, false, false, "XYZ", "abcXYZ", 7},
        {"insert beyond the end pads", "ab", 6, true, false, "X", "ab   X", 7},
        {"empty line takes the format indentation", "", 12, true, true, "X", "\t" + F7 + "   X",
         13},
        {"empty line without format line", "", 4, true, false, "X", "   X", 5},
        {"insert in a tab keeps the rest at its stop", "\tx", 3, true, true, "A",
         "  A\t" + std::string(4, '\xff') + "x", 4},
        {"overwrite on a tab", "\tx", 1, false, true, "A", "A       x", 2},
        {"overwrite in a tab", "\tx", 4, false, true, "A", "   A    x", 5},
        {"inserted tab expands", "ab", 1, true, true, "\t", "\t" + F7 + "ab", 9},
    };
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(c.name);
        EraseLines(win);
        DiscardUndo(win);
        // Cleared for each row, or the stops of one row would still apply to the next.
        Buf().formatLine.reset();
        if (c.formatLine)
            UseStops();
        Fill({c.line, "next"});
        // Read back from the buffer, so the undo check compares with what the buffer held after
        // Fill and not with the raw text of the row.
        const Texts before = Lines();
        runtime::Values().insertMode = c.insert;
        Cursor(1, c.col);
        ASSERT_TRUE(InsertText(c.text, true));
        EXPECT_EQ(Lines()[0], c.expected);
        EXPECT_EQ(Col(), c.endCol);
        Undo();
        EXPECT_EQ(Lines(), before);
    }
}

TEST_F(TextOpsTest, UndoOfInsertRestoresTheLine)
{
    Fill({"hello"});
    Cursor(1, 3);
    ASSERT_TRUE(InsertText("XYZ", true));
    Undo();
    EXPECT_EQ(Lines(), (Texts{"hello"}));
}

TEST_F(TextOpsTest, LineLimitIs2048)
{
    Fill({std::string(2045, 'a')});
    Cursor(1, 2045);
    // Inserted before the last 'a': 2044 + 3 + 1 makes 2048, which still fits. One more character
    // is refused with 1003 and leaves the line as it was.
    Type("bcd");
    EXPECT_EQ(Lines()[0].size(), 2048u);
    EXPECT_EQ(ErrorLevel(), 0);
    Type("e");
    EXPECT_EQ(ErrorLevel(), 1003);
    EXPECT_EQ(Lines()[0], std::string(2044, 'a') + "bcda");
    SetErrorLevel(0);
    // Reaching column 3000 would need padding beyond the limit, so even a single character fails.
    // The error level was cleared first, so the 1003 comes from this call.
    Cursor(1, 3000);
    EXPECT_FALSE(InsertText("x", true));
    EXPECT_EQ(ErrorLevel(), 1003);
}

TEST_F(TextOpsTest, TypingIsUndoneAWordAtATime)
{
    Fill({"x"});
    Cursor(1, 2);
    Type("ab cd");
    EXPECT_EQ(Lines(), (Texts{"xab cd"}));
    // The space belongs to the undo step of the word before it, so the first Undo removes "cd" and
    // leaves "xab ".
    Undo();
    EXPECT_EQ(Lines(), (Texts{"xab "}));
    Undo();
    EXPECT_EQ(Lines(), (Texts{"x"}));
}

TEST_F(TextOpsTest, TypingReplacesABlockWhenAsked)
{
    Set(Setting::TYPING_OVERWRITES_BLOCK, 1);
    Fill({"abcdef"});
    Buf().block.status = 3;
    Buf().block.line1 = Buf().block.line2 = LineNumber(1);
    Buf().block.column1 = 2;
    // Both block columns are inclusive: 2 to 4 covers "bcd", and Z takes its place.
    Buf().block.column2 = 4;
    Cursor(1, 2);
    Type("Z");
    EXPECT_EQ(Lines(), (Texts{"aZef"}));
    EXPECT_EQ(Buf().block.status, 0);
    // The deletion and the typing are undone one after the other.
    Undo();
    EXPECT_EQ(Lines(), (Texts{"aef"}));
    Undo();
    EXPECT_EQ(Lines(), (Texts{"abcdef"}));
}

TEST_F(TextOpsTest, TypingWrapsAtTheMargin)
{
    Fill({""});
    Win().wordWrap = 1;
    Win().rightMargin = 10;
    Cursor(1, 1);
    // The whole text would take 12 columns against a margin of 10. The break falls at the last
    // space, and the cursor goes with the word being typed.
    Type("aaaa bbbb cc");
    EXPECT_EQ(Lines(), (Texts{"aaaa bbbb", "cc"}));
    EXPECT_EQ(Line(), 2);
    EXPECT_EQ(Col(), 3);
}

TEST_F(TextOpsTest, OverwriteAtTheEndWrapsFirstWithWordWrapStyle)
{
    Set(Setting::WORD_WRAP_STYLE, 1);
    Fill({"aaaa bbbb cccc"});
    Win().wordWrap = 1;
    Win().rightMargin = 10;
    runtime::Values().insertMode = false;
    // Column 15 is just past the 14 characters, so there is nothing to overwrite. The last word
    // moves down first and the d is added to it.
    Cursor(1, 15);
    Type("d");
    EXPECT_EQ(Lines(), (Texts{"aaaa bbbb", "ccccd"}));
    EXPECT_EQ(Line(), 2);
    EXPECT_EQ(Col(), 6);
}

TEST_F(TextOpsTest, SplitLine)
{
    Fill({"abcdef", "z"});
    // Level 5 puts four spaces before the text that is split off, and the cursor lands on its
    // first character at column 5.
    Win().indentLevel = 5;
    Cursor(1, 4);
    SplitLine();
    EXPECT_EQ(Lines(), (Texts{"abc", "    def", "z"}));
    EXPECT_EQ(Line(), 2);
    EXPECT_EQ(Col(), 5);
    Undo();
    EXPECT_EQ(Lines(), (Texts{"abcdef", "z"}));

    // A split at column 1 puts an empty line above and leaves the text unindented, although the
    // indent level is still 5.
    Cursor(1, 1);
    SplitLine();
    EXPECT_EQ(Lines(), (Texts{"", "abcdef", "z"}));
    EXPECT_EQ(Col(), 1);

    // At the end of the last line no line is made until text goes into it.
    Cursor(3, 2);
    SplitLine();
    EXPECT_EQ(Lines(), (Texts{"", "abcdef", "z"}));
    EXPECT_EQ(Line(), 4);
    Cursor(3, 1);
    SplitLine();
    EXPECT_EQ(Lines(), (Texts{"", "abcdef", "", "z"}));

    EraseLines(win);
    Fill({"", "abcdef", "z"});
    // In overwrite mode the split changes no text and just moves the cursor to the start of the
    // next line.
    runtime::Values().insertMode = false;
    Cursor(2, 3);
    SplitLine();
    EXPECT_EQ(Line(), 3);
    EXPECT_EQ(Col(), 1);
    EXPECT_EQ(Lines(), (Texts{"", "abcdef", "z"}));
}

// At column 1 of an empty last line the new line is made at once, unlike at the end of a last line
// that holds text.
TEST_F(TextOpsTest, SplitLineOnAnEmptyLastLine)
{
    Fill({"a", ""});
    Cursor(2, 1);
    SplitLine();
    EXPECT_EQ(Lines(), (Texts{"a", "", ""}));
    EXPECT_EQ(Line(), 3);
}

TEST_F(TextOpsTest, SplitLineCarriesAStreamBlockEnd)
{
    Fill({"abcdef"});
    Buf().block.status = 3;
    Buf().block.line1 = Buf().block.line2 = LineNumber(1);
    Buf().block.column1 = 2;
    Buf().block.column2 = 5;
    Set(Setting::PERSISTENT_BLOCKS, 1);
    Cursor(1, 4);
    SplitLine();
    EXPECT_EQ(Buf().block.line1.value, 1);
    EXPECT_EQ(Buf().block.line2.value, 2);
    // The block end stood on 'e' at column 5. The split moves "def" to a line of its own, where
    // 'e' is at column 2.
    EXPECT_EQ(Buf().block.column2, 2);
}

TEST_F(TextOpsTest, DeleteAndBackSpace)
{
    UseStops();
    Fill({"\tx", "ab", "cd"});
    // Back space inside the filler of a tab deletes the tab.
    Cursor(1, 5);
    BackSpace();
    EXPECT_EQ(Lines(), (Texts{"x", "ab", "cd"}));
    EXPECT_EQ(Col(), 1);
    // At column 1 it joins with the line above.
    Cursor(3, 1);
    BackSpace();
    EXPECT_EQ(Lines(), (Texts{"x", "abcd"}));
    EXPECT_EQ(Line(), 2);
    EXPECT_EQ(Col(), 3);
    // Deleting past the end pads and joins.
    Cursor(1, 3);
    ASSERT_TRUE(DeleteChars(1));
    EXPECT_EQ(Lines(), (Texts{"x abcd"}));
    // Removes the space and the 'a' of "x abcd".
    Cursor(1, 2);
    ASSERT_TRUE(DeleteChars(2));
    EXPECT_EQ(Lines(), (Texts{"xbcd"}));
    // Nothing at line 1 column 1; nothing to join at the end of the last line.
    Cursor(1, 1);
    BackSpace();
    Cursor(1, 9);
    EXPECT_FALSE(DeleteChars(1));
    EXPECT_EQ(Lines(), (Texts{"xbcd"}));
    // Takes back the two-character deletion, so neither the BackSpace at the start nor the refused
    // DeleteChars may leave an undo step of its own.
    Undo();
    EXPECT_EQ(Lines(), (Texts{"x abcd"}));
}

TEST_F(TextOpsTest, BackSpaceInOverwriteModeBlanks)
{
    Fill({"abcd"});
    runtime::Values().insertMode = false;
    Cursor(1, 3);
    BackSpace();
    EXPECT_EQ(Lines(), (Texts{"a cd"}));
    EXPECT_EQ(Col(), 2);
}

TEST_F(TextOpsTest, DeleteCursorLine)
{
    Fill({"a", "b", "c"});
    Cursor(2, 1);
    DeleteCursorLine();
    EXPECT_EQ(Lines(), (Texts{"a", "c"}));
    Undo();
    EXPECT_EQ(Lines(), (Texts{"a", "b", "c"}));
}

TEST_F(TextOpsTest, WordMoves)
{
    Fill({"abc  def", "  ghi"});
    Cursor(1, 1);
    WordRight();
    EXPECT_EQ(Col(), 6);
    WordRight();
    EXPECT_EQ(Col(), 9);
    WordRight();
    EXPECT_EQ(Line(), 2);
    EXPECT_EQ(Col(), 3);
    WordLeft();
    EXPECT_EQ(Col(), 1);
    WordLeft();
    EXPECT_EQ(Line(), 1);
    EXPECT_EQ(Col(), 6);
    WordLeft();
    EXPECT_EQ(Col(), 1);
    // Past the end of the line it starts just after it.
    Cursor(1, 20);
    WordLeft();
    EXPECT_EQ(Col(), 6);
}

TEST_F(TextOpsTest, FirstWord)
{
    // The first line consists of spaces alone and they must stay in the buffer, since FirstWord is
    // expected to stop just past them at column 4.
    Set(Setting::TRUNCATE_SPACES, 0);
    UseStops();
    Fill({"   ", "\t  x"});
    Cursor(1, 1);
    FirstWord();
    EXPECT_EQ(Col(), 4);
    Cursor(2, 1);
    FirstWord();
    // The tab covers columns 1 to 8 and the two spaces 9 and 10, so x is at 11.
    EXPECT_EQ(Col(), 11);
}

TEST_F(TextOpsTest, TabStopsInOverwriteMode)
{
    UseStops();
    Fill({"text"});
    // In overwrite mode the tab moves pass over the text without changing it, even beyond its end.
    // Left of the first stop, TabLeft goes to column 1 and stays there.
    runtime::Values().insertMode = false;
    Cursor(1, 3);
    TabRight();
    EXPECT_EQ(Col(), 9);
    TabRight();
    EXPECT_EQ(Col(), 17);
    TabLeft();
    EXPECT_EQ(Col(), 9);
    TabLeft();
    EXPECT_EQ(Col(), 1);
    TabLeft();
    EXPECT_EQ(Col(), 1);
    EXPECT_EQ(Lines(), (Texts{"text"}));
    // Without a format line the moves are one column.
    Buf().formatLine.reset();
    Cursor(1, 3);
    TabRight();
    EXPECT_EQ(Col(), 4);
    TabLeft();
    EXPECT_EQ(Col(), 3);
}

TEST_F(TextOpsTest, IndentAndUndent)
{
    UseStops();
    Fill({"abc"});
    Cursor(1, 1);
    Indent();
    EXPECT_EQ(Lines(), (Texts{"\t" + F7 + "abc"}));
    EXPECT_EQ(Col(), 9);
    // The indent level follows the cursor to the stop, and Undent takes both back to 1.
    EXPECT_EQ(Win().indentLevel, 9);
    runtime::Values().insertMode = false;
    Undent();
    EXPECT_EQ(Col(), 1);
    EXPECT_EQ(Win().indentLevel, 1);
}

} // namespace
} // namespace kov::text
