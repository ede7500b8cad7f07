// Draws one row of a text window on a surface.
#include "engine/display/painter.h"

#include "engine/display/attribute_row.h"
#include "engine/display/colours.h"
#include "engine/display/dirty_rows.h"
#include "engine/display/display_state.h"
#include "engine/platform/platform.h"
#include "engine/text/window_table.h"

#include <algorithm>
#include <string_view>

namespace kov::display {
namespace {

// The last row painted, so that its unchanged leading blanks need not be drawn again.
struct PreviousPaint
{
    bool valid = false;
    std::uint16_t windowId = 0;
    int row = 0;
    int leftOffset = 0;
    std::uint32_t epoch = 0;
    std::uint32_t serial = 0;
    // Per cell: attribute | 0x80 for a blank, attribute alone otherwise.
    std::array<std::uint8_t, kMaxColumn> cells{};
    int count = 0;
};

PreviousPaint& Previous()
{
    static PreviousPaint previous;
    return previous;
}

constexpr std::uint8_t kBlankMark = 0x80;

bool Blank(char c)
{
    return c == ' ';
}

// Colours of an attribute's slot; a disabled slot draws in the normal colours.
ColourSlot ColoursOf(const text::WindowRecord& w, std::uint8_t attribute)
{
    const ColourSlot slot = SlotOf(w, AttributeSlot(attribute));
    return slot.Enabled() ? slot : SlotOf(w, kSlotNormal);
}

// Draws one run in its slot's colours and font; bold without a bold font is drawn twice, the
// second time one pixel to the right over a transparent background.
void DrawRun(platform::Surface& s, const text::WindowRecord& w, int x, int y, std::string_view text,
             std::uint8_t attribute)
{
    const ColourSlot c = ColoursOf(w, attribute);
    const platform::FontStyle style = AttributeStyle(attribute);
    if (style == platform::FontStyle::Bold && !s.HasBoldFont()) {
        s.DrawText(x, y, text, c.foreground, c.background, platform::FontStyle::Normal, false);
        s.DrawText(x + 1, y, text, c.foreground, c.background, platform::FontStyle::Normal, true);
        return;
    }
    s.DrawText(x, y, text, c.foreground, c.background, style, false);
}

// Draws the row's cells from `from` on as runs of equal attribute. Blanks join a run whose
// slot they share, since the style of a blank does not show.
void DrawRuns(platform::Surface& s, const text::WindowRecord& w, const RowImage& row, int from,
              int y)
{
    int i = from;
    while (i < row.count) {
        const int start = i;
        std::uint8_t attribute = row.cells[std::size_t(i)];
        bool allBlank = Blank(row.text[std::size_t(i)]);
        ++i;
        while (i < row.count) {
            const std::uint8_t a = row.cells[std::size_t(i)];
            const bool blank = Blank(row.text[std::size_t(i)]);
            if (a != attribute) {
                if (AttributeSlot(a) != AttributeSlot(attribute))
                    break;
                if (!blank && !allBlank)
                    break;
                if (!blank)
                    attribute = a; // a run of blanks takes the style of the text it joins
            }
            allBlank = allBlank && blank;
            ++i;
        }
        DrawRun(s, w, kGutterPixels + start * w.charWidth, y,
                std::string_view(row.text.data() + start, std::size_t(i - start)), attribute);
    }
}

// The marker bitmap for line n, or -1: numbered marks and mark-stack positions on the line,
// scanned from entry 10 down, stopping at the second hit.
int MarkerFor(const text::BufferRecord& b, text::LineNumber n)
{
    int selected = -1;
    int hits = 0;
    bool lastWasStack = false;
    for (int k = text::kMarkStackEntries; k >= 1 && hits < 2; --k) {
        const auto& entry = b.markStack[std::size_t(k - 1)];
        if (entry[1].line == n) {
            selected = k;
            lastWasStack = false;
            ++hits;
        }
        if (hits < 2 && k <= b.markStackCount && entry[0].line == n) {
            selected = 0;
            lastWasStack = true;
            ++hits;
        }
    }
    if (hits == 2 && lastWasStack)
        return platform::kMarkerCount - 1;
    return selected;
}

} // namespace

void ForgetPreviousPaint()
{
    Previous().valid = false;
}

void PaintLine(int windowNumber, platform::Surface* surface, text::LineNumber n, ScreenRow row)
{
    text::WindowRecord* wp = text::Window(windowNumber);
    if (!wp || !wp->buffer)
        return;
    text::WindowRecord& w = *wp;
    if (PaintingDeferred()) {
        MarkLinesDirty(windowNumber, n, n);
        return;
    }
    if (w.attributes & (text::kWindowHidden | text::kWindowMinimised))
        return;
    platform::ViewWindow* view = ViewOf(w);
    if (!view || row.value < 1 || row.value > kMaxScreenRow)
        return;
    platform::Surface* own = nullptr;
    if (!surface) {
        own = surface = view->GetSurface();
        if (!surface) {
            platform::Messages().ShowWarning("WARNING", "GetDC 2 = 0");
            return;
        }
    }
    ClearDirtyRow(w, row);
    if (w.metricsChanged && !ComputeMetrics(w, surface)) {
        if (own)
            view->ReleaseSurface(own);
        return;
    }

    static RowImage image;
    BuildRow(windowNumber, n, image);
    if (image.cursorLine)
        w.lastPaintedRow = std::uint8_t(row.value);

    view->HideCaret();
    platform::Surface& s = *surface;
    const int y = RowTop(w, row);
    const int bottom = y + w.charHeight;
    const int width = w.clientWidth;

    // Leading blanks drawn the same way by the previous paint of this row stay as they are.
    PreviousPaint& prev = Previous();
    const bool sameRow = prev.valid && prev.windowId == w.windowId && prev.row == row.value &&
                         prev.leftOffset == w.leftOffset && prev.epoch == Display().paintEpoch &&
                         prev.serial == w.paintSerial;
    int skip = 0;
    if (sameRow) {
        while (skip < image.count && skip < prev.count && Blank(image.text[std::size_t(skip)]) &&
               prev.cells[std::size_t(skip)] == (image.cells[std::size_t(skip)] | kBlankMark))
            ++skip;
    }

    const int gutterRight = std::min(kGutterPixels, width);
    if (gutterRight > 0)
        s.FillRect({0, y, gutterRight, bottom}, ColoursOf(w, image.gutter).background);
    const int textRight = kGutterPixels + image.count * w.charWidth;
    if (textRight < width)
        s.FillRect({std::max(textRight, gutterRight), y, width, bottom},
                   ColoursOf(w, image.base).background);
    if (width > kGutterPixels)
        DrawRuns(s, w, image, skip, y);

    // The right-margin line at the right edge of the margin column.
    if (SlotEnabled(w, kSlotRightMargin)) {
        const int margin = w.rightMargin - w.leftOffset;
        const int x = kGutterPixels + margin * w.charWidth;
        if (margin >= 1 && margin <= w.visibleColumns && x < width)
            s.DottedVerticalLine(x, y, bottom, SlotOf(w, kSlotRightMargin).foreground);
    }
    if (SettingOn(SettingId::SHOW_MARKERS) && width > 0) {
        const int marker = MarkerFor(*w.buffer, n);
        if (marker >= 0)
            s.DrawMarker(marker, 1, y + w.charHeight / 2);
    }
    if (SettingOn(SettingId::CL_FOCUS_RECT) && image.cursorLine && width > 0)
        s.FocusRect({0, y, width, bottom});

    prev.valid = true;
    prev.windowId = w.windowId;
    prev.row = row.value;
    prev.leftOffset = w.leftOffset;
    prev.epoch = Display().paintEpoch;
    prev.serial = w.paintSerial;
    prev.count = image.count;
    for (int i = 0; i < image.count; ++i) {
        const std::uint8_t mark = Blank(image.text[std::size_t(i)]) ? kBlankMark : 0;
        prev.cells[std::size_t(i)] = std::uint8_t(image.cells[std::size_t(i)] | mark);
    }

    view->ShowCaret();
    view->Validate({0, y, width, bottom});
    if (own)
        view->ReleaseSurface(own);
}

} // namespace kov::display
