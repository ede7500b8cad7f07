// The painter's surface over a Windows device context: filled rectangles and text runs in the
// three text fonts, the dotted margin line and the focus rectangle. Colours and fonts are
// selected only when they change from the previous call.
#pragma once

#include <windows.h>

#include "engine/platform/surface.h"

namespace kov::shell::win32 {

// The normal, bold and italic text fonts (bold and italic may be null).
struct FontSet
{
    HFONT normal = nullptr;
    HFONT bold = nullptr;
    HFONT italic = nullptr;
};

class GdiSurface final : public platform::Surface
{
public:
    // Starts drawing on dc with the fonts; the device context's state is cached from here on.
    void Attach(HDC dc, const FontSet& fonts);
    // Stops drawing: the font that was selected before Attach is put back.
    void Detach();
    HDC Dc() const { return dc_; }
    // The height of a text cell: an opaque run fills its cells to this height, which may be
    // more than the font's (a row with room for the focus rectangle). 0: the font's height.
    int cellHeight = 0;

    void FillRect(const platform::PixelRect& rect, platform::Colour colour) override;
    void DrawText(int x, int y, std::string_view text, platform::Colour foreground,
                  platform::Colour background, platform::FontStyle style,
                  bool transparent) override;
    bool HasBoldFont() const override { return fonts_.bold != nullptr; }
    void DottedVerticalLine(int x, int top, int bottom, platform::Colour colour) override;
    void DrawMarker(int index, int x, int yCentre) override;
    void FocusRect(const platform::PixelRect& rect) override;
    bool MeasureText(std::string_view text, platform::TextExtent& extent) override;

    // The union of everything drawn since the last TakeBounds (empty when nothing was).
    RECT TakeBounds();

    // Every call is also passed to this surface when set (tests compare what was drawn with
    // the pixels).
    platform::Surface* mirror = nullptr;

private:
    void SelectStyle(platform::FontStyle style);
    void Touch(int left, int top, int right, int bottom);

    HDC dc_ = nullptr;
    FontSet fonts_;
    HGDIOBJ previousFont_ = nullptr;
    int style_ = -1;
    COLORREF text_ = CLR_INVALID;
    COLORREF back_ = CLR_INVALID;
    int mode_ = 0;
    RECT bounds_{0, 0, 0, 0};
};

} // namespace kov::shell::win32
