// Cursor movement and scrolling in the current window: line and column moves, paging, the ends
// of the file, page breaks, and the scroll-bar messages of both bars.
#pragma once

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

// Events offered to a window's event macro.
inline constexpr int kEventLineChanged = 1;
inline constexpr int kEventColumnChanged = 2;
inline constexpr int kEventVerticalScroll = 128;

// UP / V_UP and DOWN / V_DOWN by n lines.
void CursorUp(std::int32_t n);
void CursorDown(std::int32_t n);
// The view and the cursor line move together by n lines; the cursor row stays.
void ScrollViewUp(std::int32_t n);
void ScrollViewDown(std::int32_t n);
// LEFT, RIGHT, HOME (the first word of the line) and EOL.
void CursorLeft();
void CursorRight();
void CursorHome();
void CursorEol();
// GOTO_LINE and GOTO_COL.
void GotoLine(std::int32_t n);
void GotoColumn(std::int32_t n);
// PAGE_UP, PAGE_DOWN, TOF, EOF, NEXT_PAGE_BREAK, LAST_PAGE_BREAK.
void PageUp();
void PageDown();
void TopOfFile();
void EndOfFile();
void NextPageBreak();
void LastPageBreak();
// Command 18: the horizontal offset check alone.
void CheckOffsetCommand();
// Commands 60 and 61: document mode on (true) or off, then a repaint as REDRAW does.
void SetDocumentMode(bool on);
// After every command: a window in document mode finds its cursor line, so that the page
// counters follow the cursor.
void FollowCursorPage();

// The scroll-bar messages of the current window, with the thumb position.
void VerticalScroll(int code, std::int32_t position);
void HorizontalScroll(int code, std::int32_t position);

} // namespace kov::display
