// Document windows (KovChild): creation when a window record is first shown, the child
// controls along the bottom and right edges, painting, focus and caret, keys, mouse and scroll
// bars; the per-window status strip (KovMDIStat); and the caption.
#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "engine/display/caret.h"
#include "engine/display/display_state.h"
#include "engine/display/metrics.h"
#include "engine/display/mouse.h"
#include "engine/display/scrolling.h"
#include "engine/display/update_cycle.h"
#include "engine/runtime/keys/key_dispatch.h"
#include "engine/runtime/runtime.h"
#include "engine/shell/builtins/shell_loop.h"
#include "engine/shell/engine.h"
#include "engine/shell/engine_calls.h"
#include "engine/shell/win32/bitmap_drawing.h"
#include "engine/shell/win32/document_view.h"
#include "engine/shell/win32/engine_wiring.h"
#include "engine/shell/win32/shell_win32.h"
#include "engine/text/buffer_record.h"
#include "engine/text/window_table.h"

namespace kov::shell::win32 {
namespace {

// Connects window records to their MDI child windows and turns Windows messages into display calls
// and macro lines. ShowRecord creates or shows a record's window; ChildProc then ties the record,
// a DocumentView held in Views() and four child controls together during WM_NCCREATE, and unties
// them in WM_NCDESTROY. Input goes to the display or the macros, which draw into the view's
// bitmap, and FlushViews brings the result to the screen with the strips and the caret. A record
// can outlive its window, and DropOrphanViews handles windows whose record has gone.
constexpr UINT_PTR kMouseTimer = 1;
// The window event macro's event codes (and mask bits) of activation and deactivation.
constexpr std::uint16_t kEventActivated = 32;
constexpr std::uint16_t kEventDeactivated = 64;
// Drawing, layout and hit testing of the strip share these two measures, so a change moves the
// picture and the click areas together.
constexpr int kStripBorder = 1;
constexpr int kStripMargin = 2;

// Owns the views. An entry is added in WM_NCCREATE and erased in WM_NCDESTROY, so a DocumentView
// pointer must not be kept across a call that may destroy its window.
std::map<HWND, std::unique_ptr<DocumentView>>& Views()
{
    static std::map<HWND, std::unique_ptr<DocumentView>> views;
    return views;
}

DocumentView* ViewOfHandle(HWND hwnd)
{
    auto it = Views().find(hwnd);
    return it == Views().end() ? nullptr : it->second.get();
}

// Compares addresses without reading through the pointer, so it may be asked about a record that
// has already been freed. Slot 0 is searched as well.
bool RecordExists(const text::WindowRecord* record)
{
    const text::WindowTable& table = text::Windows();
    for (int n = 0; n <= table.count; ++n) {
        if (table.windows[std::size_t(n)] == record) {
            return true;
        }
    }
    return false;
}

// The layout of a status strip: the label field and the two bitmap slots.
struct StripLayout
{
    text::WindowRecord* record = nullptr;
    // Label width plus a margin on both sides; the x positions that follow are in strip client
    // pixels.
    int textWidth = 0;
    int firstX = 0;
    int firstWidth = 0;
    int secondX = 0;
    int secondWidth = 0;
    int totalWidth = 0;
    // The states the bitmaps were last drawn for.
    int drawnState = -1;
    bool drawnLinked = false;
    // The label the layout was measured for.
    std::string measuredLabel;
};

// The buffer's state as the first slot shows it: 2 read-only, 1 modified, 0 neither.
int FirstSlotState(const text::WindowRecord& w)
{
    if (!w.buffer) {
        return 0;
    }
    // Read-only wins: a buffer that is both read-only and changed gives 2.
    return w.buffer->readOnly ? 2 : w.buffer->changed ? 1 : 0;
}

bool Linked(const text::WindowRecord& w)
{
    return w.buffer && w.buffer->linkCount > 0;
}

// Window slot 0 holds the layout pointer, 0 before it is stored and -1 once it is deleted; both
// give null here.
StripLayout* LayoutOf(HWND strip)
{
    const LONG_PTR value = GetWindowLongPtrA(strip, 0);
    return value == -1 ? nullptr : reinterpret_cast<StripLayout*>(value);
}

void ComputeStripLayout(HWND strip, StripLayout& layout)
{
    HDC dc = GetDC(strip);
    SIZE w{}, label{};
    if (dc) {
        // The label must be measured in the font PaintStrip draws it with, or the field would not
        // fit the text.
        HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        GetTextExtentPoint32A(dc, "W", 1, &w);
        const std::string& name = layout.record ? layout.record->name : std::string();
        GetTextExtentPoint32A(dc, name.c_str(), static_cast<int>(name.size()), &label);
        SelectObject(dc, old);
        ReleaseDC(strip, dc);
    }
    // The width of a W is the least field width, so an unnamed window still has a label area to
    // click. Without a DC both sizes are 0 and just the margins remain.
    layout.textWidth = std::max(w.cx, label.cx) + 2 * kStripMargin;
    layout.measuredLabel = layout.record ? layout.record->name : std::string();
    // The 2 leaves room for the divider's two lines. A 40-pixel label gives textWidth 44, divider
    // lines at x 45 and 46, and firstX 47; with bitmaps 12 wide, secondX is 59 and totalWidth 72.
    layout.firstX = layout.textWidth + kStripBorder + 2;
    const StateBitmaps& bitmaps = Shell().stateBitmaps;
    layout.firstWidth = BitmapSize(bitmaps.changed).cx;
    layout.secondX = layout.firstX + layout.firstWidth;
    layout.secondWidth = BitmapSize(bitmaps.linked).cx;
    layout.totalWidth = layout.secondX + layout.secondWidth + 1;
}

// The state bitmaps in their slots, centred on the strip's middle, their face colour (entry 8)
// the button face.
void DrawStateBitmaps(HDC dc, StripLayout& layout, int height)
{
    const StateBitmaps& bitmaps = Shell().stateBitmaps;
    const int state = FirstSlotState(*layout.record);
    const bool linked = Linked(*layout.record);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const int middle = height / 2;
    // State 0 has no bitmap; the slot then shows the button face that PaintStrip has just filled
    // in.
    const BITMAPINFO* first = state == 2   ? bitmaps.readOnly
                              : state == 1 ? bitmaps.changed
                                           : nullptr;
    if (first) {
        DrawRecolouredBitmap(dc, first, layout.firstX, middle, kCentreVertically, 8, face);
    }
    if (linked && bitmaps.linked) {
        DrawRecolouredBitmap(dc, bitmaps.linked, layout.secondX, middle, kCentreVertically, 8,
                             face);
    }
    // Remembered so that RefreshStateBitmaps repaints only after a real change.
    layout.drawnState = state;
    layout.drawnLinked = linked;
}

void PaintStrip(HWND strip, StripLayout& layout)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(strip, &ps);
    RECT r{};
    GetClientRect(strip, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    // Shadow on the top and left and highlight on the bottom and right make the strip look sunken;
    // the divider pairs one line of each colour.
    HGDIOBJ old = SelectObject(dc, shadow);
    MoveToEx(dc, 0, r.bottom - 1, nullptr);
    LineTo(dc, 0, 0);
    LineTo(dc, r.right, 0);
    const int divider = kStripBorder + layout.textWidth;
    MoveToEx(dc, divider + 1, kStripBorder, nullptr);
    LineTo(dc, divider + 1, r.bottom);
    SelectObject(dc, light);
    MoveToEx(dc, divider, kStripBorder, nullptr);
    LineTo(dc, divider, r.bottom);
    MoveToEx(dc, 1, r.bottom - 1, nullptr);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.right - 1, 0);
    // The pens must be out of the DC before they are deleted.
    SelectObject(dc, old);
    DeleteObject(shadow);
    DeleteObject(light);
    if (layout.record) {
        HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        const RECT clip{kStripBorder, kStripBorder, kStripBorder + layout.textWidth,
                        r.bottom - kStripBorder};
        const std::string& name = layout.record->name;
        ExtTextOutA(dc, kStripBorder + kStripMargin, kStripBorder, ETO_CLIPPED | ETO_OPAQUE, &clip,
                    name.c_str(), static_cast<UINT>(name.size()), nullptr);
        SelectObject(dc, oldFont);
        DrawStateBitmaps(dc, layout, r.bottom);
    }
    EndPaint(strip, &ps);
}

void StripClick(HWND strip, WPARAM keys, LPARAM lParam)
{
    const StripLayout* layout = LayoutOf(strip);
    if (!layout) {
        return;
    }
    RECT r{};
    GetClientRect(strip, &r);
    // The coordinates are signed 16-bit values, so they are widened through short.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    if (y < kStripBorder || y > r.bottom - kStripBorder) {
        return;
    }
    // The code joins the mouse message's key bits with 0x20 for the label or 0x40 for the bitmaps.
    // A plain left click on the label gives 1 + 32 = 33; a right click with Shift on the bitmaps
    // gives 2 + 4 + 64 = 70.
    int code = static_cast<int>(keys & 0x1F);
    if (x >= kStripBorder && x <= kStripBorder + layout->textWidth) {
        code += 0x20;
    } else if (x >= layout->firstX &&
               x <= layout->firstX + layout->firstWidth + layout->secondWidth) {
        code += 0x40;
    } else {
        return;
    }
    RunLine(std::string(calls::kStatusOpPrefix) + std::to_string(code));
}

