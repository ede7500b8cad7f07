// The view of a buffer window inside a control: attaching, detaching and moving through it.
#include "engine/display/view_box.h"

#include "engine/display/colours.h"
#include "engine/display/display_state.h"
#include "engine/display/metrics.h"
#include "engine/display/mouse.h"
#include "engine/display/scrolling.h"
#include "engine/display/update_cycle.h"
#include "engine/editing/blocks.h"
#include "engine/editing/cursor.h"
#include "engine/text/buffer_record.h"
#include "engine/text/window_table.h"

#include <algorithm>
#include <limits>

namespace kov::display {
namespace {

constexpr std::int16_t kSlotDisabled = std::int16_t(-0x8000);
constexpr std::int32_t kMaxLine = std::numeric_limits<std::int32_t>::max();

// Makes the view's window current for the length of one message and the previous one current
// again afterwards.
class CurrentWindowScope
{
public:
    explicit CurrentWindowScope(int window) : previous_(text::Windows().currentNumber)
    {
        if (window != previous_)
            text::SelectWindow(window);
    }
    ~CurrentWindowScope()
    {
        if (previous_ >= 1 && previous_ <= text::Windows().count &&
            text::Windows().currentNumber != previous_)
            text::SelectWindow(previous_);
    }
    CurrentWindowScope(const CurrentWindowScope&) = delete;
    CurrentWindowScope& operator=(const CurrentWindowScope&) = delete;

private:
    int previous_;
};

// The window of the view with a buffer, or null.
text::WindowRecord* RecordOf(const ViewBoxState& state)
{
    const int n = ViewBoxWindow(state);
    text::WindowRecord* w = n ? text::Window(n) : nullptr;
    return w && w->buffer ? w : nullptr;
}

void FullRepaint(text::WindowRecord& w)
{
    w.repaintLevel = std::max<std::uint16_t>(w.repaintLevel, 2);
}

// True when the cursor stands at or after the last line of a buffer wholly in memory: the view
// does not go further down.
bool AtLastLine(const text::WindowRecord& w)
{
    return w.buffer->eofInMemory && w.cursorLine.value >= w.buffer->lineCount;
}

// The update cycle after a message of the view. The view is what the user looks at: it is
// painted now even while a macro keeps painting off.
void UpdateView()
{
    const SettingScope refresh(SettingId::REFRESH, 1);
    UpdateAllViews(UpdateKind::Full);
}

// The last line of the buffer on the bottom row.
void Bottom(text::WindowRecord& w)
{
    text::EndOfFile();
    w.cursorRow = std::uint8_t(std::clamp<int>(w.visibleRows, 1, kMaxScreenRow - 1));
    w.cursorColumn = text::Column(1);
    w.leftOffset = 0;
    FullRepaint(w);
}

// When the rows below the cursor reach past the last line of a buffer wholly in memory, the
// cursor row moves down so that the last line is the bottom row.
void KeepLastLineAtBottom(text::WindowRecord& w)
{
    const std::int32_t rows = w.visibleRows;
    const std::int32_t lines = w.buffer->lineCount;
    const std::int32_t line = w.cursorLine.value;
    if (w.buffer->eofInMemory && std::int64_t(line) - w.cursorRow + rows > lines)
        w.cursorRow = std::uint8_t(
            std::clamp<std::int64_t>(rows - (std::int64_t(lines) - line), 1, kMaxScreenRow - 1));
}

// Page down in a view: the last line stops at the bottom row instead of scrolling out.
void PageDown(text::WindowRecord& w)
{
    const SettingScope refreshOff(SettingId::REFRESH, 0);
    const std::int32_t rows = w.visibleRows;
    const std::int32_t line = w.cursorLine.value;
    const std::int32_t lines = w.buffer->lineCount;
    if (line >= kMaxLine - rows)
        return;
    if (w.buffer->eofInMemory && line + rows > lines) {
        text::GotoLine(lines);
        w.cursorRow = std::uint8_t(std::clamp<int>(rows, 1, kMaxScreenRow - 1));
    } else {
        text::GotoLine(line + rows);
        KeepLastLineAtBottom(w);
    }
    FullRepaint(w);
}

// Moves the cursor to the mouse position as a click does.
void ApplyMouse(text::WindowRecord& w, int x, int y)
{
    const SettingScope refreshOff(SettingId::REFRESH, 0);
    MousePosition(w.number, x, y, 0);
    text::AfterCursorMove();
}

void MouseDrag(ViewBoxState& state, int x, int y)
{
    text::WindowRecord* w = RecordOf(state);
    if (!w || !state.dragging)
        return;
    const CurrentWindowScope current(w->number);
    ApplyMouse(*w, x, y);
    // A drag below the text stops at the last line of a buffer wholly in memory.
    if (AtLastLine(*w))
        Bottom(*w);
    UpdateView();
}

} // namespace

int ViewBoxWindow(const ViewBoxState& state)
{
    if (!state.attached)
        return 0;
    const text::WindowTable& table = text::Windows();
    const text::WindowRecord* w = text::Window(state.window);
    if (w && w->windowId == state.windowId)
        return state.window;
    for (int n = 1; n <= table.count; ++n) {
        if (const text::WindowRecord* other = text::Window(n); other->windowId == state.windowId)
            return n;
    }
    return 0;
}

bool AttachViewBox(ViewBoxState& state, int window, platform::WindowHandle view)
{
    text::WindowRecord* w = window >= 1 ? text::Window(window) : nullptr;
    if (!w || !w->buffer)
        return false;
    state = {};
    state.window = window;
    state.windowId = w->windowId;
    state.savedChild = w->child;
    state.savedShown = w->shown;
    ColourSlot marker = SlotOf(*w, kSlotEof);
    state.savedMarkerFlags = marker.flags;
    state.attached = true;
    w->shown = 0;
    w->child = view;
    marker.flags = kSlotDisabled;
    SetWindowSlot(*w, kSlotEof, marker);
    w->metricsChanged = 1;
    w->repaintAll = 1;
    return true;
}

void DetachViewBox(ViewBoxState& state)
{
    text::WindowRecord* w = RecordOf(state);
    state.attached = false;
    if (!w)
        return;
    w->child = state.savedChild;
    w->shown = state.savedShown;
    ColourSlot marker = SlotOf(*w, kSlotEof);
    marker.flags = state.savedMarkerFlags;
    SetWindowSlot(*w, kSlotEof, marker);
    w->repaintAll = 1;
    if (!ComputeMetrics(*w, nullptr))
        w->metricsChanged = 1;
    if (platform::ViewWindow* document = ViewOf(*w))
        document->Invalidate();
}

void ViewBoxKey(ViewBoxState& state, ViewKey key, bool ctrl)
{
    text::WindowRecord* wp = RecordOf(state);
    if (!wp)
        return;
    text::WindowRecord& w = *wp;
    const CurrentWindowScope current(w.number);
    const int columns = std::max<int>(w.visibleColumns, 0);
    switch (key) {
    case ViewKey::Up:
        text::CursorUp(1);
        break;
    case ViewKey::Down:
        if (!AtLastLine(w))
            text::CursorDown(1);
        break;
    case ViewKey::Home:
        if (ctrl)
            text::TopOfFile();
        else
            text::CursorHome();
        break;
    case ViewKey::End:
        if (ctrl)
            Bottom(w);
        else
            text::CursorEol();
        break;
    case ViewKey::PageUp:
        text::PageUp();
        break;
    case ViewKey::PageDown:
        PageDown(w);
        break;
    case ViewKey::Right:
        if (w.leftOffset + columns < kMaxColumn) {
            ++w.leftOffset;
            if (w.cursorColumn.value <= w.leftOffset)
                w.cursorColumn = text::Column(w.leftOffset + 1);
            FullRepaint(w);
        } else if (w.cursorColumn.value < kMaxColumn) {
            w.cursorColumn = text::Column(w.cursorColumn.value + 1);
        }
        break;
    case ViewKey::Left:
        if (w.leftOffset > 0) {
            --w.leftOffset;
            if (w.cursorColumn.value > w.leftOffset + columns)
                w.cursorColumn = text::Column(w.leftOffset + columns);
            FullRepaint(w);
        } else if (w.cursorColumn.value > 1) {
            w.cursorColumn = text::Column(w.cursorColumn.value - 1);
        }
        break;
    }
    while (w.cursorLine.value >= 2 && w.cursorLine.value > w.buffer->lineCount)
        w.cursorLine = text::LineNumber(w.cursorLine.value - 1);
    (void)text::CheckHorizontalOffset(w);
    w.statusStale = 1;
    UpdateView();
}

void ViewBoxVerticalScroll(ViewBoxState& state, int code, std::int32_t position)
{
    text::WindowRecord* wp = RecordOf(state);
    if (!wp)
        return;
    text::WindowRecord& w = *wp;
    const CurrentWindowScope current(w.number);
    switch (code) {
    case kLineUp:
        text::CursorUp(1);
        break;
    case kLineDown:
        if (!AtLastLine(w))
            text::CursorDown(1);
        break;
    case kPageUp:
        text::PageUp();
        break;
    case kPageDown:
        PageDown(w);
        break;
    case kThumbPosition:
    case kThumbTrack:
        // The thumb stands for the line itself: a view does not scale large files.
        text::GotoLine(std::max<std::int32_t>(position, 1));
        KeepLastLineAtBottom(w);
        FullRepaint(w);
        break;
    case kTop:
        text::TopOfFile();
        break;
    case kBottom:
        Bottom(w);
        break;
    default:
        break;
    }
    UpdateView();
}

void ViewBoxHorizontalScroll(ViewBoxState& state, int code, std::int32_t position)
{
    text::WindowRecord* w = RecordOf(state);
    if (!w)
        return;
    const CurrentWindowScope current(w->number);
    const SettingScope refresh(SettingId::REFRESH, 1);
    HorizontalScroll(code, position);
}

void ViewBoxMouseDown(ViewBoxState& state, int x, int y)
{
    text::WindowRecord* w = RecordOf(state);
    if (!w)
        return;
    const CurrentWindowScope current(w->number);
    state.dragging = true;
    state.outside = false;
    state.lastX = x;
    state.lastY = y;
    ResetMouseAcceleration();
    ApplyMouse(*w, x, y);
    UpdateView();
}

void ViewBoxMouseMove(ViewBoxState& state, int x, int y)
{
    if (!state.dragging)
        return;
    const text::WindowRecord* w = RecordOf(state);
    if (!w)
        return;
    state.outside = x < 1 || x > w->clientWidth || y < 0 || y > w->clientHeight;
    state.lastX = x;
    state.lastY = y;
    MouseDrag(state, x, y);
}

void ViewBoxTimer(ViewBoxState& state)
{
    if (state.outside)
        MouseDrag(state, state.lastX, state.lastY);
}

void ViewBoxMouseUp(ViewBoxState& state)
{
    state.dragging = false;
    state.outside = false;
}

} // namespace kov::display
