// Records drawing and window calls for the display tests.
#include "engine/platform/headless/recording_surface.h"

#include <algorithm>
#include <climits>

namespace kov::platform::headless {

void RecordingSurface::FillRect(const PixelRect& rect, Colour colour)
{
    DrawCall c;
    c.kind = DrawCall::Kind::Fill;
    c.rect = rect;
    c.background = colour;
    calls.push_back(c);
}

void RecordingSurface::DrawText(int x, int y, std::string_view text, Colour foreground,
                                Colour background, FontStyle style, bool transparent)
{
    DrawCall c;
    c.kind = DrawCall::Kind::Text;
    c.x = x;
    c.y = y;
    c.text.assign(text);
    c.foreground = foreground;
    c.background = background;
    c.style = style;
    c.transparent = transparent;
    // The rectangle is worked out from fixed character cells, one for each byte of text. With
    // charWidth 8 and charHeight 16, three characters at (10, 20) cover 10 to 34 across and 20 to
    // 36 down.
    c.rect = {x, y, x + int(text.size()) * charWidth, y + charHeight};
    calls.push_back(c);
}

void RecordingSurface::DottedVerticalLine(int x, int top, int bottom, Colour colour)
{
    DrawCall c;
    c.kind = DrawCall::Kind::DottedLine;
    // The line counts as one pixel wide, with right and bottom exclusive as in the text
    // rectangles. The position is kept in rect alone; x and y of the call are not set.
    c.rect = {x, top, x + 1, bottom};
    c.foreground = colour;
    calls.push_back(c);
}

void RecordingSurface::DrawMarker(int index, int x, int yCentre)
{
    DrawCall c;
    c.kind = DrawCall::Kind::Marker;
    c.marker = index;
    c.x = x;
    c.y = yCentre;
    // No marker size is known here, so the rectangle is the single pixel at x and yCentre.
    // Bounds() therefore takes in a marker's position but not its extent.
    c.rect = {x, yCentre, x + 1, yCentre + 1};
    calls.push_back(c);
}

void RecordingSurface::FocusRect(const PixelRect& rect)
{
    DrawCall c;
    c.kind = DrawCall::Kind::Focus;
    c.rect = rect;
    calls.push_back(c);
}

// Uses the same cell arithmetic as DrawText, so a measured width agrees with the rectangle
// recorded for the same text. On failure extent is left as the caller had it.
bool RecordingSurface::MeasureText(std::string_view text, TextExtent& extent)
{
    if (measureFails)
        return false;
    extent.width = int(text.size()) * charWidth;
    extent.height = charHeight;
    return true;
}

std::vector<DrawCall> RecordingSurface::Calls(DrawCall::Kind kind) const
{
    std::vector<DrawCall> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                 [kind](const DrawCall& c) { return c.kind == kind; });
    return out;
}

PixelRect RecordingSurface::Bounds() const
{
    // Without this test an empty list would return the inverted start values below.
    if (calls.empty())
        return {};
    // Starts inside out, so the first rectangle replaces all four edges and later ones only widen
    // them. {0, 0, 10, 10} and {5, 5, 20, 8} give {0, 0, 20, 10}.
    PixelRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const DrawCall& c : calls) {
        r.left = std::min(r.left, c.rect.left);
        r.top = std::min(r.top, c.rect.top);
        r.right = std::max(r.right, c.rect.right);
        r.bottom = std::max(r.bottom, c.rect.bottom);
    }
    return r;
}

Surface* RecordingViewWindow::GetSurface()
{
    if (surfaceFails)
        return nullptr;
    // Counts the surfaces handed out and not yet released, so a balanced run ends at the value it
    // began with. A refused request is not counted and must not be released.
    ++surfacesOut;
    return &surface;
}

// The window has one surface, so the argument is not needed and only the count changes.
void RecordingViewWindow::ReleaseSurface(Surface*)
{
    --surfacesOut;
}

void RecordingViewWindow::ScrollPixels(int dy, const PixelRect& area)
{
    WindowCall c;
    c.kind = WindowCall::Kind::Scroll;
    c.a = dy;
    c.rect = area;
    calls.push_back(c);
}

