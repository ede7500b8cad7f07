// The spin control "KOVSPIN": two halves with an arrow each that step an integer position within
// a range while pressed or held, reporting each step to an associated window as a scroll message.
#include <windows.h>

#include <cstdio>
#include <new>

#include "controls/kovtools.h"
#include "controls/library.h"

namespace kov::controls {
namespace {

// The class name is string 0 of the library's string table; this is what it holds.
constexpr const char* kDefaultClassName = "KOVSPIN";
// Holds the default until RegisterSpinClass overwrites it from the string table. SendToSpin
// compares windows against this buffer, so it has to keep the name the class was registered under.
char className[32] = "KOVSPIN";

// Messages, in order from 1025.
enum : UINT
{
    // The values count up by one from here, so a new message belongs at the end; one added in the
    // middle would renumber those after it.
    kAssociateSet = WM_USER + 1,
    kAssociateGet,
    kRangeSet,
    kRangeGet,
    kPositionSet,
    kPositionGet,
    kNoPegSet,
    kNoPegGet,
    kInvertSet,
    kInvertGet,
    kColourSet,
    kColourGet,
};

// Style bits.
constexpr WORD kVertical = 0x01;
constexpr WORD kSpare = 0x02;
// With this bit set, a step that cannot move the position sends nothing. Without it, the scroll
// message still goes out with the unchanged position.
constexpr WORD kNoPegScroll = 0x04;
// Read once, while the window is being created; changing the window text later does not change the
// range.
constexpr WORD kRangeFromText = 0x08;
constexpr WORD kInverted = 0x10;

// State bits.
constexpr WORD kDisabledState = 0x01;
constexpr WORD kHiddenState = 0x02;
// The pointer has left the pressed half. The press stays in force, but stepping pauses and the
// half is drawn raised until the pointer returns.
constexpr WORD kOutside = 0x04;
// At most one of the two pressed bits is set, because Press clears both before it sets one.
constexpr WORD kFirstPressed = 0x08;
constexpr WORD kSecondPressed = 0x10;

// A press steps at once, again when this timer fires after 400 ms, and from then on with the
// repeat timer every 50 ms, about 20 steps a second.
constexpr UINT_PTR kDelayTimer = 500;
constexpr UINT_PTR kRepeatTimer = 501;
constexpr UINT kDelayMs = 400;
constexpr UINT kRepeatMs = 50;

// These values index Spin::colours and are the index callers pass with kColourSet and kColourGet.
// A new colour also needs its own -1 in that array's initialiser, or it would start as 0, which is
// black.
enum Colour
{
    kFace,
    kArrow,
    kShadow,
    kHighlight,
    kFrame,
    kColourCount
};

// One object per window: SpinProc allocates it in WM_NCCREATE, keeps its pointer in the window's
// extra bytes and deletes it in WM_NCDESTROY.
struct Spin
{
    HWND window = nullptr;
    // The parent at first, until kAssociateSet replaces it. The control does not own this window,
    // which may be destroyed earlier, so senders test it with IsWindow.
    HWND associate = nullptr;
    WORD style = 0;
    // The minimum stays below the maximum: RangeFromText and SetRange both refuse a pair that
    // breaks this.
    WORD minimum = 0;
    WORD maximum = 9;
    WORD position = 5;
    WORD state = 0;
    // -1 means "use the default from ColourOf". kColourGet returns this stored value, so a caller
    // sees -1 rather than the default colour itself.
    LONG colours[kColourCount] = {-1, -1, -1, -1, -1};
};

// Looks up system colours at the time of drawing instead of storing them, so a changed system
// colour shows at the next repaint.
COLORREF ColourOf(const Spin& spin, Colour which)
{
    if (spin.colours[which] != -1) {
        return static_cast<COLORREF>(spin.colours[which]);
    }
    switch (which) {
    case kFace:
        return GetSysColor(COLOR_BTNFACE);
    case kArrow:
        return GetSysColor(COLOR_BTNTEXT);
    case kShadow:
        return GetSysColor(COLOR_BTNSHADOW);
    case kHighlight:
        return RGB(255, 255, 255);
    default:
        return GetSysColor(COLOR_WINDOWFRAME);
    }
}

int ControlId(const Spin& spin)
{
    return GetDlgCtrlID(spin.window);
}

// Sends WM_COMMAND with the control's id in the low word and the code in the high word. The codes
// used here are 1 for a newly associated window, 2 for the one being replaced and 3 for a range
// about to change. The receiver runs before this returns.
void Notify(const Spin& spin, HWND to, WORD code)
{
    if (to != nullptr && IsWindow(to)) {
        SendMessageA(to, WM_COMMAND, MAKEWPARAM(ControlId(spin), code),
                     reinterpret_cast<LPARAM>(spin.window));
    }
}

// Packs the message as a scroll bar control would: code in the low word, position in the high
// word, and the control's handle in lParam. The position is a WORD, so it fits the high word
// whole.
void Scroll(const Spin& spin, WORD code)
{
    if (spin.associate != nullptr && IsWindow(spin.associate)) {
        SendMessageA(spin.associate, (spin.style & kVertical) != 0 ? WM_VSCROLL : WM_HSCROLL,
                     MAKEWPARAM(code, spin.position), reinterpret_cast<LPARAM>(spin.window));
    }
}

// Reads "minimum,maximum,position" from the window text; false unless it is three numbers with
// the minimum below the maximum.
bool RangeFromText(Spin& spin)
{
    char text[64] = {};
    GetWindowTextA(spin.window, text, sizeof text);
    unsigned minimum = 0, maximum = 0, position = 0;
    char extra = 0;
    // The trailing %c catches leftovers: "0,10,5" converts three items and passes, while "0,10,5x"
    // converts four and is refused. Checking the maximum against 0xFFFF also bounds the minimum,
    // which must be smaller.
    if (sscanf(text, "%u,%u,%u%c", &minimum, &maximum, &position, &extra) != 3 ||
        maximum > 0xFFFF || minimum >= maximum) {
        return false;
    }
    spin.minimum = static_cast<WORD>(minimum);
    spin.maximum = static_cast<WORD>(maximum);
    spin.position = static_cast<WORD>(position);
    // Tests the full number, not the stored WORD. With "0,10,65539" the cast above leaves 3, but
    // 65539 is beyond the maximum, so the position becomes the midpoint, 5.
    if (position < minimum || position > maximum) {
        spin.position = static_cast<WORD>((minimum + maximum) / 2);
    }
    return true;
}

// Which half a client point is in: 1 the first (left or top), 2 the second.
int HalfAt(const Spin& spin, POINT at)
{
    RECT client{};
    GetClientRect(spin.window, &client);
    const bool vertical = (spin.style & kVertical) != 0;
    // The middle pixel counts as the second half: in a control 41 pixels wide the split is at 20,
    // so x = 19 gives 1 and x = 20 gives 2.
    return (vertical ? at.y >= client.bottom / 2 : at.x >= client.right / 2) ? 2 : 1;
}

// One step from the pressed half: toward the maximum for the second half (the minimum with the
// inverted style), reported unless at the limit with the no-peg style.
void Step(Spin& spin)
{
    const bool second = (spin.state & kSecondPressed) != 0;
    // An exclusive or: the second half raises the position normally, and the first half does so
    // when the style is inverted.
    const bool up = second != ((spin.style & kInverted) != 0);
    const WORD before = spin.position;
    // The limits are tested before the change, so the WORD cannot wrap past 0 or 65535.
    if (up && spin.position < spin.maximum) {
        ++spin.position;
    } else if (!up && spin.position > spin.minimum) {
        --spin.position;
    }
    if (spin.position == before && (spin.style & kNoPegScroll) != 0) {
        return;
    }
    // The code follows the half that was pressed, not the way the number moved. With the inverted
    // style the second half still reports SB_LINEDOWN while the position falls.
    Scroll(spin, second ? SB_LINEDOWN : SB_LINEUP);
}

// Ends a press from button release, WM_CANCELMODE or disabling. It may be called with no press
// under way: killing a timer that is not running does no harm, and the rest is skipped.
void StopPress(Spin& spin)
{
    KillTimer(spin.window, kDelayTimer);
    KillTimer(spin.window, kRepeatTimer);
    if ((spin.state & (kFirstPressed | kSecondPressed)) != 0) {
        spin.state &= static_cast<WORD>(~(kFirstPressed | kSecondPressed | kOutside));
        // ReleaseCapture would also drop a capture held by another window of this thread, so the
        // control first makes sure the capture is its own.
        if (GetCapture() == spin.window) {
            ReleaseCapture();
        }
        InvalidateRect(spin.window, nullptr, FALSE);
    }
}

void Line(HDC dc, COLORREF colour, int x1, int y1, int x2, int y2)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    // A pen still selected into a device context cannot be deleted, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(pen);
}

// One half: its face, bevel (inverted while pressed with the pointer inside) and an arrow
// pointing toward its end.
void PaintHalf(HDC dc, const Spin& spin, RECT r, bool first, bool pressed)
{
    HBRUSH face = CreateSolidBrush(ColourOf(spin, kFace));
    FillRect(dc, &r, face);
    DeleteObject(face);
    const COLORREF light = ColourOf(spin, pressed ? kShadow : kHighlight);
    const COLORREF dark = ColourOf(spin, pressed ? kHighlight : kShadow);
    // LineTo leaves out its end point, so each of the four strokes starts on the corner the
    // previous one left undrawn, and together they close the outline.
    Line(dc, light, r.left, r.bottom - 1, r.left, r.top);
    Line(dc, light, r.left, r.top, r.right - 1, r.top);
    Line(dc, dark, r.right - 1, r.top, r.right - 1, r.bottom - 1);
    Line(dc, dark, r.right - 1, r.bottom - 1, r.left, r.bottom - 1);

    const bool vertical = (spin.style & kVertical) != 0;
    // A pressed arrow moves one pixel right and down, in keeping with the swapped bevel colours.
    const int shift = pressed ? 1 : 0;
    const int cx = (r.left + r.right) / 2 + shift;
    const int cy = (r.top + r.bottom) / 2 + shift;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    // Fits the arrow to the tighter dimension, with a floor of 2 pixels. A vertical half 20 wide
    // and 14 high takes the smaller of 20 and 28, giving size 5: the base reaches 5 pixels either
    // side of the centre, and tip and base lie 2 pixels from it.
    int size = (vertical ? (w < 2 * h ? w : 2 * h) : (h < 2 * w ? h : 2 * w)) / 4;
    size = size < 2 ? 2 : size;
    POINT arrow[3];
    const int dir = first ? -1 : 1; // the first half's arrow points left or up
    if (vertical) {
        arrow[0] = POINT{cx, cy + dir * (size / 2)};
        arrow[1] = POINT{cx - size, cy - dir * (size / 2)};
        arrow[2] = POINT{cx + size, cy - dir * (size / 2)};
    } else {
        arrow[0] = POINT{cx + dir * (size / 2), cy};
        arrow[1] = POINT{cx - dir * (size / 2), cy - size};
        arrow[2] = POINT{cx - dir * (size / 2), cy + size};
    }
    const COLORREF arrowColour =
        (spin.state & kDisabledState) != 0 ? ColourOf(spin, kShadow) : ColourOf(spin, kArrow);
    HBRUSH brush = CreateSolidBrush(arrowColour);
    HPEN pen = CreatePen(PS_SOLID, 1, arrowColour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, arrow, 3);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

void Paint(Spin& spin)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(spin.window, &ps);
    RECT client{};
    GetClientRect(spin.window, &client);
    HBRUSH frame = CreateSolidBrush(ColourOf(spin, kFrame));
    FrameRect(dc, &client, frame);
    DeleteObject(frame);
    RECT inner = client;
    // Steps inside the one-pixel frame just drawn, so the halves do not paint over it.
    InflateRect(&inner, -1, -1);
    RECT first = inner;
    RECT second = inner;
    const bool vertical = (spin.style & kVertical) != 0;
    if (vertical) {
        // Both halves share this coordinate without overlapping, since a rectangle's bottom edge
        // is exclusive. The rounding matches HalfAt only approximately, because that splits the
        // whole client area and this the inset one.
        first.bottom = second.top = (inner.top + inner.bottom) / 2;
    } else {
        first.right = second.left = (inner.left + inner.right) / 2;
    }
    const bool inside = (spin.state & kOutside) == 0;
    PaintHalf(dc, spin, first, true, inside && (spin.state & kFirstPressed) != 0);
    PaintHalf(dc, spin, second, false, inside && (spin.state & kSecondPressed) != 0);
    // The dividing line between the halves.
    if (vertical) {
        // Drawn after both halves because it lies on the second half's first row of pixels, which
        // PaintHalf has just filled.
        Line(dc, ColourOf(spin, kFrame), inner.left, second.top, inner.right, second.top);
    } else {
        Line(dc, ColourOf(spin, kFrame), second.left, inner.top, second.left, inner.bottom);
    }
    EndPaint(spin.window, &ps);
}

// Handles double-clicks as well as single ones, so the second click of a fast pair also steps the
// position.
void Press(Spin& spin, POINT at)
{
    if ((spin.state & kDisabledState) != 0) {
        return;
    }
    spin.state &= static_cast<WORD>(~(kFirstPressed | kSecondPressed | kOutside));
    spin.state |= HalfAt(spin, at) == 2 ? kSecondPressed : kFirstPressed;
    InvalidateRect(spin.window, nullptr, FALSE);
    // Paints the pressed look at once. Step sends a message and waits for the receiver, and
    // without this the button would look raised until that finished.
    UpdateWindow(spin.window);
    Step(spin);
    // With the capture, moves and the button release reach this window even when the pointer is
    // outside it; otherwise a release elsewhere would leave the press running.
    SetCapture(spin.window);
    SetTimer(spin.window, kDelayTimer, kDelayMs, nullptr);
}

void Move(Spin& spin, POINT at)
{
    if ((spin.state & (kFirstPressed | kSecondPressed)) == 0) {
        return;
    }
    RECT client{};
    GetClientRect(spin.window, &client);
    const int pressedHalf = (spin.state & kSecondPressed) != 0 ? 2 : 1;
    // Captured moves can lie outside the window, where HalfAt alone would still name a half, so
    // the client rectangle is tested too.
    const bool inside = PtInRect(&client, at) && HalfAt(spin, at) == pressedHalf;
    const WORD state = inside ? spin.state & static_cast<WORD>(~kOutside) : spin.state | kOutside;
    // Repaints only when the pointer crosses the edge of the pressed half, not on every move,
    // which avoids flicker.
    if (state != spin.state) {
        spin.state = state;
        InvalidateRect(spin.window, nullptr, FALSE);
    }
}

// Takes the minimum from the low word and the maximum from the high word, and returns the old
// range packed the same way. A minimum that is not below the maximum changes nothing and gives -1.
LRESULT SetRange(Spin& spin, LPARAM lParam)
{
    const WORD minimum = LOWORD(lParam);
    const WORD maximum = HIWORD(lParam);
    if (minimum >= maximum) {
        return -1;
    }
    const LRESULT old = MAKELONG(spin.minimum, spin.maximum);
    // Sent before the new limits are stored, so a receiver that asks for the range during this
    // notification still gets the old one.
    Notify(spin, spin.associate, 3);
    spin.minimum = minimum;
    spin.maximum = maximum;
    // Only a position strictly between the new limits is kept. With 0 to 10, a position of 4
    // stays, while 10 moves to the midpoint 5 and is reported to the associate.
    if (!(spin.position > minimum && spin.position < maximum)) {
        spin.position = static_cast<WORD>((minimum + maximum) / 2);
        Scroll(spin, SB_THUMBPOSITION);
    }
    InvalidateRect(spin.window, nullptr, FALSE);
    return old;
}

// Returns the bit's former value as 0 or 1. No repaint follows, because neither bit set this way
// affects the drawing.
LRESULT SetFlag(Spin& spin, WORD bit, WPARAM on)
{
    const LRESULT old = (spin.style & bit) != 0 ? 1 : 0;
    spin.style = on != 0 ? spin.style | bit : spin.style & static_cast<WORD>(~bit);
    return old;
}

LRESULT Handle(Spin& spin, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts keep the sign: with the capture held, a point left of or above the window has
    // negative coordinates, which would otherwise read as values near 65535.
    const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message) {
    case WM_CREATE:
        spin.associate = GetParent(spin.window);
        return 0;
    case WM_PAINT:
        Paint(spin);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        Press(spin, at);
        return 0;
    case WM_MOUSEMOVE:
        Move(spin, at);
        return 0;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
        StopPress(spin);
        return 0;
    case WM_TIMER:
        if (wParam == kDelayTimer) {
            // Windows timers repeat, so the delay timer is stopped as the faster one takes over.
            // Control then goes on to the step below, so this tick counts as a step too.
            KillTimer(spin.window, kDelayTimer);
            SetTimer(spin.window, kRepeatTimer, kRepeatMs, nullptr);
        } else if (wParam != kRepeatTimer) {
            return 0;
        }
        // While the pointer is outside, the timer keeps running but does nothing, so stepping
        // resumes as soon as the pointer comes back.
        if ((spin.state & (kFirstPressed | kSecondPressed)) != 0 && (spin.state & kOutside) == 0) {
            Step(spin);
        }
        return 0;
    case WM_ENABLE:
        spin.state = wParam != 0 ? spin.state & static_cast<WORD>(~kDisabledState)
                                 : spin.state | kDisabledState;
        if (wParam == 0) {
            StopPress(spin);
        }
        InvalidateRect(spin.window, nullptr, FALSE);
        return 0;
    case WM_SHOWWINDOW:
        spin.state =
            wParam != 0 ? spin.state & static_cast<WORD>(~kHiddenState) : spin.state | kHiddenState;
        return 0;
    case kAssociateSet: {
        HWND associate = reinterpret_cast<HWND>(wParam);
        // A null handle is refused here as well, so this message can replace the association but
        // not clear it.
        if (!IsWindow(associate)) {
            return -1;
        }
        HWND old = spin.associate;
        // The old window hears code 2 while it is still the associate; the new one hears code 1
        // once it has taken over.
        Notify(spin, old, 2);
        spin.associate = associate;
        Notify(spin, associate, 1);
        return reinterpret_cast<LRESULT>(old);
    }
    case kAssociateGet:
        return reinterpret_cast<LRESULT>(spin.associate);
    case kRangeSet:
        return SetRange(spin, lParam);
    case kRangeGet:
        return MAKELONG(spin.minimum, spin.maximum);
    case kPositionSet: {
        const WORD position = static_cast<WORD>(wParam);
        // The first test looks at the whole wParam because the cast drops high bits: 65541 would
        // pass as 5. A negative position from the exported function becomes a huge wParam and is
        // refused here too.
        if (wParam > 0xFFFF || position < spin.minimum || position > spin.maximum) {
            return -1;
        }
        const LRESULT old = spin.position;
        spin.position = position;
        Scroll(spin, SB_THUMBPOSITION);
        return old;
    }
    case kPositionGet:
        return spin.position;
    case kNoPegSet:
        return SetFlag(spin, kNoPegScroll, wParam);
    case kNoPegGet:
        return (spin.style & kNoPegScroll) != 0 ? 1 : 0;
    case kInvertSet:
        return SetFlag(spin, kInverted, wParam);
    case kInvertGet:
        return (spin.style & kInverted) != 0 ? 1 : 0;
    case kColourSet: {
        if (wParam >= kColourCount) {
            return 0;
        }
        const LRESULT old = spin.colours[wParam];
        // Storing -1 brings the default colour back.
        spin.colours[wParam] = static_cast<LONG>(lParam);
        InvalidateRect(spin.window, nullptr, FALSE);
        return old;
    }
    case kColourGet:
        return wParam < kColourCount ? spin.colours[wParam] : 0;
    default:
        break;
    }
    if (message >= WM_USER) {
        return 0;
    }
    return DefWindowProcA(spin.window, message, wParam, lParam);
}

