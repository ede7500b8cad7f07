// A read-only view of a buffer window inside a control of another window (a dialog): the view
// takes the window over from its document window, so that the painter draws it there, and moves
// through it with navigation keys, scroll codes and the mouse; nothing edits the text.
#pragma once

#include "engine/platform/window_handle.h"

#include <cstdint>

namespace kov::display {

// The navigation keys of a view.
enum class ViewKey : std::uint8_t
{
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    Left,
    Right
};

// What a view keeps between its messages.
struct ViewBoxState
{
    int window = 0;             // the window shown, by number when it was attached
    std::uint16_t windowId = 0; // and by id, which survives other windows closing
    int lastX = 0;              // the last mouse position while the button is held
    int lastY = 0;
    bool dragging = false; // the left button is held in the view
    bool outside = false;  // the held mouse is outside the text area: the timer scrolls
    platform::WindowHandle savedChild = 0;
    std::uint8_t savedShown = 0;
    std::int16_t savedMarkerFlags = 0;
    bool attached = false;
};

// The window's number now, or 0 when the window is gone.
int ViewBoxWindow(const ViewBoxState& state);

// Takes window over for the view: its child becomes the view (and it counts as having no
// document window), it shows no end-of-file marker. False when there is no such buffer window.
bool AttachViewBox(ViewBoxState& state, int window, platform::WindowHandle view);
// Gives the window back to its document window, marker included, with its metrics recomputed
// there.
void DetachViewBox(ViewBoxState& state);

// A navigation key (with Ctrl held or not), then the update cycle.
void ViewBoxKey(ViewBoxState& state, ViewKey key, bool ctrl);
// A vertical or horizontal scroll code (display::ScrollCode) with the thumb position.
void ViewBoxVerticalScroll(ViewBoxState& state, int code, std::int32_t position);
void ViewBoxHorizontalScroll(ViewBoxState& state, int code, std::int32_t position);

// The left button pressed, the mouse moved, the timer of a held button, the button released.
// Positions are pixels of the view's text area.
void ViewBoxMouseDown(ViewBoxState& state, int x, int y);
void ViewBoxMouseMove(ViewBoxState& state, int x, int y);
void ViewBoxTimer(ViewBoxState& state);
void ViewBoxMouseUp(ViewBoxState& state);

} // namespace kov::display
