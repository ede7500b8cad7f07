// Caret shape and position.
#include "engine/display/caret.h"

#include "engine/display/display_state.h"
#include "engine/display/metrics.h"
#include "engine/settings/engine_values.h"
#include "engine/text/window_table.h"

#include <algorithm>

namespace kov::display {
namespace {

// Derives the caret's size from the insert or overtype style and the window's cell size, then
// positions it in pixels. CreateTextCaret makes the caret and then calls PlaceCaret, which
// computes the size again because the vertical position depends on the height.
constexpr int kHorizontalCaret = 128;

// The caret's extent across its thin direction for a cell of `cell` pixels.
int Thickness(int style, int cell)
{
    // The low four bits choose the thickness; std::max keeps a tiny cell from giving a caret of
    // zero pixels.
    switch (style & 0x0F) {
    case 1:
        return std::max(cell / 2, 1);
    case 2:
        return std::max(cell / 3, 1);
    case 3:
        return std::max(cell, 1);
    default:
        return Display().borderSize + 1;
    }
}

} // namespace

CaretSize CaretSizeFor(int window)
{
    const text::WindowRecord* w = text::Window(window);
    if (!w)
        return {};
    const DisplayState& d = Display();
    const int style = runtime::Values().insertMode ? d.insCursor : d.ovrCursor;
    if (style & kHorizontalCaret)
        return {w->charWidth, Thickness(style, w->charHeight)};
    return {Thickness(style, w->charWidth), w->charHeight};
}

void CreateTextCaret(int window)
{
    const text::WindowRecord* w = text::Window(window);
    if (!w)
        return;
    platform::ViewWindow* view = ViewOf(*w);
    if (!view)
        return;
    const CaretSize size = CaretSizeFor(window);
    view->CreateCaret(size.width, size.height);
    PlaceCaret(window);
}

void PlaceCaret(int window)
{
    const text::WindowRecord* w = text::Window(window);
    if (!w)
        return;
    platform::ViewWindow* view = ViewOf(*w);
    if (!view || !view->HasFocus())
        return;
    const CaretSize size = CaretSizeFor(window);
    const int x = w->charWidth * (w->cursorColumn.value - w->leftOffset - 1) + kGutterPixels - 1;
    // Aligns the caret with the bottom of its cell: in row 1 with 16-pixel cells, a 2-pixel caret
    // starts at y 14 and a full-height one at 0.
    const int y = w->cursorRow * w->charHeight - size.height;
    view->PlaceCaret(x, y);
}

} // namespace kov::display
