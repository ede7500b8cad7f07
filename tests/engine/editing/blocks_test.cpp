// Tests of blocks: marking and following, and copy, move and delete of each kind with undo.
#include "engine/editing/blocks.h"
#include "engine/editing/cursor.h"

#include "editing_test_support.h"

namespace kov::text {
namespace {

using testing::Texts;

// Checks how blocks are marked, how they follow the cursor, and what copying, moving and deleting
// them does to the text, the block and the cursor. Marking tests go through BeginBlock and cursor
// moves; operation tests write the block fields directly and then run CopyBlock, MoveBlock or
// DeleteBlock. The argument of these calls is the window that holds the source block, while copies
// and moves insert at the cursor of the current window. Marks are kept in the buffer, and lines
// and columns count from 1 with both ends included.
class BlocksTest : public testing::EditingTest
{
protected:
    BlockFields& Block() { return Buf().block; }
    // Bypasses BeginBlock, so no marking is in progress and the anchor fields hold their defaults.
    // The ends must be given in order, as nothing here sorts them.
    void MarkIn(int window, int kind, int l1, int c1, int l2, int c2)
    {
        BlockFields& k = Buffer(window)->block;
        k = BlockFields{};
        k.status = static_cast<std::uint8_t>(kind);
        k.line1 = LineNumber(l1);
        k.line2 = LineNumber(l2);
        k.column1 = static_cast<std::uint16_t>(c1);
        k.column2 = static_cast<std::uint16_t>(c2);
    }
    void Mark(int kind, int l1, int c1, int l2, int c2) { MarkIn(win, kind, l1, c1, l2, c2); }
    // The assertion ends only this helper when it fails; the calling test goes on.
    void FillWindow(int window, const Texts& lines)
    {
        for (std::size_t i = 0; i < lines.size(); ++i)
            ASSERT_TRUE(PutLine(lines[i], LineNumber(static_cast<int>(i + 1)), window, false));
    }
};

TEST_F(BlocksTest, SecondBeginStopsMarkingAndKeepsTheBlock)
{
    Set(Setting::PERSISTENT_BLOCKS, 1);
    Fill({"one", "two", "three"});
    Cursor(1, 2);
    BeginBlock(kLineBlock);
    EXPECT_EQ(Block().status, kLineBlock);
    EXPECT_EQ(Block().marking, 1);
    // A line block ignores the cursor column, 2 here, and spans the whole line.
    EXPECT_EQ(Block().column1, 1);
    EXPECT_EQ(Block().column2, kLineBlockEnd);
    // While marking is on, moving the cursor drags the end of the block along.
    GotoLine(3);
    EXPECT_EQ(Block().line2.value, 3);
    BeginBlock(kLineBlock);
    EXPECT_EQ(Block().marking, 0);
    GotoLine(1);
    EXPECT_EQ(Block().status, kLineBlock);
    EXPECT_EQ(Block().line1.value, 1);
    EXPECT_EQ(Block().line2.value, 3);
}

TEST_F(BlocksTest, NonPersistentBlockGoesOffWhenTheCursorMoves)
{
    Fill({"one", "two"});
    Cursor(1, 1);
    BeginBlock(kLineBlock);
    EndBlock();
    // PERSISTENT_BLOCKS is not set in this test, so the first move after EndBlock removes the
    // block.
    GotoLine(2);
    EXPECT_EQ(Block().status, kNoBlock);
}

TEST_F(BlocksTest, StreamBlockMarkedBackwards)
{
    Fill(Texts(6, std::string(20, 'x')));
    for (const int mode : {0, 1}) {
        Set(Setting::STREAM_BLOCK_MODE, static_cast<std::uint8_t>(mode));
        Block() = BlockFields{};
        GotoLine(5);
        GotoColumn(10);
        BeginBlock(kStreamBlock);
        GotoLine(3);
        GotoColumn(4);
        EXPECT_EQ(Block().line1.value, 3) << mode;
        EXPECT_EQ(Block().column1, 4) << mode;
        EXPECT_EQ(Block().line2.value, 5) << mode;
        // In mode 0 the later end leaves out its own column, so anchor column 10 gives 9; in mode
        // 1 the column is included. The start is the same in both modes.
        EXPECT_EQ(Block().column2, mode == 0 ? 9 : 10) << mode;
        // Forwards again past the anchor.
        GotoLine(6);
        GotoColumn(3);
        // The ends have swapped: the anchor is the start again, at its full column 10, and the
        // cursor column 3 gives an end of 2 or 3. The anchor must therefore be kept apart from the
        // block ends, which had 9 in mode 0.
        EXPECT_EQ(Block().line1.value, 5) << mode;
        EXPECT_EQ(Block().column1, 10) << mode;
        EXPECT_EQ(Block().column2, mode == 0 ? 2 : 3) << mode;
        EndBlock();
    }
}

TEST_F(BlocksTest, ColumnBlockFollowsBothWays)
{
    Set(Setting::PERSISTENT_BLOCKS, 1);
    Fill(Texts(4, "abcdefgh"));
    Cursor(3, 6);
    BeginBlock(kColumnBlock);
    GotoLine(1);
    GotoColumn(2);
    EXPECT_EQ(Block().line1.value, 1);
    EXPECT_EQ(Block().line2.value, 3);
    // Lines and columns are ordered independently, and both corner columns belong to the block:
    // anchor column 6 stays 6, with no step back as in a stream block.
    EXPECT_EQ(Block().column1, 2);
    EXPECT_EQ(Block().column2, 6);
    EndBlock();
    // Extending moves the nearer end.
    Cursor(4, 7);
    ExtendBlockToCursor();
    EXPECT_EQ(Block().line2.value, 4);
    EXPECT_EQ(Block().column2, 7);
    EXPECT_EQ(Block().line1.value, 1);
}

TEST_F(BlocksTest, ExtendingAStreamBlockMovesTheNearerEnd)
{
    Fill(Texts(6, "0123456789"));
    Mark(kStreamBlock, 2, 3, 4, 5);
    Cursor(1, 2);
    ExtendBlockToCursor();
    EXPECT_EQ(Block().line1.value, 1);
    EXPECT_EQ(Block().column1, 2);
    EXPECT_EQ(Block().line2.value, 4);
    EXPECT_EQ(Block().column2, 5);
    EXPECT_EQ(Block().anchorLine.value, 4);
    // The anchor is the position just after the last column, 5 + 1 = 6, so that following the
    // cursor later gives column 5 again.
    EXPECT_EQ(Block().anchorColumn, 6);
    Cursor(5, 7);
    ExtendBlockToCursor();
    EXPECT_EQ(Block().line1.value, 1);
    EXPECT_EQ(Block().line2.value, 5);
    // The end moves this time, and the cursor column 7 is left out, giving 6.
    EXPECT_EQ(Block().column2, 6);
    // A line block: the end nearer the cursor line.
    Mark(kLineBlock, 2, 1, 5, 2048);
    Cursor(4, 1);
    ExtendBlockToCursor();
    EXPECT_EQ(Block().line1.value, 2);
    EXPECT_EQ(Block().line2.value, 4);
}

enum class Op
{
    Copy,
    Move,
    Delete,
};

// One row of the table below: the block as marked, the operation, the cursor before it, and the
// text, block and cursor expected after it.
struct BlockCase
{
    const char* name;
    int kind, l1, c1, l2, c2;
    Op op;
    int cursorLine, cursorCol;
    // Decides what a column move leaves behind: with 0 the gap is filled with spaces, so "aaaa"
    // becomes "a  a"; with 1 the line closes up to "aa".
    int columnMoveStyle;
    Texts expected;
    // The block afterwards (status 0: none), and the cursor.
    int status, e1, ec1, e2, ec2;
    int endLine, endCol;
};

TEST_F(BlocksTest, OperationsWithinOneWindowAndTheirUndo)
{
    const Texts start{"aaaa", "bbbb", "cccc", "dddd"};
    const BlockCase cases[] = {
        {"line copy into itself",
         kLineBlock,
         2,
         1,
         3,
         2048,
         Op::Copy,
         3,
         2,
         0,
         {"aaaa", "bbbb", "bbbb", "cccc", "cccc", "dddd"},
         kLineBlock,
         3,
         1,
         4,
         2050,
         3,
         2},
        {"line move down",
         kLineBlock,
         1,
         1,
         1,
         2048,
         Op::Move,
         4,
         1,
         0,
         {"bbbb", "cccc", "aaaa", "dddd"},
         kLineBlock,
         3,
         1,
         3,
         2050,
         3,
         1},
        {"line delete",
         kLineBlock,
         2,
         1,
         3,
         2048,
         Op::Delete,
         1,
         1,
         0,
         {"aaaa", "dddd"},
         0,
         0,
         0,
         0,
         0,
         1,
         1},
        {"column copy",
         kColumnBlock,
         1,
         2,
         2,
         3,
         Op::Copy,
         3,
         1,
         0,
         {"aaaa", "bbbb", "aacccc", "bbdddd"},
         kColumnBlock,
         3,
         1,
         4,
         2,
         3,
         1},
        {"column move leaves spaces",
         kColumnBlock,
         1,
         2,
         2,
         3,
         Op::Move,
         4,
         5,
         0,
         {"a  a", "b  b", "cccc", "ddddaa", "    bb"},
         kColumnBlock,
         4,
         5,
         5,
         6,
         4,
         5},
        {"column move closes up",
         kColumnBlock,
         1,
         2,
         2,
         3,
         Op::Move,
         4,
         5,
         1,
         {"aa", "bb", "cccc", "ddddaa", "    bb"},
         kColumnBlock,
         4,
         5,
         5,
         6,
         4,
         5},
        {"column move right of itself",
         kColumnBlock,
         1,
         1,
         2,
         2,
         Op::Move,
         1,
         4,
         1,
         {"aaaa", "bbbb", "cccc", "dddd"},
         kColumnBlock,
         1,
         2,
         2,
         3,
         1,
         2},
        {"column delete",
         kColumnBlock,
         1,
         2,
         2,
         3,
         Op::Delete,
         1,
         1,
         0,
         {"aa", "bb", "cccc", "dddd"},
         0,
         0,
         0,
         0,
         0,
         1,
         1},
        {"stream copy",
         kStreamBlock,
         1,
         3,
         2,
         2,
         Op::Copy,
         4,
         3,
         0,
         {"aaaa", "bbbb", "cccc", "ddaa", "bbdd"},
         kStreamBlock,
         4,
         3,
         5,
         2,
         4,
         3},
        {"stream copy in one line",
         kStreamBlock,
         2,
         2,
         2,
         3,
         Op::Copy,
         1,
         3,
         0,
         {"aabbaa", "bbbb", "cccc", "dddd"},
         kStreamBlock,
         1,
         3,
         1,
         4,
         1,
         3},
        {"stream move",
         kStreamBlock,
         1,
         3,
         2,
         2,
         Op::Move,
         4,
         3,
         0,
         {"aabb", "cccc", "ddaa", "bbdd"},
         kStreamBlock,
         3,
         3,
         4,
         2,
         3,
         3},
        {"stream delete in one line",
         kStreamBlock,
         2,
         2,
         2,
         3,
         Op::Delete,
         2,
         4,
         0,
         {"aaaa", "bb", "cccc", "dddd"},
         0,
         0,
         0,
         0,
         0,
         2,
         2},
        {"stream delete over lines",
         kStreamBlock,
         1,
         3,
         3,
         1,
         Op::Delete,
         3,
         4,
         0,
         {"aaccc", "dddd"},
         0,
         0,
         0,
         0,
         0,
         1,
         5},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        EraseLines(win);
        // Drops the history left by the previous case, so the Undo() at the end deals with this
        // one.
        DiscardUndo(win);
        Fill(start);
        Set(Setting::COLUMN_MOVE_STYLE, static_cast<std::uint8_t>(c.columnMoveStyle));
        Mark(c.kind, c.l1, c.c1, c.l2, c.c2);
        Cursor(c.cursorLine, c.cursorCol);
        const bool ok = c.op == Op::Copy   ? CopyBlock(win)
                        : c.op == Op::Move ? MoveBlock(win)
                                           : DeleteBlock(win);
        ASSERT_TRUE(ok);
        EXPECT_EQ(Lines(), c.expected);
        EXPECT_EQ(Block().status, c.status);
        EXPECT_EQ(Block().marking, 0);
        // For operations that leave no block the four expected ends are only fillers and are not
        // compared.
        if (c.status != 0) {
            EXPECT_EQ(Block().line1.value, c.e1);
            EXPECT_EQ(Block().column1, c.ec1);
            EXPECT_EQ(Block().line2.value, c.e2);
            EXPECT_EQ(Block().column2, c.ec2);
        }
        EXPECT_EQ(Line(), c.endLine);
        EXPECT_EQ(Col(), c.endCol);
        // A single step has to take back the whole operation; for a move that is both the
        // insertion and the removal.
        Undo();
        EXPECT_EQ(Lines(), start);
        // The marks come back along with the text, so the same operation could be repeated after
        // an undo.
        EXPECT_EQ(Block().status, c.kind);
        EXPECT_EQ(Block().line1.value, c.l1);
        EXPECT_EQ(Block().line2.value, c.l2);
    }
}

TEST_F(BlocksTest, BlockOfTabbedLineKeepsColumns)
{
    // With a stop at column 5 the leading tab covers columns 1 to 4, and "a" and "b" stand in
    // columns 5 and 6.
    Buf().formatLine = testing::EditingTest::FormatWithStops({5, 9}, 12);
    // The text store keeps a tab as the tab character followed by one fill byte for each further
    // column, so string positions and columns agree.
    const std::string f(3, '\xff');
    Fill({"\tab", "xy"});
    // The columnar block cuts the tab in two: its part becomes spaces.
    Mark(kColumnBlock, 1, 3, 1, 6);
    Cursor(2, 2);
    ASSERT_TRUE(CopyBlock(win));
    EXPECT_EQ(Lines(), (Texts{"\t" + f + "ab", "x  aby"}));
}

TEST_F(BlocksTest, CopyAndMoveFromAnotherWindow)
{
    Fill({"aaaa", "bbbb"});
    ASSERT_TRUE(NewWindow());
    const int other = Windows().currentNumber;
    FillWindow(other, {"xx", "yy", "zz"});
    MarkIn(other, kLineBlock, 1, 1, 2, 2048);
    // NewWindow made the other window current; the target has to be selected again before the
    // cursor is set.
    SelectWindow(win);
    Cursor(2, 1);
    ASSERT_TRUE(CopyBlock(other));
    EXPECT_EQ(Lines(), (Texts{"aaaa", "xx", "yy", "bbbb"}));
    EXPECT_EQ(Block().line1.value, 2);
    // Copying marks the inserted lines in the target buffer and leaves the source's block marked.
    EXPECT_EQ(Buffer(other)->block.status, kLineBlock);

    Cursor(1, 3);
    Buffer(other)->block.status = kStreamBlock;
    Buffer(other)->block.column1 = 2;
    Buffer(other)->block.column2 = 1;
    ASSERT_TRUE(MoveBlock(other));
    EXPECT_EQ(Lines(), (Texts{"aax", "yaa", "xx", "yy", "bbbb"}));
    EXPECT_EQ(Buffer(other)->block.status, kNoBlock);
    // What remains of the two source lines, "x" and "y", is joined into one, so three lines become
    // two.
    EXPECT_EQ(GetLineText(LineNumber(1), other), "xy");
    EXPECT_EQ(Buffer(other)->lineCount, 2);
}

TEST_F(BlocksTest, BlockFromAnotherWindowReplacesOwnBlockWhenTypingOverwrites)
{
    Set(Setting::TYPING_OVERWRITES_BLOCK, 1);
    Fill({"aaaa", "bbbb", "cccc"});
    ASSERT_TRUE(NewWindow());
    const int other = Windows().currentNumber;
    FillWindow(other, {"xx"});
    MarkIn(other, kLineBlock, 1, 1, 1, 2048);
    SelectWindow(win);
    Mark(kLineBlock, 2, 1, 2, 2048);
    Cursor(2, 1);
    ASSERT_TRUE(CopyBlock(other));
    EXPECT_EQ(Lines(), (Texts{"aaaa", "xx", "cccc"}));
    // Deleting the old block and inserting the new one form one undo step.
    Undo();
    EXPECT_EQ(Lines(), (Texts{"aaaa", "bbbb", "cccc"}));
}

TEST_F(BlocksTest, NoBlockOrBadWindowChangesNothing)
{
    Fill({"aaaa"});
    EXPECT_FALSE(CopyBlock(win));
    EXPECT_FALSE(DeleteBlock(win));
    // No window has the number 77; the call has to fail before it touches a buffer.
    EXPECT_FALSE(MoveBlock(77));
    EXPECT_EQ(Lines(), (Texts{"aaaa"}));
}

TEST_F(BlocksTest, TooLongLineRefusesTheCopy)
{
    Fill({std::string(2000, 'a'), std::string(100, 'b')});
    Mark(kColumnBlock, 2, 1, 2, 100);
    Cursor(1, 1);
    // Inserting 100 columns into a line of 2000 would make it 2100 long, more than a line may
    // hold.
    EXPECT_FALSE(CopyBlock(win));
    EXPECT_EQ(ErrorLevel(), 1003);
    // The target line is as long as before: a refused copy leaves no partial insertion.
    EXPECT_EQ(Lines()[0].size(), 2000u);
}

} // namespace
} // namespace kov::text
