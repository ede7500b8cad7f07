// Cursor movement and scrolling in the current window.
#include "engine/display/cursor.h"

#include "engine/display/caret.h"
#include "engine/display/dirty_rows.h"
#include "engine/display/display_state.h"
#include "engine/display/painter.h"
#include "engine/display/scroll_bars.h"
#include "engine/display/update_cycle.h"
#include "engine/text/engine_state.h"
#include "engine/text/line_store.h"
#include "engine/text/window_table.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

namespace kov::display {
namespace {

constexpr std::int32_t kHiddenPage = 10;
constexpr std::int32_t kMaxLine = std::numeric_limits<std::int32_t>::max();

// Also null when the current window has no buffer, so callers that get a window may use w->buffer
// without a test of their own.
text::WindowRecord* Current()
{
    text::WindowRecord* w = text::Windows().current;
    return w && w->buffer ? w : nullptr;
}

int CurrentNumber()
{
    return text::Windows().currentNumber;
}

// True when the window has a child that can be painted and scrolled.
bool OnScreen(const text::WindowRecord& w)
{
    return w.shown && w.child != 0 && ViewOf(w) &&
           !(w.attributes & (text::kWindowHidden | text::kWindowMinimised));
}

// The maximum keeps a higher level that is already set. From level 2 on, MarkLinesDirty records no
// single rows for the window.
void ScheduleFullRepaint(text::WindowRecord& w)
{
    w.repaintLevel = std::max<std::uint16_t>(w.repaintLevel, 2);
}

// Paints screen row `row` (1..visible rows + 1) of the current window with the line it shows.
void PaintRow(text::WindowRecord& w, int row)
{
    if (row >= 1 && row <= w.visibleRows + 1)
        PaintLine(CurrentNumber(), nullptr, FirstVisibleLine(w) + (row - 1), ScreenRow(row));
}

// Moves the window's pixels by `rows` rows (positive: down) and paints what came into view.
void ScrollRows(text::WindowRecord& w, int rows)
{
    // Shifting pixels pays only when painting is possible now and some rows survive the shift;
    // otherwise the whole window is scheduled. Callers must set the new cursor line and row first,
    // because PaintRow asks FirstVisibleLine which line each row shows.
    if (PaintingDeferred() || !OnScreen(w) || std::abs(rows) >= w.visibleRows) {
        ScheduleFullRepaint(w);
        return;
    }
    platform::ViewWindow* view = ViewOf(w);
    view->ScrollPixels(rows * w.charHeight, {0, 0, w.clientWidth, w.clientHeight});
    ++Display().paintEpoch;
    if (rows > 0) {
        for (int r = 1; r <= rows; ++r)
            PaintRow(w, r);
    } else {
        // With 20 visible rows and rows = -3 this paints rows 18 to 21: the three rows that were
        // vacated and the one after the last full row.
        for (int r = w.visibleRows + rows + 1; r <= w.visibleRows + 1; ++r)
            PaintRow(w, r);
    }
}

// What every cursor move does around the move itself: pending edits are finished first; the
// found text stops being shown, the block follows, the offset is checked, the caret placed and
// the event macro told what changed.
class CursorMove
{
public:
    // The old line and column are stored before the body runs, so a cursor change made while
    // pending edits are finished also counts as a change in the destructor.
    explicit CursorMove(text::WindowRecord& w) : w_(w), line_(w.cursorLine), column_(w.cursorColumn)
    {
        Hooks().FinishPendingEdits();
        FoundText& found = Display().found;
        if (found.bufferId != 0 && found.bufferId == w.buffer->bufferId)
            MarkLinesDirty(CurrentNumber(), text::LineNumber(found.firstLine),
                           text::LineNumber(found.lastLine));
        // Id 0 means that no found text is shown. Its rows were marked dirty just above if it lies
        // in this window's buffer, so that they get painted again without the found look.
        found.bufferId = 0;
    }
    // Runs on every way out of a move function, early returns included, so a function only has to
    // leave line, column and row in their final state before the object goes out of scope.
    ~CursorMove()
    {
        Hooks().FollowCursor();
        // A true result affects every row, so the one or two rows painted by the move itself are
        // not enough.
        if (CheckHorizontalOffset(w_) && !PaintingDeferred())
            PaintAllRows(CurrentNumber());
        PlaceCaret(CurrentNumber());
        w_.statusStale = 1;
        // Compared with the values stored at construction: a move that ends where it began offers
        // nothing, and one that changes both offers the line event before the column event. They
        // come last, after offset and caret are settled.
        if (w_.cursorLine != line_)
            Hooks().OfferEvent(CurrentNumber(), kEventLineChanged);
        if (w_.cursorColumn != column_)
            Hooks().OfferEvent(CurrentNumber(), kEventColumnChanged);
    }
    // A copy would run the follow-up of the destructor a second time for the same move.
    CursorMove(const CursorMove&) = delete;
    CursorMove& operator=(const CursorMove&) = delete;

private:
    text::WindowRecord& w_;
    text::LineNumber line_;
    text::Column column_;
};

// Painting stays deferred while a paging command runs.
class DeferPainting
{
public:
    // Has to be created before any CursorMove it is meant to cover: objects are destroyed in
    // reverse order, so the follow-up of the move then still runs with painting deferred.
    DeferPainting() : saved_(GetDisplaySetting(DisplaySetting::REFRESH))
    {
        SetDisplaySetting(DisplaySetting::REFRESH, 0);
    }
    // Puts back the earlier value instead of switching REFRESH on, so a REFRESH that was already
    // off stays off and nested guards unwind correctly.
    ~DeferPainting() { SetDisplaySetting(DisplaySetting::REFRESH, saved_); }
    DeferPainting(const DeferPainting&) = delete;
    DeferPainting& operator=(const DeferPainting&) = delete;

private:
    std::uint8_t saved_;
};

// The cast matters where char is signed: there byte 255 reads as -1 and would not equal 255.
bool Blank(char c)
{
    return c == ' ' || c == '\t' || static_cast<unsigned char>(c) == 255;
}

int LineLength(text::LineNumber n)
{
    return int(text::GetLineText(n, CurrentNumber()).size());
}

// Columns count from 1: two blanks before the first word give column 3. An empty or wholly blank
// line gives column 1.
int FirstWordColumn(text::LineNumber n)
{
    const std::string line = text::GetLineText(n, CurrentNumber());
    const auto it = std::find_if_not(line.begin(), line.end(), Blank);
    return it == line.end() ? 1 : int(it - line.begin()) + 1;
}

void SetLine(text::WindowRecord& w, text::LineNumber n)
{
    w.cursorLine = n.value < 1 ? text::LineNumber(1) : n;
    (void)CheckCursorRow(w);
}

void SetColumn(text::WindowRecord& w, int column)
{
    w.cursorColumn = text::Column(std::clamp(column, 1, kMaxColumn));
}

// Reads the rest of the current buffer's file into memory.
void ReadWholeFile(text::BufferRecord& b)
{
    // The flag is up only during the loop and is taken down on both ways out of it.
    text::Engine().cursorToEnd = true;
    while (!b.eofInMemory) {
        // Each round asks for the line after the last known one, which makes the store read
        // further. A round that adds no lines ends the loop, which could otherwise run forever.
        // The minimum keeps the addition from overflowing at the largest line number.
        const std::int32_t before = b.lineCount;
        (void)text::FindLine(text::LineNumber(std::min(b.lineCount, kMaxLine - 1) + 1),
                             CurrentNumber());
        if (b.lineCount == before)
            break;
    }
    text::Engine().cursorToEnd = false;
}

// The first line beyond the end of the buffer once the whole file is in memory.
bool BeyondEnd(text::BufferRecord& b, text::LineNumber n)
{
    // Lines already counted are answered without a search. For others FindLine may read more of
    // the file and raise lineCount, so the count is compared again afterwards.
    if (n.value <= b.lineCount)
        return false;
    (void)text::FindLine(n, CurrentNumber());
    return b.eofInMemory && n.value > b.lineCount;
}

} // namespace

void CursorUp(std::int32_t n)
{
    text::WindowRecord* wp = Current();
    if (!wp || n <= 0)
        return;
    text::WindowRecord& w = *wp;
    if (w.cursorLine.value <= 1) {
        if (w.cursorRow > 1) {
            w.cursorRow = 1;
            ScheduleFullRepaint(w);
        }
        return;
    }
    CursorMove move(w);
    n = std::min(n, w.cursorLine.value - 1);
    const int oldRow = w.cursorRow;
    const text::LineNumber oldLine = w.cursorLine;
    w.cursorLine -= n;
    if (PaintingDeferred() || !OnScreen(w)) {
        // Nothing can be painted now, so only line and row are kept up to date and the row check
        // is left for later.
        w.cursorRow = std::uint8_t(oldRow > n ? oldRow - n : 1);
        w.rowCheckPending = 1;
        if (oldRow <= n)
            ScheduleFullRepaint(w);
        return;
    }
    if (oldRow > n) {
        w.cursorRow = std::uint8_t(oldRow - n);
        PaintRow(w, oldRow);
        PaintRow(w, w.cursorRow);
        return;
    }
    // Steps the cursor can take inside the window need no scrolling: from row 3, moving 5 lines up
    // uses two steps to reach row 1 and scrolls by 5 - 3 + 1 = 3 rows. At the cap of visibleRows,
    // ScrollRows schedules a full repaint instead.
    const int k = std::min<int>(n - oldRow + 1, w.visibleRows);
    w.cursorRow = 1;
    ScrollRows(w, k);
    // The old cursor line has moved down with the pixels; it loses the cursor-line look.
    const int oldLineRow = oldLine - FirstVisibleLine(w) + 1;
    PaintRow(w, oldLineRow);
    PaintRow(w, 1);
    if (k > 1)
        ViewOf(w)->UpdateNow();
}

// The end of the file is no limit here; the cursor may stand on lines beyond the last one. Only
// the largest line number stops it, so that the addition cannot overflow.
void CursorDown(std::int32_t n)
{
    text::WindowRecord* wp = Current();
    if (!wp || n <= 0)
        return;
    text::WindowRecord& w = *wp;
    CursorMove move(w);
    n = std::min(n, kMaxLine - w.cursorLine.value);
    const int oldRow = w.cursorRow;
    const text::LineNumber oldLine = w.cursorLine;
    w.cursorLine += n;
    const int rows = std::max<int>(w.visibleRows, 1);
    // Summed in 64 bits because n may be close to the largest 32-bit number.
    if (oldRow + std::int64_t(n) <= rows) {
        w.cursorRow = std::uint8_t(oldRow + n);
        if (!PaintingDeferred() && OnScreen(w)) {
            PaintRow(w, oldRow);
            PaintRow(w, w.cursorRow);
        }
        return;
    }
    // From row 18 of 20, moving 5 lines down leaves the cursor in row 20 and scrolls by 18 + 5 -
    // 20 = 3 rows.
    const int overflow = int(std::min<std::int64_t>(oldRow + std::int64_t(n) - rows, rows));
    w.cursorRow = std::uint8_t(rows);
    if (PaintingDeferred() || !OnScreen(w)) {
        w.rowCheckPending = 1;
        ScheduleFullRepaint(w);
        return;
    }
    ScrollRows(w, -overflow);
    // The old cursor line went up with the pixels and must lose its cursor-line look. In the
    // example above it lands in row 15. If it has left the window, PaintRow ignores the row.
    const int oldLineRow = oldLine - FirstVisibleLine(w) + 1;
    PaintRow(w, oldLineRow);
    PaintRow(w, rows - 1);
    PaintRow(w, rows);
}

void ScrollViewUp(std::int32_t n)
{
    text::WindowRecord* wp = Current();
    if (!wp || n <= 0)
        return;
    text::WindowRecord& w = *wp;
    n = std::min(n, FirstVisibleLine(w).value - 1);
    if (n <= 0)
        return;
    CursorMove move(w);
    w.cursorLine -= n;
    ScrollRows(w, std::min<int>(n, w.visibleRows));
    // For n = 1 the old cursor line has moved to the row below the cursor, and the cursor row now
    // shows another line, so both need painting again.
    PaintRow(w, w.cursorRow);
    PaintRow(w, w.cursorRow + 1);
}

void ScrollViewDown(std::int32_t n)
{
    text::WindowRecord* wp = Current();
    if (!wp || n <= 0)
        return;
    text::WindowRecord& w = *wp;
    // Measured from the cursor line, which is lower in the file than the top line, so it would
    // overflow first.
    n = std::min(n, kMaxLine - w.cursorLine.value);
    if (n <= 0)
        return;
    CursorMove move(w);
    w.cursorLine += n;
    ScrollRows(w, -std::min<int>(n, w.visibleRows));
    PaintRow(w, w.cursorRow - 1);
    PaintRow(w, w.cursorRow);
}

void CursorLeft()
{
    text::WindowRecord* w = Current();
    if (!w)
        return;
    // At column 1 the cursor wraps to the end of the line above. That is two complete moves, each
    // with its own follow-up and events.
    if (w->cursorColumn.value <= 1 && w->cursorLine.value > 1) {
        CursorUp(1);
        CursorEol();
        return;
    }
    CursorMove move(*w);
    SetColumn(*w, w->cursorColumn.value - 1);
}

void CursorRight()
{
    text::WindowRecord* w = Current();
    if (!w)
        return;
    // The wrap depends on the column limit, not on the length of the text: the cursor can go right
    // past the end of a line, and jumps to the first word of the next line when the step would
    // reach kMaxColumn.
    if (w->cursorColumn.value + 1 >= kMaxColumn) {
        CursorDown(1);
        CursorHome();
        return;
    }
    CursorMove move(*w);
    SetColumn(*w, w->cursorColumn.value + 1);
}

void CursorHome()
{
    text::WindowRecord* w = Current();
    if (!w)
        return;
    CursorMove move(*w);
    SetColumn(*w, FirstWordColumn(w->cursorLine));
}

void CursorEol()
{
    text::WindowRecord* w = Current();
    if (!w)
        return;
    CursorMove move(*w);
    // One past the last character, so an empty line gives column 1.
    SetColumn(*w, LineLength(w->cursorLine) + 1);
}

void GotoLine(std::int32_t n)
{
    text::WindowRecord* w = Current();
    if (!w)
        return;
    CursorMove move(*w);
    // Taken before SetLine, whose row check may shift the view. A full repaint is needed only when
    // another line is at the top afterwards.
    const text::LineNumber before = FirstVisibleLine(*w);
    SetLine(*w, text::LineNumber(n));
    if (FirstVisibleLine(*w) != before)
        ScheduleFullRepaint(*w);
}

// The two ends are treated differently: a column above kMaxColumn cancels the command, while one
// below 1 is raised to 1.
void GotoColumn(std::int32_t n)
{
    text::WindowRecord* w = Current();
    if (!w || n > kMaxColumn)
        return;
    CursorMove move(*w);
    n = std::max(n, 1);
    // Recorded only for a real change of column after an edit, and before SetColumn, while the
    // cursor still has its old place.
    if (n != w->cursorColumn.value && w->buffer->editSinceCursorRecord)
        Hooks().RecordCursor();
    SetColumn(*w, n);
}

void PageUp()
{
    text::WindowRecord* w = Current();
    if (!w || w->cursorLine.value <= 1)
        return;
    DeferPainting defer;
    if (!OnScreen(*w)) {
        GotoLine(w->cursorLine.value - kHiddenPage);
        return;
    }
    const text::LineNumber target(std::max(w->cursorLine.value - w->visibleRows + 1, 1));
    if (w->cursorRow == w->cursorLine.value) {
        // The view starts at line 1 and stays there: only the two cursor lines change.
        const text::LineNumber old = w->cursorLine;
        {
            CursorMove move(*w);
            w->cursorLine = target;
            w->cursorRow = std::uint8_t(target.value);
        }
        // Painting is deferred by the guard above, so the two lines are marked for the next update
        // instead of being painted.
        MarkLinesDirty(CurrentNumber(), old, old);
        MarkLinesDirty(CurrentNumber(), target, target);
        return;
    }
    GotoLine(target.value);
    ScheduleFullRepaint(*w);
}

void PageDown()
{
    text::WindowRecord* w = Current();
    if (!w)
        return;
    const std::int32_t k = OnScreen(*w) ? std::max<std::int32_t>(w->visibleRows, 1) : kHiddenPage;
    // Such a step is dropped as a whole instead of being shortened. The sum is made in 64 bits so
    // that the test itself cannot overflow.
    if (std::int64_t(w->cursorLine.value) + k - 1 > kMaxLine)
        return;
    DeferPainting defer;
    GotoLine(w->cursorLine.value + k - 1);
    ScheduleFullRepaint(*w);
}

void TopOfFile()
{
    text::WindowRecord* w = Current();
    if (!w)
        return;
    CursorMove move(*w);
    // Must come before the fields are changed, while the cursor still has its old place.
    Hooks().RecordCursor();
    w->cursorRow = 1;
    w->cursorColumn = text::Column(1);
    w->leftOffset = 0;
    w->cursorLine = text::LineNumber(1);
    ScheduleFullRepaint(*w);
}

void EndOfFile()
{
    text::WindowRecord* w = Current();
    if (!w)
        return;
    {
        CursorMove move(*w);
        Hooks().RecordCursor();
        ReadWholeFile(*w->buffer);
        const text::LineNumber last(std::max(w->buffer->lineCount, 1));
        (void)text::FindLine(last, CurrentNumber());
        w->cursorLine = last;
        if (OnScreen(*w))
            w->cursorRow = std::uint8_t(std::max(w->visibleRows - 1, 1));
        (void)CheckCursorRow(*w);
        SetColumn(*w, LineLength(last) + 1);
    }
    ScheduleFullRepaint(*w);
}

void NextPageBreak()
{
    text::WindowRecord* w = Current();
    if (!w)
        return;
    CursorMove move(*w);
    text::BufferRecord& b = *w->buffer;
    text::LineNumber n = w->cursorLine;
    while (n.value < kMaxLine) {
        ++n;
        if (BeyondEnd(b, n))
            break;
        if (text::IsPageBreak(text::GetLineText(n, CurrentNumber()))) {
            ++n;
            break;
        }
    }
    w->cursorLine = n;
    // Row 2 leaves the page break line in view just above the cursor.
    w->cursorRow = 2;
    (void)CheckCursorRow(*w);
    ScheduleFullRepaint(*w);
}

void LastPageBreak()
{
    text::WindowRecord* w = Current();
    if (!w)
        return;
    CursorMove move(*w);
    for (text::LineNumber p = w->cursorLine - 2; p.value >= 2; --p) {
        if (text::IsPageBreak(text::GetLineText(p, CurrentNumber()))) {
            w->cursorLine = p + 1;
            w->cursorRow = 2;
            (void)CheckCursorRow(*w);
            ScheduleFullRepaint(*w);
            return;
        }
    }
    w->cursorLine = text::LineNumber(1);
    w->cursorRow = 1;
    ScheduleFullRepaint(*w);
}

void CheckOffsetCommand()
{
    if (text::WindowRecord* w = Current())
        (void)CheckHorizontalOffset(*w);
}

void SetDocumentMode(bool on)
{
    text::WindowRecord* w = Current();
    if (!w)
        return;
    // Two stands for on and 1 for off; FollowCursorPage tests for 2, so the field must not be
    // treated as a plain flag.
    w->documentMode = on ? 2 : 1;
    w->buffer->pageBreakLine = text::LineNumber(-1);
    // Pages are counted only while the line cache walks in document mode: the next walk starts
    // from the top, so that the page of the cursor line comes out right.
    text::VmClearHandle(w->buffer->cachedLine);
    Redraw();
}

void FollowCursorPage()
{
    text::WindowRecord* w = Current();
    if (w && w->documentMode == 2)
        (void)text::FindLine(w->cursorLine, CurrentNumber());
}

void VerticalScroll(int code, std::int32_t position)
{
    text::WindowRecord* w = Current();
    if (!w)
        return;
    switch (code) {
    case kLineUp:
        ScrollViewUp(1);
        break;
    case kLineDown:
        ScrollViewDown(1);
        break;
    case kPageUp:
        PageUp();
        break;
    case kPageDown:
        PageDown();
        break;
    case kThumbPosition:
    case kThumbTrack: {
        const VerticalScale s = ScaleOf(*w);
        if (position <= 1) {
            TopOfFile();
        } else if (position >= s.maximum) {
            EndOfFile();
        } else {
            GotoLine(std::int32_t(std::min<std::int64_t>(
                std::int64_t(s.divisor) * position + w->cursorRow, kMaxLine)));
            ScheduleFullRepaint(*w);
        }
        break;
    }
    case kTop:
        TopOfFile();
        break;
    case kBottom:
        EndOfFile();
        break;
    // An unknown code leaves before the update and the event; handled codes get both, even if
    // nothing moved.
    default:
        return;
    }
    UpdateAllViews(UpdateKind::Full);
    Hooks().OfferEvent(CurrentNumber(), kEventVerticalScroll);
}

// Works on local copies of offset and column, which are written back together at the end. With
// offset 10 and 80 columns the view shows columns 11 to 90, and the cursor column is moved just
// far enough to stay in it.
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
        // The order matters for a view of width 0: the first test gives column = offset, and the
        // second lifts it to offset + 1.
        if (column > offset + columns)
            column = offset + columns;
        if (column < offset + 1)
            column = offset + 1;
    };
    switch (code) {
    case kLineUp:
        // When the view cannot go further left, the cursor moves by one column instead; line right
        // does the same at the other end.
        if (offset > 0) {
            --offset;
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
        // The largest offset is the one at which the last column shown is kMaxColumn, or 0 when
        // the view is wider than that.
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
    SetColumn(w, column);
    if (code == kThumbPosition || code == kThumbTrack)
        Hooks().FollowCursor();
    if (w.leftOffset != oldOffset)
        ScheduleFullRepaint(w);
    if (w.cursorColumn != oldColumn) {
        PlaceCaret(CurrentNumber());
        w.statusStale = 1;
    }
    UpdateAllViews(UpdateKind::Full);
}

} // namespace kov::display
