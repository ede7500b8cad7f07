// Mouse positions and button gestures in the text area.
#include "engine/display/mouse.h"

#include "engine/display/caret.h"
#include "engine/display/dirty_rows.h"
#include "engine/display/display_state.h"
#include "engine/display/update_cycle.h"
#include "engine/editing/blocks.h"
#include "engine/editing/cursor.h"
#include "engine/text/window_table.h"

#include <algorithm>
#include <string>

namespace kov::display {
namespace {

// Mouse scrolling state: steps taken in a row upwards and downwards.
struct Acceleration
{
    // Counts of successive positions past one edge. A position past the other edge clears this
    // count, and one inside the rows clears both.
    int up = 0;
    int down = 0;
};

Acceleration& Accel()
{
    static Acceleration a;
    return a;
}

// Counts 1 to 4 give a step of 1, 5 to 11 give 2, and 12 onwards give 4, so scrolling speeds up
// the longer the mouse stays outside.
int StepFor(int count)
{
    return count <= 4 ? 1 : count <= 11 ? 2 : 4;
}

constexpr int kScrollLeftStep = 3;

const char* KindName(int kind)
{
    return kind == text::kLineBlock ? "Line" : kind == text::kColumnBlock ? "Columnar" : "Stream";
}

MouseCursor MarkingCursor(int kind)
{
    return kind == text::kLineBlock     ? MouseCursor::LineMarking
           : kind == text::kColumnBlock ? MouseCursor::ColumnarMarking
                                        : MouseCursor::StreamMarking;
}

// True when (line, column) lies inside the buffer's marked block.
bool InsideBlock(const text::BlockFields& b, text::LineNumber line, int column)
{
    // Status 0 means no block. Both end lines belong to the block, and a line block matches at
    // every column.
    if (b.status == 0 || line < b.line1 || line > b.line2)
        return false;
    if (b.status == text::kColumnBlock)
        return column >= b.column1 && column <= b.column2;
    if (b.status == text::kStreamBlock) {
        if (line == b.line1 && column < b.column1)
            return false;
        if (line == b.line2 && column > b.column2)
            return false;
    }
    return true;
}

// Puts the cursor of the window at a position without any other effect.
void PlaceCursor(text::WindowRecord& w, text::LineNumber line, int row, int column)
{
    w.cursorLine = line;
    w.cursorRow = std::uint8_t(std::max(row, 1));
    w.cursorColumn = text::Column(std::clamp(column, 1, kMaxColumn));
}

void ShowMarkingStatus(GestureHost& host, int kind)
{
    host.SetMouseCursor(MarkingCursor(kind));
    host.ShowStatus(std::string("Marking ") + KindName(kind) +
                    " block, release mouse button to end.");
}

} // namespace

void ResetMouseAcceleration()
{
    Accel() = {};
}

void MousePosition(int window, int x, int y, int flags)
{
    text::WindowRecord* wp = text::Window(window);
    if (!wp || !wp->buffer)
        return;
    text::WindowRecord& w = *wp;
    // Kept because the line the cursor leaves must be marked dirty as well as the one it reaches.
    const text::LineNumber oldLine = w.cursorLine;
    const int rows = std::max<int>(w.visibleRows, 1);
    const int height = std::max<int>(w.charHeight, 1);
    if (!(flags & kKeepRow)) {
        const text::LineNumber top = FirstVisibleLine(w);
        Acceleration& a = Accel();
        // The cursor goes to the edge row before the view scrolls. The fifth successive call above
        // the text is the first to scroll by 2.
        if (y <= 0) {
            a.down = 0;
            const int step = StepFor(++a.up);
            w.cursorLine = top;
            w.cursorRow = 1;
            text::ScrollViewUp(step);
        } else if (y >= rows * height) {
            // A partly visible bottom row counts as below the text: with 20 rows of 16 pixels, y =
            // 319 is row 20 and y = 320 scrolls down.
            a.up = 0;
            const int step = StepFor(++a.down);
            w.cursorLine = top + (rows - 1);
            w.cursorRow = std::uint8_t(rows);
            text::ScrollViewDown(step);
        } else {
            a = {};
            const int row = y / height + 1;
            w.cursorLine = top + (row - 1);
            w.cursorRow = std::uint8_t(row);
        }
    }
    if (!(flags & kKeepColumn)) {
        const int width = std::max<int>(w.charWidth, 1);
        if (x > 0) {
            // Gutter positions are moved just inside the text. The added 2 makes the last two
            // pixels of a cell count for the next column: with 8-pixel cells and no offset, x = 17
            // gives column 1 and x = 18 gives column 2.
            const int px = x < kGutterPixels ? kGutterPixels + 2 : x;
            const int column = (px - kGutterPixels + 2) / width + w.leftOffset + 1;
            w.cursorColumn = text::Column(std::clamp(column, 1, kMaxColumn));
        } else {
            // Near the left end the view moves by single columns; an offset of 10 goes to 7, 4, 1
            // and then 0.
            const int step = w.leftOffset < 4 ? 1 : kScrollLeftStep;
            w.leftOffset = std::uint16_t(std::max(w.leftOffset - step, 0));
            w.cursorColumn = text::Column(w.leftOffset + 1);
            // Taking the maximum keeps a stronger repaint request that is already pending.
            w.repaintLevel = std::max<std::uint16_t>(w.repaintLevel, 2);
        }
    }
    (void)CheckHorizontalOffset(w);
    MarkLinesDirty(window, oldLine, oldLine);
    MarkLinesDirty(window, w.cursorLine, w.cursorLine);
    PlaceCaret(window);
    w.statusStale = 1;
}

void MouseButton(int window, int x, int y, int flags, MouseEvents& events, GestureHost& host)
{
    text::WindowRecord* wp = text::Window(window);
    if (!wp || !wp->buffer)
        return;
    text::WindowRecord& w = *wp;
    text::BufferRecord& b = *w.buffer;

    // A right press alone returns before the mouse is captured or the cursor moved, so /L and /C
    // carry the cursor's existing position while /X and /Y carry the mouse's.
    if ((flags & kRightButton) && !(flags & kLeftButton)) {
        host.RunMacro(std::string(kRightClickMacro) + " /F=" + std::to_string(flags) +
                      " /X=" + std::to_string(x) + " /Y=" + std::to_string(y) +
                      " /L=" + std::to_string(w.cursorLine.value) +
                      " /C=" + std::to_string(w.cursorColumn.value));
        return;
    }

    host.Capture(true);
    // The setting is forced on for the whole gesture and put back at the end; any new return in
    // between would have to restore it and release the capture.
    const std::uint8_t persistent = GetSetting(SettingId::PERSISTENT_BLOCKS);
    SetSetting(SettingId::PERSISTENT_BLOCKS, 1);
    int kind = host.LastBlockType();
    if (kind < text::kLineBlock || kind > text::kStreamBlock)
        kind = text::kStreamBlock;

    // The position before the press serves as the anchor of a Shift block and is compared later to
    // recognise a double click.
    const text::LineNumber prevLine = w.cursorLine;
    const int prevRow = w.cursorRow;
    const text::Column prevColumn = w.cursorColumn;
    const bool wasMarking = b.block.marking != 0;
    MousePosition(window, x, y, 0);
    const text::LineNumber pressLine = w.cursorLine;
    const int pressRow = w.cursorRow;
    const text::Column pressColumn = w.cursorColumn;
    // Tested before FollowCursor or the Shift handling can change the block's bounds.
    const bool pressInBlock = InsideBlock(b.block, pressLine, pressColumn.value);

    bool marked = false;
    if (wasMarking)
        text::FollowCursor();
    if ((flags & kShiftKey) && (flags & kLeftButton)) {
        if (b.block.status != 0) {
            text::ExtendBlockToCursor();
        } else {
            // With no block to extend, the block begins at the old cursor position and then
            // follows the cursor to the press. PlaceCursor is used because MousePosition could
            // scroll.
            PlaceCursor(w, prevLine, prevRow, prevColumn.value);
            text::BeginBlock(kind);
            PlaceCursor(w, pressLine, pressRow, pressColumn.value);
            text::FollowCursor();
        }
        marked = true;
    }

    bool moved = false;
    bool marking = false;
    bool dragging = false;
    MouseEvent e;
    // Preset as a release at the press point, so the code after the loop has a valid event even
    // when the source ends at once.
    e.kind = MouseEvent::Kind::LeftUp;
    e.x = x;
    e.y = y;
    for (;;) {
        MouseEvent next;
        if (!events.Next(next))
            break;
        e = next;
        if (e.kind == MouseEvent::Kind::LeftUp)
            break;
        if (e.kind == MouseEvent::Kind::RightDown) {
            if (marking) {
                // Cycles the block kind 1, 2, 3 and back to 1 while marking goes on.
                kind = kind % 3 + 1;
                b.block.status = std::uint8_t(kind);
                text::FollowCursor();
                host.SetLastBlockType(kind);
                ShowMarkingStatus(host, kind);
                MarkLinesDirty(window, b.block.line1, b.block.line2);
            }
            continue;
        }
        const bool outside =
            e.y <= 0 || e.y >= std::max<int>(w.visibleRows, 1) * w.charHeight || e.x <= 0;
        // Ticks matter only outside the text, where each one repeats the scroll without the mouse
        // having to move.
        if (e.kind == MouseEvent::Kind::Tick && !outside)
            continue;
        // The first event to get here settles the gesture for good: a drag if the press fell in a
        // finished block, otherwise marking with the left button.
        if (!moved) {
            moved = true;
            if (pressInBlock && !wasMarking) {
                dragging = true;
                host.SetMouseCursor(e.alt ? MouseCursor::DragCopy : MouseCursor::DragMove);
            } else if (flags & kLeftButton) {
                // A Shift press has already begun or extended a block, which must not be started
                // afresh.
                if (!marked) {
                    text::BeginBlock(kind);
                    marked = true;
                }
                marking = true;
                host.SetLastBlockType(kind);
                ShowMarkingStatus(host, kind);
            }
        }
        MousePosition(window, e.x, e.y, 0);
        if (marking || wasMarking)
            text::FollowCursor();
        UpdateAllViews(UpdateKind::Light);
    }

    if (marking) {
        text::EndBlock();
        host.ShowStatus("Block Marked");
    } else if (dragging) {
        // The release left the loop before its position was applied, so the cursor is moved to the
        // drop point first. Alt at the release, not at the start of the drag, chooses copy over
        // move.
        MousePosition(window, e.x, e.y, 0);
        if (e.alt)
            (void)text::CopyBlock(window);
        else
            (void)text::MoveBlock(window);
    } else if (!moved && !marked && pressLine == prevLine && pressColumn == prevColumn) {
        host.RunMacro(std::string(kDoubleClickMacro) + " /K=" + std::to_string(e.keyState));
    }

    host.Capture(false);
    host.SetMouseCursor(MouseCursor::Normal);
    SetSetting(SettingId::PERSISTENT_BLOCKS, persistent);
    // Without persistent blocks a plain click clears the block, but one just marked or dragged, or
    // still being marked, stays.
    if (!persistent && !marked && !dragging && b.block.status != 0 && !b.block.marking)
        text::BlockOff();
    // Lets the next gesture start scrolling at a step of 1 again.
    ResetMouseAcceleration();
    UpdateAllViews(UpdateKind::Full);
}

} // namespace kov::display