// Places the scroll bars, the size box and the strip along the bottom and right edges.
void LayOutChildControls(text::WindowRecord& w, HWND hwnd)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    const int v = GetSystemMetrics(SM_CXVSCROLL);
    const int h = GetSystemMetrics(SM_CYHSCROLL);
    HWND strip = reinterpret_cast<HWND>(w.statusStrip);
    // Without a strip the width is 0 and the horizontal bar starts at the left edge.
    const StripLayout* layout = strip ? LayoutOf(strip) : nullptr;
    const int s = layout ? layout->totalWidth : 0;
    HDWP batch = BeginDeferWindowPos(4);
    // DeferWindowPos returns null when it fails, and the batch is then lost; the remaining calls
    // and EndDeferWindowPos must be skipped. Sizes are held at 0 or more for windows smaller than
    // their controls.
    const auto place = [&batch](text::WindowHandle control, int x, int y, int width, int height) {
        if (batch && control) {
            batch = DeferWindowPos(batch, reinterpret_cast<HWND>(control), nullptr, x, y,
                                   std::max(width, 0), std::max(height, 0), SWP_NOZORDER);
        }
    };
    place(w.sizeBox, r.right - v, r.bottom - h, v, h);
    // The bars run one pixel into the size box so that their borders coincide. In a 400 by 300
    // client area with 17-pixel bars and a 72-pixel strip, the vertical bar is 284 high and the
    // horizontal one runs from 72 for 312 pixels, to 384, while the size box starts at 383.
    place(w.verticalScroll, r.right - v, r.top, v, r.bottom - r.top - h + 1);
    place(w.horizontalScroll, r.left + s, r.bottom - h, r.right - r.left - s - v + 1, h);
    place(w.statusStrip, r.left, r.bottom - h, s, h);
    if (batch) {
        EndDeferWindowPos(batch);
    }
}

