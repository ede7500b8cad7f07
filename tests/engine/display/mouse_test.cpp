// The mouse: positions and accelerated scrolling, and the gesture machine played from event
// lists (marking, kind cycling, dragging, shift click, double and right click).
#include "display_fixture.h"

#include "engine/display/mouse.h"
#include "engine/display/update_cycle.h"
#include "engine/editing/blocks.h"

#include <deque>

namespace kov::display::testing {
namespace {

using text::LineNumber;

// Plays a list of events.
class EventList final : public MouseEvents
{
public:
    EventList(std::initializer_list<MouseEvent> list) : events_(list) {}
    bool Next(MouseEvent& e) override
    {
        if (events_.empty())
            return false;
        e = events_.front();
        events_.pop_front();
        return true;
    }

private:
    std::deque<MouseEvent> events_;
};

MouseEvent Move(int x, int y)
{
    return {MouseEvent::Kind::Move, x, y, 1, false};
}
MouseEvent Up(int x, int y, bool alt = false)
{
    return {MouseEvent::Kind::LeftUp, x, y, 0, alt};
}
MouseEvent Right()
{
    return {MouseEvent::Kind::RightDown, 0, 0, 3, false};
}

// Records the macros run, the capture, the mouse cursors, the status texts and @LAST_BLOCK_TYPE.
class RecordingGestures final : public GestureHost
{
public:
    void RunMacro(std::string_view line) override { log.push_back("run " + std::string(line)); }
    void Capture(bool on) override { captured += on ? 1 : -1; }
    void SetMouseCursor(MouseCursor c) override { cursors.push_back(int(c)); }
    void ShowStatus(std::string_view text) override { status.emplace_back(text); }
    int LastBlockType() override { return lastBlockType; }
    void SetLastBlockType(int kind) override { lastBlockType = kind; }

    std::vector<std::string> log;
    std::vector<int> cursors;
    std::vector<std::string> status;
    int captured = 0;
    int lastBlockType = 0;
};

class MouseTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        window = OpenWindow(40, 10);
        FillNumbered(window, 200);
        UpdateAllViews(UpdateKind::Full);
        Cur().cursorLine = LineNumber(50);
        Cur().cursorRow = 5;
        Cur().cursorColumn = text::Column(1);
    }
    text::WindowRecord& Cur() { return W(window); }
    text::BlockFields& Block() { return Cur().buffer->block; }
    // The cursor as line:column.
    std::string Here() { return Spot(Cur().cursorLine, Cur().cursorColumn.value); }
    // The block as kind, first line:column - last line:column, and "marking" while it is.
    std::string Marked()
    {
        const text::BlockFields& b = Block();
        return std::to_string(b.status) + " " + Spot(b.line1, b.column1) + "-" +
               Spot(b.line2, b.column2) + (b.marking ? " marking" : "");
    }
    static std::string Spot(LineNumber line, int column)
    {
        return std::to_string(line.value) + ":" + std::to_string(column);
    }
    // The pixel of the middle of a cell.
    static int X(int column) { return kGutterPixels + (column - 1) * kCellWidth + 3; }
    static int Y(int row) { return (row - 1) * kCellHeight + 5; }

    int window = 0;
};

TEST_F(MouseTest, PositionsMapToCellsAndTheGutterToColumnOne)
{
    MousePosition(window, X(6), Y(3), 0);
    EXPECT_EQ(Cur().cursorLine, LineNumber(48));
    EXPECT_EQ(Cur().cursorRow, 3);
    EXPECT_EQ(Cur().cursorColumn, text::Column(6));
    MousePosition(window, 5, Y(3), 0);
    EXPECT_EQ(Cur().cursorColumn, text::Column(1));
    MousePosition(window, X(9), Y(8), kKeepRow);
    EXPECT_EQ(Cur().cursorRow, 3);
    EXPECT_EQ(Cur().cursorColumn, text::Column(9));
    MousePosition(window, X(2), Y(8), kKeepColumn);
    EXPECT_EQ(Cur().cursorRow, 8);
    EXPECT_EQ(Cur().cursorColumn, text::Column(9));

    // Left of the text the view scrolls left by 3 columns, 1 near the left edge.
    Cur().leftOffset = 10;
    MousePosition(window, 0, Y(2), 0);
    EXPECT_EQ(Cur().leftOffset, 7);
    EXPECT_EQ(Cur().cursorColumn, text::Column(8));
    Cur().leftOffset = 3;
    MousePosition(window, -4, Y(2), 0);
    EXPECT_EQ(Cur().leftOffset, 2);
    EXPECT_EQ(Cur().cursorColumn, text::Column(3));
}

TEST_F(MouseTest, HoldingBelowTheWindowAccelerates)
{
    std::vector<int> steps;
    for (int tick = 0; tick < 14; ++tick) {
        const LineNumber before = FirstVisibleLine(Cur());
        MousePosition(window, X(1), 10 * kCellHeight + 3, 0);
        steps.push_back(FirstVisibleLine(Cur()) - before);
        EXPECT_EQ(Cur().cursorRow, 10);
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 4, 4, 4}));
    // A position inside resets the count; above the window scrolls up the same way.
    MousePosition(window, X(1), Y(4), 0);
    std::vector<int> up;
    for (int tick = 0; tick < 6; ++tick) {
        const LineNumber before = FirstVisibleLine(Cur());
        MousePosition(window, X(1), 0, 0);
        up.push_back(before - FirstVisibleLine(Cur()));
        EXPECT_EQ(Cur().cursorRow, 1);
    }
    EXPECT_EQ(up, (std::vector<int>{1, 1, 1, 1, 2, 2}));
}

