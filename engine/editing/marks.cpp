// Mark slots and the mark stack of the current buffer.
#include "engine/editing/marks.h"

#include "engine/editing/cursor.h"
#include "engine/editing/editing_internal.h"
#include "engine/editing/reformat.h"

namespace kov::text {

using namespace detail;

namespace {

// Stores cursor positions in the buffer's mark slots and brings the cursor back to them. Position
// 1 of the entries doubles as the mark stack: MarkPos and GotoMark go through SetMark and GetMark
// on entry markStackCount, so SetMark(k, 1) writes into the same slots. A line of 0 or less means
// an unset slot. Slot indexes the array without a check, so slot numbers from callers pass through
// here first.
bool ValidSlot(int k, int p)
{
    return k >= 1 && k <= kMarkStackEntries && p >= 1 && p <= 3;
}

MarkPosition& Slot(BufferRecord& b, int k, int p)
{
    return b.markStack[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p - 1)];
}

void RepaintMarkLine(const MarkPosition& m)
{
    if (m.line.value > 0)
        RepaintLines(CurrentNumber(), m.line, m.line);
}

} // namespace

void SetMark(int k, int p)
{
    if (!ValidSlot(k, p))
        return;
    // A pending reformat can move the cursor, so it runs before the position is read.
    RunPendingWrap();
    const WindowRecord& w = CurrentWindow();
    MarkPosition& m = Slot(CurrentBuffer(), k, p);
    // The line the slot pointed to until now is repainted before its number is overwritten.
    RepaintMarkLine(m);
    m.line = w.cursorLine;
    m.column = static_cast<std::uint16_t>(w.cursorColumn.value);
    m.cursorRow = w.cursorRow;
    m.leftOffset = w.leftOffset;
    RepaintMarkLine(m);
}

void GetMark(int k, int p)
{
    if (!ValidSlot(k, p))
        return;
    WindowRecord& w = CurrentWindow();
    if (w.buffer->editSinceCursorRecord)
        RecordCursor(CurrentNumber());
    RunPendingWrap();
    const MarkPosition m = Slot(*w.buffer, k, p);
    if (m.line.value <= 0)
        return;
    if (SettingOn(Setting::REFRESH))
        w.repaintAll = 1;
    GotoLine(m.line.value);
    // Set after GotoLine, so the stored row and offset replace what that move chose.
    w.cursorRow = m.cursorRow;
    w.leftOffset = m.leftOffset;
    GotoColumn(static_cast<std::int16_t>(m.column));
}

void MarkPos()
{
    BufferRecord& b = CurrentBuffer();
    if (b.markStackCount < kMarkStackEntries) {
        ++b.markStackCount;
    } else {
        RepaintMarkLine(Slot(b, 1, 1));
        // With ten held, entry 2 moves to 1 and so on up to 10 to 9. The count stays at 10, and
        // the freed top slot is cleared so that SetMark finds no old line to repaint.
        for (int k = 1; k < kMarkStackEntries; ++k)
            Slot(b, k, 1) = Slot(b, k + 1, 1);
        Slot(b, kMarkStackEntries, 1).line = LineNumber(0);
    }
    SetMark(b.markStackCount, 1);
}

void GotoMark()
{
    BufferRecord& b = CurrentBuffer();
    if (b.markStackCount == 0)
        return;
    RecordCursor(CurrentNumber());
    GetMark(b.markStackCount, 1);
    // Lowered even when the slot was unset and the cursor stayed.
    --b.markStackCount;
}

void PopMark()
{
    BufferRecord& b = CurrentBuffer();
    if (b.markStackCount == 0)
        return;
    RepaintMarkLine(Slot(b, b.markStackCount, 1));
    --b.markStackCount;
}

void SetMarkRecord(int k, int p, std::int32_t line, int column, int row, int leftOffset)
{
    if (!ValidSlot(k, p))
        return;
    MarkPosition& m = Slot(CurrentBuffer(), k, p);
    m.line = LineNumber(line);
    m.column = static_cast<std::uint16_t>(column);
    m.cursorRow = static_cast<std::uint8_t>(row & 0xFF);
    m.leftOffset = static_cast<std::uint16_t>(leftOffset);
}

MarkRecord GetMarkRecord(int k, int p)
{
    if (!ValidSlot(k, p))
        return {};
    const MarkPosition& m = Slot(CurrentBuffer(), k, p);
    return {m.line.value, static_cast<std::int16_t>(m.column), m.cursorRow,
            static_cast<std::int16_t>(m.leftOffset)};
}

} // namespace kov::text
