// Scroll-bar messages, document mode and the screen's side of cursor motion.
#include "engine/display/scrolling.h"

#include "engine/display/caret.h"
#include "engine/display/display_state.h"
#include "engine/display/metrics.h"
#include "engine/display/painter.h"
#include "engine/display/scroll_bars.h"
#include "engine/display/update_cycle.h"
#include "engine/editing/blocks.h"
#include "engine/editing/cursor.h"
#include "engine/text/vm.h"
#include "engine/text/window_table.h"

#include <algorithm>
#include <limits>

namespace kov::display {
namespace {

// Turns scroll-bar messages into cursor and view changes for the current window, and gives cursor
// motion its way to the screen. Vertical codes go to the text engine's motion functions, while
// horizontal ones are worked out here on the left offset and cursor column. Both then run a full
// UpdateAllViews, which does the painting that the handlers have scheduled through the window's
// repaint level and stale flags. Without a current window that has a buffer, nothing happens.
constexpr std::int32_t kMaxLine = std::numeric_limits<std::int32_t>::max();

text::WindowRecord* Current()
{
    text::WindowRecord* w = text::Windows().current;
    return w && w->buffer ? w : nullptr;
}

int CurrentNumber()
{
    return text::Windows().currentNumber;
}

// Only raises the level, so a stronger request already waiting is kept. UpdateWindowView paints
// every row from level 2 up.
void ScheduleFullRepaint(text::WindowRecord& w)
{
    w.repaintLevel = std::max<std::uint16_t>(w.repaintLevel, 2);
}

// Forwards the calls of cursor motion to the display functions. It holds no state of its own, so
// one shared instance serves all windows.
class Screen final : public text::CursorView
{
public:
    bool PaintingDeferred() override { return display::PaintingDeferred(); }
    bool OnScreen(const text::WindowRecord& w) override
    {
        return w.shown && w.child != 0 && ViewOf(w) &&
               !(w.attributes & (text::kWindowHidden | text::kWindowMinimised));
    }
    void PaintLine(int window, text::LineNumber n, int row) override
    {
        display::PaintLine(window, nullptr, n, ScreenRow(row));
    }
    void ScrollPixels(int window, int rows) override
    {
        const text::WindowRecord* w = text::Window(window);
        platform::ViewWindow* view = w ? ViewOf(*w) : nullptr;
        if (!view)
            return;
        view->ScrollPixels(rows * w->charHeight, {0, 0, w->clientWidth, w->clientHeight});
        // The pixels no longer sit where the painter last drew them. A new epoch stops PaintLine
        // from skipping leading blanks on the strength of its previous paint.
        ++Display().paintEpoch;
    }
    void UpdateNow(int window) override
    {
        const text::WindowRecord* w = text::Window(window);
        if (platform::ViewWindow* view = w ? ViewOf(*w) : nullptr)
            view->UpdateNow();
    }
    void OffsetMoved(int window) override
    {
        if (!display::PaintingDeferred())
            PaintAllRows(window);
    }
    void PlaceCaret(int window) override { display::PlaceCaret(window); }
};

} // namespace

text::CursorView& ScreenCursorView()
{
    static Screen screen;
    return screen;
}

void SetDocumentMode(bool on)
{
    text::WindowRecord* w = Current();
    if (!w)
        return;
    w->documentMode = on ? 2 : 1;
    // A negative line tells CursorPage to search for the page break again.
    w->buffer->pageBreakLine = text::LineNumber(-1);
    // Pages are counted only while the line cache walks in document mode: the next walk starts
    // from the top, so that the page of the cursor line comes out right.
    text::VmClearHandle(w->buffer->cachedLine);
    Redraw();
}

void VerticalScroll(int code, std::int32_t position)
{
    text::WindowRecord* w = Current();
    if (!w)
        return;
    switch (code) {
    case kLineUp:
        text::ScrollViewUp(1);
        break;
    case kLineDown:
        text::ScrollViewDown(1);
        break;
    case kPageUp:
        text::PageUp();
        break;
    case kPageDown:
        text::PageDown();
        break;
    case kThumbPosition:
    case kThumbTrack: {
        const VerticalScale s = ScaleOf(*w);
        if (position <= 1) {
            text::TopOfFile();
        } else if (position >= s.maximum) {
            text::EndOfFile();
        } else {
            // The product is formed in 64 bits and capped before it is narrowed, so a large
            // position cannot overflow the line number.
            text::GotoLine(std::int32_t(std::min<std::int64_t>(
                std::int64_t(s.divisor) * position + w->cursorRow, kMaxLine)));
            ScheduleFullRepaint(*w);
        }
        break;
    }
    case kTop:
        text::TopOfFile();
        break;
    case kBottom:
        text::EndOfFile();
        break;
    default:
        // An unknown code leaves here, so it causes neither an update nor a scroll event.
        return;
    }
    UpdateAllViews(UpdateKind::Full);
    text::OfferEvent(CurrentNumber(), text::kEventVerticalScroll);
}

// The offset counts hidden columns from 0 and the cursor column counts from 1, so the visible
// columns run from offset + 1 to offset + columns. Each case moves the offset first and then pulls
// the cursor back into that span.
void HorizontalScroll(int code, std::int32_t position)
{
    text::WindowRecord* wp = Current();
    if (!wp)
        return;
    text::WindowRecord& w = *wp;
    const int columns = std::max<int>(w.visibleColumns, 0);
    const int oldOffset = w.leftOffset;
    const text::Column oldColumn = w.cursorColumn;
    int offset = oldOffset;
    int column = w.cursorColumn.value;
    // Keeps the cursor column inside the view of `offset`.
    const auto intoView = [&] {
        if (column > offset + columns)
            column = offset + columns;
        // The lower bound is tested last so that it wins when the view has no columns: offset 5
        // then gives column 6.
        if (column < offset + 1)
            column = offset + 1;
    };
    switch (code) {
    case kLineUp:
        if (offset > 0) {
            --offset;
            // With offset 10, 80 columns and the cursor at 90, the offset becomes 9 and the cursor
            // 89. Once the offset is 0, the cursor itself steps left instead.
            column = std::min(column, offset + columns);
        } else {
            column = std::max(column - 1, 1);
        }
        break;
    case kLineDown:
        if (offset + columns < kMaxColumn) {
            ++offset;
            column = std::max(column, offset + 1);
        } else {
            column = std::min(column + 1, kMaxColumn);
        }
        break;
    case kPageUp:
        offset = std::max(offset - columns, 0);
        column = std::min(column, offset + columns);
        break;
    case kPageDown:
        offset = std::min(offset + columns, std::max(kMaxColumn - columns, 0));
        column = std::max(column, offset + 1);
        break;
    case kThumbPosition:
    case kThumbTrack:
        offset = std::clamp<std::int32_t>(position, 0, std::max(kMaxColumn - columns, 0));
        intoView();
        break;
    case kTop:
        offset = 0;
        column = 1;
        break;
    case kBottom:
        offset = std::max(kMaxColumn - columns, 0);
        column = kMaxColumn;
        break;
    default:
        return;
    }
    w.leftOffset = std::uint16_t(offset);
    // With no visible columns a page up can yield column 0; the clamp brings it back to 1.
    w.cursorColumn = text::Column(std::clamp(column, 1, kMaxColumn));
    if (code == kThumbPosition || code == kThumbTrack)
        text::AfterCursorMove();
    if (w.leftOffset != oldOffset)
        ScheduleFullRepaint(w);
    // The column can change while the offset stays, as at either edge, and then no repaint is
    // scheduled that would refresh the status.
    if (w.cursorColumn != oldColumn) {
        PlaceCaret(CurrentNumber());
        w.statusStale = 1;
    }
    UpdateAllViews(UpdateKind::Full);
}

} // namespace kov::display