void RecordingViewWindow::SetScrollRange(ScrollBar bar, int minimum, int maximum)
{
    // Each scroll bar setting is kept twice: in the call list, which shows order and repetition,
    // and as the latest value under the bar's enum index.
    calls.push_back({WindowCall::Kind::Range, bar, minimum, maximum, {}});
    rangeMin[int(bar)] = minimum;
    rangeMax[int(bar)] = maximum;
}

void RecordingViewWindow::SetScrollPosition(ScrollBar bar, int pos)
{
    calls.push_back({WindowCall::Kind::Position, bar, pos, 0, {}});
    position[int(bar)] = pos;
}

void RecordingViewWindow::CreateCaret(int width, int height)
{
    calls.push_back({WindowCall::Kind::CreateCaret, ScrollBar::Vertical, width, height, {}});
}

void RecordingViewWindow::PlaceCaret(int x, int y)
{
    calls.push_back({WindowCall::Kind::PlaceCaret, ScrollBar::Vertical, x, y, {}});
}

void RecordingViewWindow::HideCaret()
{
    // A count rather than a flag: two hides need two shows to get back to the earlier state.
    ++caretHidden;
    calls.push_back({WindowCall::Kind::HideCaret, ScrollBar::Vertical, 0, 0, {}});
}

void RecordingViewWindow::ShowCaret()
{
    --caretHidden;
    calls.push_back({WindowCall::Kind::ShowCaret, ScrollBar::Vertical, 0, 0, {}});
}

void RecordingViewWindow::Invalidate()
{
    calls.push_back({WindowCall::Kind::Invalidate, ScrollBar::Vertical, 0, 0, {}});
}

void RecordingViewWindow::Validate(const PixelRect& rect)
{
    calls.push_back({WindowCall::Kind::Validate, ScrollBar::Vertical, 0, 0, rect});
}

void RecordingViewWindow::UpdateNow()
{
    calls.push_back({WindowCall::Kind::Update, ScrollBar::Vertical, 0, 0, {}});
}

void RecordingViewWindow::PostLineMessage(unsigned message, std::int32_t line)
{
    // For a posted message, a holds the message number and b the line.
    calls.push_back({WindowCall::Kind::Post, ScrollBar::Vertical, int(message), line, {}});
}

std::vector<WindowCall> RecordingViewWindow::Calls(WindowCall::Kind kind) const
{
    std::vector<WindowCall> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                 [kind](const WindowCall& c) { return c.kind == kind; });
    return out;
}

// Empties only the two call lists. Scroll ranges and positions, the caret count and the count of
// surfaces handed out carry over, so a test can clear between steps without losing the window's
// state.
void RecordingViewWindow::Clear()
{
    calls.clear();
    surface.calls.clear();
}

// The map keeps ownership and the caller gets a plain pointer, null for an unknown handle. Each
// view is allocated on its own, so adding windows does not move it.
ViewWindow* RecordingWindows::ViewOf(WindowHandle child)
{
    auto it = windows.find(child);
    return it == windows.end() ? nullptr : it->second.get();
}

void RecordingWindows::LineColumn(std::int32_t line, std::int32_t column)
{
    // The letter tells how to read the two numbers: with 'L' they are line and column, with 'P'
    // page and line.
    statusKind = 'L';
    status1 = line;
    status2 = column;
    ++statusUpdates;
}

void RecordingWindows::PageLine(std::int32_t page, std::int32_t line)
{
    statusKind = 'P';
    status1 = page;
    status2 = line;
    ++statusUpdates;
}

void RecordingWindows::Line(std::int32_t line)
{
    status1 = line;
    ++statusUpdates;
}

void RecordingWindows::Column(std::int32_t column)
{
    status2 = column;
    ++statusUpdates;
}

void RecordingWindows::Message(std::string_view text)
{
    statusMessage.assign(text);
    ++statusUpdates;
}

WindowHandle RecordingWindows::AddWindow()
{
    // The counter only goes up here, so a new window does not take over the handle of an earlier
    // one.
    const WindowHandle handle = next_++;
    windows.emplace(handle, std::make_unique<RecordingViewWindow>());
    return handle;
}

} // namespace kov::platform::headless
