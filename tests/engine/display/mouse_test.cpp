// The mouse: positions and accelerated scrolling, and the gesture machine played from event
// lists (marking, kind cycling, dragging, shift click, double and right click).
#include "display_fixture.h"

#include "engine/display/mouse.h"
#include "engine/display/update_cycle.h"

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

// Records the calls and keeps a simple block on the buffer so that gestures can be followed.
class RecordingGestures final : public GestureHost
{
public:
    explicit RecordingGestures(text::WindowRecord& w) : w_(w) {}
    void BeginBlock(int kind) override
    {
        log.push_back("begin " + std::to_string(kind) + " at " + Here());
        text::BlockFields& b = w_.buffer->block;
        b.status = std::uint8_t(kind);
        b.marking = 1;
        b.anchorLine = b.line1 = b.line2 = w_.cursorLine;
        b.anchorColumn = b.column1 = b.column2 = std::uint16_t(w_.cursorColumn.value);
    }
    void EndBlock() override
    {
        log.push_back("end");
        w_.buffer->block.marking = 0;
    }
    void FollowCursor() override
    {
        text::BlockFields& b = w_.buffer->block;
        b.line1 = std::min(b.anchorLine, w_.cursorLine);
        b.line2 = std::max(b.anchorLine, w_.cursorLine);
    }
    void ExtendBlockToCursor() override { log.push_back("extend at " + Here()); }
    void CopyBlock() override { log.push_back("copy at " + Here()); }
    void MoveBlock() override { log.push_back("move at " + Here()); }
    void BlockOff() override
    {
        log.push_back("off");
        w_.buffer->block = {};
    }
    void RunMacro(std::string_view line) override { log.push_back("run " + std::string(line)); }
    void Capture(bool on) override { captured += on ? 1 : -1; }
    void SetMouseCursor(MouseCursor c) override { cursors.push_back(int(c)); }
    void ShowStatus(std::string_view text) override { status.emplace_back(text); }
    int LastBlockType() override { return lastBlockType; }
    void SetLastBlockType(int kind) override { lastBlockType = kind; }

    std::string Here() const
    {
        return std::to_string(w_.cursorLine.value) + ":" + std::to_string(w_.cursorColumn.value);
    }

    std::vector<std::string> log;
    std::vector<int> cursors;
    std::vector<std::string> status;
    int captured = 0;
    int lastBlockType = 0;

private:
    text::WindowRecord& w_;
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
    RecordingGestures host(Cur());
    EventList events{Move(X(8), Y(5)), Move(X(9), Y(7)), Right(), Up(X(9), Y(7))};
    MouseButton(window, X(3), Y(2), kLeftButton, events, host);
    EXPECT_EQ(host.log, (std::vector<std::string>{"begin 3 at 47:3", "end"}));
    // Stream (0 is taken as 3), then a right click switches to a line block.
    EXPECT_EQ(host.lastBlockType, kLineBlock);
    EXPECT_EQ(Cur().buffer->block.status, kLineBlock);
    EXPECT_EQ(Cur().buffer->block.line1, LineNumber(47));
    EXPECT_EQ(Cur().buffer->block.line2, LineNumber(52));
    ASSERT_GE(host.status.size(), 3u);
    EXPECT_EQ(host.status[0], "Marking Stream block, release mouse button to end.");
    EXPECT_EQ(host.status[1], "Marking Line block, release mouse button to end.");
    EXPECT_EQ(host.status.back(), "Block Marked");
    EXPECT_EQ(host.cursors, (std::vector<int>{3003, 3001, 0}));
    EXPECT_EQ(host.captured, 0);
    EXPECT_EQ(GetDisplaySetting(DisplaySetting::PERSISTENT_BLOCKS), 0);

    // The next marking starts with the kind last used.
    RecordingGestures again(Cur());
    again.lastBlockType = kColumnarBlock;
    EventList more{Move(X(5), Y(3)), Up(X(5), Y(3))};
    MouseButton(window, X(1), Y(1), kLeftButton, more, again);
    EXPECT_EQ(again.log.front(), "begin 2 at 46:1");
}

TEST_F(MouseTest, DraggingAMarkedBlockCopiesWithAltAndMovesWithout)
{
    text::BlockFields& b = Cur().buffer->block;
    for (const bool alt : {true, false}) {
        b = {};
        b.status = kLineBlock;
        b.line1 = LineNumber(47);
        b.line2 = LineNumber(48);
        b.column1 = 1;
        b.column2 = 2048;
        RecordingGestures host(Cur());
        MouseEvent drag = Move(X(4), Y(9));
        drag.alt = alt;
        EventList events{drag, Up(X(4), Y(9), alt)};
        MouseButton(window, X(2), Y(2), kLeftButton, events, host);
        EXPECT_EQ(host.log,
                  std::vector<std::string>{std::string(alt ? "copy" : "move") + " at 54:4"});
        EXPECT_EQ(host.cursors.front(), int(alt ? MouseCursor::DragCopy : MouseCursor::DragMove));
    }
}

TEST_F(MouseTest, ClicksShiftClicksDoubleAndRightClicks)
{
    // A plain click moves the cursor and switches an old block off.
    Cur().buffer->block.status = kStreamBlock;
    Cur().buffer->block.line1 = Cur().buffer->block.line2 = LineNumber(1);
    RecordingGestures host(Cur());
    EventList none{Up(X(5), Y(3))};
    MouseButton(window, X(5), Y(3), kLeftButton, none, host);
    EXPECT_EQ(host.log, std::vector<std::string>{"off"});
    EXPECT_EQ(host.Here(), "48:5");

    // Clicking again at the same place runs the double-click macro with the key state.
    host.log.clear();
    EventList same{{MouseEvent::Kind::LeftUp, X(5), Y(3), 8, false}};
    MouseButton(window, X(5), Y(3), kLeftButton, same, host);
    EXPECT_EQ(host.log, std::vector<std::string>{"run MOUSE^MouseDblClick /K=8"});

    // Shift click without a block begins one at the old cursor position.
    host.log.clear();
    EventList shifted{Up(X(10), Y(6))};
    MouseButton(window, X(10), Y(6), kLeftButton | kShiftKey, shifted, host);
    EXPECT_EQ(host.log, std::vector<std::string>{"begin 3 at 48:5"});
    EXPECT_EQ(Cur().buffer->block.line2, LineNumber(51));
    host.log.clear();
    EventList extend{Up(X(2), Y(9))};
    MouseButton(window, X(2), Y(9), kLeftButton | kShiftKey, extend, host);
    EXPECT_EQ(host.log, std::vector<std::string>{"extend at 54:2"});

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
