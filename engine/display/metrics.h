// Text-window geometry: character cell size, visible rows and columns, and the window behind a
// window record.
#pragma once

#include "engine/platform/views.h"
#include "engine/text/window_record.h"

#include <algorithm>
#include <compare>

namespace kov::display {

// Pixels left of the first text column (the marker gutter).
inline constexpr int kGutterPixels = 12;
// The last column a line can have.
inline constexpr int kMaxColumn = 2048;
// Screen rows are numbered 1..255 (the dirty-row set has one bit each).
inline constexpr int kMaxScreenRow = 255;

// A 1-based screen row of a text window.
struct ScreenRow
{
    int value = 1;

    constexpr ScreenRow() = default;
    constexpr explicit ScreenRow(int v) : value(v) {}
    friend constexpr auto operator<=>(ScreenRow, ScreenRow) = default;
};

// The text area of the window's child, or null (no host, no child, or unknown child).
platform::ViewWindow* ViewOf(const text::WindowRecord& window);

// Recomputes position, client size, character size and visible rows and columns of the window
// from its child and the normal font. A null surface is obtained (and released) here. False,
// after a warning box, when no surface or font could be had; nothing changes then.
bool ComputeMetrics(text::WindowRecord& window, platform::Surface* surface);

// Rows that cover the client area: the visible rows and a partly visible last one.
inline int RowsCovering(const text::WindowRecord& window)
{
    if (window.charHeight <= 0)
        return 0;
    const int partial = window.clientHeight % window.charHeight ? 1 : 0;
    return std::min(window.visibleRows + partial, kMaxScreenRow);
}

// The top pixel of a screen row.
inline int RowTop(const text::WindowRecord& window, ScreenRow row)
{
    return (row.value - 1) * window.charHeight;
}

// The left pixel of a buffer column in the window's current view.
inline int ColumnLeft(const text::WindowRecord& window, int column)
{
    return kGutterPixels + (column - window.leftOffset - 1) * window.charWidth;
}

} // namespace kov::display
