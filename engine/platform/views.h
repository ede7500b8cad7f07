// The window operations the display needs from a document window's text area: surfaces,
// pixel scrolling, scroll bars, the caret and invalidation; and the lookup that finds the
// text area behind a window handle.
#pragma once

#include "engine/platform/surface.h"
#include "engine/platform/window_handle.h"

#include <cstdint>

namespace kov::platform {

// The two scroll bars of a text window.
enum class ScrollBar : std::uint8_t
{
    Vertical,
    Horizontal
};

// One document window's text area (or a view control), as the display drives it.
class ViewWindow
{
public:
    virtual ~ViewWindow() = default;

    // A surface for drawing on the window now, or null when none can be had. Every surface
    // obtained is given back with ReleaseSurface.
    virtual Surface* GetSurface() = 0;
    virtual void ReleaseSurface(Surface* surface) = 0;

    // The window's position on the screen (left, top) and its text-area size in pixels, without
    // the scroll bars.
    virtual PixelRect WindowRect() = 0;
    virtual PixelRect ClientRect() = 0;

    // Moves the pixels of area up (negative dy) or down (positive dy); what is uncovered is left
    // for the painter.
    virtual void ScrollPixels(int dy, const PixelRect& area) = 0;
    // Sets a scroll bar's range and thumb position (the bar may belong to the window itself or
    // to a separate control next to it).
    virtual void SetScrollRange(ScrollBar bar, int minimum, int maximum) = 0;
    virtual void SetScrollPosition(ScrollBar bar, int position) = 0;

    // The caret: created with a size, placed at a pixel position, hidden and shown in pairs.
    virtual void CreateCaret(int width, int height) = 0;
    virtual void PlaceCaret(int x, int y) = 0;
    virtual void HideCaret() = 0;
    virtual void ShowCaret() = 0;
    // True when the window has the keyboard focus.
    virtual bool HasFocus() = 0;

    // Marks the whole text area for painting by the window system, or the given part as painted.
    virtual void Invalidate() = 0;
    virtual void Validate(const PixelRect& rect) = 0;
    // Makes the window system paint what is invalid now.
    virtual void UpdateNow() = 0;
    // Posts a window message with a line number in its parameter.
    virtual void PostLineMessage(unsigned message, std::int32_t line) = 0;
};

// Finds the text area behind a window handle. Without a window system there is none.
class Views
{
public:
    virtual ~Views() = default;
    // True when a window system shows the views; without one nothing is painted.
    virtual bool Present() const { return false; }
    // The text area behind a child window handle, or null.
    virtual ViewWindow* ViewOf(WindowHandle /*child*/) { return nullptr; }
};

} // namespace kov::platform
