// Cursor movement in the current window: line and column moves, paging, the ends of the file,
// page breaks, and the checks that keep the cursor and the left offset inside the view. The
// view is painted and scrolled through the cursor view.
#pragma once

#include "engine/text/text_types.h"
#include "engine/text/window_record.h"

#include <cstdint>

namespace kov::text {

// Events offered to a window's event macro.
inline constexpr int kEventLineChanged = 1;
inline constexpr int kEventColumnChanged = 2;
inline constexpr int kEventVerticalScroll = 128;

// Offers an event to the window's event macro (through the runtime's seam, when set).
void OfferEvent(int window, int event);

// The first buffer line shown in the window.
inline LineNumber FirstVisibleLine(const WindowRecord& w)
{
    return w.cursorLine - (w.cursorRow - 1);
}

// Keeps the cursor row within 1..min(cursor line, visible rows). True when it changed (a
// full repaint is then scheduled).
bool CheckCursorRow(WindowRecord& window);
// Keeps the cursor column in view and the left offset within 2048 - visible columns. True when
// the left offset changed (a full repaint is then scheduled).
bool CheckHorizontalOffset(WindowRecord& window);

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
// After every command: a window in document mode finds its cursor line, so that the page
// counters follow the cursor.
void FollowCursorPage();

} // namespace kov::text
