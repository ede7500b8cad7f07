// The text area of a document window over an off-screen bitmap.
#include "engine/shell/win32/document_view.h"

#include <algorithm>

#include "engine/display/caret.h"
#include "engine/display/display_state.h"
#include "engine/display/metrics.h"
#include "engine/display/painter.h"
#include "engine/display/update_cycle.h"
#include "engine/settings/engine_values.h"
#include "engine/shell/win32/shell_win32.h"
#include "engine/text/window_table.h"

namespace kov::shell::win32 {

// Draws document text into a memory bitmap and copies the finished pixels to the window, so that
// partly painted rows don't show. GetSurface brings the bitmap to the size of the text area and
// lends out one shared surface on the memory DC. ReleaseSurface adds what was drawn to changed_,
// and Flush later copies that rectangle, while Paint answers WM_PAINT by repainting the invalid
// rows itself. Callers must pair GetSurface with ReleaseSurface, since a use count decides when
// the surface is detached.
DocumentView::~DocumentView()
{
    if (memory_) {
        // A bitmap can't be deleted while it is selected into a DC, so the DC gets its first
        // bitmap back before both are deleted.
        SelectObject(memory_, previousBitmap_);
        DeleteDC(memory_);
    }
    if (bitmap_) {
        DeleteObject(bitmap_);
    }
}

bool DocumentView::EnsureBitmap()
{
    const platform::PixelRect area = ClientRect();
    // A window too small for its scroll bars yields an empty area; one pixel is the least size, so
    // a bitmap can still be made.
    const int width = std::max(area.Width(), 1);
    const int height = std::max(area.Height(), 1);
    if (bitmap_ && width == width_ && height == height_) {
        return true;
    }
    HDC screen = GetDC(hwnd_);
    if (!screen) {
        return false;
    }
    if (!memory_) {
        memory_ = CreateCompatibleDC(screen);
    }
    HBITMAP fresh = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(hwnd_, screen);
    if (!memory_ || !fresh) {
        // On failure the old bitmap, its size and the selection stay as they were, so the view
        // keeps a usable picture.
        if (fresh) {
            DeleteObject(fresh);
        }
        return false;
    }
    HGDIOBJ old = SelectObject(memory_, fresh);
    // Only the first swap yields the DC's own bitmap; later swaps return this view's earlier
    // bitmaps, which are deleted below and must not be kept for the destructor.
    if (!previousBitmap_) {
        previousBitmap_ = old;
    }
    if (bitmap_) {
        DeleteObject(bitmap_);
    }
    bitmap_ = fresh;
    width_ = width;
    height_ = height;
    const RECT all{0, 0, width, height};
    FillRect(memory_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Changed(all);
    // The pixels the painter remembers are gone.
    display::ForgetPreviousPaint();
    return true;
}

platform::Surface* DocumentView::GetSurface()
{
    if (!EnsureBitmap()) {
        return nullptr;
    }
    // Nested users share one attachment: only the first attaches the DC and takes over the mirror
    // and the cell height, so changes to those wait until the last user has released.
    if (surfaceUsers_++ == 0) {
        surface_.Attach(memory_, Shell().fonts);
        surface_.mirror = mirror;
        surface_.cellHeight = record_ ? record_->charHeight : 0;
    }
    return &surface_;
}

void DocumentView::ReleaseSurface(platform::Surface* surface)
{
    if (surface != &surface_ || surfaceUsers_ == 0) {
        return;
    }
    // The bounds are collected at each release, not just the last, so a Flush between nested uses
    // already sees what the inner user drew.
    Changed(surface_.TakeBounds());
    if (--surfaceUsers_ == 0) {
        surface_.Detach();
    }
}

platform::PixelRect DocumentView::WindowRect()
{
    RECT r{};
    GetWindowRect(hwnd_, &r);
    // Screen coordinates become coordinates of the parent's client area, the form in which a child
    // window is placed.
    MapWindowPoints(nullptr, GetParent(hwnd_), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right, r.bottom};
}

platform::PixelRect DocumentView::ClientRect()
{
    RECT r{};
    GetClientRect(hwnd_, &r);
    if (ownScrollBars_) {
        return {r.left, r.top, r.right, r.bottom};
    }
    // The scroll bar controls cover the right and bottom edges of the client area, so their
    // thickness is taken off. The limits keep the rectangle from turning inside out in a tiny
    // window.
    const int right = std::max<int>(r.left, r.right - GetSystemMetrics(SM_CXVSCROLL));
    const int bottom = std::max<int>(r.top, r.bottom - GetSystemMetrics(SM_CYHSCROLL));
    return {r.left, r.top, right, bottom};
}

void DocumentView::ScrollPixels(int dy, const platform::PixelRect& area)
{
    // When the shift is as large as the area no old row survives it, so there is nothing to move
    // and the caller's repaint does the work.
    if (!EnsureBitmap() || dy == 0 || area.Height() <= std::abs(dy)) {
        return;
    }
    const int height = area.Height() - std::abs(dy);
    // A negative dy moves the text up. With an area from 0 to 160 and dy -16, 144 rows of pixels
    // are copied from y 16 to y 0, and the strip from 144 to 160 keeps its old pixels until it is
    // painted.
    const int from = dy < 0 ? area.top - dy : area.top;
    const int to = dy < 0 ? area.top : area.top + dy;
    BitBlt(memory_, area.left, to, area.Width(), height, memory_, area.left, from, SRCCOPY);
    Changed({area.left, area.top, area.right, area.bottom});
    display::ForgetPreviousPaint();
}

HWND DocumentView::BarOf(platform::ScrollBar bar) const
{
    const text::WindowHandle h =
        bar == platform::ScrollBar::Vertical ? record_->verticalScroll : record_->horizontalScroll;
    return reinterpret_cast<HWND>(h);
}

std::pair<HWND, int> DocumentView::ScrollBarOf(platform::ScrollBar bar) const
{
    if (ownScrollBars_) {
        return {hwnd_, bar == platform::ScrollBar::Vertical ? SB_VERT : SB_HORZ};
    }
    return {BarOf(bar), SB_CTL};
}

// A scroll bar is set (and drawn again) only when its range or position changes: the display
// sets them after every update, and each redraw of a bar costs more than the text's.
void DocumentView::SetScrollRange(platform::ScrollBar bar, int minimum, int maximum)
{
    const auto [h, code] = ScrollBarOf(bar);
    int low = 0, high = 0;
    // A null handle means the bar control doesn't exist, and a failed query counts as a change, so
    // the range is set then too.
    if (h && (!GetScrollRange(h, code, &low, &high) || low != minimum || high != maximum)) {
        ::SetScrollRange(h, code, minimum, maximum, TRUE);
    }
}

void DocumentView::SetScrollPosition(platform::ScrollBar bar, int position)
{
    const auto [h, code] = ScrollBarOf(bar);
    if (h && GetScrollPos(h, code) != position) {
        ::SetScrollPos(h, code, position, TRUE);
    }
}

void DocumentView::CreateCaret(int width, int height)
{
    ::CreateCaret(hwnd_, nullptr, std::max(width, 1), std::max(height, 1));
    ::ShowCaret(hwnd_);
    caret_ = true;
}

void DocumentView::PlaceCaret(int x, int y)
{
    if (caret_) {
        SetCaretPos(x, y);
    }
}

// The painter draws into the memory bitmap, never on the window, so the caret on the window
// stays while rows are painted; the copies to the window hide it (ScreenCaret).
void DocumentView::HideCaret() {}

void DocumentView::ShowCaret() {}

void DocumentView::ScreenCaret(bool show)
{
    // Windows counts hide calls on a caret, so each call with false needs one with true after it,
    // or the caret stays hidden.
    if (caret_ && show) {
        ::ShowCaret(hwnd_);
    } else if (caret_) {
        ::HideCaret(hwnd_);
    }
}

void DocumentView::DestroyCaret()
{
    // The system call destroys whatever caret the thread has, so a view that made none must not
    // reach it.
    if (caret_) {
        ::DestroyCaret();
        caret_ = false;
    }
}

bool DocumentView::HasFocus()
{
    return GetFocus() == hwnd_;
}

void DocumentView::Invalidate()
{
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void DocumentView::Validate(const platform::PixelRect& rect)
{
    const RECT r{rect.left, rect.top, rect.right, rect.bottom};
    ValidateRect(hwnd_, &r);
}

void DocumentView::Changed(const RECT& part)
{
    if (part.left >= part.right || part.top >= part.bottom) {
        return;
    }
    // An empty changed_ is replaced, not joined. After that the two grow into one bounding box:
    // {0,0,10,16} and {0,32,10,48} give {0,0,10,48}, including the unchanged gap.
    if (changed_.left >= changed_.right) {
        changed_ = part;
        return;
    }
    UnionRect(&changed_, &changed_, &part);
}

void DocumentView::Flush()
{
    // A hidden window keeps its changed_ rectangle, so the pending part is copied by a later Flush
    // once the window is visible.
    if (changed_.left >= changed_.right || !bitmap_ || !IsWindowVisible(hwnd_)) {
        return;
    }
    HDC dc = GetDC(hwnd_);
    if (!dc) {
        return;
    }
    // Only the part that changed goes to the window.
    const RECT& r = changed_;
    ScreenCaret(false);
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory_, r.left, r.top, SRCCOPY);
    ScreenCaret(true);
    ReleaseDC(hwnd_, dc);
    changed_ = {0, 0, 0, 0};
}

void DocumentView::UpdateNow()
{
    Flush();
    UpdateWindow(hwnd_);
}

void DocumentView::PostLineMessage(unsigned message, std::int32_t line)
{
    // The line travels in lParam, where ChildProc reads it for kLayoutMessage. Posting lets the
    // caller finish its own update first.
    PostMessageA(hwnd_, message, 0, static_cast<LPARAM>(line));
}

void DocumentView::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    const int n = record_ ? record_->number : 0;
    // A window shown in a view control is drawn there only: this window keeps its last picture.
    const bool drawnHere = record_ && record_->child == reinterpret_cast<text::WindowHandle>(hwnd_);
    // EnsureBitmap is tested last, so a window drawn elsewhere doesn't have its last picture wiped
    // by a resize. BeginPaint and EndPaint still run as a pair here, because an unvalidated window
    // would get WM_PAINT again and again.
    if (n == 0 || !drawnHere || !dc || !EnsureBitmap()) {
        if (dc && bitmap_) {
            BitBlt(dc, 0, 0, width_, height_, memory_, 0, 0, SRCCOPY);
        }
        EndPaint(hwnd_, &ps);
        return;
    }
    platform::Surface* surface = GetSurface();
    if (surface && record_->metricsChanged && display::ComputeMetrics(*record_, surface) &&
        HasFocus()) {
        // A new cell size gives the caret a new size.
        display::CreateTextCaret(n);
    }
    const RECT& r = ps.rcPaint;
    const bool empty = r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
    if (surface && !empty && record_->charHeight > 0) {
        const runtime::SettingScope refresh(runtime::SettingId::REFRESH, 1);
        // What lies below the last whole row is not a row the painter draws.
        const int rowsBottom = record_->visibleRows * record_->charHeight;
        if (rowsBottom < height_) {
            const RECT below{0, rowsBottom, width_, height_};
            FillRect(memory_, &below, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        }
        display::ForgetPreviousPaint();
        // The bottom of the paint rectangle is exclusive, hence the minus one. With 16-pixel rows,
        // a rectangle from 20 to 48 gives first 20 / 16 + 1 = 2 and last 47 / 16 + 1 = 3.
        const int first = std::max<int>(r.top, 0) / record_->charHeight + 1;
        const int last = std::max<int>(r.bottom - 1, 0) / record_->charHeight + 1;
        display::PaintRows(n, surface, first, last, false);
    }
    if (surface) {
        ReleaseSurface(surface);
    }
    ScreenCaret(false);
    BitBlt(dc, 0, 0, width_, height_, memory_, 0, 0, SRCCOPY);
    ScreenCaret(true);
    changed_ = {0, 0, 0, 0};
    EndPaint(hwnd_, &ps);
}

} // namespace kov::shell::win32
