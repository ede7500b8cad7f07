// Range repaints, view checks, status hand-off and the update cycle.
#include "engine/display/update_cycle.h"

#include "engine/display/dirty_rows.h"
#include "engine/display/display_state.h"
#include "engine/display/painter.h"
#include "engine/display/scroll_bars.h"
#include "engine/platform/platform.h"
#include "engine/text/engine_state.h"
#include "engine/text/line_store.h"
#include "engine/text/window_table.h"

#include <algorithm>

namespace kov::display {
namespace {

// Decides what has to be painted and when. Callers leave requests in the window record (repaint
// level, pending checks, stale flags, dirty rows) and UpdateAllViews settles them for the current
// window and the shown windows of its link group. PaintRows is the common path to the painter: it
// corrects the cursor row and left offset before drawing, then clears the repaint level and
// refreshes bars and status. While painting is deferred, rows are only marked dirty and the update
// cycle does nothing.
constexpr int kFullRepaint = 2;
constexpr int kLightUpdatesBeforeFull = 6;

bool Paintable(const text::WindowRecord& w)
{
    return w.buffer && w.child != 0 &&
           !(w.attributes & (text::kWindowHidden | text::kWindowMinimised));
}

// Calls f(number) for every window other than `window` that shows the same buffer.
template <typename F> void ForOtherViews(int window, F f)
{
    const text::WindowRecord* w = text::Window(window);
    if (!w)
        return;
    for (int n = 1; n <= text::Windows().count; ++n) {
        const text::WindowRecord* other = text::Window(n);
        if (n != window && other && other->buffer == w->buffer)
            f(n);
    }
}

} // namespace

// Rows outside the window are cut off at both ends, so callers may pass a generous range such as 1
// to kMaxScreenRow. Deferred rows leave before the checks and keep the repaint level.
void PaintRows(int window, platform::Surface* surface, int first, int last, bool notifyOthers)
{
    text::WindowRecord* wp = text::Window(window);
    if (!wp || !Paintable(*wp))
        return;
    text::WindowRecord& w = *wp;
    if (w.metricsChanged)
        (void)ComputeMetrics(w, surface);
    if (first >= kBlockRows) {
        const text::BlockFields& block = w.buffer->block;
        if (block.status == 0)
            return;
        const text::LineNumber top = FirstVisibleLine(w);
        first = block.line1 - top + 1;
        last = block.line2 - top + 1;
    }
    if (PaintingDeferred()) {
        const int to = std::min(last, RowsCovering(w));
        for (int r = std::max(first, 1); r <= to; ++r)
            SetDirtyRow(w, ScreenRow(r));
        return;
    }
    // A new serial, together with forgetting the previous paint, makes the first row draw in full,
    // leading blanks included.
    w.paintSerial = ++Display().paintCounter;
    ForgetPreviousPaint();
    if (w.cursorLine.value <= 0)
        w.cursorLine = text::LineNumber(1);
    // Both checks are stored before they are tested, so that the second one runs even if the first
    // reports a move. After either, every row shows something else and the range widens to the
    // whole window.
    const bool rowMoved = CheckCursorRow(w);
    const bool offsetMoved = CheckHorizontalOffset(w);
    if (rowMoved || offsetMoved) {
        first = 1;
        last = kMaxScreenRow;
    }
    const int to = std::min(last, RowsCovering(w));
    // Taken after the checks, because a corrected cursor row changes which line is at the top.
    const text::LineNumber top = FirstVisibleLine(w);
    for (int r = std::max(first, 1); r <= to; ++r) {
        const text::LineNumber n = top + (r - 1);
        PaintLine(window, surface, n, ScreenRow(r));
        if (notifyOthers)
            NotifyOtherViews(window, n);
    }
    // Clearing the level ends the request; UpdateWindowView tests it again after the dirty rows
    // and would otherwise paint everything twice.
    w.repaintLevel = 0;
    w.repaintRows = 0;
    UpdateScrollBars(window);
    UpdateStatus(window);
}

void PaintAllRows(int window)
{
    PaintRows(window, nullptr, 1, kMaxScreenRow, false);
}

void UpdateStatus(int window)
{
    text::WindowRecord* w = text::Window(window);
    // A window that is not current keeps its stale flag, so its position is shown by a full update
    // once it becomes current.
    if (!w || !platform::HasWindowSystem() || window != text::Windows().currentNumber)
        return;
    w->statusStale = 0;
    if (w->documentMode != 2) {
        platform::Status().LineColumn(w->cursorLine.value, w->cursorColumn.value);
        return;
    }
    const PagePosition at = CursorPage(window);
    platform::Status().PageLine(at.page, at.line);
}

PagePosition CursorPage(int window)
{
    text::WindowRecord* w = text::Window(window);
    if (!w || !w->buffer)
        return {};
    if (w->documentMode != 2)
        return {1, w->cursorLine.value};
    text::BufferRecord& b = *w->buffer;
    (void)text::FindLine(w->cursorLine, window);
    if (b.pageBreakLine.value < 0) {
        text::LineNumber p = w->cursorLine;
        while (p.value >= 1 && !text::IsPageBreak(text::GetLineText(p, window)))
            --p;
        b.pageBreakLine = p.value >= 1 ? p - 1 : text::LineNumber(0);
    }
    return {b.pageNumber, w->cursorLine - b.pageBreakLine};
}

void NotifyOtherViews(int window, text::LineNumber line)
{
    const text::WindowRecord* w = text::Window(window);
    if (!w)
        return;
    ForOtherViews(window, [&](int n) {
        const text::WindowRecord& other = *text::Window(n);
        // Only shown views in the same link group are told, and they get a message instead of
        // being painted from inside this window's row loop.
        if (other.shown && other.linkGroup == w->linkGroup) {
            if (platform::ViewWindow* view = ViewOf(other))
                view->PostLineMessage(kViewLineMessage, line.value);
        }
    });
}

void InvalidateAllWindows()
{
    for (int n = 0; n <= text::Windows().count; ++n) {
        if (text::WindowRecord* w = text::Window(n))
            w->repaintAll = 1;
    }
    platform::Frame().InvalidateFrame();
}

// Handles the strongest request first, since a full paint also settles the weaker ones. Dirty rows
// come after that, and the view is brought up to date last.
void UpdateWindowView(int window, UpdateKind kind)
{
    text::WindowRecord* wp = text::Window(window);
    if (!wp || !Paintable(*wp))
        return;
    text::WindowRecord& w = *wp;
    if (w.repaintAll) {
        w.repaintAll = 0;
        ForOtherViews(window, [](int n) {
            text::WindowRecord& other = *text::Window(n);
            if (Paintable(other) && other.shown) {
                // Cleared here so that UpdateAllViews does not paint this view a second time when
                // it reaches it in the link group.
                other.repaintAll = 0;
                PaintAllRows(n);
            }
        });
        PaintAllRows(window);
    } else if (w.repaintLevel >= kFullRepaint) {
        PaintAllRows(window);
    } else {
        // Each check runs only while it is pending. A full paint here resets the repaint level, so
        // the partial paint below is then skipped.
        if (w.rowCheckPending && CheckCursorRow(w))
            PaintAllRows(window);
        if (w.repaintLevel == 1)
            PaintRows(window, nullptr, 1, std::max<int>(w.repaintRows, 1), false);
        if (w.offsetCheckPending && CheckHorizontalOffset(w))
            PaintAllRows(window);
        // Light updates leave the bars and status stale until a full one comes.
        if (kind == UpdateKind::Full) {
            if (w.scrollBarsStale)
                UpdateScrollBars(window);
            if (w.statusStale)
                UpdateStatus(window);
        }
    }
    PaintDirtyRows(window, nullptr);
    // A comment state that changed while painting recolours the lines below it.
    if (w.repaintLevel >= kFullRepaint)
        PaintAllRows(window);
    if (platform::ViewWindow* view = ViewOf(w))
        view->UpdateNow();
}

void UpdateAllViews(UpdateKind kind)
{
    DisplayState& d = Display();
    if (PaintingDeferred())
        return;
    if (d.repaintAllPending) {
        d.repaintAllPending = false;
        InvalidateAllWindows();
        kind = UpdateKind::Full;
    }
    if (d.keyReleased) {
        d.keyReleased = false;
        kind = UpdateKind::Full;
    }
    // The count rises only for light updates: the first five stay light and the sixth becomes
    // full, which sets the count back to 0.
    if (kind == UpdateKind::Light && ++d.lightUpdates >= kLightUpdatesBeforeFull)
        kind = UpdateKind::Full;
    if (kind == UpdateKind::Full)
        d.lightUpdates = 0;

    const int current = text::Windows().currentNumber;
    text::WindowRecord* w = text::Window(current);
    if (!w)
        return;
    platform::FrameWindow& frame = platform::Frame();
    if (w->child != 0 && frame.ActiveChild() != w->child)
        frame.ActivateChild(w->child);
    UpdateWindowView(current, kind);
    // Group 0 means the window is linked to no other.
    if (w->linkGroup == 0)
        return;
    for (int n = 1; n <= text::Windows().count; ++n) {
        const text::WindowRecord* other = text::Window(n);
        if (n != current && other && other->shown && other->linkGroup == w->linkGroup)
            UpdateWindowView(n, kind);
    }
}

// Paints the current window at once, but only flags and invalidates the other views of its buffer.
// While painting is deferred, the flag alone is left for the next update.
void Redraw()
{
    if (GetSetting(SettingId::MODE) != 0)
        return;
    const int current = text::Windows().currentNumber;
    text::WindowRecord* w = text::Window(current);
    if (!w || !w->buffer)
        return;
    if (PaintingDeferred()) {
        w->repaintAll = 1;
        return;
    }
    if (w->buffer->linkCount > 0) {
        ForOtherViews(current, [](int n) {
            text::WindowRecord& other = *text::Window(n);
            other.repaintAll = 1;
            if (platform::ViewWindow* view = ViewOf(other))
                view->Invalidate();
        });
    }
    PaintAllRows(current);
    w->repaintAll = 0;
}

// Normally the request waits for the next UpdateAllViews. With REFRESH on, the windows are flagged
// now, and the pending mark is dropped so that this is not repeated.
void NewScreen()
{
    Display().repaintAllPending = true;
    if (SettingOn(SettingId::REFRESH)) {
        InvalidateAllWindows();
        Display().repaintAllPending = false;
    }
}

} // namespace kov::display
