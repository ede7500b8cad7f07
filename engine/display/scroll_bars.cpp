// Scroll-bar ranges and positions.
#include "engine/display/scroll_bars.h"

#include "engine/display/metrics.h"
#include "engine/text/window_table.h"

#include <algorithm>

namespace kov::display {

// Turns a window's cursor and left offset into scroll-bar ranges and thumb positions. ScaleOf
// measures the buffer in lines, estimating from the average line length until the end is in
// memory, and UpdateScrollBars applies the result. VerticalScroll uses the same scale to turn a
// thumb position back into a line.
VerticalScale ScaleOf(const text::WindowRecord& w)
{
    const text::BufferRecord& b = *w.buffer;
    std::int64_t total = 1000;
    if (b.eofInMemory) {
        total = b.lineCount;
    } else if (b.lineCount > 0) {
        // With 1000 lines read from 40000 bytes, a 4000000-byte file is taken as 100000 lines, so
        // the divisor is 10.
        const std::int64_t perLine = b.sourcePosition / b.lineCount;
        total = perLine > 0 ? b.fileSize / perLine : b.lineCount;
    }
    total = std::clamp<std::int64_t>(total, 1, 0x7FFFFFFF);
    VerticalScale s;
    s.total = std::int32_t(total);
    s.divisor = total > 3200000 ? 1000 : total > 320000 ? 100 : total > 32000 ? 10 : 1;
    const std::int64_t span = std::max<std::int64_t>(total - w.visibleRows, 2);
    s.maximum = std::int32_t(span / s.divisor);
    return s;
}

void UpdateScrollBars(int window)
{
    text::WindowRecord* w = text::Window(window);
    if (!w || !w->buffer || (w->attributes & text::kWindowMinimised))
        return;
    platform::ViewWindow* view = ViewOf(*w);
    if (!view)
        return;
    if (!(w->attributes & kNoVerticalBar)) {
        const VerticalScale s = ScaleOf(*w);
        const std::int32_t top = w->cursorLine.value - w->cursorRow;
        view->SetScrollRange(platform::ScrollBar::Vertical, 1, std::max(s.maximum, 1));
        view->SetScrollPosition(platform::ScrollBar::Vertical, std::max(top / s.divisor, 1));
    }
    if (!(w->attributes & kNoHorizontalBar)) {
        view->SetScrollRange(platform::ScrollBar::Horizontal, 0,
                             std::max(kMaxColumn - w->visibleColumns, 0));
        view->SetScrollPosition(platform::ScrollBar::Horizontal, w->leftOffset);
    }
    // The early returns leave this flag set, so a minimised window still gets its bars later.
    w->scrollBarsStale = 0;
}

} // namespace kov::display
