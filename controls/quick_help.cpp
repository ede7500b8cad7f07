// The quick-help popup: a borderless topmost window with a rounded light-yellow frame that shows
// a one-line hint next to a toolbox button, closed by its owner with message 1025.
#include <windows.h>

#include <cstring>

#include "controls/kovtools.h"
#include "controls/library.h"

namespace kov::controls {
namespace {

constexpr const char* kClassName = "KOQHelpPopup";
constexpr int kBand = 4; // the non-client band on each side
constexpr COLORREF kFill = RGB(255, 255, 128);

HFONT CreateHintFont()
{
    return CreateFontA(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, "Arial");
}

// The size of `text` in the hint font on one line with word breaks, at most two thirds of the
// screen wide (a word longer than that is broken too).
SIZE MeasureText(HWND window, const char* text)
{
    HDC dc = GetDC(window);
    HFONT font = CreateHintFont();
    HGDIOBJ old = SelectObject(dc, font);
    RECT rect{0, 0, GetSystemMetrics(SM_CXSCREEN) * 2 / 3, 0};
    const int widest = rect.right;
    DrawTextA(dc, text, -1, &rect, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    if (rect.right > widest) {
        rect.right = widest;
    }
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(window, dc);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// Where the popup goes for the toolbox's layout code, kept on the screen.
POINT Place(LONG layout, LONG x, LONG itemTop, LONG itemBottom, LONG itemWidth, SIZE size)
{
    const int w = size.cx;
    const int h = size.cy;
    const int half = itemWidth / 2;
    POINT at{};
    switch (layout) {
    case 45:
        at = POINT{x, itemTop - h / 5 - h};
        break;
    case 77:
        at = POINT{x - w - half - 4, itemBottom - h / 4};
        break;
    case 141:
        at = POINT{x + half + 10, itemBottom - h / 4};
        break;
    default: // 2, 29, 8192
        at = POINT{x + 10, itemBottom + h / 3};
        break;
    }
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (at.x + w > screenWidth) {
        at.x = screenWidth - w;
    }
    if (at.x < 0) {
        at.x = 0;
    }
    if (at.y + h > screenHeight) {
        at.y = screenHeight - h;
    }
    return at;
}

void PaintFrame(HWND window)
{
    HDC dc = GetWindowDC(window);
    RECT rect{};
    GetWindowRect(window, &rect);
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    // The band around the client area first, in the background's place, then the frame.
    HBRUSH clear = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    RECT all{0, 0, w, h};
    FillRect(dc, &all, clear);
    DeleteObject(clear);
    HPEN pen = CreatePen(PS_INSIDEFRAME, 1, RGB(0, 0, 0));
    HBRUSH fill = CreateSolidBrush(kFill);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    RoundRect(dc, 0, 2, w - 1, h, h / 3, h / 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(fill);
    ReleaseDC(window, dc);
}

void PaintText(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    char text[1024];
    GetWindowTextA(window, text, sizeof text);
    RECT client{};
    GetClientRect(window, &client);
    HFONT font = CreateHintFont();
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextA(dc, text, -1, &client, DT_WORDBREAK | DT_EDITCONTROL | DT_NOCLIP | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(font);
    EndPaint(window, &ps);
}

} // namespace

bool RegisterPopupClass(HINSTANCE module)
{
    return RegisterControlClass(module, kClassName, &QHELPPOPUPWNDPROC,
                                CS_HREDRAW | CS_VREDRAW | CS_SAVEBITS, nullptr);
}

} // namespace kov::controls

using namespace kov::controls;

extern "C" LRESULT WINAPI QHELPPOPUPWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCALCSIZE:
        if (lParam != 0) {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            InflateRect(rect, -kBand, -kBand);
        }
        return 0;
    case WM_NCPAINT:
        PaintFrame(window);
        return 0;
    case WM_ERASEBKGND: {
        // The class has no background brush: the inside of the frame is its fill colour.
        RECT client{};
        GetClientRect(window, &client);
        HBRUSH fill = CreateSolidBrush(kFill);
        FillRect(reinterpret_cast<HDC>(wParam), &client, fill);
        DeleteObject(fill);
        return 1;
    }
    case WM_PAINT:
        PaintText(window);
        return 0;
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case kClosePopupMessage:
        DestroyWindow(window);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

extern "C" HWND WINAPI QHELPPOPUP(HWND owner, LONG x, LONG itemTop, LONG itemBottom, LONG layout,
                                  LONG itemWidth, LPCSTR text, LPCSTR)
{
    if (owner != nullptr && !IsWindow(owner)) {
        return nullptr;
    }
    const char* title = text != nullptr ? text : "";
    HWND window = CreateWindowExA(WS_EX_TOPMOST, kClassName, title, WS_POPUP | WS_CLIPSIBLINGS, 0,
                                  0, 0, 0, owner, nullptr, Module(), nullptr);
    if (window == nullptr) {
        return nullptr;
    }
    SIZE size = MeasureText(window, title);
    size.cx += 2 * kBand;
    size.cy += 2 * kBand;
    const POINT at = Place(layout, x, itemTop, itemBottom, itemWidth, size);
    SetWindowWord(window, 0, static_cast<WORD>(x));
    SetWindowWord(window, 2, static_cast<WORD>(itemBottom));
    SetWindowPos(window, HWND_TOPMOST, at.x, at.y, size.cx, size.cy,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(window);
    return window;
}
