// Scrolling: the scroll-bar codes of both bars, and the document-mode commands with windows too
// small to show a row.
#include "engine/display/scrolling.h"
#include "engine/editing/cursor.h"

#include "display_fixture.h"

namespace kov::display::testing {
namespace {

using text::LineNumber;
using ScrollingTest = CursorWindowTest;

TEST_F(ScrollingTest, VerticalScrollBarCodes)
{
    Place(50, 10);
    VerticalScroll(kLineDown, 0);
    EXPECT_EQ(Cur().cursorLine, LineNumber(51));
    EXPECT_EQ(Cur().cursorRow, 10);
    EXPECT_EQ(Scrolls().back().a, -kCellHeight);
    VerticalScroll(kLineUp, 0);
    EXPECT_EQ(Cur().cursorLine, LineNumber(50));
    EXPECT_EQ(Scrolls().back().a, kCellHeight);
    EXPECT_EQ(events.back(), text::kEventVerticalScroll);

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

TEST_F(ScrollingTest, HorizontalScrollBarCodes)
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

TEST_F(ScrollingTest, DocumentModeCommandsRepaintAndZeroSizedWindowsSurvive)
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
    text::CursorDown(3);
    text::CursorUp(10);
    text::CursorRight();
    text::ScrollViewDown(2);
    text::PageDown();
    HorizontalScroll(kLineDown, 0);
    UpdateAllViews(UpdateKind::Full);
    EXPECT_GE(Cur().cursorRow, 1);
    EXPECT_GE(Cur().cursorLine, LineNumber(1));
    for (const DrawCall& c : View(window).surface.calls)
        EXPECT_LE(c.rect.right, 0);
}

} // namespace
} // namespace kov::display::testing
