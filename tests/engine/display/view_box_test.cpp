// The view of a buffer window in a control: taking the window over and giving it back, and
// moving through it with keys, scroll codes and the mouse without changing the text.
#include "engine/display/view_box.h"

#include "engine/display/scrolling.h"
#include "engine/text/buffer_record.h"

#include "display_fixture.h"

namespace kov::display::testing {
namespace {

using text::LineNumber;

// Window 1 (40 x 20 cells, a document window of its own) over 100 numbered lines, wholly in
// memory, shown in a view of 40 x 10 cells.
class ViewBoxTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        window = OpenWindow(40, 20);
        FillNumbered(window, 100);
        W(window).buffer->eofInMemory = 1;
        W(window).buffer->changed = 0;
        document = W(window).child;
        view = host.AddWindow();
        host.Get(view).clientRect = {0, 0, kGutterPixels + 40 * kCellWidth, 10 * kCellHeight};
        ASSERT_TRUE(AttachViewBox(state, window, view));
        UpdateAllViews(UpdateKind::Full);
    }
    text::WindowRecord& Cur() { return W(window); }
    RecordingViewWindow& ViewWindow() { return host.Get(view); }
    RecordingViewWindow& DocumentWindow() { return host.Get(document); }
    // A key with what the view drew for it alone.
    void Key(ViewKey key, bool ctrl = false)
    {
        ViewWindow().Clear();
        ViewBoxKey(state, key, ctrl);
    }
    // The line on the top row and the cursor line.
    std::pair<int, int> Shown()
    {
        return {Cur().cursorLine.value - Cur().cursorRow + 1, Cur().cursorLine.value};
    }
    std::string ViewRow(int row)
    {
        std::string s;
        for (const DrawCall& c : ViewWindow().surface.Calls(DrawCall::Kind::Text)) {
            if (c.y == (row - 1) * kCellHeight && !c.transparent)
                s += c.text;
        }
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }

    int window = 0;
    platform::WindowHandle document = 0;
    platform::WindowHandle view = 0;
    ViewBoxState state;
};

TEST_F(ViewBoxTest, TheWindowIsPaintedInTheViewWithoutItsEndMarkerUntilDetached)
{
    EXPECT_EQ(Cur().child, view);
    EXPECT_EQ(Cur().shown, 0);
    EXPECT_EQ(Cur().visibleRows, 10);
    EXPECT_EQ(ViewRow(1), "line 1");
    EXPECT_EQ(ViewRow(10), "line 10");
    DocumentWindow().Clear();
    // At the end of the text the row after the last line stays empty.
    Key(ViewKey::End, true);
    EXPECT_EQ(ViewRow(10), "line 100");
    EXPECT_TRUE(DocumentWindow().surface.Calls(DrawCall::Kind::Text).empty());
    ViewBoxVerticalScroll(state, kLineUp, 0);
    ViewBoxVerticalScroll(state, kThumbPosition, 99);
    for (const DrawCall& c : ViewWindow().surface.Calls(DrawCall::Kind::Text))
        EXPECT_EQ(c.text.find(">> EOF <<"), std::string::npos);

    DetachViewBox(state);
    EXPECT_EQ(Cur().child, document);
    EXPECT_EQ(Cur().shown, 1);
    EXPECT_EQ(Cur().visibleRows, 20);
    EXPECT_TRUE(SlotEnabled(Cur(), kSlotEof));
    UpdateAllViews(UpdateKind::Full);
    bool marker = false;
    for (const DrawCall& c : DocumentWindow().surface.Calls(DrawCall::Kind::Text))
        marker = marker || c.text.find(">> EOF <<") != std::string::npos;
    EXPECT_TRUE(marker);
}

TEST_F(ViewBoxTest, KeysMoveThroughTheTextAndStopAtItsLastLine)
{
    const struct
    {
        int line, row, column, offset;
        ViewKey key;
        bool ctrl;
        int top, cursor, expectedColumn, expectedOffset;
    } cases[] = {
        {5, 5, 1, 0, ViewKey::Down, false, 1, 6, 1, 0},
        {5, 1, 1, 0, ViewKey::Up, false, 4, 4, 1, 0},
        {100, 10, 1, 0, ViewKey::Down, false, 91, 100, 1, 0}, // the last line: nothing
        {30, 1, 1, 0, ViewKey::PageDown, false, 40, 40, 1, 0},
        {95, 1, 1, 0, ViewKey::PageDown, false, 91, 100, 1, 0}, // the last line to the bottom
        {85, 1, 1, 0, ViewKey::PageDown, false, 91, 95, 1, 0},  // no rows after the last line
        {50, 10, 1, 0, ViewKey::PageUp, false, 31, 40, 1, 0},
        {50, 5, 7, 0, ViewKey::Home, true, 1, 1, 1, 0},
        {20, 5, 7, 3, ViewKey::End, true, 91, 100, 1, 0},
        {20, 5, 1, 0, ViewKey::Right, false, 16, 20, 2, 1}, // the view moves, the cursor with it
        {20, 5, 9, 4, ViewKey::Left, false, 16, 20, 9, 3},
        {20, 5, 9, 0, ViewKey::Left, false, 16, 20, 8, 0}, // at offset 0 the cursor moves
        {20, 5, 2048, 2008, ViewKey::Right, false, 16, 20, 2048, 2008},
    };
    for (const auto& c : cases) {
        Cur().cursorLine = LineNumber(c.line);
        Cur().cursorRow = std::uint8_t(c.row);
        Cur().cursorColumn = text::Column(c.column);
        Cur().leftOffset = std::uint16_t(c.offset);
        ViewBoxKey(state, c.key, c.ctrl);
        EXPECT_EQ(Shown(), std::make_pair(c.top, c.cursor)) << c.line << " key " << int(c.key);
        EXPECT_EQ(Cur().cursorColumn.value, c.expectedColumn) << c.line << " key " << int(c.key);
        EXPECT_EQ(Cur().leftOffset, c.expectedOffset) << c.line << " key " << int(c.key);
    }
    // What the view shows follows: the last line on the bottom row.
    Cur().cursorLine = LineNumber(1);
    Cur().cursorRow = 1;
    Key(ViewKey::End, true);
    EXPECT_EQ(ViewRow(1), "line 91");
    EXPECT_EQ(ViewRow(10), "line 100");
    EXPECT_EQ(Cur().buffer->changed, 0);
    EXPECT_EQ(Cur().buffer->lineCount, 100);
}

