// Builds a screen row's characters and cell attributes.
#include "engine/display/attribute_row.h"

#include "engine/display/colours.h"
#include "engine/display/display_state.h"
#include "engine/display/highlight.h"
#include "engine/editing/blocks.h"
#include "engine/editing/editing_state.h"
#include "engine/text/line_record.h"
#include "engine/text/line_store.h"
#include "engine/text/window_table.h"

#include <algorithm>
#include <string>

namespace kov::display {
namespace {

// Composes one screen row in layers, each later layer overwriting the cells of the earlier ones.
// BuildRow first settles a base attribute from the line and window slots, then cuts the text to
// the view and fills the cells with that base. Syntax colours follow, then the marked block, and
// the found text comes last. The order of these steps is therefore the priority of the colours.
// Building a row also updates the window's last painted line, so it is not a pure query.
constexpr char kTab = '\t';
constexpr char kFiller = char(255);

// Sets the attributes of columns first..last (1-based, inclusive) that lie in the view.
void Lay(RowImage& row, int leftOffset, int first, int last, std::uint8_t attribute)
{
    // Turns 1-based inclusive columns into a 0-based half-open range: with a left offset of 10,
    // columns 12..15 become cells 1 to 4. A range outside the view leaves from >= to, and the loop
    // does nothing.
    const int from = std::max(first - leftOffset - 1, 0);
    const int to = std::min(last - leftOffset, row.count);
    for (int i = from; i < to; ++i)
        row.cells[std::size_t(i)] = attribute;
}

} // namespace

void BuildRow(int windowNumber, text::LineNumber n, RowImage& row)
{
    text::WindowRecord& w = *text::Window(windowNumber);
    text::BufferRecord& b = *w.buffer;
    const bool documentMode = w.documentMode == 2;

    std::string line = text::GetLineText(n, windowNumber);
    const bool exists = n.value >= 1 && n.value <= b.lineCount;
    const std::uint8_t flags = exists ? text::LineFlags(n, windowNumber) : 0;
    const std::uint8_t lineAttribute = exists ? text::LineAttribute(n, windowNumber) : 0;

    // The gutter takes the line attribute, or slot 18 on a changed line; the text takes the
    // line attribute, then the changed, page-break and cursor-line slots in rising priority.
    std::uint8_t base = lineAttribute != 0 ? lineAttribute : SlotAttribute(w, kSlotNormal);
    // Copied before the overrides below, so page-break and cursor-line colours never reach the
    // gutter.
    std::uint8_t gutter = base;
    if (flags & text::kLineChanged) {
        if (SlotEnabled(w, kSlotChanged))
            base = SlotAttribute(w, kSlotChanged);
        if (SlotEnabled(w, kSlotChangedGutter))
            gutter = SlotAttribute(w, kSlotChangedGutter);
    }
    if (!documentMode && exists && SlotEnabled(w, kSlotPageBreak) && text::IsPageBreak(line))
        base = SlotAttribute(w, kSlotPageBreak);
    row.cursorLine = n == w.cursorLine;
    if (row.cursorLine) {
        if (SlotEnabled(w, kSlotCursorLine))
            base = SlotAttribute(w, kSlotCursorLine);
        w.lastPaintedLine = n;
    }
    row.eof = b.eofInMemory && n.value == b.lineCount + 1;
    if (row.eof) {
        line.clear();
        if (SlotEnabled(w, kSlotEof)) {
            line = kEofText;
            base = SlotAttribute(w, kSlotEof);
        }
    }
    row.base = base;
    row.gutter = gutter;

    // Each tab or filler becomes exactly one space, so the line keeps its length and the column
    // numbers used below still fit.
    if (!documentMode && !SettingOn(SettingId::DISPLAY_TABS)) {
        std::replace_if(
            line.begin(), line.end(), [](char c) { return c == kTab || c == kFiller; }, ' ');
    }
    // The row arrays and the syntax buffer hold kMaxColumn entries; a longer line would overrun
    // them.
    if (line.size() > std::size_t(kMaxColumn))
        line.resize(kMaxColumn);

    // The visible part.
    const int first = std::min<int>(w.leftOffset, kMaxColumn);
    // A negative width would put the upper limit of the clamp below its lower limit, which
    // std::clamp does not allow.
    const int columns = std::max<int>(w.visibleColumns, 0);
    // A 100-character line at left offset 90 in a 40-column view shows 10 characters.
    row.count = std::clamp(int(line.size()) - first, 0, std::min(columns, kMaxColumn - first));
    std::copy_n(line.begin() + first, row.count, row.text.begin());

    // Syntax colours are computed over the whole line, then the visible part is kept.
    std::fill_n(row.cells.begin(), row.count, base);
    if (exists && !row.eof && ActivateForBuffer(b)) {
        static std::array<std::uint8_t, kMaxColumn> lineCells;
        // Starts from the base so that characters ColourLine leaves alone keep it.
        std::fill_n(lineCells.begin(), line.size(), base);
        ColourLine(line, lineCells.data(), windowNumber, n);
        std::copy_n(lineCells.begin() + first, row.count, row.cells.begin());
        // A line attribute replaces the syntax colours, and also a changed-line or page-break
        // base. This happens only when syntax colouring is active; otherwise the cells keep the
        // base.
        if (lineAttribute != 0)
            std::fill_n(row.cells.begin(), row.count, lineAttribute);
        if (row.cursorLine && SlotEnabled(w, kSlotCursorLine) &&
            SettingOn(SettingId::KEYWORD_CLINE_OVERRIDE))
            std::fill_n(row.cells.begin(), row.count, SlotAttribute(w, kSlotCursorLine));
    }

    // The marked block.
    const text::BlockFields& block = b.block;
    if (block.status != 0 && n >= block.line1 && n <= block.line2) {
        const bool stream = block.status == text::kStreamBlock;
        const int c1 = !stream || n == block.line1 ? block.column1 : 1;
        const int c2 = !stream || n == block.line2 ? block.column2 : kMaxColumn;
        if (c2 >= c1) {
            const int slot =
                row.cursorLine && SlotEnabled(w, kSlotCursorBlock) ? kSlotCursorBlock : kSlotBlock;
            Lay(row, w.leftOffset, c1, c2, SlotAttribute(w, slot));
        }
    }

    // The found text of the last search.
    const text::FoundText& found = text::Editing().found;
    if (found.bufferId > 0 && found.bufferId == b.bufferId && n.value >= found.firstLine &&
        n.value <= found.lastLine) {
        const int c1 = n.value == found.firstLine ? found.firstColumn : 1;
        const int c2 = n.value == found.lastLine ? found.lastColumn : kMaxColumn;
        Lay(row, w.leftOffset, c1, c2, SlotAttribute(w, kSlotFound));
    }
}

} // namespace kov::display
