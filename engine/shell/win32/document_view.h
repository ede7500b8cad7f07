// One document window's text area as the display drives it: an off-screen bitmap the painter
// draws into, blitted to the window once per update, plus the caret and the scroll bars.
#pragma once

#include <windows.h>

#include <utility>

#include "engine/platform/views.h"
#include "engine/shell/win32/gdi_surface.h"

namespace kov::text {
struct WindowRecord;
}

namespace kov::shell::win32 {

class DocumentView final : public platform::ViewWindow
{
public:
    // A view with ownScrollBars uses the window's own scroll bars (a view control); otherwise
    // the record's scroll bar controls, which lie inside the window's client area.
    DocumentView(HWND window, text::WindowRecord* record, bool ownScrollBars = false)
        : hwnd_(window), record_(record), ownScrollBars_(ownScrollBars)
    {}
    ~DocumentView() override;
    DocumentView(const DocumentView&) = delete;
    DocumentView& operator=(const DocumentView&) = delete;

    HWND Handle() const { return hwnd_; }
    text::WindowRecord* Record() const { return record_; }

    platform::Surface* GetSurface() override;
    void ReleaseSurface(platform::Surface* surface) override;
    platform::PixelRect WindowRect() override;
    platform::PixelRect ClientRect() override;
    void ScrollPixels(int dy, const platform::PixelRect& area) override;
    void SetScrollRange(platform::ScrollBar bar, int minimum, int maximum) override;
    void SetScrollPosition(platform::ScrollBar bar, int position) override;
    void CreateCaret(int width, int height) override;
    void PlaceCaret(int x, int y) override;
    void HideCaret() override;
    void ShowCaret() override;
    bool HasFocus() override;
    void Invalidate() override;
    void Validate(const platform::PixelRect& rect) override;
    void UpdateNow() override;
    void PostLineMessage(unsigned message, std::int32_t line) override;

    // WM_PAINT: paints the invalid rows into the bitmap and copies the bitmap to the window.
    void Paint();
    // Copies the bitmap to the window when the painter changed it since the last copy.
    void Flush();
    // Drops the caret (focus lost).
    void DestroyCaret();
    // The mirror every surface of this view passes its calls to (tests).
    platform::Surface* mirror = nullptr;

private:
    // Makes the bitmap as large as the text area; a new bitmap starts white.
    bool EnsureBitmap();
    HWND BarOf(platform::ScrollBar bar) const;
    // Hides or shows the caret on the window around a copy of the bitmap to it.
    void ScreenCaret(bool show);
    // The window and the bar code of a scroll bar, for the scroll-bar calls.
    std::pair<HWND, int> ScrollBarOf(platform::ScrollBar bar) const;

    HWND hwnd_;
    text::WindowRecord* record_;
    bool ownScrollBars_ = false;
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previousBitmap_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    GdiSurface surface_;
    int surfaceUsers_ = 0;
    // The part of the bitmap that changed since the last copy to the window.
    RECT changed_{0, 0, 0, 0};
    void Changed(const RECT& part);
    bool caret_ = false;
};

} // namespace kov::shell::win32
