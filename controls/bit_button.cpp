// The bitmap push button "KOVBitButton": a bitmap (optionally with a text) in released, pressed,
// focused and disabled looks, which can latch or toggle and notifies its parent like a button.
#include <windows.h>

#include <cstring>
#include <new>
#include <string>

#include "controls/kovtools.h"
#include "controls/library.h"
#include "controls/registry.h"

namespace kov::controls {
namespace {

// Implements a push button as a window class of its own, with exported functions that create,
// replace, show, enable and query it. RegisterBitButtonClass must run first, because Build creates
// the window by class name. Build passes a BuildRequest through CreateWindowEx to BitButtonProc,
// which allocates the BitButton on WM_NCCREATE and frees it on WM_NCDESTROY. Build then renders
// the looks once, so painting only copies a finished bitmap. Handle turns input into bits of the
// state word through SetState, Paint chooses the look from those bits, and Click ends a press and
// sends BN_CLICKED to the parent.
constexpr const char* kClassName = "KOVBitButton";

// State word bits.
constexpr WORD kDisabled = 0x001;
constexpr WORD kFocused = 0x002;
constexpr WORD kSpacePressed = 0x004;
constexpr WORD kMousePressed = 0x008;
// Set while a mouse press is held and the pointer has left the button. Paint then drops the
// pressed look, and releasing the mouse there cancels the press.
constexpr WORD kMouseOutside = 0x010;
// Taken from the style at creation and reported to the dialog through WM_GETDLGCODE.
constexpr WORD kDefault = 0x020;
// A button with this bit takes neither the focus bit nor presses.
constexpr WORD kStatic = 0x040;
// Set by a click on a button with kLatchStyle. CanPress then refuses further presses until
// SETSTATEOFKOVBUTTON clears the bit.
constexpr WORD kLatched = 0x080;
// Flipped by each click on a button with kToggleStyle. It does not block CanPress, so a second
// click switches it off again.
constexpr WORD kToggled = 0x100;

// Button window style bits.
constexpr LONG kStretch = 0x0001;
constexpr LONG kToggleStyle = 0x0008;
constexpr LONG kShowText = 0x0040;
constexpr LONG kLatchStyle = 0x0080;
// No frame, bevel or margin: the look covers the whole client area.
constexpr LONG kFill = 0x0100;
constexpr LONG kThinMargin = 0x0200;
constexpr LONG kTransparent = 0x2000;

// Text placement flag set by message 1125: the text is not drawn while it is set.
constexpr int kTextHidden = 0x80;

// Indexes BitButton::looks; kLookCount is only the array size.
enum Look
{
    kReleased,
    kPressed,
    kFocusLook,
    kDisabledLook,
    kLookCount
};

// How the text of a button with text is laid out: placement 0 centred over the bitmap, 1 below
// it, 2 right of it, 3 left of it; a font height and weight (0: the dialog font's); an offset
// added to the text's place.
struct TextLayout
{
    int placement = 0;
    int fontHeight = 0;
    int fontWeight = 0;
    int textX = 0;
    int textY = 0;
};

// One instance per window, owned by the window and reached through ObjectOf. It holds the
// prerendered looks and the state word that Paint reads.
struct BitButton
{
    HWND window = nullptr;
    LONG value = 0;
    // Copied from the creation style, so later changes to the window's own style bits are not seen
    // here.
    LONG style = 0;
    WORD state = 0;
    // Owned; null entries are allowed and Paint skips them. The text is not part of these bitmaps.
    HBITMAP looks[kLookCount] = {};
    std::string reference;
    HFONT font = nullptr; // owned when the layout asks for its own font
    // The low two bits are the placement of TextLayout; kTextHidden may be added on top, so
    // readers mask with 3.
    int placement = 0;
    int textX = 0;
    int textY = 0;
    SIZE bitmapSize{};
};

// What CreateWindowEx hands to the new button.
struct BuildRequest
{
    LONG value;
    // Borrowed from the caller and valid only during CreateWindowEx, which is why WM_NCCREATE
    // copies it.
    const char* reference;
    TextLayout layout;
};

// Checks the class name before reading the object, since the exported functions take handles from
// outside and another class may keep something else in its window data.
BitButton* ButtonOf(HWND window)
{
    return HasClass(window, kClassName) ? ObjectOf<BitButton>(window) : nullptr;
}

void SetState(BitButton& button, WORD state)
{
    // Mouse moves call this constantly, so an unchanged state must not repaint.
    if (button.state != state) {
        button.state = state;
        InvalidateRect(button.window, nullptr, FALSE);
        // Paints at once instead of waiting for the message queue, so a short press is visible and
        // the new look is on screen before Click notifies the parent.
        UpdateWindow(button.window);
    }
}

int ImageMargin(LONG style)
{
    // The extra size around the bitmap, matching the insets used by PrepareLooks and ImagePlace.
    // For a 32-pixel bitmap the plain style gives a 38-pixel button: less 1 per side for the frame
    // leaves a 36-pixel look, less 2 per side for the bevel leaves exactly 32.
    return (style & kFill) != 0 ? 0 : (style & kThinMargin) != 0 ? 2 : 6;
}

// Draws `source` into `target` at (x, y) in size (w, h); with `transparent` the colour of the
// source's top-left pixel is left out.
void DrawImage(HDC target, HBITMAP source, SIZE size, int x, int y, int w, int h, bool transparent)
{
    HDC sourceDc = CreateCompatibleDC(target);
    HGDIOBJ oldSource = SelectObject(sourceDc, source);
    // Dropping lines instead of blending them keeps mask and image pixels pure when shrinking, so
    // no mixed colours appear along the transparent edge.
    SetStretchBltMode(target, COLORONCOLOR);
    if (!transparent) {
        StretchBlt(target, x, y, w, h, sourceDc, 0, 0, size.cx, size.cy, SRCCOPY);
    } else {
        // A mask with 1 where the source has its key colour, then: target AND mask, and the
        // source with its key colour blacked out OR-ed in.
        HDC maskDc = CreateCompatibleDC(target);
        HBITMAP mask = CreateBitmap(size.cx, size.cy, 1, 1, nullptr);
        HGDIOBJ oldMask = SelectObject(maskDc, mask);
        // Copying colour to monochrome turns pixels equal to the source DC's background colour
        // into 1 and all others into 0, so the key colour must be set before the BitBlt.
        SetBkColor(sourceDc, GetPixel(sourceDc, 0, 0));
        BitBlt(maskDc, 0, 0, size.cx, size.cy, sourceDc, 0, 0, SRCCOPY);
        HDC cutDc = CreateCompatibleDC(target);
        // Must be compatible with the target, which has a colour bitmap selected; a fresh memory
        // DC would yield a monochrome one.
        HBITMAP cut = CreateCompatibleBitmap(target, size.cx, size.cy);
        HGDIOBJ oldCut = SelectObject(cutDc, cut);
        BitBlt(cutDc, 0, 0, size.cx, size.cy, sourceDc, 0, 0, SRCCOPY);
        // In a monochrome to colour copy, 1 becomes the background colour and 0 the text colour.
        // White and black make the mask act as all ones or all zeros in the raster operations here
        // and on the target.
        SetBkColor(cutDc, RGB(255, 255, 255));
        SetTextColor(cutDc, RGB(0, 0, 0));
        BitBlt(cutDc, 0, 0, size.cx, size.cy, maskDc, 0, 0, 0x00220326); // cut AND NOT mask
        SetBkColor(target, RGB(255, 255, 255));
        SetTextColor(target, RGB(0, 0, 0));
        // Key pixels are white in the mask and keep the target; image pixels are black and clear
        // it. The OR that follows then fills only the cleared pixels. Both calls need the same
        // rectangles, or mask and image would not line up.
        StretchBlt(target, x, y, w, h, maskDc, 0, 0, size.cx, size.cy, SRCAND);
        StretchBlt(target, x, y, w, h, cutDc, 0, 0, size.cx, size.cy, SRCPAINT);
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(cutDc, oldCut);
        DeleteObject(cut);
        DeleteDC(cutDc);
        SelectObject(maskDc, oldMask);
        DeleteObject(mask);
        DeleteDC(maskDc);
    }
    SelectObject(sourceDc, oldSource);
    DeleteDC(sourceDc);
}

// Where the image goes inside a look of size (w, h): its own size centred in the image area, or
// the whole area when stretched; pushed aside for the text placements 1 to 3.
RECT ImagePlace(const BitButton& button, int w, int h)
{
    // Leaves room for the two-pixel bevel, which PrepareLooks draws only without kFill and
    // kThinMargin.
    const int border = (button.style & (kFill | kThinMargin)) != 0 ? 0 : 2;
    RECT area{border, border, w - border, h - border};
    if ((button.style & kStretch) != 0) {
        return area;
    }
    int iw = button.bitmapSize.cx;
    int ih = button.bitmapSize.cy;
    int x = (area.left + area.right - iw) / 2;
    int y = (area.top + area.bottom - ih) / 2;
    if ((button.style & kShowText) != 0) {
        // The mask drops kTextHidden, so hiding the text does not move the image. The cases must
        // agree with DrawText: text below puts the image at the top, text on the right puts it on
        // the left, and the reverse.
        switch (button.placement & 3) {
        case 1:
            y = area.top + 1;
            break;
        case 2:
            x = area.left + 1;
            break;
        case 3:
            x = area.right - iw - 1;
            break;
        default:
            break;
        }
    }
    return RECT{x, y, x + iw, y + ih};
}

// Builds the four looks from the source bitmap, each the size of the client area less the frame.
void PrepareLooks(BitButton& button, HBITMAP source)
{
    RECT client{};
    GetClientRect(button.window, &client);
    // The one-pixel frame is drawn by Paint outside the look; Paint copies the look to the same
    // offset.
    const int inset = (button.style & kFill) != 0 ? 0 : 1;
    const int w = client.right - 2 * inset;
    const int h = client.bottom - 2 * inset;
    // With no room left the looks stay null, and Paint draws just the frame, text and focus.
    if (w <= 0 || h <= 0) {
        return;
    }
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const bool bordered = (button.style & (kFill | kThinMargin)) == 0;
    const bool transparent = (button.style & kTransparent) != 0;
    const RECT place = ImagePlace(button, w, h);

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Overwrites the handles without freeing them, so a caller that renders again must run
    // DeleteLooks first. The released and focus looks come out alike; the focus rectangle is added
    // by Paint.
    for (int look = 0; look < kLookCount; ++look) {
        // Made from the screen DC, because a new memory DC holds a monochrome bitmap and would
        // give monochrome looks.
        button.looks[look] = CreateCompatibleBitmap(screen, w, h);
        HGDIOBJ old = SelectObject(dc, button.looks[look]);
        const RECT all{0, 0, w, h};
        FillSolid(dc, all, face);
        const int shift = look == kPressed ? 1 : 0;
        if (source != nullptr) {
            DrawImage(dc, source, button.bitmapSize, place.left + shift, place.top + shift,
                      place.right - place.left, place.bottom - place.top, transparent);
        }
        // Drawn after the image, since the pressed image is shifted by one pixel and reaches into
        // the bevel area at the right and bottom.
        if (bordered) {
            if (look == kPressed) {
                TwoPixelBevel(dc, all, shadow, face);
            } else {
                TwoPixelBevel(dc, all, light, shadow);
            }
        }
        if (look == kDisabledLook) {
            HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, light);
            // Otherwise the gaps between the hatch lines would be filled with the background
            // colour and hide the image.
            SetBkMode(dc, TRANSPARENT);
            FillRect(dc, &all, hatch);
            DeleteObject(hatch);
        }
        SelectObject(dc, old);
    }
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

// Clears each handle as it goes, so a second call does nothing.
void DeleteLooks(BitButton& button)
{
    for (HBITMAP& look : button.looks) {
        if (look != nullptr) {
            DeleteObject(look);
            look = nullptr;
        }
    }
}

// Reads the window text at every paint, so a changed text needs a repaint but no new looks. At
// most 255 characters are drawn, and the text does not shift with the pressed image.
void DrawText(BitButton& button, HDC dc, const RECT& client)
{
    char text[256];
    int length = GetWindowTextA(button.window, text, sizeof text);
    if (length <= 0 || (button.placement & kTextHidden) != 0) {
        return;
    }
    // The dialog font is the fallback and is not owned here, so it is only selected and put back,
    // not deleted.
    HGDIOBJ oldFont = SelectObject(
        dc, button.font != nullptr ? button.font : DialogFont(FindDialogFontProvider()));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT rect = client;
    InflateRect(&rect, -3, -3);
    // Moves the rectangle without resizing it. In a client 100 wide, textX 4 changes the span
    // 3..97 to 7..101, and the alignment below works inside that.
    OffsetRect(&rect, button.textX, button.textY);
    UINT format = DT_SINGLELINE | DT_NOPREFIX;
    switch (button.placement & 3) {
    case 1:
        format |= DT_CENTER | DT_BOTTOM;
        break;
    case 2:
        format |= DT_RIGHT | DT_VCENTER;
        break;
    case 3:
        format |= DT_LEFT | DT_VCENTER;
        break;
    default:
        format |= DT_CENTER | DT_VCENTER;
        break;
    }
    DrawTextA(dc, text, length, &rect, format);
    SelectObject(dc, oldFont);
}

// The order matters: frame, look, text, then focus rectangle, each over the one before.
void Paint(BitButton& button)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(button.window, &ps);
    RECT client{};
    GetClientRect(button.window, &client);
    const WORD s = button.state;
    Look look = kReleased;
    // Pressed wins over focused, and focused over disabled. kMouseOutside suppresses the pressed
    // look even when kLatched or kToggled is set.
    if ((s & (kSpacePressed | kMousePressed | kLatched | kToggled)) != 0 &&
        (s & kMouseOutside) == 0) {
        look = kPressed;
    } else if ((s & kFocused) != 0) {
        look = kFocusLook;
    } else if ((s & kDisabled) != 0) {
        look = kDisabledLook;
    }
    const bool fill = (button.style & kFill) != 0;
    if (!fill) {
        // RoundRect fills its inside with the current brush; the null brush leaves just the
        // outline.
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        if ((s & (kLatched | kToggled)) != 0 && (s & kFocused) == 0) {
            HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
            HPEN face = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
            HGDIOBJ oldPen = SelectObject(dc, shadow);
            RoundRect(dc, 0, 0, client.right, client.bottom, 2, 2);
            SelectObject(dc, face);
            RoundRect(dc, 0, 0, client.right - 1, client.bottom - 1, 2, 2);
            // Puts the old pen back before the two created pens are deleted, as a selected pen
            // must not be deleted.
            SelectObject(dc, oldPen);
            DeleteObject(shadow);
            DeleteObject(face);
        } else {
            HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
            RoundRect(dc, 0, 0, client.right, client.bottom, 2, 2);
            SelectObject(dc, oldPen);
        }
        SelectObject(dc, oldBrush);
    }
    if (button.looks[look] != nullptr) {
        HDC lookDc = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(lookDc, button.looks[look]);
        // Uses the size the look was rendered at, not the present client size; a resized button
        // keeps its old looks.
        BITMAP info{};
        GetObjectA(button.looks[look], sizeof info, &info);
        const int at = fill ? 0 : 1;
        BitBlt(dc, at, at, info.bmWidth, info.bmHeight, lookDc, 0, 0, SRCCOPY);
        SelectObject(lookDc, old);
        DeleteDC(lookDc);
    }
    if ((button.style & kShowText) != 0) {
        DrawText(button, dc, client);
    }
    // DrawFocusRect inverts pixels, so it relies on the look having just been redrawn beneath it.
    if ((s & kFocused) != 0) {
        RECT focus = client;
        InflateRect(&focus, -4, -4);
        DrawFocusRect(dc, &focus);
    }
    EndPaint(button.window, &ps);
}

// A completed press: clears the pressed bits, latches or toggles, and tells the parent.
void Click(BitButton& button)
{
    WORD s = button.state & static_cast<WORD>(~(kSpacePressed | kMousePressed | kMouseOutside));
    if ((button.style & kLatchStyle) != 0) {
        s |= kLatched;
    }
    if ((button.style & kToggleStyle) != 0) {
        // Flips the bit: 0x000 becomes 0x100 and the next click returns it to 0x000.
        s ^= kToggled;
    }
    SetState(button, s);
    const int id = GetDlgCtrlID(button.window);
    // Sent last, with the state already settled, because the parent may destroy this button in its
    // handler. Neither this function nor its callers may touch the button afterwards.
    SendMessageA(GetParent(button.window), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(button.window));
}

bool CanPress(const BitButton& button)
{
    // The two pressed bits keep mouse and space from starting a second press, and also absorb the
    // key repeat of a held space bar.
    return (button.state & (kSpacePressed | kMousePressed | kDisabled | kStatic | kLatched)) == 0;
}

// Handles messages for a window whose object exists. State changes go through SetState, which
// repaints when needed.
LRESULT Handle(BitButton& button, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = button.window;
    switch (message) {
    case WM_PAINT:
        Paint(button);
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased, because the look covers the interior and erasing first
        // would flicker.
        return 1;
    case WM_SETFOCUS:
        if ((button.state & (kDisabled | kStatic)) == 0) {
            SetState(button, button.state | kFocused);
        }
        return 0;
    case WM_KILLFOCUS:
        SetState(button, button.state & static_cast<WORD>(~kFocused));
        return 0;
    case WM_ENABLE:
        // EnableWindow sends this message when the enabled state changes, which keeps kDisabled in
        // step with the window.
        SetState(button, wParam != 0 ? button.state & static_cast<WORD>(~kDisabled)
                                     : button.state | kDisabled);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && CanPress(button)) {
            SetState(button, button.state | kSpacePressed);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && (button.state & kSpacePressed) != 0) {
            Click(button);
        }
        return 0;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick clicks arrives as this message and must
    // start a press too.
    case WM_LBUTTONDBLCLK: {
        RECT inner{};
        GetClientRect(window, &inner);
        InflateRect(&inner, -1, -1);
        POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (PtInRect(&inner, at) && CanPress(button)) {
            // WM_SETFOCUS is handled inside this call, so the state read on the next line already
            // contains kFocused.
            SetFocus(window);
            SetState(button, button.state | kMousePressed);
            // Capture brings the moves and the release here even when the pointer is outside the
            // window.
            SetCapture(window);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if ((button.state & kMousePressed) != 0) {
            RECT client{};
            GetClientRect(window, &client);
            POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            SetState(button, PtInRect(&client, at)
                                 ? button.state & static_cast<WORD>(~kMouseOutside)
                                 : button.state | kMouseOutside);
        }
        return 0;
    case WM_LBUTTONUP:
        if ((button.state & kMousePressed) != 0) {
            // Gives up the mouse before Click, so the parent's handler can open a dialog or run
            // its own message loop.
            ReleaseCapture();
            if ((button.state & kMouseOutside) != 0) {
                SetState(button,
                         button.state & static_cast<WORD>(~(kMousePressed | kMouseOutside)));
            } else {
                Click(button);
            }
        }
        return 0;
    case WM_GETDLGCODE:
        return DLGC_BUTTON |
               ((button.state & kDefault) != 0 ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_COMMAND:
        // The button's own id pressed from outside (a dialog's keyboard interface) acts like a
        // press and release of the space key.
        if (LOWORD(wParam) == GetDlgCtrlID(window) && lParam == 0) {
            if (CanPress(button)) {
                // Shows the pressed look at once; Click then clears the bit.
                SetState(button, button.state | kSpacePressed);
                Click(button);
            }
            return 0;
        }
        break;
    case kRelayoutMessage:
        // The text is drawn at paint time, so this bit and a repaint suffice to hide it; the looks
        // stay valid.
        button.placement |= kTextHidden;
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case kFieldClickMessage:
        button.placement &= ~kTextHidden;
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Owns the life of the BitButton. Messages that arrive before WM_NCCREATE or after WM_NCDESTROY
// find no object and go to the default procedure.
LRESULT CALLBACK BitButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    BitButton* button = ObjectOf<BitButton>(window);
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        const auto* request = static_cast<const BuildRequest*>(create->lpCreateParams);
        auto* made = new (std::nothrow) BitButton;
        if (made == nullptr || request == nullptr) {
            delete made;
            // FALSE makes CreateWindowEx fail and return null, which Build passes on to its
            // caller.
            return FALSE;
        }
        made->window = window;
        made->value = request->value;
        made->style = create->style;
        made->reference = request->reference;
        // Keeps only the placement bits, so a caller's value cannot set kTextHidden: 130 becomes
        // 2.
        made->placement = request->layout.placement & 3;
        made->textX = request->layout.textX;
        made->textY = request->layout.textY;
        if (request->layout.fontHeight != 0 || request->layout.fontWeight != 0) {
            LOGFONTA font{};
            // Starts from the dialog font, so a layout giving only a height or only a weight keeps
            // the other attributes.
            GetObjectA(DialogFont(FindDialogFontProvider()), sizeof font, &font);
            if (request->layout.fontHeight != 0) {
                font.lfHeight = request->layout.fontHeight;
                // Zero lets the system choose a width that suits the new height instead of keeping
                // the old one.
                font.lfWidth = 0;
            }
            if (request->layout.fontWeight != 0) {
                font.lfWeight = request->layout.fontWeight;
            }
            made->font = CreateFontIndirectA(&font);
        }
        const LONG style = create->style;
        if ((style & 0x1F) == 4) {
            made->state |= kDefault;
        }
        // A window created disabled gets no WM_ENABLE, so the bit has to come from the style.
        if ((style & WS_DISABLED) != 0) {
            made->state |= kDisabled;
        }
        if ((style & 0x03000000) != 0) {
            made->state |= kStatic;
        }
        SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(made));
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        if (button != nullptr) {
            DeleteLooks(*button);
            if (button->font != nullptr) {
                DeleteObject(button->font);
            }
            // Cleared before the delete, so a later message cannot reach the freed object.
            SetWindowLongPtrA(window, 0, 0);
            delete button;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (button == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return Handle(*button, message, wParam, lParam);
}

// Creates a button: fetches its bitmap (with the fallback), sizes the button to the bitmap
// unless style bit 0 stretches the bitmap to the button, and prepares the four looks.
HWND Build(HWND parent, LONG value, LPCSTR reference, LPCSTR text, LONG style, LONG moreStyle,
           LONG id, LONG x, LONG y, LONG width, LONG height, const TextLayout& layout)
{
    if (parent == nullptr || !IsWindow(parent)) {
        return nullptr;
    }
    const char* name = reference != nullptr && *reference != '\0' ? reference : "NO_BITMAP";
    HBITMAP source = LoadNamedBitmap(name, true);
    SIZE size{};
    if (source != nullptr) {
        BITMAP info{};
        GetObjectA(source, sizeof info, &info);
        size = SIZE{info.bmWidth, info.bmHeight};
    }
    // With stretching or text the caller's width and height stand; otherwise they are replaced by
    // the bitmap size plus margin.
    if ((style & (kStretch | kShowText)) == 0 && source != nullptr) {
        width = size.cx + ImageMargin(style);
        height = size.cy + ImageMargin(style);
    }
    BuildRequest request{value, name, layout};
    HWND window = CreateWindowExA(
        static_cast<DWORD>(moreStyle), kClassName, text != nullptr ? text : "",
        static_cast<DWORD>(style) | WS_CHILD, x, y, width, height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id & 0xFFFF)), Module(), &request);
    if (window != nullptr) {
        BitButton* button = ObjectOf<BitButton>(window);
        // Must precede PrepareLooks, which places the image by this size. The looks wait until now
        // because they need the client area of the finished window; a paint before this point
        // finds null looks and skips them.
        button->bitmapSize = size;
        PrepareLooks(*button, source);
        InvalidateRect(window, nullptr, FALSE);
    }
    if (source != nullptr) {
        // The looks hold their own copies, so the source is freed here whether or not the window
        // was created.
        DeleteObject(source);
    }
    return window;
}

// Leaves windows of other classes alone. DestroyWindow leads to WM_NCDESTROY, which frees the
// object and its bitmaps.
void DestroyOld(HWND old)
{
    if (ButtonOf(old) != nullptr) {
        DestroyWindow(old);
    }
}

// Runs `action` on a KOVBitButton; 0 for any other window.
template <typename Action> LONG WithButton(HWND window, Action action)
{
    BitButton* button = ButtonOf(window);
    return button != nullptr ? action(*button) : 0;
}

} // namespace

bool RegisterBitButtonClass(HINSTANCE module)
{
    return RegisterControlClass(module, kClassName, &BitButtonProc,
                                CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, nullptr);
}

} // namespace kov::controls

using namespace kov::controls;

extern "C" HWND WINAPI BUILDKOVBUTTON(HWND parent, LONG value, LPCSTR reference, LONG style,
                                      LONG moreStyle, LONG id, LONG x, LONG y, LONG width,
                                      LONG height)
{
    return Build(parent, value, reference, nullptr, style, moreStyle, id, x, y, width, height, {});
}

// The old button goes first, so the two never share the id, but it is also gone when building the
// new one fails and null is returned.
extern "C" HWND WINAPI REBUILDKOVBUTTON(HWND parent, LONG value, LPCSTR reference, HWND old,
                                        LONG style, LONG moreStyle, LONG id, LONG x, LONG y,
                                        LONG width, LONG height)
{
    DestroyOld(old);
    return BUILDKOVBUTTON(parent, value, reference, style, moreStyle, id, x, y, width, height);
}

extern "C" HWND WINAPI BUILDKOVCOMBOBUTTON(HWND parent, LONG value, LPCSTR reference, LPCSTR text,
                                           LONG style, LONG moreStyle, LONG id, LONG x, LONG y,
                                           LONG width, LONG height, LONG placement, LONG fontHeight,
                                           LONG fontWeight, LONG textX, LONG textY, LONG)
{
    TextLayout layout{static_cast<int>(placement), static_cast<int>(fontHeight),
                      static_cast<int>(fontWeight), static_cast<int>(textX),
                      static_cast<int>(textY)};
    // Forcing kShowText also means the button keeps the given width and height instead of taking
    // the bitmap's.
    return Build(parent, value, reference, text, style | kShowText, moreStyle, id, x, y, width,
                 height, layout);
}

extern "C" HWND WINAPI REBUILDKOVCOMBOBUTTON(HWND parent, LONG value, LPCSTR reference, LPCSTR text,
                                             HWND old, LONG style, LONG moreStyle, LONG id, LONG x,
                                             LONG y, LONG width, LONG height, LONG placement,
                                             LONG fontHeight, LONG fontWeight, LONG textX,
                                             LONG textY, LONG spare)
{
    DestroyOld(old);
    return BUILDKOVCOMBOBUTTON(parent, value, reference, text, style, moreStyle, id, x, y, width,
                               height, placement, fontHeight, fontWeight, textX, textY, spare);
}

extern "C" LONG WINAPI ENABLEKOVBUTTON(HWND button)
{
    return WithButton(button, [](BitButton& b) {
        EnableWindow(b.window, TRUE);
        return 1L;
    });
}

// Sets no bit itself; EnableWindow sends WM_ENABLE, where Handle updates kDisabled and repaints.
extern "C" LONG WINAPI DISABLEKOVBUTTON(HWND button)
{
    return WithButton(button, [](BitButton& b) {
        EnableWindow(b.window, FALSE);
        return 1L;
    });
}

extern "C" LONG WINAPI SHOWKOVBUTTON(HWND button)
{
    return WithButton(button, [](BitButton& b) {
        // Shows the button without activating it, so the focus stays where it is.
        ShowWindow(b.window, SW_SHOWNA);
        return 1L;
    });
}

extern "C" LONG WINAPI HIDEKOVBUTTON(HWND button)
{
    return WithButton(button, [](BitButton& b) {
        ShowWindow(b.window, SW_HIDE);
        return 1L;
    });
}

extern "C" LONG WINAPI ISKOVBUTTONENABLED(HWND button)
{
    return WithButton(button, [](BitButton& b) { return (b.state & kDisabled) == 0 ? 1L : 0L; });
}

// Not the plain opposite of ISKOVBUTTONENABLED: for a window of another class both return 0.
extern "C" LONG WINAPI ISKOVBUTTONDISABLED(HWND button)
{
    return WithButton(button, [](BitButton& b) { return (b.state & kDisabled) != 0 ? 1L : 0L; });
}

extern "C" LONG WINAPI ISKOVBUTTONSELECTED(HWND button)
{
    return WithButton(button,
                      [](BitButton& b) { return (b.state & kMousePressed) != 0 ? 1L : 0L; });
}

extern "C" LONG WINAPI ISKOVBUTTONSTATIC(HWND button)
{
    return WithButton(button, [](BitButton& b) { return (b.state & kStatic) != 0 ? 1L : 0L; });
}

// The state word as one number; combinations of bits have none (0).
extern "C" LONG WINAPI GETSTATEOFKOVBUTTON(HWND button)
{
    return WithButton(button, [](BitButton& b) -> LONG {
        // Compares the whole word, so a latch button that was just clicked and still has the
        // focus, 0x082, gives 0 and not 5.
        switch (b.state) {
        case kDisabled:
            return 2;
        case kFocused:
            return 3;
        case kSpacePressed:
        case kMousePressed:
            return 1;
        case kMouseOutside:
            return 8;
        case kDefault:
            return 4;
        case kStatic:
            return 7;
        case kLatched:
            return 5;
        case kToggled:
            return 6;
        default:
            return 0;
        }
    });
}

// Takes the numbers GETSTATEOFKOVBUTTON returns, but 4, 7, 8 and unknown ones reset the button.
// The other cases add a bit and keep those already set. The parent is not notified, and 2 sets the
// bit without calling EnableWindow.
extern "C" LONG WINAPI SETSTATEOFKOVBUTTON(HWND button, LONG state)
{
    return WithButton(button, [state](BitButton& b) {
        WORD s = b.state;
        switch (state) {
        case 1:
            s |= kMousePressed;
            break;
        case 2:
            s |= kDisabled;
            break;
        case 3:
            s |= kFocused;
            break;
        case 5:
            s |= kLatched;
            break;
        case 6:
            s |= kToggled;
            break;
        default:
            // Clears the focus, pressed, outside, latched and toggled bits and keeps kDisabled,
            // kDefault and kStatic. A focused, latched default button goes from 0x0A2 to 0x020.
            s &= static_cast<WORD>(~0x19E);
            break;
        }
        SetState(b, s);
        return 1L;
    });
}
