// Cursor movement: the line and column moves, paging in shown and hidden windows, the ends of
// the file, page breaks, and the checks that keep the cursor row and the left offset in view;
// painted through the display, so that the rows drawn and the pixels moved can be seen.
#include "engine/editing/cursor.h"

#include "editing_test_support.h"
#include "tests/engine/display/display_fixture.h"

#include <algorithm>
#include <vector>

namespace kov::text {
namespace {

using CursorTest = display::testing::CursorWindowTest;
using display::RowIsDirty;
using display::ScreenRow;
using display::UpdateAllViews;
using display::UpdateKind;
using display::testing::kCellHeight;
using display::testing::WindowCall;
using testing::EditingTest;
using testing::Texts;

TEST_F(CursorTest, UpScrollsByTheRemainderPastTheTopRow)
{
    Place(10, 3);
    CursorUp(5);
    EXPECT_EQ(Cur().cursorLine, LineNumber(5));
    EXPECT_EQ(Cur().cursorRow, 1);
    ASSERT_EQ(Scrolls().size(), 1u);
    EXPECT_EQ(Scrolls()[0].a, 3 * kCellHeight);
    // The rows that came into view show lines 5..7, the old cursor line is in row 6.
    EXPECT_EQ(RowText(window, 1), "line 5");
    EXPECT_EQ(RowText(window, 3), "line 7");
    EXPECT_EQ(RowText(window, 6), "line 10");
    EXPECT_EQ(events, std::vector<int>{kEventLineChanged});

    // Within the window only the two cursor rows are painted.
    View(window).Clear();
    Place(10, 8);
    CursorUp(3);
    EXPECT_EQ(Cur().cursorRow, 5);
    EXPECT_TRUE(Scrolls().empty());
    EXPECT_EQ(View(window).Calls(WindowCall::Kind::Validate).size(), 2u);
    // At line 1 only the row is corrected.
    Place(1, 4);
    CursorUp(1);
    EXPECT_EQ(Cur().cursorLine, LineNumber(1));
    EXPECT_EQ(Cur().cursorRow, 1);
}

TEST_F(CursorTest, DownPastTheLastRowScrollsUpAndMayLeaveTheFile)
{
    Place(18, 18);
    CursorDown(4);
    EXPECT_EQ(Cur().cursorLine, LineNumber(22));
    EXPECT_EQ(Cur().cursorRow, 20);
    ASSERT_EQ(Scrolls().size(), 1u);
    EXPECT_EQ(Scrolls()[0].a, -2 * kCellHeight);
    EXPECT_EQ(RowText(window, 20), "line 22");
    EXPECT_EQ(RowText(window, 19), "line 21");

    Place(100, 5);
    EXPECT_FALSE(text::AtEof());
    CursorDown(1);
    EXPECT_EQ(Cur().cursorLine, LineNumber(101));
    EXPECT_TRUE(text::AtEof());
    EXPECT_EQ(RowText(window, 6), ">> EOF <<");
}

// A move that scrolls by one line paints the rows that came into view and the rows whose
// cursor-line look changed, each once, and then leaves the update cycle nothing to paint.
TEST_F(CursorTest, ScrollingByOneLinePaintsEachChangedRowOnce)
{
    struct Case
    {
        const char* name;
        int line;
        int row;
        void (*move)(std::int32_t);
        std::vector<int> rows;
    };
    const Case cases[] = {
        {"down past the last row", 30, 20, CursorDown, {19, 20, 21}},
        {"up past the top row", 30, 1, CursorUp, {1, 2}},
        {"view down", 30, 10, ScrollViewDown, {9, 10, 20, 21}},
        {"view up", 30, 10, ScrollViewUp, {1, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place(c.line, c.row);
        UpdateAllViews(UpdateKind::Full);
        View(window).Clear();
        c.move(1);
        UpdateAllViews(UpdateKind::Full);
        std::vector<int> painted;
        for (const WindowCall& v : View(window).Calls(WindowCall::Kind::Validate))
            painted.push_back(v.rect.top / kCellHeight + 1);
        std::sort(painted.begin(), painted.end());
        EXPECT_EQ(painted, c.rows);
        EXPECT_EQ(Scrolls().size(), 1u);
    }
}

TEST_F(CursorTest, PagingInAShownWindowMovesByVisibleRowsLessOne)
{
    Place(1, 1);
    PageDown();
    EXPECT_EQ(Cur().cursorLine, LineNumber(20));
    EXPECT_EQ(Cur().cursorRow, 1);
    EXPECT_GE(Cur().repaintLevel, 2);
    EXPECT_TRUE(SettingOn(Setting::REFRESH)); // restored afterwards
    PageUp();
    EXPECT_EQ(Cur().cursorLine, LineNumber(1));
    EXPECT_EQ(Cur().cursorRow, 1);
    // With the view at the top already, only the cursor lines are repainted.
    UpdateAllViews(UpdateKind::Full);
    Place(15, 15);
    Cur().repaintLevel = 0;
    PageUp();
    EXPECT_EQ(Cur().cursorLine, LineNumber(1));
    EXPECT_EQ(Cur().repaintLevel, 0);
    EXPECT_TRUE(RowIsDirty(Cur(), ScreenRow(1)));
    EXPECT_TRUE(RowIsDirty(Cur(), ScreenRow(15)));
}

TEST_F(CursorTest, PagingInAHiddenWindowMovesTenUpAndNineDown)
{
    Cur().shown = 0;
    Place(25, 3);
    PageUp();
    EXPECT_EQ(Cur().cursorLine, LineNumber(15));
    PageDown();
    EXPECT_EQ(Cur().cursorLine, LineNumber(24));
    Place(5, 1);
    PageUp();
    EXPECT_EQ(Cur().cursorLine, LineNumber(1));
    // Near the largest line number PAGE_DOWN does nothing.
    Place(0x7FFFFFFF - 3, 1);
    PageDown();
    EXPECT_EQ(Cur().cursorLine, LineNumber(0x7FFFFFFF - 3));
}

TEST_F(CursorTest, EndsOfTheFile)
{
    Place(40, 7, 3);
    Cur().leftOffset = 0;
    Cur().buffer->editSinceCursorRecord = 1;
    EndOfFile();
    EXPECT_EQ(Cur().cursorLine, LineNumber(100));
    EXPECT_EQ(Cur().cursorRow, 19);
    EXPECT_EQ(Cur().cursorColumn, text::Column(9));    // just after "line 100"
    EXPECT_EQ(Cur().buffer->editSinceCursorRecord, 0); // the cursor was recorded
    UpdateAllViews(UpdateKind::Full);
    EXPECT_EQ(RowText(window, 19), "line 100");
    EXPECT_EQ(RowText(window, 20), ">> EOF <<");

    Cur().buffer->editSinceCursorRecord = 1;
    TopOfFile();
    EXPECT_EQ(Cur().cursorLine, LineNumber(1));
    EXPECT_EQ(Cur().cursorRow, 1);
    EXPECT_EQ(Cur().cursorColumn, text::Column(1));
    EXPECT_EQ(Cur().buffer->editSinceCursorRecord, 0);
}

TEST_F(CursorTest, PageBreakMoves)
{
    text::PutLine("\f", LineNumber(30), window, false);
    Place(50, 10);
    LastPageBreak();
    EXPECT_EQ(Cur().cursorLine, LineNumber(31));
    EXPECT_EQ(Cur().cursorRow, 2);
    Place(29, 10);
    LastPageBreak(); // line 30 is below, line 1 is never tested
    EXPECT_EQ(Cur().cursorLine, LineNumber(1));
    EXPECT_EQ(Cur().cursorRow, 1);
    Place(5, 5);
    NextPageBreak();
    EXPECT_EQ(Cur().cursorLine, LineNumber(31));
    EXPECT_EQ(Cur().cursorRow, 2);
    NextPageBreak();
    EXPECT_EQ(Cur().cursorLine, LineNumber(101));
}

TEST_F(CursorTest, LeftRightHomeAndEnd)
{
    text::PutLine("   indented", LineNumber(2), window, false);
    Place(3, 3, 1);
    CursorLeft();
    EXPECT_EQ(Cur().cursorLine, LineNumber(2));
    EXPECT_EQ(Cur().cursorColumn, text::Column(12));
    CursorHome();
    EXPECT_EQ(Cur().cursorColumn, text::Column(4));
    Place(1, 1, 1);
    CursorLeft();
    EXPECT_EQ(Cur().cursorColumn, text::Column(1));
    EXPECT_EQ(Cur().cursorLine, LineNumber(1));

    Place(1, 1, 2047);
    CursorRight();
    EXPECT_EQ(Cur().cursorLine, LineNumber(2));
    EXPECT_EQ(Cur().cursorColumn, text::Column(4)); // the first word of the next line
    EXPECT_EQ(Cur().leftOffset, 3);                 // column 4 is the first visible one
    Place(1, 1, 2046);
    CursorRight();
    EXPECT_EQ(Cur().cursorColumn, text::Column(2047));
    EXPECT_EQ(Cur().leftOffset, 2047 - 40 + 1);
    events.clear();
    GotoColumn(5000); // ignored
    EXPECT_EQ(Cur().cursorColumn, text::Column(2047));
    GotoColumn(-3);
    EXPECT_EQ(Cur().cursorColumn, text::Column(1));
    EXPECT_EQ(Cur().leftOffset, 0);
    EXPECT_EQ(events, std::vector<int>{kEventColumnChanged});
    GotoLine(-7);
    EXPECT_EQ(Cur().cursorLine, LineNumber(1));
}

// Without a display the moves leave the painting to the next update: a scroll becomes a full
// repaint and a pending row check.
TEST_F(EditingTest, WithoutADisplayMovesScheduleWhatTheViewWouldPaint)
{
    Fill(Texts(100, "x"));
    Cursor(1, 1);
    CursorDown(25);
    EXPECT_EQ(Line(), 26);
    EXPECT_EQ(Win().cursorRow, 20);
    EXPECT_EQ(Win().rowCheckPending, 1);
    EXPECT_GE(Win().repaintLevel, 2);
    Win().repaintLevel = 0;
    CursorUp(3);
    EXPECT_EQ(Win().cursorRow, 17);
    EXPECT_EQ(Win().repaintLevel, 0);
}

TEST_F(CursorTest, CursorRowAndOffsetChecks)
{
    text::WindowRecord& w = Cur();
    Resize(window, display::kGutterPixels + 20 * display::testing::kCellWidth,
           10 * display::testing::kCellHeight);
    const struct
    {
        int line, row, expectedRow;
    } rows[] = {{3, 5, 3}, {50, 12, 10}, {50, 0, 1}, {50, 4, 4}};
    for (const auto& c : rows) {
        w.cursorLine = LineNumber(c.line);
        w.cursorRow = std::uint8_t(c.row);
        w.repaintLevel = 0;
        EXPECT_EQ(CheckCursorRow(w), c.row != c.expectedRow);
        EXPECT_EQ(w.cursorRow, c.expectedRow);
        EXPECT_EQ(w.repaintLevel, c.row != c.expectedRow ? 2 : 0);
    }
    const struct
    {
        int offset, column, expected;
    } offsets[] = {{0, 25, 6},   {10, 5, 4},         {10, 3, 0},
                   {10, 15, 10}, {2040, 2048, 2028}, {0, 2048, 2028}};
    for (const auto& c : offsets) {
        w.leftOffset = std::uint16_t(c.offset);
        w.cursorColumn = text::Column(c.column);
        (void)CheckHorizontalOffset(w);
        EXPECT_EQ(w.leftOffset, c.expected) << c.offset << " " << c.column;
    }
}

} // namespace
} // namespace kov::text