LRESULT CALLBACK SpinProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Spin* spin = ObjectOf<Spin>(window);
    if (message == WM_NCCREATE) {
        auto* made = new (std::nothrow) Spin;
        if (made == nullptr) {
            return FALSE;
        }
        made->window = window;
        const auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        // The low five style bits are the control's own, with the same values as the style
        // constants above.
        made->style = static_cast<WORD>(create->style & 0x1F);
        if ((made->style & kVertical) != 0) {
            made->style &= static_cast<WORD>(~kSpare);
        }
        // Stored before DefWindowProcA is called, so messages sent to the window from then on find
        // their object.
        SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(made));
        const LRESULT result = DefWindowProcA(window, message, wParam, lParam);
        // Has to follow DefWindowProcA, which stores the window text that RangeFromText reads.
        // Without the style bit, or with unusable text, the range is 0 to 9 and the position 5.
        if ((made->style & kRangeFromText) == 0 || !RangeFromText(*made)) {
            made->minimum = 0;
            made->maximum = 9;
            made->position = 5;
        }
        return result;
    }
    if (message == WM_NCDESTROY) {
        // Cleared before the object is deleted, so a later message finds null and gets default
        // handling instead of reaching freed memory.
        SetWindowLongPtrA(window, 0, 0);
        delete spin;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (spin == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return Handle(*spin, message, wParam, lParam);
}

// Sends one of the control's messages to a KOVSPIN window; 0 for any other window.
LONG SendToSpin(HWND spin, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!HasClass(spin, className)) {
        return 0;
    }
    return static_cast<LONG>(SendMessageA(spin, message, wParam, lParam));
}

} // namespace

