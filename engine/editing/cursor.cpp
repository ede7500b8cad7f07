// Cursor movement in the current window.
#include "engine/editing/cursor.h"

#include "engine/editing/blocks.h"
#include "engine/editing/cursor_view.h"
#include "engine/editing/editing_internal.h"
#include "engine/editing/reformat.h"
#include "engine/text/change_observer.h"
#include "engine/text/engine_state.h"
#include "engine/text/line_store.h"
#include "engine/text/undo.h"
#include "engine/text/window_table.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

namespace kov::text {
namespace {

constexpr std::int32_t kHiddenPage = 10;
// The highest line number; moves are cut to it so that adding to an int32 line number can't
// overflow.
constexpr std::int32_t kMaxLine = std::numeric_limits<std::int32_t>::max();
constexpr int kMaxColumn = kMaxLineLength;
constexpr int kFullRepaint = 2;

// Stands in while no view is set, so currentView is never null and callers don't test it.
CursorView quietView;
CursorView* currentView = &quietView;

// Null when there is no current window or it has no buffer; the movement commands then do nothing.
WindowRecord* Current()
{
    WindowRecord* w = Windows().current;
    return w && w->buffer ? w : nullptr;
}

int CurrentNumber()
{
    return Windows().currentNumber;
}

CursorView& View()
{
    return *currentView;
}

// True when the view paints and scrolls the window now.
bool PaintsNow(const WindowRecord& w)
{
    return !View().PaintingDeferred() && View().OnScreen(w);
}

void ScheduleFullRepaint(WindowRecord& w)
{
    // Only ever raises the level, so a stronger repaint already asked for is kept.
    w.repaintLevel = std::max<std::uint16_t>(w.repaintLevel, kFullRepaint);
}

// Paints screen row `row` (1..visible rows + 1) of the current window with the line it shows.
void PaintRow(const WindowRecord& w, int row)
{
    // Row visibleRows + 1 is accepted too, one past the counted rows; rows outside the range are
    // dropped, so callers may pass a computed row unchecked.
    if (row >= 1 && row <= w.visibleRows + 1)
        View().PaintLine(CurrentNumber(), FirstVisibleLine(w) + (row - 1), row);
}

// The screen rows a scroll has painted already, so that the rows a move paints after it are not
// painted a second time with the same text.
struct PaintedRows
{
    // The default range is empty: with last at -1, PaintRowUnless skips nothing.
    int first = 0;
    int last = -1;
};

// Paints screen row `row` unless the scroll before it painted that row.
void PaintRowUnless(const WindowRecord& w, int row, PaintedRows painted)
{
    if (row < painted.first || row > painted.last)
        PaintRow(w, row);
}

// Moves the window's pixels by `rows` rows (positive: down) and paints what came into view.
PaintedRows ScrollRows(WindowRecord& w, int rows)
{
    // A scroll by the whole height or more leaves no pixels worth keeping. The full repaint
    // replaces it, and the empty range tells the caller that no row was painted.
    if (!PaintsNow(w) || std::abs(rows) >= w.visibleRows) {
        ScheduleFullRepaint(w);
        return {};
    }
    View().ScrollPixels(CurrentNumber(), rows);
    // With 20 visible rows, rows = 3 uncovers rows 1 to 3, and rows = -2 uncovers 19 to 21, the
    // extra row below included.
    const PaintedRows painted =
        rows > 0 ? PaintedRows{1, rows} : PaintedRows{w.visibleRows + rows + 1, w.visibleRows + 1};
    for (int r = painted.first; r <= painted.last; ++r)
        PaintRow(w, r);
    return painted;
}

// What every cursor move does around the move itself: a pending wrap is run first; the found
// text stops being shown, the block follows, the offset is checked, the caret placed and the
// event macro told what changed.
class CursorMove
{
public:
    // The old line and column are taken before the pending wrap runs, so the events in the
    // destructor also report a change the wrap made. Callers read the cursor after constructing
    // this, for the same reason.
    explicit CursorMove(WindowRecord& w) : w_(w), line_(w.cursorLine), column_(w.cursorColumn)
    {
        RunPendingWrap();
        FoundText& found = Editing().found;
        if (found.bufferId != 0 && found.bufferId == w.buffer->bufferId)
            Changes().LinesChanged(CurrentNumber(), LineNumber(found.firstLine),
                                   LineNumber(found.lastLine));
        found.bufferId = 0;
    }
    // Runs on every return path of a move. The offset is settled before the caret is placed, and
    // the events come last, when the window's state is complete.
    ~CursorMove()
    {
        AfterCursorMove();
        if (CheckHorizontalOffset(w_))
            View().OffsetMoved(CurrentNumber());
        View().PlaceCaret(CurrentNumber());
        w_.statusStale = 1;
        if (w_.cursorLine != line_)
            OfferEvent(CurrentNumber(), kEventLineChanged);
        if (w_.cursorColumn != column_)
            OfferEvent(CurrentNumber(), kEventColumnChanged);
    }
    // A copy would run the closing steps a second time.
    CursorMove(const CursorMove&) = delete;
    CursorMove& operator=(const CursorMove&) = delete;

private:
    WindowRecord& w_;
    LineNumber line_;
    Column column_;
};

bool Blank(char c)
{
    // The cast matters where char is signed: byte 255 would otherwise compare as -1 and not count
    // as blank.
    return c == ' ' || c == '\t' || static_cast<unsigned char>(c) == 255;
}

int LineLength(LineNumber n)
{
    return int(GetLineText(n, CurrentNumber()).size());
}

int FirstWordColumn(LineNumber n)
{
    const std::string line = GetLineText(n, CurrentNumber());
    const auto it = std::find_if_not(line.begin(), line.end(), Blank);
    // An empty or all-blank line gives column 1; "  ab" gives 3.
    return it == line.end() ? 1 : int(it - line.begin()) + 1;
}

void SetLine(WindowRecord& w, LineNumber n)
{
    // Only the lower bound is enforced, so the cursor may stand beyond the last line. The row
    // check that follows keeps the row no greater than the line.
    w.cursorLine = n.value < 1 ? LineNumber(1) : n;
    (void)CheckCursorRow(w);
}

void SetColumn(WindowRecord& w, int column)
{
    w.cursorColumn = Column(std::clamp(column, 1, kMaxColumn));
}

// Reads the rest of the current buffer's file into memory.
void ReadWholeFile(BufferRecord& b)
{
    StoreState().cursorToEnd = true;
    // Each pass asks for the line after the last known one, which makes the store read on. A pass
    // that adds no lines ends the loop, as it would otherwise never finish.
    while (!b.eofInMemory) {
        const std::int32_t before = b.lineCount;
        (void)FindLine(LineNumber(std::min(b.lineCount, kMaxLine - 1) + 1), CurrentNumber());
        if (b.lineCount == before)
            break;
    }
    StoreState().cursorToEnd = false;
}

// The first line beyond the end of the buffer once the whole file is in memory.
bool BeyondEnd(BufferRecord& b, LineNumber n)
{
    // A line within the known count needs no lookup. Otherwise FindLine may read more of the file
    // and raise lineCount, so the count is compared again, and counts as final only once the end
    // of the file is in memory.
    if (n.value <= b.lineCount)
        return false;
    (void)FindLine(n, CurrentNumber());
    return b.eofInMemory && n.value > b.lineCount;
}

} // namespace

CursorView& CurrentCursorView()
{
    return *currentView;
}

void SetCursorView(CursorView* view)
{
    // Null brings back the quiet view. Only the pointer is kept, so the view must outlive its use
    // here.
    currentView = view ? view : &quietView;
}

void OfferEvent(int window, int event)
{
    if (const auto& offer = Editing().offerEvent)
        offer(window, event);
}

bool CheckCursorRow(WindowRecord& w)
{
    const int old = w.cursorRow;
    int row = old;
    row = std::min<std::int64_t>(row, w.cursorLine.value);
    row = std::min<int>(row, w.visibleRows);
    row = std::max(row, 1);
    w.rowCheckPending = 0;
    if (row == old)
        return false;
    w.cursorRow = std::uint8_t(row);
    w.repaintLevel = kFullRepaint;
    return true;
}

bool CheckHorizontalOffset(WindowRecord& w)
{
    const int old = w.leftOffset;
    const int columns = std::max<int>(w.visibleColumns, 0);
    int offset = old;
    const int column = w.cursorColumn.value;
    // Columns offset + 1 to offset + columns are visible. With 80 columns and offset 0, column 81
    // gives offset 2, which leaves one column free to its right. Going left, the cursor column
    // becomes the first one shown, but columns 1 to 3 go straight back to offset 0: from offset
    // 10, column 5 gives 4 and column 3 gives 0.
    if (columns > 0) {
        if (column > offset + columns)
            offset = column - columns + 1;
        else if (column < offset + 1)
            offset = column - 1 <= 2 ? 0 : column - 1;
    }
    offset = std::clamp(offset, 0, std::max(kMaxColumn - columns, 0));
    w.offsetCheckPending = 0;
    if (offset == old)
        return false;
    w.leftOffset = std::uint16_t(offset);
    w.repaintLevel = kFullRepaint;
    return true;
}

void CursorUp(std::int32_t n)
{
    WindowRecord* wp = Current();
    if (!wp || n <= 0)
        return;
    WindowRecord& w = *wp;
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
    const LineNumber oldLine = w.cursorLine;
    w.cursorLine -= n;
    // Without painting, only the row is worked out and its check left pending; the view shifts
    // only when the move passes the top row.
    if (!PaintsNow(w)) {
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
    // The number of lines that enter at the top: from row 3, going up 5 lines brings in 3. Row 1
    // is set before ScrollRows, because painting derives each row's line from the window's cursor
    // state.
    const int k = std::min<int>(n - oldRow + 1, w.visibleRows);
    w.cursorRow = 1;
    const PaintedRows painted = ScrollRows(w, k);
    // The old cursor line has moved down with the pixels; it loses the cursor-line look.
    const int oldLineRow = oldLine - FirstVisibleLine(w) + 1;
    PaintRowUnless(w, oldLineRow, painted);
    PaintRowUnless(w, 1, painted);
    if (k > 1)
        View().UpdateNow(CurrentNumber());
}

void CursorDown(std::int32_t n)
{
    WindowRecord* wp = Current();
    if (!wp || n <= 0)
        return;
    WindowRecord& w = *wp;
    CursorMove move(w);
    // Limited by the number range, not by the buffer's length: the cursor may go below the last
    // line.
    n = std::min(n, kMaxLine - w.cursorLine.value);
    const int oldRow = w.cursorRow;
    const LineNumber oldLine = w.cursorLine;
    w.cursorLine += n;
    const int rows = std::max<int>(w.visibleRows, 1);
    // The sum is 64-bit because n can be close to the int32 maximum.
    if (oldRow + std::int64_t(n) <= rows) {
        w.cursorRow = std::uint8_t(oldRow + n);
        if (PaintsNow(w)) {
            PaintRow(w, oldRow);
            PaintRow(w, w.cursorRow);
        }
        return;
    }
    // The lines the view must advance: from row 18 of 20, going down 5 gives 3. Capped at the
    // window height, where ScrollRows turns to a full repaint.
    const int overflow = int(std::min<std::int64_t>(oldRow + std::int64_t(n) - rows, rows));
    w.cursorRow = std::uint8_t(rows);
    if (!PaintsNow(w)) {
        w.rowCheckPending = 1;
        ScheduleFullRepaint(w);
        return;
    }
    const PaintedRows painted = ScrollRows(w, -overflow);
    const int oldLineRow = oldLine - FirstVisibleLine(w) + 1;
    PaintRowUnless(w, oldLineRow, painted);
    // After a one-line move from the bottom row, the old cursor line is at rows - 1 and has just
    // been painted.
    if (rows - 1 != oldLineRow)
        PaintRowUnless(w, rows - 1, painted);
    PaintRowUnless(w, rows, painted);
}

void ScrollViewUp(std::int32_t n)
{
    WindowRecord* wp = Current();
    if (!wp || n <= 0)
        return;
    WindowRecord& w = *wp;
    // The cursor keeps its screen row and moves with the view, so n is limited to the lines above
    // the first visible one.
    n = std::min(n, FirstVisibleLine(w).value - 1);
    if (n <= 0)
        return;
    CursorMove move(w);
    w.cursorLine -= n;
    const PaintedRows painted = ScrollRows(w, std::min<int>(n, w.visibleRows));
    PaintRowUnless(w, w.cursorRow, painted);
    PaintRowUnless(w, w.cursorRow + 1, painted);
}

void ScrollViewDown(std::int32_t n)
{
    WindowRecord* wp = Current();
    if (!wp || n <= 0)
        return;
    WindowRecord& w = *wp;
    n = std::min(n, kMaxLine - w.cursorLine.value);
    if (n <= 0)
        return;
    CursorMove move(w);
    w.cursorLine += n;
    const PaintedRows painted = ScrollRows(w, -std::min<int>(n, w.visibleRows));
    PaintRowUnless(w, w.cursorRow - 1, painted);
    PaintRowUnless(w, w.cursorRow, painted);
}

void CursorLeft()
{
    WindowRecord* w = Current();
    if (!w)
        return;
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
    WindowRecord* w = Current();
    if (!w)
        return;
    // Wraps before the last allowed column is reached, and to the first nonblank of the next line
    // rather than to column 1.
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
    WindowRecord* w = Current();
    if (!w)
        return;
    CursorMove move(*w);
    SetColumn(*w, FirstWordColumn(w->cursorLine));
}

void CursorEol()
{
    WindowRecord* w = Current();
    if (!w)
        return;
    CursorMove move(*w);
    SetColumn(*w, LineLength(w->cursorLine) + 1);
}

void GotoLine(std::int32_t n)
{
    WindowRecord* w = Current();
    if (!w)
        return;
    CursorMove move(*w);
    const LineNumber before = FirstVisibleLine(*w);
    SetLine(*w, LineNumber(n));
    if (FirstVisibleLine(*w) != before)
        ScheduleFullRepaint(*w);
}

void GotoColumn(std::int32_t n)
{
    WindowRecord* w = Current();
    // A column past the maximum is ignored, not clamped, whereas one below 1 becomes 1.
    if (!w || n > kMaxColumn)
        return;
    CursorMove move(*w);
    n = std::max(n, 1);
    // Must come before SetColumn, while the window still holds the old column.
    if (n != w->cursorColumn.value && w->buffer->editSinceCursorRecord)
        RecordCursor(CurrentNumber());
    SetColumn(*w, n);
}

void PageUp()
{
    WindowRecord* w = Current();
    if (!w || w->cursorLine.value <= 1)
        return;
    // Painting stays deferred while a paging command runs.
    SettingScope defer(Setting::REFRESH, 0);
    if (!View().OnScreen(*w)) {
        GotoLine(w->cursorLine.value - kHiddenPage);
        return;
    }
    const LineNumber target(std::max(w->cursorLine.value - w->visibleRows + 1, 1));
    if (w->cursorRow == w->cursorLine.value) {
        // The view starts at line 1 and stays there: only the two cursor lines change.
        const LineNumber old = w->cursorLine;
        {
            CursorMove move(*w);
            w->cursorLine = target;
            w->cursorRow = std::uint8_t(target.value);
        }
        Changes().LinesChanged(CurrentNumber(), old, old);
        Changes().LinesChanged(CurrentNumber(), target, target);
        return;
    }
    GotoLine(target.value);
    ScheduleFullRepaint(*w);
}

void PageDown()
{
    WindowRecord* w = Current();
    if (!w)
        return;
    const std::int32_t k =
        View().OnScreen(*w) ? std::max<std::int32_t>(w->visibleRows, 1) : kHiddenPage;
    // A page that would pass the highest line number is not shortened; the cursor stays.
    if (std::int64_t(w->cursorLine.value) + k - 1 > kMaxLine)
        return;
    SettingScope defer(Setting::REFRESH, 0);
    GotoLine(w->cursorLine.value + k - 1);
    ScheduleFullRepaint(*w);
}

void TopOfFile()
{
    WindowRecord* w = Current();
    if (!w)
        return;
    CursorMove move(*w);
    // Recorded before the fields below overwrite the old position.
    RecordCursor(CurrentNumber());
    w->cursorRow = 1;
    w->cursorColumn = Column(1);
    w->leftOffset = 0;
    w->cursorLine = LineNumber(1);
    ScheduleFullRepaint(*w);
}

void EndOfFile()
{
    WindowRecord* w = Current();
    if (!w)
        return;
    {
        CursorMove move(*w);
        RecordCursor(CurrentNumber());
        ReadWholeFile(*w->buffer);
        const LineNumber last(std::max(w->buffer->lineCount, 1));
        (void)FindLine(last, CurrentNumber());
        w->cursorLine = last;
        // Leaves one row below the last line. For a short text the row check lowers it: 3 lines in
        // 20 rows go from row 19 to 3.
        if (View().OnScreen(*w))
            w->cursorRow = std::uint8_t(std::max(w->visibleRows - 1, 1));
        (void)CheckCursorRow(*w);
        SetColumn(*w, LineLength(last) + 1);
    }
    ScheduleFullRepaint(*w);
}

void NextPageBreak()
{
    WindowRecord* w = Current();
    if (!w)
        return;
    CursorMove move(*w);
    BufferRecord& b = *w->buffer;
    LineNumber n = w->cursorLine;
    while (n.value < kMaxLine) {
        ++n;
        if (BeyondEnd(b, n))
            break;
        if (IsPageBreak(GetLineText(n, CurrentNumber()))) {
            ++n;
            break;
        }
    }
    w->cursorLine = n;
    // Row 2 keeps the page break line in sight above the cursor.
    w->cursorRow = 2;
    (void)CheckCursorRow(*w);
    ScheduleFullRepaint(*w);
}

void LastPageBreak()
{
    WindowRecord* w = Current();
    if (!w)
        return;
    CursorMove move(*w);
    for (LineNumber p = w->cursorLine - 2; p.value >= 2; --p) {
        if (IsPageBreak(GetLineText(p, CurrentNumber()))) {
            w->cursorLine = p + 1;
            w->cursorRow = 2;
            (void)CheckCursorRow(*w);
            ScheduleFullRepaint(*w);
            return;
        }
    }
    w->cursorLine = LineNumber(1);
    w->cursorRow = 1;
    ScheduleFullRepaint(*w);
}

void CheckOffsetCommand()
{
    if (WindowRecord* w = Current())
        (void)CheckHorizontalOffset(*w);
}

void FollowCursorPage()
{
    WindowRecord* w = Current();
    // FindLine is called for its effect on the store alone; the line it finds isn't used.
    if (w && w->documentMode == 2)
        (void)FindLine(w->cursorLine, CurrentNumber());
}

} // namespace kov::text
