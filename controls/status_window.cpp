// The status window along the bottom of the editor's frame: cursor position, insert mode, Caps
// Lock, Num Lock, keystroke recording and a message text, each in its own sunken field.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "controls/kovtools.h"
#include "controls/library.h"

namespace kov::controls {
namespace {

constexpr const char* kClassName = "KOVStat";
constexpr int kTopMargin = 3;
constexpr int kTextInset = 2;
constexpr int kFieldGap = 3;

// The order carries meaning: the values index the field arrays, Click reports them as 10 plus the
// value, and it treats those before kMessage as clickable.
enum Field
{
    kPosition,
    kMode,
    kCaps,
    kNum,
    kRecord,
    kMessage,
    kFieldCount
};

// Created in WM_NCCREATE, reached through the window's extra bytes and deleted in WM_NCDESTROY.
// The exported functions change it and invalidate; Paint draws from it.
struct StatusWindow
{
    HWND window = nullptr;
    LONG value = 0;
    LONG page = 0;
    LONG line = 0;
    LONG column = 0;
    // Decides both the text and the width of the position field, so a change calls for a new
    // Layout.
    bool pageShown = false;
    char message[256] = {};
    bool caps = false;
    bool num = false;
    bool insert = false;
    LONG record = 0; // 0 none, 1 recording, 2 playing
    int width = 0;
    int height = 0;
    // Layout fills both arrays except the message width, which depends on the window's current
    // width and comes from UpdateMessageWidth.
    int fieldLeft[kFieldCount] = {};
    int fieldWidth[kFieldCount] = {};
    FontProvider font = nullptr;
};

// The class is checked before the extra bytes are read as a StatusWindow, since callers of the
// exported functions can pass a handle to some other window.
StatusWindow* StatusOf(HWND window)
{
    return HasClass(window, kClassName) ? ObjectOf<StatusWindow>(window) : nullptr;
}

int TextWidth(HDC dc, const char* text)
{
    SIZE size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
    return size.cx;
}

// Measures both texts a field can show, so it keeps its width when the text changes. Texts of 18
// and 21 pixels give 21 + 2 * 2 = 25.
int WidestWidth(HDC dc, const char* a, const char* b)
{
    int first = TextWidth(dc, a);
    int second = b != nullptr ? TextWidth(dc, b) : 0;
    return (first > second ? first : second) + 2 * kTextInset;
}

// Measures the fields in the dialog font, sizes the window, and places it along the bottom of
// its parent's client area as wide as that area.
void Layout(StatusWindow& status)
{
    HDC dc = GetDC(status.window);
    // Widths are only right in the font used for drawing, so Paint selects the same one.
    HGDIOBJ old = SelectObject(dc, DialogFont(status.font));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    // With a font 13 pixels high this gives 2 * 3 + 13 + 2 = 21.
    status.height = 2 * kTopMargin + metrics.tmHeight + 2;

    // Zeros stand in for the digits, in the same numbers as the padded widths in Paint. Longer
    // numbers are clipped at the edge of the field.
    const char* positionText = status.pageShown ? "P:0000 L:000000 C:0000" : "L:000000 C:0000";
    status.fieldLeft[kPosition] = kFieldGap;
    status.fieldWidth[kPosition] = WidestWidth(dc, positionText, nullptr);
    // The gap is 6 pixels here and before the message field, and kFieldGap between the others,
    // which sets the middle fields apart as a group. Each left edge builds on the field before it,
    // so the order of these lines matters.
    status.fieldLeft[kMode] = status.fieldLeft[kPosition] + status.fieldWidth[kPosition] + 6;
    status.fieldWidth[kMode] = WidestWidth(dc, "Ovr", "Ins");
    status.fieldLeft[kCaps] = status.fieldLeft[kMode] + status.fieldWidth[kMode] + kFieldGap;
    status.fieldWidth[kCaps] = WidestWidth(dc, "Caps", nullptr);
    status.fieldLeft[kNum] = status.fieldLeft[kCaps] + status.fieldWidth[kCaps] + kFieldGap;
    status.fieldWidth[kNum] = WidestWidth(dc, "Num", nullptr);
    status.fieldLeft[kRecord] = status.fieldLeft[kNum] + status.fieldWidth[kNum] + kFieldGap;
    status.fieldWidth[kRecord] = WidestWidth(dc, "Play", "Rec");
    status.fieldLeft[kMessage] = status.fieldLeft[kRecord] + status.fieldWidth[kRecord] + 6;
    // The context's own font goes back before the context is released.
    SelectObject(dc, old);
    ReleaseDC(status.window, dc);

    RECT client{};
    HWND parent = GetParent(status.window);
    if (parent != nullptr) {
        GetClientRect(parent, &client);
    }
    status.width = client.right - client.left;
    MoveWindow(status.window, 0, client.bottom - status.height, status.width, status.height, TRUE);
    InvalidateRect(status.window, nullptr, TRUE);
}

// The message field reaches to 3 pixels before the window's right edge.
void UpdateMessageWidth(StatusWindow& status)
{
    RECT client{};
    GetClientRect(status.window, &client);
    int width = client.right - kFieldGap - status.fieldLeft[kMessage];
    // In a narrow window the fixed fields can use up the whole width; the message field then gets
    // 0 rather than a negative width.
    status.fieldWidth[kMessage] = width > 0 ? width : 0;
}

// Reaches one pixel above and below the text margins to make room for the bevel: a window 21
// pixels high gives a top of 2 and an exclusive bottom of 19.
RECT FieldRect(const StatusWindow& status, Field field)
{
    return RECT{status.fieldLeft[field], kTopMargin - 1,
                status.fieldLeft[field] + status.fieldWidth[field], status.height - kTopMargin + 1};
}

void RedrawField(StatusWindow& status, Field field)
{
    // The message rectangle is out of date after a resize, so its width is worked out again before
    // the rectangle is taken.
    UpdateMessageWidth(status);
    RECT rect = FieldRect(status, field);
    InvalidateRect(status.window, &rect, TRUE);
}

void Line(HDC dc, int x1, int y1, int x2, int y2)
{
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// A two-colour bevel: `topLeft` on the top and left edges, `bottomRight` on the other two.
void Bevel(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    HPEN light = CreatePen(PS_SOLID, 1, topLeft);
    HPEN dark = CreatePen(PS_SOLID, 1, bottomRight);
    // One pen draws the left and top edges and the other the right and bottom. The strokes run
    // head to tail because LineTo leaves out its end point.
    HGDIOBJ old = SelectObject(dc, light);
    Line(dc, r.left, r.bottom - 1, r.left, r.top);
    Line(dc, r.left, r.top, r.right - 1, r.top);
    SelectObject(dc, dark);
    Line(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1);
    Line(dc, r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
    // Puts the original pen back first, since a pen that is still selected cannot be deleted.
    SelectObject(dc, old);
    DeleteObject(light);
    DeleteObject(dark);
}

void FieldText(HDC dc, const StatusWindow& status, Field field, const char* text, COLORREF colour)
{
    RECT rect = FieldRect(status, field);
    // Shrinks to the area inside the bevel. ETO_OPAQUE fills that area with the background colour,
    // wiping the previous text, and ETO_CLIPPED keeps long text off the bevel.
    InflateRect(&rect, -1, -1);
    SetTextColor(dc, colour);
    ExtTextOutA(dc, status.fieldLeft[field] + kTextInset, kTopMargin, ETO_CLIPPED | ETO_OPAQUE,
                &rect, text, static_cast<UINT>(strlen(text)), nullptr);
}

void Paint(StatusWindow& status)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(status.window, &ps);
    UpdateMessageWidth(status);
    RECT client{};
    GetClientRect(status.window, &client);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    Bevel(dc, client, highlight, shadow);
    // The fields swap the two colours the window's own bevel uses, so they look sunken in a raised
    // bar.
    for (int field = 0; field < kFieldCount; ++field) {
        Bevel(dc, FieldRect(status, static_cast<Field>(field)), shadow, highlight);
    }

    HGDIOBJ oldFont = SelectObject(dc, DialogFont(status.font));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    char position[64];
    if (status.pageShown) {
        snprintf(position, sizeof position, "P:%-4ld L:%-6ld C:%-4ld", status.page, status.line,
                 status.column);
    } else {
        // The numbers are left-aligned and padded, so the column label stays put in a fixed-width
        // font and moves little in others as the line number grows.
        snprintf(position, sizeof position, "L:%-6ld C:%-4ld", status.line, status.column);
    }
    FieldText(dc, status, kPosition, position, text);
    FieldText(dc, status, kMode, status.insert ? "Ins" : "Ovr", text);
    FieldText(dc, status, kCaps, "Caps", status.caps ? text : shadow);
    FieldText(dc, status, kNum, "Num", status.num ? text : shadow);
    // An idle field shows "Rec" in the shadow colour, 1 shows it in red and 2 shows a red "Play".
    // Other nonzero values look like recording.
    FieldText(dc, status, kRecord, status.record == 2 ? "Play" : "Rec",
              status.record != 0 ? RGB(255, 0, 0) : shadow);
    FieldText(dc, status, kMessage, status.message, text);
    SelectObject(dc, oldFont);
    EndPaint(status.window, &ps);
}

// Reports a left-button press inside one of the first five fields to the parent.
void Click(StatusWindow& status, int x, int y)
{
    // Presses in the margins above and below the text are ignored, and so are presses in the gaps
    // between fields, which match no range in the loop.
    if (y < kTopMargin || y >= status.height - kTopMargin) {
        return;
    }
    for (int field = kPosition; field < kMessage; ++field) {
        if (x >= status.fieldLeft[field] &&
            x < status.fieldLeft[field] + status.fieldWidth[field]) {
            // The parent gets 10 for the position field up to 14 for the record field.
            SendMessageA(GetParent(status.window), kFieldClickMessage, 10 + field, 0);
            return;
        }
    }
}

// Places a visible status window along the bottom of the free rectangle and takes its height.
void Dock(StatusWindow& status, RECT* free)
{
    if (free == nullptr || !IsWindowVisible(status.window)) {
        return;
    }
    // The move uses the old bottom edge, so the rectangle shrinks only afterwards. With a bottom
    // of 400 and a height of 21, the window's top is at 379 and the next user of the rectangle
    // sees 379 as its bottom.
    MoveWindow(status.window, free->left, free->bottom - status.height, free->right - free->left,
               status.height, TRUE);
    free->bottom -= status.height;
}

// Returns whether the window was visible before. IsWindowVisible also looks at the ancestors, so a
// shown status window in a hidden parent counts as not visible.
LONG SetVisible(HWND window, int command)
{
    StatusWindow* status = StatusOf(window);
    if (status == nullptr) {
        return 0;
    }
    LONG was = IsWindowVisible(window) ? 1 : 0;
    ShowWindow(window, command);
    // Sent after ShowWindow because Dock tests visibility: a layout run now sees the new state and
    // takes or frees the space accordingly.
    SendMessageA(GetParent(window), kRelayoutMessage, 0, 0);
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    return was;
}

LONG SetPosition(HWND window, bool showPage, LONG page, LONG line, LONG column)
{
    StatusWindow* status = StatusOf(window);
    if (status == nullptr) {
        return 0;
    }
    status->page = page;
    status->line = line;
    status->column = column;
    // Field widths depend on whether the page is shown, not on the numbers, so the costlier
    // measuring runs only when that switches.
    if (status->pageShown != showPage) {
        status->pageShown = showPage;
        Layout(*status);
    }
    // Comes after a possible Layout so that the rectangle uses the new field width.
    RedrawField(*status, kPosition);
    return 1;
}

// Stores one field's value through `set` and redraws that field.
template <typename Set> LONG SetField(HWND window, Field field, Set set)
{
    StatusWindow* status = StatusOf(window);
    if (status == nullptr) {
        return 0;
    }
    set(*status);
    // Only marks the field as needing paint; the new value appears with the window's next
    // WM_PAINT.
    RedrawField(*status, field);
    return 1;
}

} // namespace

bool RegisterStatusClass(HINSTANCE module)
{
    return RegisterControlClass(module, kClassName, &STATWNDDISPATCHER, CS_HREDRAW | CS_VREDRAW,
                                reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
}

} // namespace kov::controls

using namespace kov::controls;

extern "C" LRESULT WINAPI STATWNDDISPATCHER(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    StatusWindow* status = ObjectOf<StatusWindow>(window);
    switch (message) {
    case WM_NCCREATE: {
        auto* created = new (std::nothrow) StatusWindow;
        if (created == nullptr) {
            return FALSE;
        }
        created->window = window;
        // The creation parameter carries a plain number, not a pointer, so it is cast and must not
        // be dereferenced.
        created->value = static_cast<LONG>(
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
        created->font = FindDialogFontProvider();
        SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(created));
        return TRUE;
    }
    case WM_NCDESTROY:
        // The pointer is cleared before the delete, so later messages find null, which the other
        // cases test for.
        SetWindowLongPtrA(window, 0, 0);
        delete status;
        return 0;
    case WM_NCPAINT:
        return 0;
    case WM_PAINT:
        // Without an object, the message goes on to DefWindowProcA, which validates the area;
        // returning 0 here would make Windows send WM_PAINT again and again.
        if (status != nullptr) {
            Paint(*status);
            return 0;
        }
        break;
    case WM_SIZE:
        if (status != nullptr) {
            // Only the width is taken from the message. The height comes from the font in Layout.
            status->width = LOWORD(lParam);
            InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    case WM_LBUTTONDOWN:
        if (status != nullptr) {
            Click(*status, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        }
        return 0;
    case kLayoutMessage:
        if (status != nullptr) {
            // The rectangle is both input and output, so this message has to be sent, not posted,
            // with a pointer that is valid in this process.
            Dock(*status, reinterpret_cast<RECT*>(lParam));
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The window starts without WS_VISIBLE and with no size. Layout gives it its size and place, and
// it stays hidden until STATWINSHOW.
extern "C" HWND WINAPI STATWINCREATE(HWND parent, LONG value)
{
    if (parent == nullptr || !IsWindow(parent)) {
        return nullptr;
    }
    HWND window =
        CreateWindowExA(0, kClassName, "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent, nullptr,
                        Module(), reinterpret_cast<void*>(static_cast<LONG_PTR>(value & 0xFFFF)));
    if (window == nullptr) {
        return nullptr;
    }
    // WM_NCCREATE has already run inside CreateWindowExA and would have failed the creation
    // without an object, so there is one here.
    Layout(*ObjectOf<StatusWindow>(window));
    return window;
}

extern "C" LONG WINAPI STATWINSHOW(HWND window)
{
    // SW_SHOWNA shows the window without activating it, which leaves the keyboard focus where it
    // is.
    return SetVisible(window, SW_SHOWNA);
}

extern "C" LONG WINAPI STATWINHIDE(HWND window)
{
    return SetVisible(window, SW_HIDE);
}

extern "C" LONG WINAPI STATWINISVISIBLE(HWND window)
{
    return StatusOf(window) != nullptr && IsWindowVisible(window) ? 1 : 0;
}

extern "C" LONG WINAPI STATWINMESSAGE(HWND window, LPCSTR text)
{
    return SetField(window, kMessage, [text](StatusWindow& status) {
        CopyText(status.message, sizeof status.message, text);
    });
}

extern "C" LONG WINAPI STATWINLC(HWND window, LONG line, LONG column)
{
    StatusWindow* status = StatusOf(window);
    // Hides the page but hands the stored page number back, so SetPosition does not overwrite it.
    // For a window of another class the 0 is unused, because SetPosition returns early.
    return SetPosition(window, false, status != nullptr ? status->page : 0, line, column);
}

extern "C" LONG WINAPI STATWINPL(HWND window, LONG page, LONG line, LONG column)
{
    return SetPosition(window, true, page, line, column);
}

extern "C" LONG WINAPI STATWINL(HWND window, LONG line)
{
    // Leaves the page, the column and the choice of showing the page as they were, so no new
    // Layout is needed.
    return SetField(window, kPosition, [line](StatusWindow& status) { status.line = line; });
}

extern "C" LONG WINAPI STATWINC(HWND window, LONG column)
{
    return SetField(window, kPosition, [column](StatusWindow& status) { status.column = column; });
}

extern "C" LONG WINAPI STATWINMODE(HWND window, LONG insert)
{
    return SetField(window, kMode, [insert](StatusWindow& status) { status.insert = insert != 0; });
}

extern "C" LONG WINAPI STATWINCAPS(HWND window, LONG on)
{
    return SetField(window, kCaps, [on](StatusWindow& status) { status.caps = on != 0; });
}

extern "C" LONG WINAPI STATWINNUMLOCK(HWND window, LONG on)
{
    return SetField(window, kNum, [on](StatusWindow& status) { status.num = on != 0; });
}

extern "C" LONG WINAPI STATWINRECORD(HWND window, LONG state)
{
    // The state is stored as given, without a range check; Paint decides how it looks.
    return SetField(window, kRecord, [state](StatusWindow& status) { status.record = state; });
}