TEST_F(MouseTest, DragMarksABlockOfTheLastKindAndRightClickCyclesTheKind)
{
    RecordingGestures host;
    EventList events{Move(X(8), Y(5)), Move(X(9), Y(7)), Right(), Up(X(9), Y(7))};
    MouseButton(window, X(3), Y(2), kLeftButton, events, host);
    // A stream block (0 is taken as 3) begun at the press, switched to a line block by the right
    // click, following the cursor to the release.
    EXPECT_EQ(Marked(), "1 47:1-52:2048");
    EXPECT_EQ(host.lastBlockType, text::kLineBlock);
    EXPECT_TRUE(host.log.empty());
    ASSERT_GE(host.status.size(), 3u);
    EXPECT_EQ(host.status[0], "Marking Stream block, release mouse button to end.");
    EXPECT_EQ(host.status[1], "Marking Line block, release mouse button to end.");
    EXPECT_EQ(host.status.back(), "Block Marked");
    EXPECT_EQ(host.cursors, (std::vector<int>{3003, 3001, 0}));
    EXPECT_EQ(host.captured, 0);
    EXPECT_EQ(GetSetting(SettingId::PERSISTENT_BLOCKS), 0);

    // The next marking starts with the kind last used.
    RecordingGestures again;
    again.lastBlockType = text::kColumnBlock;
    EventList more{Move(X(5), Y(3)), Up(X(5), Y(3))};
    MouseButton(window, X(1), Y(1), kLeftButton, more, again);
    EXPECT_EQ(Marked(), "2 46:1-48:5");
}

TEST_F(MouseTest, DraggingAMarkedBlockCopiesWithAltAndMovesWithout)
{
    // Lines 47 and 48 as a line block, dragged from line 47 to line 54.
    const auto drag = [&](bool alt) {
        text::BlockFields& b = Block();
        b = {};
        b.status = text::kLineBlock;
        b.line1 = LineNumber(47);
        b.line2 = LineNumber(48);
        b.column1 = 1;
        b.column2 = 2048;
        RecordingGestures host;
        MouseEvent to = Move(X(4), Y(9));
        to.alt = alt;
        EventList events{to, Up(X(4), Y(9), alt)};
        MouseButton(window, X(2), Y(2), kLeftButton, events, host);
        EXPECT_EQ(host.cursors.front(), int(alt ? MouseCursor::DragCopy : MouseCursor::DragMove));
    };
    const auto lines = [&](int first, int last) {
        std::string s;
        for (int n = first; n <= last; ++n)
            s += text::GetLineText(LineNumber(n), window).substr(5) + " ";
        return s;
    };
    drag(true);
    EXPECT_EQ(lines(46, 57), "46 47 48 49 50 51 52 53 47 48 54 55 ");
    drag(false);
    EXPECT_EQ(lines(46, 57), "46 49 50 51 52 53 47 48 47 48 54 55 ");
}

TEST_F(MouseTest, ClicksShiftClicksDoubleAndRightClicks)
{
    // A plain click moves the cursor and switches an old block off.
    Block().status = text::kStreamBlock;
    Block().line1 = Block().line2 = LineNumber(1);
    RecordingGestures host;
    EventList none{Up(X(5), Y(3))};
    MouseButton(window, X(5), Y(3), kLeftButton, none, host);
    EXPECT_EQ(Block().status, text::kNoBlock);
    EXPECT_EQ(Here(), "48:5");

    // Clicking again at the same place runs the double-click macro with the key state.
    EventList same{{MouseEvent::Kind::LeftUp, X(5), Y(3), 8, false}};
    MouseButton(window, X(5), Y(3), kLeftButton, same, host);
    EXPECT_EQ(host.log, std::vector<std::string>{"run MOUSE^MouseDblClick /K=8"});

    // Shift click without a block begins one at the old cursor position; with one, the block is
    // extended to the click.
    EventList shifted{Up(X(10), Y(6))};
    MouseButton(window, X(10), Y(6), kLeftButton | kShiftKey, shifted, host);
    EXPECT_EQ(Marked(), "3 48:5-51:9 marking");
    EventList extend{Up(X(2), Y(9))};
    MouseButton(window, X(2), Y(9), kLeftButton | kShiftKey, extend, host);
    EXPECT_EQ(Marked(), "3 48:5-54:1 marking");

    // The right button alone only runs its macro.
    host.log.clear();
    EventList unused{};
    MouseButton(window, 30, 40, kRightButton, unused, host);
    EXPECT_EQ(host.log,
              std::vector<std::string>{"run MOUSE^MouseRClick /F=2 /X=30 /Y=40 /L=54 /C=2"});
    EXPECT_EQ(host.captured, 0);
}

} // namespace
} // namespace kov::display::testing
