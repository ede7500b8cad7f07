// The window procedure of the view control: a document window's text area (DocumentView) on a
// child window of a dialog, driven by the portable view of the display.
#include "engine/shell/win32/view_control.h"

#include <memory>
#include <new>
#include <string>

#include "engine/display/caret.h"
#include "engine/display/metrics.h"
#include "engine/display/view_box.h"
#include "engine/settings/engine_values.h"
#include "engine/shell/win32/dialog_services.h"
#include "engine/shell/win32/document_view.h"
#include "engine/shell/win32/shell_win32.h"
#include "engine/text/buffer_record.h"
#include "engine/text/window_table.h"

namespace kov::shell::win32 {
namespace {

// Lets a dialog show one of the engine's text windows in a child window. CreateViewControl checks
// the window number and passes it through the creation parameter to ViewProc, which hangs a
// heap-allocated ViewControl on the window and frees it at WM_NCDESTROY. Mouse, key and scroll
// messages go to the ViewBox functions, which work on the portable state, while painting goes to
// the DocumentView. The text window can disappear while the control lives, so its record is looked
// up by number at each use. RegisterViewControlClass has to succeed before the first control is
// created.
constexpr char kViewClass[] = "KovViewBox";
// The window-extra value once the state is gone.
constexpr LONG_PTR kGone = -1;
// ERROR_LEVEL for a view of a window that does not exist.
constexpr std::uint16_t kBadWindowNumber = 1100;

// What a view keeps: the portable view state and the text area the painter draws on.
struct ViewControl
{
    display::ViewBoxState state;
    // Null until Create has attached the state, and null again once Paint finds the record gone.
    std::unique_ptr<DocumentView> area;
};

// The slot holds 0 before WM_NCCREATE has stored a state and kGone after Destroy; neither may be
// dereferenced, so both give null.
ViewControl* StateOf(HWND hwnd)
{
    const LONG_PTR value = GetWindowLongPtrA(hwnd, 0);
    return value == 0 || value == kGone ? nullptr : reinterpret_cast<ViewControl*>(value);
}

bool IsViewControl(HWND hwnd)
{
    // One byte more than the name needs, so that a longer class name cut to fit cannot pass for
    // this one: "KovViewBoxes" arrives as "KovViewBoxe" and differs, whereas a buffer of exactly
    // the name's size would cut it to "KovViewBox".
    char name[sizeof kViewClass + 1] = {};
    return hwnd && IsWindow(hwnd) && GetClassNameA(hwnd, name, sizeof name) > 0 &&
           std::string_view(name) == kViewClass;
}

// The record the view shows, or null when that window is gone.
text::WindowRecord* RecordOf(const ViewControl& view)
{
    const int n = display::ViewBoxWindow(view.state);
    return n ? text::Window(n) : nullptr;
}

// The sibling frame around the view, and the view itself moved inside it.
void FrameTheView(HWND hwnd)
{
    HWND parent = GetParent(hwnd);
    RECT r{};
    GetWindowRect(hwnd, &r);
    // GetWindowRect answers in screen coordinates, but a child is placed in its parent's client
    // coordinates; the rectangle is converted as two points.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // A dialog control: with 3-D controls on, the 3-D library draws it too.
    CreateKovControl("STATIC", "", SS_BLACKFRAME, r.left, r.top, width, height, parent, 0,
                     Shell().instance, false);
    // One pixel is given up on each side for the frame: a 100 by 50 view at (10, 20) becomes 98 by
    // 48 at (11, 21). The max keeps a tiny view from getting a negative size.
    MoveWindow(hwnd, r.left + 1, r.top + 1, std::max(width - 2, 0), std::max(height - 2, 0), FALSE);
}

// The engine's text font on a device context of the view, as the painter will select it.
void CheckFont(HWND hwnd)
{
    // Only a trial: the font is selected and the previous object put back at once. A failure, or a
    // missing font, shows the warning but does not stop the creation.
    HDC dc = GetDC(hwnd);
    HGDIOBJ previous =
        dc && Shell().fonts.normal ? SelectObject(dc, Shell().fonts.normal) : nullptr;
    if (!previous) {
        MessageBoxA(Shell().frame, "Select Object 10 = 0", "WARNING", MB_ICONWARNING);
    } else {
        SelectObject(dc, previous);
    }
    if (dc) {
        ReleaseDC(hwnd, dc);
    }
}

LRESULT Create(HWND hwnd, ViewControl& view, const CREATESTRUCTA& create)
{
    const int window = LOWORD(reinterpret_cast<UINT_PTR>(create.lpCreateParams));
    FrameTheView(hwnd);
    if (!display::AttachViewBox(view.state, window,
                                reinterpret_cast<platform::WindowHandle>(hwnd))) {
        // Windows answers -1 from WM_CREATE by destroying the window, so the state is still freed
        // by Destroy through WM_NCDESTROY.
        return -1;
    }
    view.area = std::make_unique<DocumentView>(hwnd, text::Window(window), true);
    CheckFont(hwnd);
    return 0;
}

void Destroy(HWND hwnd, ViewControl* view)
{
    if (view) {
        if (view->state.dragging) {
            KillTimer(hwnd, kViewMouseTimer);
        }
        // Detaching needs the state, so it comes before the delete, which also frees the text
        // area.
        display::DetachViewBox(view->state);
        delete view;
    }
    // From here on ViewProc answers 0 to any further message instead of reaching for the freed
    // state.
    SetWindowLongPtrA(hwnd, 0, kGone);
}

// WM_PAINT: as a document window paints; a view whose window is gone shows white.
void Paint(HWND hwnd, ViewControl& view)
{
    if (view.area && RecordOf(view)) {
        view.area->Paint();
        return;
    }
    // Dropping the area makes the change permanent: later paints come straight here, even if a
    // record with the same number appears again.
    view.area.reset();
    PAINTSTRUCT ps;
    if (HDC dc = BeginPaint(hwnd, &ps)) {
        FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    EndPaint(hwnd, &ps);
}

void Remeasure(ViewControl& view)
{
    if (text::WindowRecord* w = RecordOf(view)) {
        w->repaintAll = 1;
        if (!display::ComputeMetrics(*w, nullptr)) {
            // Keeps the metrics marked as stale when they could not be computed, so that
            // WM_SETFOCUS tries again.
            w->metricsChanged = 1;
        }
    }
}

bool KeyOf(WPARAM vk, display::ViewKey& key)
{
    switch (vk) {
    case VK_UP:
        key = display::ViewKey::Up;
        return true;
    case VK_DOWN:
        key = display::ViewKey::Down;
        return true;
    case VK_HOME:
        key = display::ViewKey::Home;
        return true;
    case VK_END:
        key = display::ViewKey::End;
        return true;
    case VK_PRIOR:
        key = display::ViewKey::PageUp;
        return true;
    case VK_NEXT:
        key = display::ViewKey::PageDown;
        return true;
    case VK_LEFT:
        key = display::ViewKey::Left;
        return true;
    case VK_RIGHT:
        key = display::ViewKey::Right;
        return true;
    default:
        return false;
    }
}

int X(LPARAM lParam)
{
    // The cast keeps the sign. With the mouse captured, the pointer can be left of the view: a low
    // word of 0xFFFB means -5, not 65531.
    return static_cast<short>(LOWORD(lParam));
}
int Y(LPARAM lParam)
{
    return static_cast<short>(HIWORD(lParam));
}

LRESULT CALLBACK ViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The state has to be in the slot before WM_CREATE arrives, as Create fills it. Returning
    // FALSE makes CreateWindowExA fail and give null.
    if (message == WM_NCCREATE) {
        auto* view = new (std::nothrow) ViewControl;
        if (!view) {
            return FALSE;
        }
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(view));
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    if (GetWindowLongPtrA(hwnd, 0) == kGone) {
        return 0;
    }
    ViewControl* view = StateOf(hwnd);
    if (!view) {
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    switch (message) {
    case WM_CREATE:
        return Create(hwnd, *view, *reinterpret_cast<const CREATESTRUCTA*>(lParam));
    case WM_NCDESTROY:
        Destroy(hwnd, view);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_PAINT:
        Paint(hwnd, *view);
        return 0;
    case WM_ERASEBKGND:
        // Claims the erasing as done, since WM_PAINT covers the background; erasing first would
        // flicker.
        return 1;
    case WM_SETFOCUS:
        if (text::WindowRecord* w = RecordOf(*view)) {
            if (w->metricsChanged || w->charHeight <= 0) {
                (void)display::ComputeMetrics(*w, nullptr);
            }
            display::CreateTextCaret(w->number);
        }
        return 0;
    case WM_KILLFOCUS:
        if (view->area) {
            view->area->DestroyCaret();
        }
        return 0;
    case WM_SIZE:
        Remeasure(*view);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_SETFONT:
        // The font handle sent is ignored: the view uses the engine's text font, which WM_GETFONT
        // reports too.
        Remeasure(*view);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(Shell().fonts.normal);
    case WM_GETDLGCODE:
        // Without this answer, a dialog's keyboard handling would take the arrow keys to move
        // between controls.
        return DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    case WM_LBUTTONDOWN:
        if (GetFocus() != hwnd) {
            SetFocus(hwnd);
        }
        SetTimer(hwnd, kViewMouseTimer, 55, nullptr);
        // Capture keeps the moves and the button release coming when the pointer leaves the view,
        // and the timer keeps ViewBoxTimer running while the mouse is still. WM_LBUTTONUP ends
        // both.
        SetCapture(hwnd);
        display::ViewBoxMouseDown(view->state, X(lParam), Y(lParam));
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_MOUSEMOVE:
        display::ViewBoxMouseMove(view->state, X(lParam), Y(lParam));
        return 0;
    case WM_TIMER:
        if (wParam == kViewMouseTimer) {
            display::ViewBoxTimer(view->state);
        }
        return 0;
    case WM_LBUTTONUP:
        display::ViewBoxMouseUp(view->state);
        ReleaseCapture();
        KillTimer(hwnd, kViewMouseTimer);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_KEYDOWN: {
        display::ViewKey key{};
        if (KeyOf(wParam, key)) {
            display::ViewBoxKey(view->state, key, GetKeyState(VK_CONTROL) < 0);
        }
        return 0;
    }
    case WM_VSCROLL:
        display::ViewBoxVerticalScroll(view->state, LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_HSCROLL:
        display::ViewBoxHorizontalScroll(view->state, LOWORD(wParam), HIWORD(wParam));
        return DefWindowProcA(hwnd, message, wParam, lParam);
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

} // namespace

bool RegisterViewControlClass()
{
    WNDCLASSA view{};
    view.style = CS_VREDRAW | CS_HREDRAW;
    view.lpfnWndProc = &ViewProc;
    // Room for the state pointer at index 0. Windows clears it to zero, which StateOf reads as no
    // state yet.
    view.cbWndExtra = sizeof(LONG_PTR);
    view.hInstance = Shell().instance;
    view.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    view.lpszClassName = kViewClass;
    WNDCLASSA existing{};
    // A class that is already registered counts as success, so repeated calls are harmless.
    return GetClassInfoA(view.hInstance, kViewClass, &existing) || RegisterClassA(&view);
}

HWND CreateViewControl(const platform::ListRequest& request)
{
    // Only the low 16 bits count, as in Create: 0x10003 means window 3, and 0x10000 becomes 0 and
    // is refused.
    const int window = request.window & 0xFFFF;
    const text::WindowRecord* shown = window >= 1 ? text::Window(window) : nullptr;
    if (!shown || !shown->buffer) {
        runtime::Values().errorLevel = kBadWindowNumber;
        return nullptr;
    }
    HWND parent = reinterpret_cast<HWND>(request.parent);
    if (!parent || !IsWindow(parent)) {
        // Unlike a bad window number, a missing parent leaves the error level untouched.
        return nullptr;
    }
    const std::string name(request.name);
    // WS_CHILD is forced because only for a child window is the menu argument taken as the control
    // id.
    const auto style = static_cast<DWORD>(request.style) | WS_CHILD;
    return CreateWindowExA(
        0, kViewClass, name.c_str(), style, request.x, request.y, request.width, request.height,
        parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(request.id & 0xFFFF)),
        Shell().instance, reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(window)));
}

// Accepts any handle and gives null unless it is a view whose record still exists. The view keeps
// ownership of the result, which dies with the control or when Paint drops the area, so callers
// should ask again rather than store it.
platform::ViewWindow* ViewControlOf(platform::WindowHandle handle)
{
    HWND hwnd = reinterpret_cast<HWND>(handle);
    if (!IsViewControl(hwnd)) {
        return nullptr;
    }
    ViewControl* view = StateOf(hwnd);
    return view && RecordOf(*view) ? view->area.get() : nullptr;
}

} // namespace kov::shell::win32
