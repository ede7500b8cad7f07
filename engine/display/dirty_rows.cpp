// Records and paints the dirty rows of text windows.
#include "engine/display/dirty_rows.h"

#include "engine/display/display_state.h"
#include "engine/display/painter.h"
#include "engine/text/window_table.h"

#include <algorithm>

namespace kov::display {

void SetDirtyRow(text::WindowRecord& w, ScreenRow row)
{
    // Rows outside 1 to kMaxScreenRow are ignored, which keeps the index inside the bit array.
    if (row.value < 1 || row.value > kMaxScreenRow)
        return;
    // Row 13 is bit 5 of byte 1.
    w.dirtyRows[std::size_t(row.value / 8)] |= std::uint8_t(1u << (row.value % 8));
    w.highestDirtyRow = std::max<std::uint8_t>(w.highestDirtyRow, std::uint8_t(row.value));
}

void ClearDirtyRow(text::WindowRecord& w, ScreenRow row)
{
    if (row.value < 1 || row.value > kMaxScreenRow)
        return;
    // Leaves highestDirtyRow alone, which is therefore only an upper bound; PaintDirtyRows still
    // tests each bit.
    w.dirtyRows[std::size_t(row.value / 8)] &= std::uint8_t(~(1u << (row.value % 8)));
}

bool RowIsDirty(const text::WindowRecord& w, ScreenRow row)
{
    if (row.value < 1 || row.value > kMaxScreenRow)
        return false;
    return (w.dirtyRows[std::size_t(row.value / 8)] >> (row.value % 8)) & 1;
}

void MarkLinesDirty(int window, text::LineNumber first, text::LineNumber last)
{
    text::WindowRecord* w = text::Window(window);
    if (!w || w->child == 0 || w->repaintLevel >= 2 || w->repaintAll)
        return;
    const text::LineNumber top = FirstVisibleLine(*w);
    const text::LineNumber bottom = top + w->visibleRows;
    // Lines wholly outside the view give from > to, so the loop marks nothing.
    const text::LineNumber from = std::max(first, top);
    const text::LineNumber to = last.value == 0 ? bottom : std::min(last, bottom);
    for (text::LineNumber n = from; n <= to; ++n)
        SetDirtyRow(*w, ScreenRow(n - top + 1));
}

void PaintDirtyRows(int window, platform::Surface* surface)
{
    text::WindowRecord* w = text::Window(window);
    // While painting is deferred the set is kept for a later call.
    if (!w || PaintingDeferred())
        return;
    // The window may have become smaller since the rows were marked; rows beyond its present
    // height are dropped when the set is emptied.
    const int highest = std::min<int>(w->highestDirtyRow, w->visibleRows + 1);
    const text::LineNumber top = FirstVisibleLine(*w);
    for (int r = 1; r <= highest; ++r) {
        if (RowIsDirty(*w, ScreenRow(r)))
            PaintLine(window, surface, top + (r - 1), ScreenRow(r));
    }
    w->dirtyRows.fill(0);
    w->highestDirtyRow = 0;
}

namespace {

class DirtyRows final : public text::ChangeObserver
{
public:
    void LineChanged(int window, text::LineNumber line) override
    {
        MarkLinesDirty(window, line, line);
    }
    void LinesChanged(int window, text::LineNumber first, text::LineNumber last) override
    {
        MarkLinesDirty(window, first, last);
    }
    void LinesChangedFrom(int window, text::LineNumber line) override
    {
        // A last line of 0 means down to the bottom of the window.
        MarkLinesDirty(window, std::max(line, text::LineNumber(1)), text::LineNumber(0));
    }
    void FullRepaint(int window) override
    {
        if (text::WindowRecord* w = text::Window(window))
            w->repaintAll = 1;
    }
};

} // namespace

// The same object every time, so ResetDisplayState can tell by its address whether it is still
// installed.
text::ChangeObserver& DirtyRowObserver()
{
    static DirtyRows observer;
    return observer;
}

} // namespace kov::display
