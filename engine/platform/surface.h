// The drawing surface the painter draws a text window on: filled rectangles, text runs, the
// right-margin line, marker bitmaps and the focus rectangle, plus text measurement.
#pragma once

#include <cstdint>
#include <string_view>

namespace kov::platform {

// A colour as 0x00BBGGRR (the byte order of a Windows COLORREF).
using Colour = std::uint32_t;

// The text fonts of the shell: the normal font, its bold face and the second (italic) style.
enum class FontStyle : std::uint8_t
{
    Normal = 0,
    Bold = 1,
    Second = 2
};

// A rectangle in pixels of the surface; right and bottom lie just outside it.
struct PixelRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The size of a piece of text in pixels.
struct TextExtent
{
    int width = 0;
    int height = 0;
};

// Number of marker bitmaps: 0 a mark-stack position, 1..10 the numbered marks, 11 more than one
// mark on a line.
inline constexpr int kMarkerCount = 12;

// Something the painter draws on: a device context on Windows, a recorder in tests.
class Surface
{
public:
    virtual ~Surface() = default;

    // Fills the rectangle with a solid colour.
    virtual void FillRect(const PixelRect& rect, Colour colour) = 0;
    // Draws text with its top-left corner at (x, y) in the font of the style. An opaque run fills
    // its cells with the background first; a transparent one leaves the background as it is.
    virtual void DrawText(int x, int y, std::string_view text, Colour foreground, Colour background,
                          FontStyle style, bool transparent) = 0;
    // True when the surface has a real bold font; otherwise the painter draws bold text twice.
    virtual bool HasBoldFont() const = 0;
    // Draws a dotted vertical line from top to bottom (exclusive) at x.
    virtual void DottedVerticalLine(int x, int top, int bottom, Colour colour) = 0;
    // Draws marker bitmap `index` (0..kMarkerCount - 1) with its left edge at x, centred
    // vertically on y.
    virtual void DrawMarker(int index, int x, int yCentre) = 0;
    // Draws the dotted focus rectangle just inside rect.
    virtual void FocusRect(const PixelRect& rect) = 0;
    // Measures text in the normal font. False when the font could not be selected.
    [[nodiscard]] virtual bool MeasureText(std::string_view text, TextExtent& extent) = 0;
};

} // namespace kov::platform
