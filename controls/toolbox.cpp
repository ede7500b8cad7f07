// The toolbox operations exported by name: creation, showing, the title and font, adding items,
// item states by index or command id, and the quick-help delay.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "controls/kovtools.h"
#include "controls/library.h"
#include "controls/toolbox.h"

namespace kov::controls::toolbox {
namespace {

// Looks an item up by index (key kind 1024) or by command id (key kind 0, the last item with
// that id); -1 when there is none.
int FindItem(const Toolbox& box, LONG key, LONG keyKind)
{
    // The key kind comes from the caller and is matched exactly, so a kind other than 1024 or 0
    // falls through to -1.
    if (keyKind == kByIndex) {
        // The sign is tested before the cast, because a negative key cast to size_t would become a
        // huge number. With 5 items, keys 0 to 4 are accepted, and 5 or -1 gives -1.
        return key >= 0 && static_cast<size_t>(key) < box.items.size() ? static_cast<int>(key) : -1;
    }
    if (keyKind == kById) {
        // Searching from the end makes the item added last win when an id is used twice. If items
        // 1 and 4 both have id 200, key 200 gives 4.
        for (int i = static_cast<int>(box.items.size()) - 1; i >= 0; --i) {
            // Ids are stored as 16 bits, so the key is cut the same way before comparing: 65736
            // (0x100C8) finds an item with id 200.
            if (box.items[i].id == static_cast<WORD>(key)) {
                return i;
            }
        }
    }
    return -1;
}

// Shared by the item state operations. A zero `redraw` lets a caller change several items and
// repaint once with the last call; until then the window keeps showing the old looks.
void Redraw(Toolbox& box, LONG redraw)
{
    if (redraw != 0) {
        InvalidateRect(box.window, nullptr, TRUE);
    }
}

} // namespace
} // namespace kov::controls::toolbox

using namespace kov::controls;
using namespace kov::controls::toolbox;

// The window procedure given to RegisterToolboxClass, which also makes it callable by name. It
// adds nothing of its own and hands the message to ToolboxProc.
extern "C" LRESULT WINAPI TOOLBOXDISPATCHER(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ToolboxProc(window, message, wParam, lParam);
}

