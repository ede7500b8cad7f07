// Scrolling the current window: the scroll-bar messages of both bars, document mode, and the
// display's side of cursor motion (painting rows, moving pixels, placing the caret).
#pragma once

#include "engine/editing/cursor_view.h"

#include <cstdint>

namespace kov::display {

// Scroll-bar codes of the window system's scroll messages.
enum ScrollCode : int
{
    kLineUp = 0,   // also line left
    kLineDown = 1, // also line right
    kPageUp = 2,
    kPageDown = 3,
    kThumbPosition = 4,
    kThumbTrack = 5,
    kTop = 6,
    kBottom = 7,
};

// The scroll-bar messages of the current window, with the thumb position.
void VerticalScroll(int code, std::int32_t position);
void HorizontalScroll(int code, std::int32_t position);

// Commands 60 and 61: document mode on (true) or off, then a repaint as REDRAW does.
void SetDocumentMode(bool on);

// How cursor motion paints and scrolls the windows on screen.
text::CursorView& ScreenCursorView();

} // namespace kov::display
