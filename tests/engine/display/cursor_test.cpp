// Cursor movement and scrolling: the line and column moves, paging in shown and hidden windows,
// the ends of the file, page breaks and the scroll-bar codes of both bars.
#include "display_fixture.h"

#include "engine/display/cursor.h"
#include "engine/display/update_cycle.h"

namespace kov::display::testing {
namespace {

using text::LineNumber;

// Records the events offered and the hooks called.
class RecordingHooks final : public DisplayHooks
{
public:
    void OfferEvent(int, int event) override { events.push_back(event); }
    void RecordCursor() override { ++cursorRecords; }
    void FollowCursor() override { ++follows; }
    std::vector<int> events;
    int cursorRecords = 0;
    int follows = 0;
};

class CursorTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        Display().hooks = &hooks;
        window = OpenWindow(40, 20);
        FillNumbered(window, 100);
        UpdateAllViews(UpdateKind::Full);
        View(window).Clear();
    }
    text::WindowRecord& Cur() { return W(window); }
    void Place(int line, int row, int column = 1)
    {
        Cur().cursorLine = LineNumber(line);
        Cur().cursorRow = std::uint8_t(row);
        Cur().cursorColumn = text::Column(column);
    }
    std::vector<WindowCall> Scrolls() { return View(window).Calls(WindowCall::Kind::Scroll); }

    RecordingHooks hooks;
    int window = 0;
};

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
    EXPECT_EQ(hooks.events, std::vector<int>{kEventLineChanged});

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

TEST_F(CursorTest, PagingInAShownWindowMovesByVisibleRowsLessOne)
{
    Place(1, 1);
    PageDown();
    EXPECT_EQ(Cur().cursorLine, LineNumber(20));
    EXPECT_EQ(Cur().cursorRow, 1);
    EXPECT_GE(Cur().repaintLevel, 2);
    EXPECT_TRUE(DisplaySettingOn(DisplaySetting::REFRESH)); // restored afterwards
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
    EndOfFile();
    EXPECT_EQ(Cur().cursorLine, LineNumber(100));
    EXPECT_EQ(Cur().cursorRow, 19);
    EXPECT_EQ(Cur().cursorColumn, text::Column(9)); // just after "line 100"
    EXPECT_EQ(hooks.cursorRecords, 1);
    UpdateAllViews(UpdateKind::Full);
    EXPECT_EQ(RowText(window, 19), "line 100");
    EXPECT_EQ(RowText(window, 20), ">> EOF <<");

    TopOfFile();
    EXPECT_EQ(Cur().cursorLine, LineNumber(1));
    EXPECT_EQ(Cur().cursorRow, 1);
    EXPECT_EQ(Cur().cursorColumn, text::Column(1));
    EXPECT_EQ(hooks.cursorRecords, 2);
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
    hooks.events.clear();
    GotoColumn(5000); // ignored
    EXPECT_EQ(Cur().cursorColumn, text::Column(2047));
    GotoColumn(-3);
    EXPECT_EQ(Cur().cursorColumn, text::Column(1));
    EXPECT_EQ(Cur().leftOffset, 0);
    EXPECT_EQ(hooks.events, std::vector<int>{kEventColumnChanged});
    GotoLine(-7);
    EXPECT_EQ(Cur().cursorLine, LineNumber(1));
}

TEST_F(CursorTest, VerticalScrollBarCodes)
{
    Place(50, 10);
    VerticalScroll(kLineDown, 0);
    EXPECT_EQ(Cur().cursorLine, LineNumber(51));
    EXPECT_EQ(Cur().cursorRow, 10);
    EXPECT_EQ(Scrolls().back().a, -kCellHeight);
    VerticalScroll(kLineUp, 0);
    EXPECT_EQ(Cur().cursorLine, LineNumber(50));
    EXPECT_EQ(Scrolls().back().a, kCellHeight);
    EXPECT_EQ(hooks.events.back(), kEventVerticalScroll);

    // The thumb: the top of the range is TOF, the bottom EOF, else line d * p + row.
    VerticalScroll(kThumbTrack, 30);
    EXPECT_EQ(Cur().cursorLine, LineNumber(40));
    EXPECT_EQ(Cur().cursorLine.value - Cur().cursorRow + 1, 31);
    VerticalScroll(kThumbPosition, 1);
    EXPECT_EQ(Cur().cursorLine, LineNumber(1));
    VerticalScroll(kThumbPosition, 80); // the range is 1..100 - 20
    EXPECT_EQ(Cur().cursorLine, LineNumber(100));
    VerticalScroll(kTop, 0);
    EXPECT_EQ(Cur().cursorLine, LineNumber(1));
    VerticalScroll(kBottom, 0);
    EXPECT_EQ(Cur().cursorLine, LineNumber(100));
    // The window was brought up to date after each message.
    EXPECT_EQ(Cur().repaintLevel, 0);
    EXPECT_EQ(RowText(window, 19), "line 100");
}

TEST_F(CursorTest, HorizontalScrollBarCodes)
{
    const struct
    {
        int code, position, offset, column;
        int expectedOffset, expectedColumn;
    } cases[] = {
        {kLineUp, 0, 10, 50, 9, 49}, // cursor pulled back into view
        {kLineUp, 0, 0, 5, 0, 4},    // at offset 0 only the column moves
        {kLineUp, 0, 0, 1, 0, 1},
        {kLineDown, 0, 10, 5, 11, 12},          // cursor pushed to offset + 1
        {kLineDown, 0, 2008, 2030, 2008, 2031}, // at the end only the column moves
        {kLineDown, 0, 2008, 2048, 2008, 2048},
        {kPageUp, 0, 30, 70, 0, 40},
        {kPageDown, 0, 30, 31, 70, 71},
        {kPageDown, 0, 2000, 2010, 2008, 2010},
        {kThumbTrack, 100, 0, 5, 100, 101},
        {kThumbPosition, 100, 0, 500, 100, 140},
        {kThumbPosition, 5000, 0, 5, 2008, 2009},
        {kTop, 0, 500, 600, 0, 1},
        {kBottom, 0, 0, 1, 2008, 2048},
    };
    for (const auto& c : cases) {
        Cur().leftOffset = std::uint16_t(c.offset);
        Cur().cursorColumn = text::Column(c.column);
        HorizontalScroll(c.code, c.position);
        EXPECT_EQ(Cur().leftOffset, c.expectedOffset)
            << c.code << " " << c.offset << " " << c.column;
        EXPECT_EQ(Cur().cursorColumn, text::Column(c.expectedColumn))
            << c.code << " " << c.offset << " " << c.column;
    }
}

TEST_F(CursorTest, DocumentModeCommandsRepaintAndZeroSizedWindowsSurvive)
{
    Place(20, 5);
    SetDocumentMode(true);
    EXPECT_EQ(Cur().documentMode, 2);
    EXPECT_EQ(host.statusKind, 'P'); // repainted, with the page counters in the status
    SetDocumentMode(false);
    EXPECT_EQ(Cur().documentMode, 1);

    Resize(window, 0, 0);
    View(window).Clear();
    Place(20, 1, 1);
    CursorDown(3);
    CursorUp(10);
    CursorRight();
    ScrollViewDown(2);
    PageDown();
    HorizontalScroll(kLineDown, 0);
    UpdateAllViews(UpdateKind::Full);
    EXPECT_GE(Cur().cursorRow, 1);
    EXPECT_GE(Cur().cursorLine, LineNumber(1));
    for (const DrawCall& c : View(window).surface.calls)
        EXPECT_LE(c.rect.right, 0);
}

} // namespace
} // namespace kov::display::testing