// Creates the three scroll bars and the strip; false (after destroying what was made) when
// one could not be created.
bool CreateChildControls(HWND hwnd, text::WindowRecord& w)
{
    const DWORD style = WS_CHILD | WS_VISIBLE;
    HINSTANCE instance = Shell().instance;
    // The controls are created with no size; LayOutChildControls places them when WM_SIZE arrives.
    HWND horizontal = CreateWindowA("SCROLLBAR", "", style | SBS_HORZ, 0, 0, 0, 0, hwnd, nullptr,
                                    instance, nullptr);
    HWND vertical = CreateWindowA("SCROLLBAR", "", style | SBS_VERT, 0, 0, 0, 0, hwnd, nullptr,
                                  instance, nullptr);
    HWND sizeBox = CreateWindowA("SCROLLBAR", "", style | SBS_SIZEBOX, 0, 0, 0, 0, hwnd, nullptr,
                                 instance, nullptr);
    // The strip takes ownership: StripProc stores the pointer in WM_NCCREATE and deletes it in
    // WM_NCDESTROY.
    auto* layout = new StripLayout{};
    layout->record = &w;
    HWND strip =
        (horizontal && vertical && sizeBox)
            ? CreateWindowA("KovMDIStat", "", style, 0, 0, 0, 0, hwnd, nullptr, instance, layout)
            : nullptr;
    if (!strip) {
        delete layout;
        for (HWND made : {horizontal, vertical, sizeBox}) {
            if (made) {
                DestroyWindow(made);
            }
        }
        return false;
    }
    // The record receives the handles only after everything exists, so a failed creation leaves it
    // unchanged.
    w.horizontalScroll = reinterpret_cast<text::WindowHandle>(horizontal);
    w.verticalScroll = reinterpret_cast<text::WindowHandle>(vertical);
    w.sizeBox = reinterpret_cast<text::WindowHandle>(sizeBox);
    w.statusStrip = reinterpret_cast<text::WindowHandle>(strip);
    return true;
}

