// The mouse in the text area: pointer positions to cursor positions with accelerated scrolling,
// and the button gesture machine (click, shift click, marking, kind cycling, dragging a block,
// double click, right click), driven by a sequence of events.
#pragma once

#include "engine/display/display_state.h"

#include <cstdint>
#include <string_view>

namespace kov::display {

// Flags of MousePosition: keep the row, keep the column.
inline constexpr int kKeepRow = 16;
inline constexpr int kKeepColumn = 8;
// Button flags of MouseButton.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kShiftKey = 4;

// Mouse cursor shapes during a gesture; the marking shapes are resources 3001..3003.
enum class MouseCursor : std::uint16_t
{
    Normal = 0,
    LineMarking = 3001,
    ColumnarMarking = 3002,
    StreamMarking = 3003,
    DragCopy = 1,
    DragMove = 2,
};

// The macros the gestures run.
inline constexpr std::string_view kRightClickMacro = "MOUSE^MouseRClick";
inline constexpr std::string_view kDoubleClickMacro = "MOUSE^MouseDblClick";

// What a gesture asks of the macro runner and the shell; the block operations it calls itself.
class GestureHost
{
public:
    virtual ~GestureHost() = default;
    // Runs a macro by its command line.
    virtual void RunMacro(std::string_view commandLine) = 0;
    // Captures the mouse and runs the 55 ms timer (true), or releases both.
    virtual void Capture(bool on) = 0;
    virtual void SetMouseCursor(MouseCursor cursor) = 0;
    virtual void ShowStatus(std::string_view text) = 0;
    // The macro global @LAST_BLOCK_TYPE.
    virtual int LastBlockType() = 0;
    virtual void SetLastBlockType(int kind) = 0;
};

// One event after the button press.
struct MouseEvent
{
    enum class Kind
    {
        Move,
        Tick,
        RightDown,
        LeftUp
    };
    Kind kind = Kind::Move;
    int x = 0;
    int y = 0;
    int keyState = 0; // the key-state word of the message (buttons, Shift, Ctrl)
    bool alt = false; // Alt held
};

// Where the events of a gesture come from: the message loop, or a test's list.
class MouseEvents
{
public:
    virtual ~MouseEvents() = default;
    // The next event; false when there is none (taken as the button's release).
    virtual bool Next(MouseEvent& event) = 0;
};

// Moves the cursor of the window (the current one) to the point (x, y) of its text area.
// Above or below the rows it scrolls by 1 line for four steps, 2 for seven, then 4; left of
// the text it scrolls left by 3 columns (1 near the left edge).
void MousePosition(int window, int x, int y, int flags);
// Resets the scrolling acceleration.
void ResetMouseAcceleration();

// Handles a button press at (x, y) in the current window and the events up to its release.
void MouseButton(int window, int x, int y, int flags, MouseEvents& events, GestureHost& host);

} // namespace kov::display