// Builds the Toolbox object first, since the window procedure needs it from the first messages on,
// then creates the window around it. Once the window exists it owns the object, and ToolboxProc
// deletes it on WM_NCDESTROY. The result is a hidden, empty toolbox, or null.
extern "C" HWND WINAPI TOOLBOXCREATE(HWND owner, LPCSTR title, LONG style, LONG buttonWidth,
                                     LONG buttonHeight, HWND mdiClient, const LONG* menuIds)
{
    // Button sizes from 1 to 512 are accepted. They are the divisors and factors of all later
    // layout and strip sizes.
    if (owner == nullptr || !IsWindow(owner) || buttonWidth <= 0 || buttonHeight <= 0 ||
        buttonWidth > 512 || buttonHeight > 512) {
        return nullptr;
    }
    const int layout = LayoutFromStyle(style);
    if (layout == 0) {
        char text[64];
        snprintf(text, sizeof text, "Illegal toolbox style specified: %lx\r\n", style);
        Message(owner, text, "REVIV: Toolbox Creation Error", MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    auto* box = new (std::nothrow) Toolbox;
    if (box == nullptr) {
        return nullptr;
    }
    box->style = style;
    box->owner = owner;
    box->mdiClient = mdiClient;
    // The title is cut to 255 characters, and strnlen stops reading there, so a longer text is
    // never scanned to its end. Null becomes an empty title.
    box->title.assign(title != nullptr ? title : "",
                      title != nullptr ? strnlen(title, kTitleCapacity) : 0);
    box->buttonWidth = buttonWidth;
    box->buttonHeight = buttonHeight;
    box->layout = layout;
    box->perRow = IsVertical(*box) ? 1 : 20;
    // This must be set before the window is created, because WM_NCCALCSIZE reads it during
    // creation to reserve the band.
    box->caption = (style & kNoCaption) != 0 ? 0 : kCaptionThickness;
    box->menu = BuildMenu(*box, menuIds);

    DWORD exStyle = 0;
    DWORD windowStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    POINT at{0, 0};
    if (IsFloating(*box)) {
        // For buttons 32 high with a caption of 12, a floating toolbox starts at y = 64 - 12 - 8 =
        // 44 in the owner's client area.
        at = POINT{0, 2 * buttonHeight - box->caption - 8};
        const bool inMdiClient = GetParent(owner) != nullptr && GetParent(owner) == mdiClient;
        if (layout == kPopupGrid) {
            windowStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER;
            // A popup is placed in screen coordinates and a child in those of its parent, so only
            // the popup's position is converted.
            ClientToScreen(owner, &at);
        }
        if (inMdiClient) {
            at = POINT{15, 12};
        } else {
            exStyle = WS_EX_TOPMOST;
        }
    }
    // The object travels as the creation parameter. ToolboxProc stores it in the window on
    // WM_NCCREATE and fills in box->window, which FitWindow below relies on.
    HWND window = CreateWindowExA(exStyle, kClassName, box->title.c_str(), windowStyle, at.x, at.y,
                                  buttonWidth, buttonHeight, owner, nullptr, Module(), box);
    if (window == nullptr) {
        if (box->menu != nullptr) {
            DestroyMenu(box->menu);
        }
        delete box;
        return nullptr;
    }
    // Creation used the size of one bare button. This adds the border and caption, so that the
    // client area really holds a button.
    FitWindow(*box);
    ShowWindow(window, SW_HIDE);
    return window;
}

// Returns whether the toolbox was visible before the call, not whether showing it worked. A 0 may
// also mean that the handle was refused.
extern "C" LONG WINAPI TOOLBOXSHOW(HWND toolbox)
{
    Toolbox* box = Checked(toolbox, "TOOLBOXSHOW");
    if (box == nullptr) {
        return 0;
    }
    const LONG was = IsWindowVisible(toolbox) ? 1 : 0;
    // SW_SHOWNA shows the window without activating it, so the user's focus stays where it is.
    ShowWindow(toolbox, SW_SHOWNA);
    UpdateWindow(toolbox);
    return was;
}

// Returns the earlier visibility, as TOOLBOXSHOW does.
extern "C" LONG WINAPI TOOLBOXHIDE(HWND toolbox)
{
    Toolbox* box = Checked(toolbox, "TOOLBOXHIDE");
    if (box == nullptr) {
        return 0;
    }
    const LONG was = IsWindowVisible(toolbox) ? 1 : 0;
    // The popup is a window of its own and would stay on the screen, and the timer would go on
    // ticking, if only the toolbox were hidden.
    StopPopups(*box);
    ShowWindow(toolbox, SW_HIDE);
    return was;
}

extern "C" LONG WINAPI TOOLBOXISVISIBLE(HWND toolbox)
{
    return Checked(toolbox, "TOOLBOXISVISIBLE") != nullptr && IsWindowVisible(toolbox) ? 1 : 0;
}

extern "C" LONG WINAPI TOOLBOXISFLOATING(HWND toolbox)
{
    Toolbox* box = Checked(toolbox, "TOOLBOXISFLOATING");
    return box != nullptr && (box->style & (kFloatingChild | kFloatingPopup)) != 0 ? 1 : 0;
}

// Copies the title into `buffer`: at most 255 characters and the terminator, the longest title
// the toolbox keeps.
extern "C" LONG WINAPI TOOLBOXGETTITLE(HWND toolbox, LPSTR buffer)
{
    Toolbox* box = Checked(toolbox, "TOOLBOXGETTITLE");
    if (box == nullptr || buffer == nullptr) {
        return 0;
    }
    // The size of `buffer` is not passed in, so the caller must provide at least 256 bytes.
    CopyText(buffer, kTitleCapacity + 1, box->title.c_str());
    return 1;
}

extern "C" LONG WINAPI TOOLBOXSETTITLE(HWND toolbox, LPCSTR text)
{
    Toolbox* box = Checked(toolbox, "TOOLBOXSETTITLE");
    if (box == nullptr) {
        return 0;
    }
    box->title.assign(text != nullptr ? text : "",
                      text != nullptr ? strnlen(text, kTitleCapacity) : 0);
    SetWindowTextA(toolbox, box->title.c_str());
    // Position, size and order stay as they are. SWP_FRAMECHANGED alone matters: it has the
    // non-client area recalculated and redrawn, which is where PaintFrame draws box->title.
    SetWindowPos(toolbox, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return 1;
}

// Affects only text items added afterwards. The looks of existing items are already drawn in the
// strip and are not redrawn with the new face or weight.
extern "C" LONG WINAPI TOOLBOXSETFONT(HWND toolbox, LONG weight, LONG height, LPCSTR face)
{
    Toolbox* box = Checked(toolbox, "TOOLBOXSETFONT");
    if (box == nullptr) {
        return 0;
    }
    box->fontWeight = weight;
    box->fontHeight = height;
    // 31 characters and the terminator fill the 32 that Windows allows for a face name.
    box->fontFace.assign(face != nullptr ? face : "", face != nullptr ? strnlen(face, 31) : 0);
    return 1;
}

// The image is copied into the strip during the call, so the caller keeps ownership of `bitmap`.
// `image` counts from 0 in a bitmap that holds its images side by side.
extern "C" LONG WINAPI TOOLBOXADDBITMAPITEM(HWND toolbox, HBITMAP bitmap, LONG image, LONG id,
                                            LONG kind, LPCSTR help1, LPCSTR help2)
{
    Toolbox* box = Checked(toolbox, "TOOLBOXADDBITMAPITEM");
    if (box == nullptr) {
        return 0;
    }
    // A floating grid has no separators. The call still succeeds but adds nothing, so later items
    // get lower indices than in a docked toolbox built from the same calls.
    if (static_cast<WORD>(id) == kSeparatorId && IsFloating(*box)) {
        return 1;
    }
    BITMAP info{};
    // A separator has no image, so its bitmap and image number are not checked.
    if (static_cast<WORD>(id) != kSeparatorId &&
        (bitmap == nullptr || GetObjectA(bitmap, sizeof info, &info) == 0 || image < 0)) {
        return 0;
    }
    const int imageWidth = box->buttonWidth - 3;
    // The drawing function captures local variables by reference. That works because AddItem calls
    // it before returning and does not keep it.
    return AddItem(*box, NewItem(*box, id, kind, help1, help2),
                   [&](HDC dc, const RECT& cell) {
                       const int sourceX = static_cast<int>(image) * imageWidth;
                       if (sourceX >= info.bmWidth) {
                           return; // no such image: the cell stays empty
                       }
                       // The last image may be narrower than the rest. With buttons 24 wide,
                       // images are 21 wide; image 2 of a bitmap 60 wide starts at 42 and has 18
                       // pixels left, drawn (24 - 18) / 2 = 3 from the cell's left edge.
                       const int w = info.bmWidth - sourceX < imageWidth ? info.bmWidth - sourceX
                                                                         : imageWidth;
                       const int cellW = cell.right - cell.left;
                       const int cellH = cell.bottom - cell.top;
                       const int h = info.bmHeight < cellH ? info.bmHeight : cellH;
                       HDC source = CreateCompatibleDC(dc);
                       HGDIOBJ old = SelectObject(source, bitmap);
                       BitBlt(dc, cell.left + (cellW - w) / 2, cell.top + (cellH - h) / 2, w, h,
                              source, sourceX, 0, SRCCOPY);
                       // The caller's bitmap has to be released from the DC, as a bitmap can be
                       // selected into only one DC at a time.
                       SelectObject(source, old);
                       DeleteDC(source);
                   })
               ? 1
               : 0;
}

// Works like TOOLBOXADDBITMAPITEM, with the text drawn into the looks once. A null text gives a
// blank button.
extern "C" LONG WINAPI TOOLBOXADDTEXTITEM(HWND toolbox, LPCSTR text, LONG id, LONG kind,
                                          LPCSTR help1, LPCSTR help2)
{
    Toolbox* box = Checked(toolbox, "TOOLBOXADDTEXTITEM");
    if (box == nullptr) {
        return 0;
    }
    if (static_cast<WORD>(id) == kSeparatorId && IsFloating(*box)) {
        return 1;
    }
    const std::string label = text != nullptr ? text : "";
    return AddItem(*box, NewItem(*box, id, kind, help1, help2),
                   [&](HDC dc, const RECT& cell) {
                       // The text height follows the button: 32 pixels give a font 18 high. The
                       // font is created and deleted again for each look drawn.
                       HFONT font = CreateFontA(
                           box->buttonHeight / 2 + 2, 0, 0, 0, box->fontWeight, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH, box->fontFace.c_str());
                       HGDIOBJ old = SelectObject(dc, font);
                       SetBkMode(dc, TRANSPARENT);
                       SetTextColor(dc, RGB(0, 0, 0));
                       RECT rect = cell;
                       // DT_NOPREFIX shows an ampersand as it is instead of underlining the next
                       // letter.
                       DrawTextA(dc, label.c_str(), static_cast<int>(label.size()), &rect,
                                 DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                       SelectObject(dc, old);
                       DeleteObject(font);
                   })
               ? 1
               : 0;
}

// For a floating popup x and y are screen coordinates; for the other layouts, which are child
// windows, they count from the parent's client area.
extern "C" LONG WINAPI TOOLBOXSETPOS(HWND toolbox, LONG x, LONG y)
{
    if (Checked(toolbox, "TOOLBOXSETPOS") == nullptr) {
        return 0;
    }
    SetWindowPos(toolbox, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 1;
}

extern "C" LONG WINAPI TOOLBOXDISABLEITEM(HWND toolbox, LONG key, LONG keyKind, LONG redraw)
{
    Toolbox* box = Checked(toolbox, "TOOLBOXDISABLEITEM");
    const int index = box != nullptr ? FindItem(*box, key, keyKind) : -1;
    if (index < 0) {
        return 0;
    }
    // This overwrites a latched state too. Enabling the item later brings it back released, not
    // pressed.
    box->items[index].state = kDisabled;
    Redraw(*box, redraw);
    return 1;
}

extern "C" LONG WINAPI TOOLBOXENABLEITEM(HWND toolbox, LONG key, LONG keyKind, LONG redraw)
{
    Toolbox* box = Checked(toolbox, "TOOLBOXENABLEITEM");
    const int index = box != nullptr ? FindItem(*box, key, keyKind) : -1;
    // Only a disabled item can be enabled. Without this test, enabling a latched button would
    // release it.
    if (index < 0 || box->items[index].state != kDisabled) {
        return 0;
    }
    box->items[index].state = kUp;
    Redraw(*box, redraw);
    return 1;
}

// Returns 1 released, 2 pressed or 3 disabled. As no state is 0, that value means that there is no
// such item.
extern "C" LONG WINAPI TOOLBOXGETITEMSTATE(HWND toolbox, LONG key, LONG keyKind, LONG redraw)
{
    Toolbox* box = Checked(toolbox, "TOOLBOXGETITEMSTATE");
    const int index = box != nullptr ? FindItem(*box, key, keyKind) : -1;
    if (index < 0) {
        return 0;
    }
    Redraw(*box, redraw);
    return box->items[index].state;
}

// Sets an item's state; only the three states the strip has looks for (1 to 3) are taken.
extern "C" LONG WINAPI TOOLBOXSETITEMSTATE(HWND toolbox, LONG key, LONG keyKind, LONG state,
                                           LONG redraw)
{
    Toolbox* box = Checked(toolbox, "TOOLBOXSETITEMSTATE");
    const int index = box != nullptr ? FindItem(*box, key, keyKind) : -1;
    if (index < 0 || state < kUp || state > kDisabled) {
        return 0;
    }
    // Only this item is written. Setting it to pressed neither releases other latched buttons nor
    // posts a command to the owner, as a click would.
    box->items[index].state = static_cast<WORD>(state);
    Redraw(*box, redraw);
    return 1;
}

extern "C" LONG WINAPI TOOLBOXGETITEMCOUNT(HWND toolbox)
{
    Toolbox* box = Checked(toolbox, "TOOLBOXGETITEMCOUNT");
    return box != nullptr ? static_cast<LONG>(box->items.size()) : 0;
}

// Returns 0 for a bad index, which looks the same as an item added with id 0. Separators give
// 6969.
extern "C" LONG WINAPI TOOLBOXGETITEMID(HWND toolbox, LONG index)
{
    Toolbox* box = Checked(toolbox, "TOOLBOXGETITEMID");
    if (box == nullptr || index < 0 || static_cast<size_t>(index) >= box->items.size()) {
        return 0;
    }
    return box->items[index].id;
}

// Applies to all toolboxes at once, so it takes no handle. Negative values count as 0.
extern "C" LONG WINAPI TOOLBOXSETPOPUPDELAY(LONG milliseconds)
{
    SetPopupDelay(milliseconds > 0 ? static_cast<unsigned>(milliseconds) : 0);
    return 1;
}

// The menu still belongs to the toolbox, which destroys it with its window. The caller may change
// its entries but must not destroy it.
extern "C" HMENU WINAPI TOOLBOXGETMENU(HWND toolbox)
{
    Toolbox* box = Checked(toolbox, "TOOLBOXGETMENU");
    return box != nullptr ? box->menu : nullptr;
}