// The message loop of a mouse gesture: events up to the button's release.
class MouseMessages final : public display::MouseEvents
{
public:
    explicit MouseMessages(HWND hwnd) : hwnd_(hwnd) {}
    // Returns the next event of the gesture and dispatches everything else, so painting and other
    // windows keep working while the button is down. Because of that, other handlers can run
    // between two events.
    bool Next(display::MouseEvent& event) override
    {
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            const bool ours = msg.hwnd == hwnd_;
            if (ours && msg.message == WM_MOUSEMOVE) {
                return Fill(event, display::MouseEvent::Kind::Move, msg);
            }
            if (ours && msg.message == WM_LBUTTONUP) {
                return Fill(event, display::MouseEvent::Kind::LeftUp, msg);
            }
            if (ours && msg.message == WM_RBUTTONDOWN) {
                return Fill(event, display::MouseEvent::Kind::RightDown, msg);
            }
            if (ours && msg.message == WM_TIMER && msg.wParam == kMouseTimer) {
                // A timer message carries no pointer position, so the current one is fetched and
                // packed the way a mouse message packs it, for Fill to read.
                POINT p{};
                GetCursorPos(&p);
                ScreenToClient(hwnd_, &p);
                msg.lParam = MAKELPARAM(p.x, p.y);
                return Fill(event, display::MouseEvent::Kind::Tick, msg);
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // The loop ends when WM_QUIT is taken from the queue. It is posted again so that the
        // enclosing message loop ends too, and false tells the gesture to stop.
        PostQuitMessage(0);
        return false;
    }

private:
    static bool Fill(display::MouseEvent& event, display::MouseEvent::Kind kind, const MSG& msg)
    {
        event.kind = kind;
        event.x = static_cast<short>(LOWORD(msg.lParam));
        event.y = static_cast<short>(HIWORD(msg.lParam));
        event.keyState = static_cast<int>(msg.wParam);
        // Mouse messages report Shift and Ctrl in wParam but not Alt, so Alt is asked for
        // separately.
        event.alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
        // Shows what the gesture drew for the previous event before it handles this one.
        FlushViews();
        return true;
    }
    HWND hwnd_;
};

// What a mouse gesture asks of the macros and the window.
class WindowGestures final : public display::GestureHost
{
public:
    explicit WindowGestures(HWND hwnd) : hwnd_(hwnd) {}
    void RunMacro(std::string_view line) override { RunLine(std::string(line)); }
    // With the mouse captured, moves and the button's release reach the window even outside its
    // area. The timer adds a Tick about every 55 ms while the pointer rests, so a gesture can go
    // on without movement.
    void Capture(bool on) override
    {
        if (on) {
            SetCapture(hwnd_);
            SetTimer(hwnd_, kMouseTimer, 55, nullptr);
        } else {
            KillTimer(hwnd_, kMouseTimer);
            ReleaseCapture();
        }
    }
    void SetMouseCursor(display::MouseCursor cursor) override
    {
        const LPCSTR shape = cursor == display::MouseCursor::Normal ? IDC_IBEAM : IDC_ARROW;
        SetCursor(LoadCursorA(nullptr, shape));
    }
    void ShowStatus(std::string_view text) override
    {
        WinShell& s = Shell();
        if (s.status && s.statusCalls.message) {
            // A string_view need not end in a null character, so the text is copied into a string
            // for the C-style call.
            s.statusCalls.message(s.status, std::string(text).c_str());
        }
    }
    // Kept in a macro global, not in this object, because a new WindowGestures is made for each
    // button press. Without a runtime the answer is 0.
    int LastBlockType() override
    {
        runtime::Runtime* rt = Shell().rt;
        if (!rt) {
            return 0;
        }
        return rt->globals.Find("@LAST_BLOCK_TYPE", runtime::GlobalType::Int).intValue;
    }
    void SetLastBlockType(int kind) override
    {
        if (runtime::Runtime* rt = Shell().rt) {
            rt->globals.SetInt("@LAST_BLOCK_TYPE", kind);
        }
    }

private:
    HWND hwnd_;
};

// Runs the whole gesture before returning: MouseButton pulls its events through MouseMessages
// until the gesture ends. Messages dispatched meanwhile can change windows, so nothing after that
// call uses w.
void MouseDown(HWND hwnd, text::WindowRecord& w, WPARAM keys, LPARAM lParam, int button)
{
    if (w.number == 0) {
        return;
    }
    // The clicked window becomes current before the gesture, since macros run by it act on the
    // current window.
    if (text::Windows().currentNumber != w.number) {
        text::SwitchToWindow(w.number);
    }
    int flags = button;
    if (keys & MK_SHIFT) {
        flags |= display::kShiftKey;
    }
    MouseMessages events(hwnd);
    WindowGestures gestures(hwnd);
    display::MouseButton(w.number, static_cast<short>(LOWORD(lParam)),
                         static_cast<short>(HIWORD(lParam)), flags, events, gestures);
    display::UpdateAllViews(display::UpdateKind::Full);
    FlushViews();
}

runtime::keys::KeyMessage CharMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    runtime::keys::KeyMessage k;
    k.kind = message == WM_SYSCHAR ? runtime::keys::KeyMessage::Kind::SysChar
                                   : runtime::keys::KeyMessage::Kind::Char;
    k.code = static_cast<std::uint8_t>(wParam);
    k.lParam = static_cast<std::int32_t>(lParam);
    k.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    k.ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // Bit 29 of lParam is the message's own record that Alt was down; either source is enough.
    k.alt = (GetKeyState(VK_MENU) & 0x8000) != 0 || (lParam & (1 << 29)) != 0;
    return k;
}

// Builds the window's caption from its buffer's file name.
std::string CaptionFor(const text::WindowRecord& w, HWND hwnd)
{
    const std::string file = w.buffer ? w.buffer->fileName : std::string();
    if (IsIconic(hwnd)) {
        // With no separator find_last_of returns npos, and adding 1 wraps to 0, so the whole name
        // is kept. For a window named A, C:\DOCS\README.TXT becomes A, a line break and
        // readme.txt.
        std::string name = file.substr(file.find_last_of("\\/:") + 1);
        CharLowerBuffA(name.data(), static_cast<DWORD>(name.size()));
        return w.name.empty() ? "\r\n" + name : w.name + "\r\n" + name;
    }
    return file;
}

