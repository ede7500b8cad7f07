// Drawing the text window's runs on a device context.
#include "engine/shell/win32/gdi_surface.h"

#include <algorithm>

namespace kov::shell::win32 {

// Starts with cached values that no drawing request matches: CLR_INVALID is no real colour, and 0
// is neither TRANSPARENT nor OPAQUE. The first draw therefore sets its colours and mode on the new
// context instead of relying on what the last one held.
void GdiSurface::Attach(HDC dc, const FontSet& fonts)
{
    dc_ = dc;
    fonts_ = fonts;
    style_ = -1;
    text_ = back_ = CLR_INVALID;
    mode_ = 0;
    // SelectObject returns the font it replaces, which Detach needs to put the context back as it
    // was.
    previousFont_ = fonts.normal ? SelectObject(dc, fonts.normal) : nullptr;
    style_ = fonts.normal ? 0 : -1;
}

// Leaves bounds_ alone, so TakeBounds can still collect the drawn area afterwards.
void GdiSurface::Detach()
{
    if (dc_ && previousFont_) {
        SelectObject(dc_, previousFont_);
    }
    dc_ = nullptr;
    previousFont_ = nullptr;
}

// Grows bounds_ to the union of itself and the given rectangle: {10, 10, 20, 20} touched with 15,
// 5, 40, 12 becomes {10, 5, 40, 20}.
void GdiSurface::Touch(int left, int top, int right, int bottom)
{
    if (left >= right || top >= bottom) {
        return;
    }
    // Empty bounds are replaced, not merged, or the zeros left by TakeBounds would stretch the
    // area to the origin.
    if (bounds_.left >= bounds_.right) {
        bounds_ = {left, top, right, bottom};
        return;
    }
    bounds_.left = std::min<LONG>(bounds_.left, left);
    bounds_.top = std::min<LONG>(bounds_.top, top);
    bounds_.right = std::max<LONG>(bounds_.right, right);
    bounds_.bottom = std::max<LONG>(bounds_.bottom, bottom);
}

RECT GdiSurface::TakeBounds()
{
    const RECT r = bounds_;
    bounds_ = {0, 0, 0, 0};
    return r;
}

void GdiSurface::SelectStyle(platform::FontStyle style)
{
    const int wanted = static_cast<int>(style);
    if (wanted == style_) {
        return;
    }
    HFONT font = fonts_.normal;
    if (style == platform::FontStyle::Bold && fonts_.bold) {
        font = fonts_.bold;
    } else if (style == platform::FontStyle::Second && fonts_.italic) {
        font = fonts_.italic;
    }
    if (font) {
        SelectObject(dc_, font);
    }
    // Records the style asked for even when its font is missing and the normal one stands in, so
    // repeated requests return early.
    style_ = wanted;
}

void GdiSurface::FillRect(const platform::PixelRect& rect, platform::Colour colour)
{
    // The mirror comes before the context check, so it receives the call even while nothing is
    // attached.
    if (mirror) {
        mirror->FillRect(rect, colour);
    }
    if (!dc_ || rect.Width() <= 0 || rect.Height() <= 0) {
        return;
    }
    const RECT r{rect.left, rect.top, rect.right, rect.bottom};
    Touch(r.left, r.top, r.right, r.bottom);
    if (back_ != colour) {
        SetBkColor(dc_, colour);
        back_ = colour;
    }
    // With ETO_OPAQUE and no characters, this only fills the rectangle with the background colour,
    // so no brush is needed.
    ExtTextOutA(dc_, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void GdiSurface::DrawText(int x, int y, std::string_view text, platform::Colour foreground,
                          platform::Colour background, platform::FontStyle style, bool transparent)
{
    if (mirror) {
        mirror->DrawText(x, y, text, foreground, background, style, transparent);
    }
    if (!dc_) {
        return;
    }
    SelectStyle(style);
    if (text_ != foreground) {
        SetTextColor(dc_, foreground);
        text_ = foreground;
    }
    if (back_ != background) {
        SetBkColor(dc_, background);
        back_ = background;
    }
    const int mode = transparent ? TRANSPARENT : OPAQUE;
    if (mode_ != mode) {
        SetBkMode(dc_, mode);
        mode_ = mode;
    }
    // The extent depends on the selected font, so measuring must follow SelectStyle.
    SIZE size{};
    GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &size);
    Touch(x, y, x + size.cx, y + std::max<int>(cellHeight, size.cy));
    if (transparent || cellHeight <= 0) {
        TextOutA(dc_, x, y, text.data(), static_cast<int>(text.size()));
        return;
    }
    // The opaque rectangle spans the whole cell: with cellHeight 16 and text 13 high, the 3 rows
    // below the text are also cleared of old pixels.
    const RECT cells{x, y, x + size.cx, y + std::max<int>(cellHeight, size.cy)};
    ExtTextOutA(dc_, x, y, ETO_OPAQUE, &cells, text.data(), static_cast<UINT>(text.size()),
                nullptr);
}

void GdiSurface::DottedVerticalLine(int x, int top, int bottom, platform::Colour colour)
{
    if (mirror) {
        mirror->DottedVerticalLine(x, top, bottom, colour);
    }
    if (!dc_) {
        return;
    }
    Touch(x, top, x + 1, bottom);
    // Every other pixel, so the line looks the same whatever pen styles the driver offers.
    for (int y = top; y < bottom; y += 2) {
        // From top 10 to bottom 15 this sets rows 10, 12 and 14; bottom itself is excluded.
        SetPixel(dc_, x, y, colour);
    }
}

void GdiSurface::DrawMarker(int index, int x, int yCentre)
{
    // The marker bitmaps are not among the library's resources yet: nothing is drawn.
    if (mirror) {
        mirror->DrawMarker(index, x, yCentre);
    }
}

void GdiSurface::FocusRect(const platform::PixelRect& rect)
{
    if (mirror) {
        mirror->FocusRect(rect);
    }
    if (!dc_) {
        return;
    }
    const RECT r{rect.left, rect.top, rect.right, rect.bottom};
    Touch(r.left, r.top, r.right, r.bottom);
    // DrawFocusRect draws in the text colours of the device context.
    text_ = back_ = CLR_INVALID;
    // These colours bypass the cache, which stays invalid so that the next FillRect or DrawText
    // sets its own. DrawFocusRect works by XOR, so drawing the same rectangle again removes it.
    SetTextColor(dc_, RGB(0, 0, 0));
    SetBkColor(dc_, RGB(255, 255, 255));
    ::DrawFocusRect(dc_, &r);
}

// Measures in the normal font and leaves it selected; style_ follows, so a later DrawText in
// another style switches back. On false, extent is unchanged.
bool GdiSurface::MeasureText(std::string_view text, platform::TextExtent& extent)
{
    if (!dc_ || !fonts_.normal) {
        return false;
    }
    SelectStyle(platform::FontStyle::Normal);
    SIZE size{};
    if (!GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &size)) {
        return false;
    }
    extent.width = size.cx;
    extent.height = size.cy;
    return true;
}

} // namespace kov::shell::win32
