// Repainting ranges of rows, the status hand-off, and the update cycle that brings every window
// up to date after a command.
#pragma once

#include "engine/display/metrics.h"
#include "engine/editing/cursor.h"
#include "engine/platform/surface.h"
#include "engine/text/text_types.h"

namespace kov::display {

// A first row at or above this paints the rows of the marked block.
inline constexpr int kBlockRows = 256;
// The message posted to other views of a buffer when a line was repainted.
inline constexpr unsigned kViewLineMessage = 1124;

// Update kinds.
enum class UpdateKind : int
{
    Full = 1,
    Light = 2
};

// Paints rows first..last (clamped to the window), or the marked block's rows for a first row
// of kBlockRows or more; then the status and the scroll bars. While painting is deferred the
// rows are only marked dirty.
void PaintRows(int window, platform::Surface* surface, int first, int last, bool notifyOthers);
// Paints every row of the window.
void PaintAllRows(int window);

// The page of the cursor line and the line's number within that page (C_PAGE, PG_LINE). In
// document mode the page-break line above the cursor is found by walking up when unknown;
// outside document mode pages are not counted: page 1, and the cursor line itself.
struct PagePosition
{
    std::int32_t page = 1;
    std::int32_t line = 1;
};
PagePosition CursorPage(int window);

// Hands the cursor position to the status window: line and column, or page and line within
// the page in document mode.
void UpdateStatus(int window);

// Posts kViewLineMessage with the line to every other shown window showing the same buffer in
// the same link group.
void NotifyOtherViews(int window, text::LineNumber line);

// Sets every window's repaint-all flag and invalidates the frame's client area.
void InvalidateAllWindows();

// Brings one window up to date.
void UpdateWindowView(int window, UpdateKind kind);
// The update cycle run after every command: the current window and its link group.
void UpdateAllViews(UpdateKind kind);

// The commands REDRAW (the current window, and the other windows of its buffer) and
// NEW_SCREEN (every window).
void Redraw();
void NewScreen();

} // namespace kov::display