// The strip of window w is drawn again when the buffer's modified, read-only or linked state
// differs from what its bitmaps show.
void RefreshStateBitmaps(text::WindowRecord* w)
{
    // Also covers the null record of a view that has lost its own.
    if (!w || !w->statusStrip || !w->child) {
        return;
    }
    HWND strip = reinterpret_cast<HWND>(w->statusStrip);
    StripLayout* layout = LayoutOf(strip);
    if (layout && layout->measuredLabel != w->name) {
        // A new label: the strip is measured and laid out again.
        ComputeStripLayout(strip, *layout);
        LayOutChildControls(*w, reinterpret_cast<HWND>(w->child));
        // The new width moves the slots, so the strip is marked as never drawn and the test below
        // repaints it.
        layout->drawnState = -1;
    }
    if (layout && (layout->drawnState != FirstSlotState(*w) || layout->drawnLinked != Linked(*w))) {
        InvalidateRect(strip, nullptr, FALSE);
        // Paints at once; DrawStateBitmaps stores the new states during this call, so the next
        // refresh finds nothing to do.
        UpdateWindow(strip);
    }
}

} // namespace

// Null for a window that isn't in Views() and for one whose record has gone.
text::WindowRecord* RecordOf(HWND child)
{
    DocumentView* view = ViewOfHandle(child);
    return view ? view->Record() : nullptr;
}

platform::ViewWindow* ViewOfChild(platform::WindowHandle child)
{
    return ViewOfHandle(reinterpret_cast<HWND>(child));
}

void SetViewMirror(int window, platform::Surface* mirror)
{
    const text::WindowRecord* w = text::Window(window);
    if (DocumentView* view = w ? ViewOfHandle(reinterpret_cast<HWND>(w->child)) : nullptr) {
        // GetSurface hands the mirror to the surface when it attaches, so a surface already in use
        // keeps the earlier one.
        view->mirror = mirror;
    }
}

// Brings the screen up to date after drawing: changed pixels first, then strips whose state
// differs, and the current window's caret last. Nothing called in the loop may add or erase views.
void FlushViews()
{
    for (auto& [hwnd, view] : Views()) {
        view->Flush();
        RefreshStateBitmaps(view->Record());
    }
    const int current = text::Windows().currentNumber;
    if (current != 0) {
        display::PlaceCaret(current);
    }
}

void DropOrphanViews()
{
    std::vector<HWND> orphans;
    for (auto& [hwnd, view] : Views()) {
        if (!RecordExists(view->Record())) {
            orphans.push_back(hwnd);
        }
    }
    // The handles were collected first because WM_MDIDESTROY leads to WM_NCDESTROY, which erases
    // from the map and would upset a loop over it.
    for (HWND hwnd : orphans) {
        // The record is gone: the window must not reach it any more.
        auto it = Views().find(hwnd);
        // A view with a null record sends ChildProc down its default branch, so the messages sent
        // during destruction don't touch the freed record.
        it->second.reset(new DocumentView(hwnd, nullptr));
        SetWindowLongPtrA(hwnd, 0, 0);
        SendMessageA(Shell().client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(hwnd), 0);
    }
}

void UpdateCaption(int window)
{
    text::WindowRecord* w = text::Window(window);
    if (!w || !w->child) {
        return;
    }
    HWND hwnd = reinterpret_cast<HWND>(w->child);
    SetWindowTextA(hwnd, CaptionFor(*w, hwnd).c_str());
}

namespace {

// Creates the KovChild of window record n with show code c (0 hidden, 1 normal, 2 minimised,
// 3 maximised).
void CreateDocumentWindow(text::WindowRecord& w, int code)
{
    WinShell& s = Shell();
    MDICREATESTRUCTA create{};
    create.szClass = "KovChild";
    create.szTitle = "?No-File?";
    create.hOwner = s.instance;
    create.x = CW_USEDEFAULT;
    create.y = CW_USEDEFAULT;
    // The division comes first, so the result is a multiple of 5: a client width of 1000 gives 166
    // * 5 = 830. A height of 700 gives 175 * 3 = 525.
    create.cx = std::max(s.clientWidth / 6 * 5, 100);
    create.cy = std::max(s.clientHeight / 4 * 3, 40);
    create.style = code == 2 ? WS_MINIMIZE : code == 3 ? WS_MAXIMIZE : 0;
    // ChildProc takes the record from here in WM_NCCREATE and sets w.child itself, so the handle
    // is in the record before WM_MDICREATE returns.
    create.lParam = reinterpret_cast<LPARAM>(&w);
    bool maximisedActive = false;
    if (code == 3) {
        BOOL maximised = FALSE;
        SendMessageA(s.client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised));
        maximisedActive = maximised != FALSE;
    }
    if (code == 0) {
        // Redrawing is off while the window is created and hidden, so it doesn't flash up.
        // Switching it on again paints nothing by itself, hence the invalidation afterwards.
        SendMessageA(s.client, WM_SETREDRAW, FALSE, 0);
        HWND made = reinterpret_cast<HWND>(
            SendMessageA(s.client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
        if (made) {
            ShowWindow(made, SW_HIDE);
        }
        SendMessageA(s.client, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(s.client, nullptr, TRUE);
        UpdateWindow(s.client);
    } else if (maximisedActive) {
        SendMessageA(s.client, WM_SETREDRAW, FALSE, 0);
        SendMessageA(s.client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create));
        SendMessageA(s.client, WM_SETREDRAW, TRUE, 0);
        // A maximised child shows its title and buttons in the frame, so the whole frame is
        // redrawn, not just the client window.
        RedrawWindow(s.frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    } else {
        SendMessageA(s.client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create));
    }
    // Still 0 when the creation failed, and then there is no caption to set.
    if (w.child) {
        UpdateCaption(w.number);
    }
    RunLine(std::string(calls::kWindowOpPrefix) + "15");
}

// False as well when no child is active, because the flag then keeps its initial value.
bool ActiveChildMaximised()
{
    BOOL maximised = FALSE;
    SendMessageA(Shell().client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised));
    return maximised != FALSE;
}

} // namespace