TEST_F(ViewBoxTest, ScrollCodesGoToTheThumbsLineUnscaled)
{
    ViewBoxVerticalScroll(state, kLineDown, 0);
    EXPECT_EQ(Shown(), std::make_pair(1, 2));
    ViewWindow().Clear();
    ViewBoxVerticalScroll(state, kThumbTrack, 42);
    EXPECT_EQ(Cur().cursorLine.value, 42);
    EXPECT_EQ(ViewRow(Cur().cursorRow), "line 42");
    ViewBoxVerticalScroll(state, kThumbPosition, 97);
    EXPECT_EQ(Shown(), std::make_pair(91, 97));
    ViewBoxVerticalScroll(state, kBottom, 0);
    EXPECT_EQ(Shown(), std::make_pair(91, 100));
    ViewBoxVerticalScroll(state, kLineDown, 0);
    EXPECT_EQ(Shown(), std::make_pair(91, 100));
    ViewBoxVerticalScroll(state, kTop, 0);
    EXPECT_EQ(Shown(), std::make_pair(1, 1));
    ViewBoxHorizontalScroll(state, kLineDown, 0);
    EXPECT_EQ(Cur().leftOffset, 1);
    // The scroll bars are the view's.
    EXPECT_EQ(ViewWindow().rangeMax[0], 100 - 10);
}

TEST_F(ViewBoxTest, AHeldButtonBelowTheTextScrollsByTheTimerUpToTheLastLine)
{
    ViewBoxMouseDown(state, kGutterPixels + 3 * kCellWidth + 1, 2 * kCellHeight + 1);
    EXPECT_EQ(Shown(), std::make_pair(1, 3));
    EXPECT_EQ(Cur().cursorColumn.value, 4);
    EXPECT_TRUE(state.dragging);
    ViewBoxMouseMove(state, 50, 12 * kCellHeight);
    EXPECT_TRUE(state.outside);
    const int afterMove = Cur().cursorLine.value;
    EXPECT_GT(afterMove, 10);
    ViewBoxTimer(state);
    EXPECT_GT(Cur().cursorLine.value, afterMove);
    for (int i = 0; i < 60; ++i) {
        ViewBoxTimer(state);
        EXPECT_LE(Cur().cursorLine.value, 100);
    }
    EXPECT_EQ(Shown(), std::make_pair(91, 100));
    // Back inside: the timer does nothing more.
    ViewBoxMouseMove(state, 50, 3 * kCellHeight);
    EXPECT_FALSE(state.outside);
    const auto inside = Shown();
    ViewBoxTimer(state);
    EXPECT_EQ(Shown(), inside);
    ViewBoxMouseUp(state);
    EXPECT_FALSE(state.dragging);
    ViewBoxMouseMove(state, 50, 12 * kCellHeight);
    EXPECT_EQ(Shown(), inside);
    EXPECT_EQ(Cur().buffer->changed, 0);
}

TEST_F(ViewBoxTest, TheViewFollowsItsWindowByIdAndLeavesAClosedWindowAlone)
{
    // Keys reach the view's window whichever window is current, and the current one stays.
    const int other = OpenWindow(40, 20);
    ASSERT_EQ(other, 2);
    text::SelectWindow(window);
    ViewBoxKey(state, ViewKey::Down, false);
    EXPECT_EQ(text::Windows().currentNumber, window);
    text::SelectWindow(other);
    ViewBoxKey(state, ViewKey::Down, false);
    // The previous current window is current again after the message.
    EXPECT_EQ(text::Windows().currentNumber, other);
    EXPECT_EQ(Cur().cursorLine.value, 3);
    text::SelectWindow(window);
    text::DeleteWindow();
    EXPECT_EQ(ViewBoxWindow(state), 0);
    ViewBoxKey(state, ViewKey::Down, false);
    DetachViewBox(state);
    EXPECT_FALSE(AttachViewBox(state, 7, view));
    EXPECT_FALSE(AttachViewBox(state, 0, view));
}

} // namespace
} // namespace kov::display::testing