// Registers the class under the name in the string table, after the other controls' classes.
bool RegisterSpinClass(HINSTANCE module)
{
    // A failed load is reported but does not stop registration, which goes on under the default
    // name.
    if (LoadStringA(module, 0, className, sizeof className) <= 0) {
        Message(nullptr, "Unable to register KOVSPIN class", kProductCaption, MB_OK | MB_ICONSTOP);
        lstrcpyA(className, kDefaultClassName);
    }
    WNDCLASSA wc{};
    // CS_DBLCLKS makes Windows send the double-click message that Handle treats as a press,
    // CS_GLOBALCLASS lets other modules create the control, and the redraw styles repaint both
    // halves when the size moves their split.
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = &SpinProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = module;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = className;
    if (RegisterClassA(&wc) == 0) {
        Message(nullptr, "Can't register KOVSPIN class", kProductCaption,
                MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

} // namespace kov::controls

using namespace kov::controls;

// Gives the previous associate, -1 when the new handle is not a window, and 0 when the target is
// not a spin control or had no associate.
extern "C" LONG WINAPI MSHWNDASSOCIATESET(HWND spin, HWND associate)
{
    return SendToSpin(spin, kAssociateSet, reinterpret_cast<WPARAM>(associate), 0);
}

extern "C" LONG WINAPI MSHWNDASSOCIATEGET(HWND spin)
{
    return SendToSpin(spin, kAssociateGet, 0, 0);
}

extern "C" LONG WINAPI MSDWRANGESET(HWND spin, LONG minimum, LONG maximum)
{
    // Only the low 16 bits of each limit are sent, so both have to lie within 0 to 65535: 70000
    // would arrive as 4464.
    return SendToSpin(spin, kRangeSet, 0, MAKELONG(minimum, maximum));
}

extern "C" LONG WINAPI MSDWRANGEGET(HWND spin)
{
    // The minimum is in the low word and the maximum in the high word: 0 to 9 comes back as
    // 589824, which is 9 * 65536.
    return SendToSpin(spin, kRangeGet, 0, 0);
}

extern "C" LONG WINAPI MSWCURRENTPOSSET(HWND spin, LONG position)
{
    return SendToSpin(spin, kPositionSet, static_cast<WPARAM>(position), 0);
}

extern "C" LONG WINAPI MSWCURRENTPOSGET(HWND spin)
{
    return SendToSpin(spin, kPositionGet, 0, 0);
}

extern "C" LONG WINAPI MSFNOPEGSCROLLSET(HWND spin, LONG flag)
{
    return SendToSpin(spin, kNoPegSet, static_cast<WPARAM>(flag), 0);
}

extern "C" LONG WINAPI MSFNOPEGSCROLLGET(HWND spin)
{
    return SendToSpin(spin, kNoPegGet, 0, 0);
}

extern "C" LONG WINAPI MSFINVERTRANGESET(HWND spin, LONG flag)
{
    return SendToSpin(spin, kInvertSet, static_cast<WPARAM>(flag), 0);
}

extern "C" LONG WINAPI MSFINVERTRANGEGET(HWND spin)
{
    return SendToSpin(spin, kInvertGet, 0, 0);
}

extern "C" LONG WINAPI MSCRCOLORSET(HWND spin, LONG index, LONG colour)
{
    // A negative index turns into a very large unsigned wParam, so the one upper-bound test in
    // Handle rejects it.
    return SendToSpin(spin, kColourSet, static_cast<WPARAM>(index), colour);
}

extern "C" LONG WINAPI MSCRCOLORGET(HWND spin, LONG index)
{
    return SendToSpin(spin, kColourGet, static_cast<WPARAM>(index), 0);
}