void BringLinkGroupForward(const text::WindowRecord& w)
{
    // Group 0 means no group. With a maximised child the order of the others can't be seen, so it
    // is left alone.
    if (w.linkGroup == 0 || ActiveChildMaximised()) {
        return;
    }
    const auto raise = [](text::WindowHandle child) {
        // SWP_NOACTIVATE matters: activating a window here would send WM_MDIACTIVATE, whose
        // handler calls this function again.
        SetWindowPos(reinterpret_cast<HWND>(child), HWND_TOP, 0, 0, 0, 0,
                     SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    };
    const text::WindowTable& table = text::Windows();
    for (int n = 1; n <= table.count; ++n) {
        const text::WindowRecord* other = table.windows[std::size_t(n)];
        if (other && other != &w && other->linkGroup == w.linkGroup && other->child &&
            !(other->attributes & (text::kWindowHidden | text::kWindowMinimised))) {
            raise(other->child);
        }
    }
    // Raised last, so w ends above the rest of its group.
    raise(w.child);
}

void ShowRecord(int window, int code)
{
    text::WindowRecord* w = text::Window(window);
    WinShell& s = Shell();
    if (!w || window == 0 || !s.client) {
        return;
    }
    // The record's state can override the request; the first match wins. Code 1 for a minimised
    // record becomes 2, any other showing while the active child is maximised becomes 3, and a
    // hidden record stays hidden with 0. A request to hide is taken as it is.
    if (code != 0) {
        if ((w->attributes & text::kWindowMinimised) && code == 1) {
            code = 2;
        } else if (ActiveChildMaximised()) {
            code = 3;
        } else if (w->attributes & text::kWindowHidden) {
            code = 0;
        }
    }
    if (!w->child) {
        bool maximiseAfter = false;
        // With the frame minimised or not visible the child is created at normal size and
        // maximised afterwards as a separate step.
        if (code == 3 && (IsIconic(s.frame) || !IsWindowVisible(s.frame))) {
            code = 1;
            maximiseAfter = true;
        }
        CreateDocumentWindow(*w, code);
        if (maximiseAfter && w->child) {
            SendMessageA(s.client, WM_MDIMAXIMIZE, static_cast<WPARAM>(w->child), 0);
        }
        return;
    }
    HWND hwnd = reinterpret_cast<HWND>(w->child);
    if (code == 3 && !IsIconic(s.frame)) {
        SendMessageA(s.client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(hwnd), 0);
    } else if (code == 0 && ActiveChildMaximised()) {
        // Hiding a maximised window takes several steps: restore it, hide it, let a macro choose
        // another window and maximise that one. Redrawing is off so that the steps in between
        // don't show.
        SendMessageA(s.client, WM_SETREDRAW, FALSE, 0);
        SendMessageA(s.client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(hwnd), 0);
        ShowWindow(hwnd, SW_HIDE);
        RunLine(std::string(calls::kFindWindow));
        // Read after the macro line, which may have changed the current window. If it is still the
        // hidden one, nothing is maximised.
        const text::WindowRecord* now = text::Windows().current;
        if (now && now->child && now->child != w->child) {
            SendMessageA(s.client, WM_MDIMAXIMIZE, static_cast<WPARAM>(now->child), 0);
        }
        SendMessageA(s.client, WM_SETREDRAW, TRUE, 0);
    } else {
        // Code 3 also gets here when the frame is minimised, and then shows the window at normal
        // size.
        ShowWindow(hwnd, code == 0 ? SW_HIDE : code == 2 ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
    }
}

// WM_NCCREATE builds the link between window and record; the later cases rely on it. Windows sends
// some messages before that link exists and after the record is dropped, and those take the
// default branch.
LRESULT CALLBACK ChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        const auto* mdi = static_cast<const MDICREATESTRUCTA*>(cs->lpCreateParams);
        auto* w = mdi ? reinterpret_cast<text::WindowRecord*>(mdi->lParam) : nullptr;
        if (!w || !DefMDIChildProcA(hwnd, message, wParam, lParam)) {
            return FALSE;
        }
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(w));
        LONG style = GetWindowLongA(hwnd, GWL_STYLE);
        // Clipping keeps the text copied to the window off the child controls. The window's own
        // scroll bars are removed because separate controls do that work.
        style = (style | WS_CLIPCHILDREN) & ~(WS_VSCROLL | WS_HSCROLL);
        SetWindowLongA(hwnd, GWL_STYLE, style);
        if (!CreateChildControls(hwnd, *w)) {
            return FALSE;
        }
        // Registered only after the controls exist. Returning FALSE earlier makes the creation
        // fail with no view left behind and w.child untouched.
        Views()[hwnd] = std::make_unique<DocumentView>(hwnd, w);
        w->child = reinterpret_cast<text::WindowHandle>(hwnd);
        w->shown = 1;
        // Makes the first paint or focus measure the font before rows are drawn or a caret is
        // made.
        w->metricsChanged = 1;
        RECT r{};
        GetClientRect(hwnd, &r);
        w->clientRect = {std::int16_t(r.left), std::int16_t(r.top), std::int16_t(r.right),
                         std::int16_t(r.bottom)};
        return TRUE;
    }
    DocumentView* view = ViewOfHandle(hwnd);
    text::WindowRecord* w = view ? view->Record() : nullptr;
    if (!w) {
        if (message == WM_NCDESTROY) {
            Views().erase(hwnd);
        }
        return DefMDIChildProcA(hwnd, message, wParam, lParam);
    }
    WinShell& s = Shell();
    switch (message) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        int width = cs->cx, height = cs->cy;
        // Shrinks a window that would reach past the client area: at x 300 with width 830 in a
        // client 1000 wide it becomes 700. Near the edge the least width of 100 wins, even if part
        // of the window then lies outside.
        if (cs->x + width > s.clientWidth) {
            width = std::max(s.clientWidth - cs->x, 100);
        }
        if (cs->y + height > s.clientHeight) {
            height = std::max(s.clientHeight - cs->y, 50);
        }
        if (width != cs->cx || height != cs->cy) {
            MoveWindow(hwnd, cs->x, cs->y, width, height, FALSE);
        }
        return 0;
    }
    case WM_NCDESTROY:
        // The record lives on without a window. With child at 0, the next ShowRecord creates a new
        // one instead of using dead handles.
        w->child = 0;
        w->statusStrip = 0;
        w->verticalScroll = w->horizontalScroll = w->sizeBox = 0;
        w->shown = 0;
        // Destroys the view, so neither view nor its bitmap may be used after this line.
        Views().erase(hwnd);
        return 0;
    case WM_SIZE:
        // Keeps the attribute in step with the window, as ShowRecord and BringLinkGroupForward
        // decide by it. Other size codes concern other windows and leave it alone.
        if (wParam == SIZE_MINIMIZED) {
            w->attributes |= text::kWindowMinimised;
        } else if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) {
            w->attributes &= static_cast<std::uint16_t>(~text::kWindowMinimised);
        }
        LayOutChildControls(*w, hwnd);
        w->metricsChanged = 1;
        w->repaintAll = 1;
        InvalidateRect(hwnd, nullptr, FALSE);
        s.toolboxRefresh = true;
        // MDI needs its default handling of WM_SIZE to keep the maximised child's state in the
        // frame right.
        return DefMDIChildProcA(hwnd, message, wParam, lParam);
    case WM_PAINT:
        view->Paint();
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased: Paint covers the text area from the bitmap, and
        // erasing first would flicker.
        return 1;
    case WM_SHOWWINDOW:
        if (wParam) {
            w->attributes &= static_cast<std::uint16_t>(~text::kWindowHidden);
        } else {
            w->attributes |= text::kWindowHidden;
        }
        return 0;
    case WM_SETFOCUS: {
        const LRESULT result = DefMDIChildProcA(hwnd, message, wParam, lParam);
        // The caret takes the cell size: a window not painted yet measures its font first.
        if (w->metricsChanged || w->charHeight <= 0) {
            (void)display::ComputeMetrics(*w, nullptr);
        }
        display::CreateTextCaret(w->number);
        return result;
    }
    case WM_KILLFOCUS:
        // A message queue has a single caret, so the window gives it up for whichever window takes
        // the focus.
        view->DestroyCaret();
        return DefMDIChildProcA(hwnd, message, wParam, lParam);
    case WM_MDIACTIVATE: {
        const LRESULT result = DefMDIChildProcA(hwnd, message, wParam, lParam);
        // Both windows involved receive this message: lParam names the one activated and wParam
        // the one deactivated.
        if (reinterpret_cast<HWND>(lParam) == hwnd) {
            s.toolboxRefresh = true;
            // The check stops needless selection when a macro made the window current before
            // activating it.
            if (text::Windows().currentNumber != w->number) {
                text::SelectWindow(w->number);
            }
            BringLinkGroupForward(*w);
            HWND deactivated = reinterpret_cast<HWND>(wParam);
            // Naming the previous window here means a click straight after activation counts as
            // one from elsewhere, until WM_SETCURSOR reports the pointer over this window.
            s.lastPointerWindow = deactivated ? deactivated : hwnd;
            SetFocus(hwnd);
            w->statusStale = 1;
            if (s.rt) {
                (void)OfferWindowEvent(*s.rt, kEventActivated, kEventActivated);
            }
        } else if (reinterpret_cast<HWND>(wParam) == hwnd) {
            s.lastPointerWindow = nullptr;
            if (s.rt) {
                (void)OfferWindowEvent(*s.rt, kEventDeactivated, kEventDeactivated);
            }
        }
        return result;
    }
    case WM_MOUSEACTIVATE:
        // A click into the text activates and is passed on only when the pointer was already
        // over this window and the frame is active; otherwise it only activates.
        if (LOWORD(lParam) != HTCLIENT ||
            (s.lastPointerWindow == hwnd && GetActiveWindow() == s.frame)) {
            return MA_ACTIVATE;
        }
        return MA_ACTIVATEANDEAT;
    case WM_SETCURSOR:
        s.lastPointerWindow = hwnd;
        return DefMDIChildProcA(hwnd, message, wParam, lParam);
    case WM_MOUSEMOVE:
        // Moves during a gesture don't come here, because MouseMessages takes them from the queue
        // first.
        SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
        return 0;
    case WM_LBUTTONDOWN:
        MouseDown(hwnd, *w, wParam, lParam, display::kLeftButton);
        return 0;
    case WM_RBUTTONDOWN:
        MouseDown(hwnd, *w, wParam, lParam, display::kRightButton);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        // The scroll functions take no window number and work on the current window, so the one
        // whose bar was used is made current first.
        if (text::Windows().currentNumber != w->number) {
            text::SwitchToWindow(w->number);
        }
        if (message == WM_VSCROLL) {
            display::VerticalScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
        } else {
            display::HorizontalScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
        }
        FlushViews();
        return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
        // Without a runtime the key is dropped.
        if (s.rt) {
            TheEngine().Character(CharMessage(message, wParam, lParam));
        }
        return 1;
    case WM_INITMENUPOPUP:
        InitChildMenuPopup(reinterpret_cast<HMENU>(wParam));
        return 0;
    case WM_SYSCOMMAND: {
        if (SystemMenuCommand(wParam, lParam)) {
            return 0;
        }
        // Windows uses the low four bits of a system command itself, so they are masked off:
        // 0xF063 becomes 0xF060, SC_CLOSE.
        const UINT command = static_cast<UINT>(wParam & 0xFFF0);
        const char* line = command == SC_CLOSE      ? calls::kWindowClose.data()
                           : command == SC_RESTORE  ? calls::kWindowRestore.data()
                           : command == SC_MINIMIZE ? calls::kWindowMinimise.data()
                           : command == SC_MAXIMIZE ? calls::kWindowMaximise.data()
                                                    : nullptr;
        if (!line) {
            return DefMDIChildProcA(hwnd, message, wParam, lParam);
        }
        // Close, restore, minimise and maximise go through macro lines instead of the default
        // handling, so the macros decide what happens to the window.
        RunLine(line);
        return 0;
    }
    case kLayoutMessage: {
        // Another view of the buffer changed line lParam: redraw it when it is on screen.
        const std::int32_t line = static_cast<std::int32_t>(lParam);
        const std::int32_t row = w->cursorRow + line - w->cursorLine.value;
        if (row >= 1 && row <= w->visibleRows) {
            display::PaintRows(w->number, nullptr, row, row, false);
            view->Flush();
        }
        return 0;
    }
    default:
        return DefMDIChildProcA(hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK StripProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // The layout passed to CreateWindowA is stored before WM_CREATE, which measures it.
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        return TRUE;
    }
    // After WM_NCDESTROY the layout is deleted, so late messages are answered without touching it.
    if (GetWindowLongPtrA(hwnd, 0) == -1) {
        return 0;
    }
    StripLayout* layout = LayoutOf(hwnd);
    switch (message) {
    case WM_CREATE:
        if (layout) {
            // Measured during creation, so the strip's width is known before LayOutChildControls
            // first runs.
            ComputeStripLayout(hwnd, *layout);
        }
        return 0;
    case WM_NCDESTROY:
        delete layout;
        // The -1 must follow the deletion at once, as LayoutOf would otherwise return a dangling
        // pointer.
        SetWindowLongPtrA(hwnd, 0, -1);
        return 0;
    case WM_NCPAINT:
        // The strip draws its border inside its client area, so the non-client area needs no
        // painting.
        return 0;
    case WM_PAINT:
        if (layout) {
            PaintStrip(hwnd, *layout);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        StripClick(hwnd, wParam, lParam);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace kov::shell::win32
