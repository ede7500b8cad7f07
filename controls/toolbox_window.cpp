// The toolbox window: its layout, the strip bitmap of its items' looks, painting, mouse and menu
// input, focus restoration, quick-help popups and docking in the owner's free rectangle.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "controls/kovtools.h"
#include "controls/library.h"
#include "controls/toolbox.h"

namespace kov::controls {
namespace toolbox {

// In milliseconds, shared by all toolboxes. It is both the period of the first timer and the
// resting time that PopupTick asks for, so a change during a running wait takes effect at the next
// tick.
unsigned popupDelay = 150;

void SetPopupDelay(unsigned milliseconds)
{
    popupDelay = milliseconds;
}

// The class is checked first, so that the pointer kept in a window is read as a Toolbox only when
// the window belongs to this class.
Toolbox* ToolboxOf(HWND window)
{
    return HasClass(window, kClassName) ? ObjectOf<Toolbox>(window) : nullptr;
}

// The class check of the exports: a null handle is reported, a foreign window answered with 0.
Toolbox* Checked(HWND window, const char* operation)
{
    if (window == nullptr) {
        char text[96];
        snprintf(text, sizeof text, "%s was given no toolbox window", operation);
        // There is no toolbox window to own the message box, so the active window is used.
        Message(GetActiveWindow(), text, "!!!CheckClass will return 0!!!", MB_OK);
        return nullptr;
    }
    return ToolboxOf(window);
}

// Goes by the layout code fixed at creation, like the other layout tests here, and not by the
// style bits.
bool IsFloating(const Toolbox& box)
{
    return box.layout == kChildGrid || box.layout == kPopupGrid;
}

bool IsVertical(const Toolbox& box)
{
    return box.layout == kLeft || box.layout == kRight;
}

// Docked horizontal toolboxes carry their caption on the left, the others on top.
bool CaptionOnLeft(const Toolbox& box)
{
    return box.layout == kTop || box.layout == kBottom;
}

// The four docked patterns share the bits 0x0D: no caption, not sizable, fit to owner. A docked
// toolbox therefore has all three properties. The remaining bit picks the side, 0x10 for top and
// 0x80 for left, for example.
int LayoutFromStyle(LONG style)
{
    // The docked patterns are tested before the floating bits and need all of their bits. A style
    // of 0x3D matches both top and bottom and becomes top; 0x11 matches none and gives 0.
    if ((style & 0x1D) == 0x1D) {
        return kTop;
    }
    if ((style & 0x2D) == 0x2D) {
        return kBottom;
    }
    if ((style & 0x8D) == 0x8D) {
        return kLeft;
    }
    if ((style & 0x4D) == 0x4D) {
        return kRight;
    }
    if ((style & kFloatingChild) != 0) {
        return kChildGrid;
    }
    if ((style & kFloatingPopup) != 0) {
        return kPopupGrid;
    }
    return 0;
}

// The client rectangle of each item: a grid of whole buttons for floating toolboxes, a column
// of the items' own heights for vertical ones, and rows of the items' own widths (wrapping at
// the client width) for horizontal ones.
std::vector<RECT> ItemRects(Toolbox& box)
{
    // The result has one rectangle per item in the same order, so callers use an item's index in
    // both lists. It is computed anew from the current client size each time and needs an existing
    // window.
    RECT client{};
    GetClientRect(box.window, &client);
    const int clientWidth = client.right;
    std::vector<RECT> rects;
    rects.reserve(box.items.size());
    if (IsFloating(box)) {
        int n = box.buttonWidth > 0 ? clientWidth / box.buttonWidth : 1;
        // At least one column is kept, so a window narrower than a button cannot lead to a
        // division by zero below.
        box.perRow = n < 1 ? 1 : n;
        for (size_t i = 0; i < box.items.size(); ++i) {
            // With 32 by 32 buttons in a client area 100 wide there are 3 columns, so item 4 lands
            // in column 1, row 1, at 32,32 to 64,64.
            const int col = static_cast<int>(i) % box.perRow;
            const int row = static_cast<int>(i) / box.perRow;
            rects.push_back(RECT{col * box.buttonWidth, row * box.buttonHeight,
                                 (col + 1) * box.buttonWidth, (row + 1) * box.buttonHeight});
        }
        return rects;
    }
    int x = 0;
    int y = 0;
    for (const Item& item : box.items) {
        if (IsVertical(box)) {
            rects.push_back(RECT{0, y, item.width, y + item.height});
            y += item.height;
            continue;
        }
        // The test for x > 0 keeps an item wider than the window in the row it starts; without it
        // an empty row would come first.
        if (x > 0 && x + item.width > clientWidth) {
            x = 0;
            y += box.buttonHeight;
        }
        rects.push_back(RECT{x, y, x + item.width, y + item.height});
        x += item.width;
    }
    box.perRow = IsVertical(box) ? 1 : 20;
    return rects;
}

// Returns -1 when the point is on no item. PtInRect leaves out the right and bottom edges, so a
// point on the line between two buttons belongs to one only.
int ItemAt(Toolbox& box, POINT client)
{
    const std::vector<RECT> rects = ItemRects(box);
    for (size_t i = 0; i < rects.size(); ++i) {
        if (PtInRect(&rects[i], client)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Resizes the window so that every item fits (the non-client band included).
void FitWindow(Toolbox& box)
{
    // An empty toolbox gets room for one button.
    int width = box.buttonWidth;
    int height = box.buttonHeight;
    const int count = static_cast<int>(box.items.size());
    if (IsFloating(box) && count > 0) {
        // At most 20 columns. 45 items take 20 columns and (45 + 19) / 20 = 3 rows.
        const int cols = count < 20 ? count : 20;
        width = cols * box.buttonWidth;
        height = ((count + cols - 1) / cols) * box.buttonHeight;
    } else if (IsVertical(box) && count > 0) {
        height = 0;
        for (const Item& item : box.items) {
            height += item.height;
        }
    } else if (count > 0) {
        width = 0;
        for (const Item& item : box.items) {
            width += item.width;
        }
    }
    // This must match what WM_NCCALCSIZE takes away: 3 pixels on each side, and 13 for a caption
    // of 12 with its gap. If the two differ, items are cut off or a strip of background remains.
    width += 2 * kBorder;
    height += 2 * kBorder;
    if (box.caption > 0) {
        (CaptionOnLeft(box) ? width : height) += box.caption + 1;
    }
    // Stretches a docked toolbox along its side to the owner's client size. It never makes it
    // smaller than its items need.
    if ((box.style & kFitOwner) != 0 && !IsFloating(box)) {
        RECT ownerClient{};
        GetClientRect(box.owner, &ownerClient);
        if (IsVertical(box)) {
            height = height > ownerClient.bottom ? height : ownerClient.bottom;
        } else {
            width = width > ownerClient.right ? width : ownerClient.right;
        }
    }
    SetWindowPos(box.window, nullptr, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Grows the strip bitmap so that `extra` more pixels fit, keeping what it holds.
bool GrowStrip(Toolbox& box, int extra)
{
    // The strip is one bitmap with the items side by side. stripWidth is the part in use and
    // stripCapacity the real width.
    const int needed = box.stripWidth + extra;
    if (needed <= box.stripCapacity && box.strip != nullptr) {
        return true;
    }
    // Doubling keeps the number of copies low when many items are added. With capacity 100, 96 in
    // use and 24 more wanted, 120 is needed and 200 is allocated.
    int capacity = box.stripCapacity * 2;
    capacity = capacity > needed ? capacity : needed;
    // The screen DC is used because a bitmap made compatible with a fresh memory DC would be
    // monochrome.
    HDC screen = GetDC(nullptr);
    HBITMAP grown = CreateCompatibleBitmap(screen, capacity, 3 * box.buttonHeight);
    // The old strip has not been touched yet, so a failure leaves the toolbox as it was.
    if (grown == nullptr) {
        ReleaseDC(nullptr, screen);
        return false;
    }
    if (box.strip != nullptr) {
        HDC from = CreateCompatibleDC(screen);
        HDC to = CreateCompatibleDC(screen);
        HGDIOBJ oldFrom = SelectObject(from, box.strip);
        HGDIOBJ oldTo = SelectObject(to, grown);
        BitBlt(to, 0, 0, box.stripWidth, 3 * box.buttonHeight, from, 0, 0, SRCCOPY);
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
        DeleteDC(from);
        DeleteDC(to);
        // The old strip can be deleted only now, after it has been copied and deselected from its
        // DC.
        DeleteObject(box.strip);
    }
    ReleaseDC(nullptr, screen);
    box.strip = grown;
    box.stripCapacity = capacity;
    return true;
}

// Turns the inside of a disabled cell into a dim relief: whatever is not button face becomes
// dark gray, and the dimming pattern (bitmap 200, black and face) lightens every other pixel
// back to the face colour.
void Dim(HDC dc, const RECT& inner)
{
    const int w = inner.right - inner.left;
    const int h = inner.bottom - inner.top;
    // Buttons of 4 pixels or less have nothing left inside the two-pixel bevels.
    if (w <= 0 || h <= 0) {
        return;
    }
    HDC maskDc = CreateCompatibleDC(dc);
    HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    // When a colour DC is copied to a monochrome one, pixels of the source's background colour
    // become 1 and all others 0. Setting the face colour here is what turns the copy into a mask.
    SetBkColor(dc, RGB(192, 192, 192));
    BitBlt(maskDc, 0, 0, w, h, dc, inner.left, inner.top, SRCCOPY); // face -> 1, rest -> 0
    HBRUSH gray = CreateSolidBrush(RGB(128, 128, 128));
    HGDIOBJ oldBrush = SelectObject(dc, gray);
    // In the other direction, mask bits 1 and 0 take the background and text colours. They must be
    // pure white and black for the raster operation below to keep or replace whole pixels.
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    BitBlt(dc, inner.left, inner.top, w, h, maskDc, 0, 0, 0x00B8074A); // gray where mask is 0
    SelectObject(dc, oldBrush);
    DeleteObject(gray);
    SelectObject(maskDc, oldMask);
    DeleteObject(mask);
    DeleteDC(maskDc);
    // If the pattern cannot be loaded, the cell simply stays solid gray on face.
    if (HBITMAP pattern = LoadBitmapA(Module(), MAKEINTRESOURCEA(200)); pattern != nullptr) {
        HBRUSH brush = CreatePatternBrush(pattern);
        HGDIOBJ old = SelectObject(dc, brush);
        // Per colour channel, gray 128 OR face 192 gives 192, while 128 OR black 0 stays 128.
        // Pixels that already have the face colour stay unchanged either way.
        PatBlt(dc, inner.left, inner.top, w, h, 0x00FA0089); // destination OR pattern
        SelectObject(dc, old);
        DeleteObject(brush);
        DeleteObject(pattern);
    }
}

// Draws the three looks of a new item into its cells of the strip; `drawFace` draws the image
// or text into a cell (with the given shift for the pressed look).
bool AddItem(Toolbox& box, Item item, const std::function<void(HDC, const RECT&)>& drawFace)
{
    // Room is made before anything is recorded, so a failure leaves no half-added item behind.
    if (!GrowStrip(box, item.width)) {
        return false;
    }
    // The new item starts at the end of the used part. Paint later copies its look from this x.
    item.x = box.stripWidth;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, box.strip);
    const COLORREF face = RGB(192, 192, 192);
    const COLORREF white = RGB(255, 255, 255);
    const COLORREF dark = RGB(128, 128, 128);
    const bool separator = item.id == kSeparatorId;
    // The row order follows the item states: row 0 released, row 1 pressed, row 2 disabled. Paint
    // depends on it.
    for (int row = 0; row < 3; ++row) {
        const RECT cell{item.x, row * box.buttonHeight, item.x + item.width,
                        row * box.buttonHeight + item.height};
        // The full button height is cleared, not just the item's height, because new bitmap memory
        // has undefined contents and a vertical separator is lower than its row.
        FillSolid(dc,
                  RECT{cell.left, row * box.buttonHeight, cell.right, (row + 1) * box.buttonHeight},
                  face);
        if (separator) {
            continue;
        }
        // The pressed face moves one pixel right and down. What spills over the lower edge is
        // cleared when row 2 is filled, and what spills to the right when the next item is added.
        const int shift = row == 1 ? 1 : 0;
        drawFace(
            dc, RECT{cell.left + shift, cell.top + shift, cell.right + shift, cell.bottom + shift});
        // The bevel is drawn over the face with its two colours swapped, which makes the button
        // look sunken.
        if (row == 1) {
            TwoPixelBevel(dc, cell, dark, white);
        } else {
            TwoPixelBevel(dc, cell, white, dark);
        }
        if (row == 2) {
            // Only the part inside the two-pixel bevel is dimmed, so a disabled button keeps its
            // raised edge.
            Dim(dc, RECT{cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2});
        }
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // Advanced only after drawing, so that item.x and the next item's start stay contiguous.
    box.stripWidth += item.width;
    box.items.push_back(std::move(item));
    // The item must already be in the list, as the window size is worked out from all items.
    FitWindow(box);
    InvalidateRect(box.window, nullptr, TRUE);
    return true;
}

Item NewItem(const Toolbox& box, LONG id, LONG kind, LPCSTR help1, LPCSTR help2)
{
    Item item;
    // The id is cut to 16 bits before the separator test, so the test sees the value that is
    // stored.
    item.id = static_cast<WORD>(id);
    item.kind = static_cast<WORD>(kind);
    item.help1 = help1 != nullptr ? help1 : "";
    item.help2 = help2 != nullptr ? help2 : "";
    const bool separator = item.id == kSeparatorId;
    // With 24 by 24 buttons a separator is 8 wide and 24 high in a row, and 24 wide and 8 high in
    // a column. The two cases below restore the full size across the row.
    item.width = separator ? box.buttonWidth / 3 : box.buttonWidth;
    item.height = separator ? box.buttonHeight / 3 : box.buttonHeight;
    if (separator && IsVertical(box)) {
        item.width = box.buttonWidth;
    } else if (separator) {
        item.height = box.buttonHeight;
    }
    return item;
}

// Copies ready-made looks from the strip and draws nothing itself, so a state change needs only a
// repaint. Without items the loop does not run and the empty strip handle is not used.
void Paint(Toolbox& box)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(box.window, &ps);
    const std::vector<RECT> rects = ItemRects(box);
    HDC stripDc = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(stripDc, box.strip);
    for (size_t i = 0; i < rects.size(); ++i) {
        const Item& item = box.items[i];
        // States 1, 2 and 3 give rows 0, 1 and 2. Another value such as 0 or 4 gives row 3, which
        // the strip lacks, and is shown as released.
        const int row = ((item.state - 1) % 4 + 4) % 4;
        BitBlt(dc, rects[i].left, rects[i].top, item.width, item.height, stripDc, item.x,
               box.buttonHeight * (row < 3 ? row : 0), SRCCOPY);
    }
    SelectObject(stripDc, old);
    DeleteDC(stripDc);
    EndPaint(box.window, &ps);
}

// The caption band in window coordinates (empty without a caption).
RECT CaptionRect(const Toolbox& box)
{
    RECT window{};
    GetWindowRect(box.window, &window);
    const int w = window.right - window.left;
    const int h = window.bottom - window.top;
    // The empty rectangle contains no point, so NonClientHit finds neither caption nor glyph in a
    // toolbox without a caption.
    if (box.caption == 0) {
        return RECT{0, 0, 0, 0};
    }
    if (CaptionOnLeft(box)) {
        return RECT{kBorder, kBorder, kBorder + box.caption, h - kBorder};
    }
    return RECT{kBorder, kBorder, w - kBorder, kBorder + box.caption};
}

// The menu glyph at the caption's start.
RECT GlyphRect(const Toolbox& box)
{
    const RECT caption = CaptionRect(box);
    // A square as wide as the caption is thick: for a top caption of 12 it runs from 3,3 to 15,15.
    return RECT{caption.left, caption.top, caption.left + box.caption, caption.top + box.caption};
}

// Draws the whole non-client area, which replaces the standard frame: the border rings, then the
// caption band with title and glyph if there is one.
void PaintFrame(Toolbox& box)
{
    // A window DC has its origin at the window's corner and reaches the non-client area, which the
    // DC from BeginPaint does not.
    HDC dc = GetWindowDC(box.window);
    RECT window{};
    GetWindowRect(box.window, &window);
    const RECT all{0, 0, window.right - window.left, window.bottom - window.top};
    const COLORREF face = RGB(192, 192, 192);
    HBRUSH outer = CreateSolidBrush((box.style & kGrayFrame) != 0 ? face : RGB(0, 0, 0));
    FrameRect(dc, &all, outer);
    DeleteObject(outer);
    HBRUSH inner = CreateSolidBrush(face);
    RECT ring = all;
    // One outer ring and two inner ones make up the border of 3 pixels that WM_NCCALCSIZE
    // reserves.
    for (int i = 1; i < kBorder; ++i) {
        InflateRect(&ring, -1, -1);
        FrameRect(dc, &ring, inner);
    }
    DeleteObject(inner);
    if (box.caption > 0) {
        RECT band = CaptionRect(box);
        // The band is filled one pixel further than the caption, covering the gap line reserved
        // between caption and client area.
        RECT withGap = band;
        (CaptionOnLeft(box) ? withGap.right : withGap.bottom) += 1;
        FillSolid(dc, withGap, face);
        const bool left = CaptionOnLeft(box);
        HFONT font =
            CreateFontA(box.caption + 2, 0, left ? 900 : 0, left ? 900 : 0, FW_NORMAL, FALSE, FALSE,
                        FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
        HGDIOBJ oldFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        SIZE size{};
        GetTextExtentPoint32A(dc, box.title.c_str(), static_cast<int>(box.title.size()), &size);
        // A title longer than the band is centred as well and would run over the border on both
        // ends; the clip region cuts it off.
        HRGN clip = CreateRectRgn(band.left, band.top, band.right, band.bottom);
        ExtSelectClipRgn(dc, clip, RGN_AND);
        if (left) {
            const int y = (band.top + band.bottom + size.cx) / 2;
            TextOutA(dc, band.left - 1, y, box.title.c_str(), static_cast<int>(box.title.size()));
        } else {
            const int x = (band.left + band.right - size.cx) / 2;
            TextOutA(dc, x, band.top - 1, box.title.c_str(), static_cast<int>(box.title.size()));
        }
        SelectClipRgn(dc, nullptr);
        DeleteObject(clip);
        SelectObject(dc, oldFont);
        DeleteObject(font);
        // The menu glyph: a small raised bar.
        RECT glyph = GlyphRect(box);
        // For a caption of 12 the square shrinks to a bar 8 wide and 4 high. The next test keeps
        // at least 3 rows for thinner captions.
        InflateRect(&glyph, -2, -4);
        if (glyph.bottom - glyph.top < 3) {
            glyph.bottom = glyph.top + 3;
        }
        FillSolid(dc, glyph, RGB(128, 128, 128));
        FillSolid(dc, RECT{glyph.left, glyph.top, glyph.right - 1, glyph.top + 1},
                  RGB(255, 255, 255));
        FillSolid(dc, RECT{glyph.left, glyph.top, glyph.left + 1, glyph.bottom - 1},
                  RGB(255, 255, 255));
    }
    ReleaseDC(box.window, dc);
}

void ClosePopup(Toolbox& box)
{
    if (box.popup != nullptr) {
        // The popup may already be gone by itself, so the handle is checked before it is used.
        if (IsWindow(box.popup)) {
            SendMessageA(box.popup, kClosePopupMessage, 0, 0);
        }
        box.popup = nullptr;
    }
}

// Returns quick help to its starting point; with nothing running it does no harm to call it. The
// item indices go back to -1 so that the next mouse move begins a new wait.
void StopPopups(Toolbox& box)
{
    if (box.timerRunning) {
        KillTimer(box.window, kPopupTimer);
    }
    ClosePopup(box);
    box.timerRunning = false;
    box.popupMode = false;
    box.itemAtMove = -1;
    box.lastPopupItem = -1;
}

HWND ActiveMdiChild(const Toolbox& box)
{
    if (box.mdiClient == nullptr || !IsWindow(box.mdiClient)) {
        return nullptr;
    }
    return reinterpret_cast<HWND>(SendMessageA(box.mdiClient, WM_MDIGETACTIVE, 0, 0));
}

// Called when the mouse first touches the toolbox, before a click or the menu can move the focus.
// RestoreFocus uses these three handles afterwards.
void RememberFocus(Toolbox& box)
{
    box.rememberedFocus = GetFocus();
    box.rememberedActive = GetActiveWindow();
    box.rememberedChild = ActiveMdiChild(box);
}

// Gives the focus back to where it was before the toolbox was used.
void RestoreFocus(Toolbox& box)
{
    // The order goes from outside in: top window, MDI child, then focus. Activating a window can
    // move the focus, so the focus has to be set last. Each handle is checked, as the command may
    // have closed the window.
    if (box.rememberedActive != nullptr && IsWindow(box.rememberedActive) &&
        GetActiveWindow() != box.rememberedActive) {
        SetActiveWindow(box.rememberedActive);
    }
    if (box.rememberedChild != nullptr && IsWindow(box.rememberedChild) &&
        ActiveMdiChild(box) != box.rememberedChild) {
        SendMessageA(box.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(box.rememberedChild),
                     0);
    }
    if (box.rememberedFocus != nullptr && IsWindow(box.rememberedFocus) &&
        GetFocus() != box.rememberedFocus) {
        SetFocus(box.rememberedFocus);
    }
}

// Keeps quick help from appearing over a program in the background. GetActiveWindow gives null
// when the calling thread has no active window, so that counts as not active.
bool OwnerIsActive(const Toolbox& box)
{
    HWND active = GetActiveWindow();
    if (active == nullptr) {
        return false;
    }
    return active == box.owner || active == GetAncestor(box.owner, GA_ROOT) ||
           active == box.window ||
           (box.rememberedChild != nullptr && active == ActiveMdiChild(box));
}

void SetItemState(Toolbox& box, size_t index, WORD state)
{
    // An unchanged state causes no repaint, which avoids flicker while the mouse moves over a held
    // button.
    if (box.items[index].state != state) {
        box.items[index].state = state;
        const std::vector<RECT> rects = ItemRects(box);
        // No background erase is needed, because Paint covers the cell completely.
        InvalidateRect(box.window, &rects[index], FALSE);
    }
}

// Starts a click that ButtonMove follows and ButtonUp finishes; `pressed` links the three and is
// -1 when no button is held.
void ButtonDown(Toolbox& box, POINT at)
{
    RememberFocus(box);
    const int index = ItemAt(box, at);
    // Only a released item can be pressed. A click on a latched button therefore does nothing; it
    // comes up when another one is chosen.
    if (index < 0 || box.items[index].id == kSeparatorId || box.items[index].state != kUp) {
        return;
    }
    StopPopups(box);
    SetItemState(box, index, kDown);
    box.pressed = index;
    // Capture makes the button-up arrive here even when the mouse is released outside the window.
    // Without it the item could stay pressed.
    SetCapture(box.window);
}

void ButtonMove(Toolbox& box, POINT at)
{
    if (box.pressed < 0) {
        return;
    }
    // Dragging off the held item shows it released, and dragging back shows it pressed again. No
    // command is posted until the button goes up.
    SetItemState(box, box.pressed, ItemAt(box, at) == box.pressed ? kDown : kUp);
}

void ButtonUp(Toolbox& box, POINT at)
{
    if (box.pressed < 0) {
        return;
    }
    const int index = box.pressed;
    box.pressed = -1;
    ReleaseCapture();
    Item& item = box.items[index];
    // Letting go elsewhere cancels the click: the item comes up and the owner hears nothing.
    if (ItemAt(box, at) != index) {
        SetItemState(box, index, kUp);
        return;
    }
    // lParam 2 tells the owner that the item was chosen, 1 that it was released by another.
    // Choosing latching item 102 while 101 is down posts 102 with 2, then 101 with 1.
    PostMessageA(box.owner, WM_COMMAND, item.id, 2);
    if (item.kind == 1) {
        SetItemState(box, index, kUp);
    } else {
        SetItemState(box, index, kDown);
        // Latching items work as one group over the whole toolbox: at most the chosen one stays
        // down, and separators do not divide groups.
        for (size_t i = 0; i < box.items.size(); ++i) {
            if (static_cast<int>(i) != index && box.items[i].state == kDown) {
                SetItemState(box, i, kUp);
                PostMessageA(box.owner, WM_COMMAND, box.items[i].id, 1);
            }
        }
    }
    // Shows the new state at once, before the owner gets to work on the posted command.
    UpdateWindow(box.window);
    RestoreFocus(box);
}

void OpenMenu(Toolbox& box, bool rightButton)
{
    // TrackPopupMenu runs its own message loop, so a second click could arrive here while the menu
    // is open. menuOpen keeps it from being opened twice.
    if (box.menuOpen || box.menu == nullptr) {
        return;
    }
    StopPopups(box);
    box.menuOpen = true;
    POINT at{};
    GetCursorPos(&at);
    // The choice is not returned here. It comes to this window as WM_COMMAND and goes on to
    // MenuCommand.
    TrackPopupMenu(box.menu, rightButton ? TPM_RIGHTBUTTON : TPM_LEFTBUTTON, at.x, at.y, 0,
                   box.window, nullptr);
    box.menuOpen = false;
}

void MenuCommand(Toolbox& box, UINT id)
{
    // The caller's own ids are checked first, and zero entries are skipped as unset. The loop ends
    // before kMenuOpenMessage, which is a message number and not a command.
    for (int i = 0; i < kMenuOpenMessage; ++i) {
        if (box.menuIds[i] != 0 && static_cast<UINT>(box.menuIds[i]) == id) {
            PostMessageA(box.owner, WM_COMMAND, id, 0);
            RestoreFocus(box);
            return;
        }
    }
    // This and the next test must come before the range test below: the hide command 0x8800 is
    // 34816 and SC_SIZE is 61440, and both lie between 1000 and 61440.
    if (id == kHideCommand) {
        ShowWindow(box.window, SW_HIDE);
    } else if (id == SC_SIZE || id == SC_MOVE) {
        // System commands chosen from an ordinary popup menu arrive as WM_COMMAND, so they are
        // sent on as WM_SYSCOMMAND for the default procedure to carry out.
        SendMessageA(box.window, WM_SYSCOMMAND, id, 0);
        RestoreFocus(box);
    } else if (id >= 1000 && id <= 61440) {
        PostMessageA(GetParent(box.window), WM_COMMAND, id, 0);
    }
}

// One tick of the quick-help timer: waits until the cursor rests on one item for the delay,
// then shows the hint of each item the cursor reaches until it leaves the toolbox.
void PopupTick(Toolbox& box)
{
    POINT screen{};
    GetCursorPos(&screen);
    // The window gets no message when the mouse leaves it, so each tick checks for that. Another
    // window covering this point ends quick help too.
    if (WindowFromPoint(screen) != box.window) {
        StopPopups(box);
        return;
    }
    POINT client = screen;
    ScreenToClient(box.window, &client);
    const int index = ItemAt(box, client);
    const DWORD now = GetTickCount();
    if (!box.popupMode) {
        // A new item under the cursor starts the wait again.
        if (index != box.itemAtMove) {
            box.itemAtMove = index;
            box.lastMoveTime = now;
            return;
        }
        // The unsigned difference stays right when the tick count wraps around to 0. With a delay
        // of 150 and the last move at 1000, a tick at 1150 or later goes on.
        if (now - box.lastMoveTime < popupDelay) {
            return;
        }
        box.popupMode = true;
        // The same timer id replaces the waiting timer with one of 55 milliseconds, so that hints
        // now follow the cursor quickly. The first hint is shown in this same tick.
        SetTimer(box.window, kPopupTimer, kPopupPeriod, nullptr);
    }
    if (index == box.lastPopupItem) {
        return;
    }
    ClosePopup(box);
    // Recorded before the separator test, so that resting on a gap closes the old hint once and
    // later ticks stop early.
    box.lastPopupItem = index;
    if (index < 0 || box.items[index].id == kSeparatorId) {
        return;
    }
    const std::vector<RECT> rects = ItemRects(box);
    // The popup gets the item's horizontal centre and both its top and bottom edge in screen
    // coordinates. For an item from x = 48 to 72 the centre is 60.
    POINT top{(rects[index].left + rects[index].right) / 2, rects[index].top};
    POINT bottom{top.x, rects[index].bottom};
    ClientToScreen(box.window, &top);
    ClientToScreen(box.window, &bottom);
    box.popup = QHELPPOPUP(GetParent(box.window), top.x, top.y, bottom.y, box.layout,
                           box.items[index].width, box.items[index].help1.c_str(),
                           box.items[index].help2.c_str());
}

void MaybeStartPopupTimer(Toolbox& box)
{
    // This runs on each mouse move. Setting the timer again would restart its period, and a moving
    // mouse would keep it from ever firing.
    if (box.timerRunning || box.pressed >= 0 || !OwnerIsActive(box)) {
        return;
    }
    if (SetTimer(box.window, kPopupTimer, popupDelay, nullptr) == 0) {
        Message(box.window, "cant set timer", "Kovara Toolbox Director", MB_OK);
        return;
    }
    box.timerRunning = true;
}

// Places a docked toolbox in the owner's free rectangle and takes its room; keeps a floating
// child inside the owner's client area.
void Dock(Toolbox& box, RECT* free)
{
    // A hidden toolbox takes no room, so the others close up in its place.
    if (free == nullptr || !IsWindowVisible(box.window)) {
        return;
    }
    RECT own{};
    GetWindowRect(box.window, &own);
    const int w = own.right - own.left;
    const int h = own.bottom - own.top;
    // The rectangle is changed in place, so the order of the toolboxes matters. From 0,0 to
    // 640,480 a top one 30 high leaves the top at 30, and a left one placed next starts below it.
    switch (box.layout) {
    case kTop:
        MoveWindow(box.window, free->left, free->top, w, h, TRUE);
        free->top += h;
        break;
    case kBottom:
        MoveWindow(box.window, free->left, free->bottom - h, w, h, TRUE);
        free->bottom -= h;
        break;
    case kLeft:
        MoveWindow(box.window, free->left, free->top, w, h, TRUE);
        free->left += w;
        break;
    case kRight:
        MoveWindow(box.window, free->right - w, free->top, w, h, TRUE);
        free->right -= w;
        break;
    case kChildGrid: {
        HWND parent = GetParent(box.window);
        // When the toolbox and the MDI client have the same parent, the toolbox must be raised or
        // the client window could cover it.
        if (box.mdiClient != nullptr && parent == GetParent(box.mdiClient)) {
            SetWindowPos(box.window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        }
        RECT client{};
        GetClientRect(parent, &client);
        POINT at{own.left, own.top};
        ScreenToClient(parent, &at);
        // In a client area 300 wide, a toolbox 100 wide at x = 250 would end at 350 and is moved
        // to 200.
        const int x = at.x + w > client.right ? client.right - w : at.x;
        const int y = at.y + h > client.bottom ? client.bottom - h : at.y;
        if (x != at.x || y != at.y || x < 0 || y < 0) {
            // If the toolbox is larger than the owner's area, the value above goes negative. Using
            // 0 instead keeps its left and top edges, and so the caption, in view.
            SetWindowPos(box.window, nullptr, x < 0 ? 0 : x, y < 0 ? 0 : y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    }
    default:
        break;
    }
}

LRESULT NonClientHit(Toolbox& box, LPARAM lParam)
{
    RECT window{};
    GetWindowRect(box.window, &window);
    // The casts to short keep the sign, since screen coordinates are negative on a monitor left of
    // or above the main one.
    POINT at{static_cast<short>(LOWORD(lParam)) - window.left,
             static_cast<short>(HIWORD(lParam)) - window.top};
    const RECT caption = CaptionRect(box);
    if (PtInRect(&caption, at)) {
        const RECT glyph = GlyphRect(box);
        if (PtInRect(&glyph, at)) {
            // The glyph reports itself as the system menu, which makes WM_NCLBUTTONDOWN open the
            // toolbox menu there.
            return HTSYSMENU;
        }
        // HTCAPTION lets the default procedure drag a floating toolbox by its caption.
        return IsFloating(box) ? HTCAPTION : HTBORDER;
    }
    POINT client = POINT{at.x + window.left, at.y + window.top};
    ScreenToClient(box.window, &client);
    RECT inside{};
    GetClientRect(box.window, &inside);
    // The edges report a plain border, so they cannot be dragged to size the window. Sizing starts
    // from the menu.
    return PtInRect(&inside, client) ? HTCLIENT : HTBORDER;
}

LRESULT Handle(Toolbox& box, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = box.window;
    // Has a meaning only for the client mouse messages. The shorts keep the sign, because captured
    // moves can lie left of or above the window.
    const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message) {
    case WM_NCCALCSIZE:
        if (lParam != 0) {
            // lParam points to a RECT or to an NCCALCSIZE_PARAMS, which begins with one, so the
            // same code serves both forms.
            RECT* rect = reinterpret_cast<RECT*>(lParam);
            InflateRect(rect, -kBorder, -kBorder);
            if (box.caption > 0) {
                (CaptionOnLeft(box) ? rect->left : rect->top) += box.caption + 1;
            }
        }
        return 0;
    case WM_NCPAINT:
        PaintFrame(box);
        return 0;
    case WM_NCACTIVATE:
        // Answering without the default procedure keeps it from drawing a standard frame over the
        // one from PaintFrame.
        return TRUE;
    case WM_NCHITTEST:
        return NonClientHit(box, lParam);
    case WM_PAINT:
        Paint(box);
        return 0;
    case WM_LBUTTONDOWN:
    // The class asks for double clicks, so the second of two quick presses arrives under this
    // message and must count as a press too.
    case WM_LBUTTONDBLCLK:
        ButtonDown(box, at);
        return 0;
    case WM_MOUSEMOVE:
        ButtonMove(box, at);
        // Notes the time the cursor reaches another item, so that the wait in PopupTick is counted
        // from the move itself and not from the next tick.
        if (box.pressed < 0 && !box.popupMode) {
            if (const int index = ItemAt(box, at); index != box.itemAtMove) {
                box.itemAtMove = index;
                box.lastMoveTime = GetTickCount();
            }
        }
        MaybeStartPopupTimer(box);
        return 0;
    case WM_LBUTTONUP:
        ButtonUp(box, at);
        return 0;
    case WM_CANCELMODE:
        // The held button comes up without a command, for instance when a dialog box takes over.
        if (box.pressed >= 0) {
            SetItemState(box, box.pressed, kUp);
            box.pressed = -1;
            ReleaseCapture();
        }
        StopPopups(box);
        break;
    case WM_RBUTTONDOWN:
        RememberFocus(box);
        OpenMenu(box, true);
        return 0;
    case WM_RBUTTONUP:
        RestoreFocus(box);
        return 0;
    case WM_NCRBUTTONDOWN:
        if (wParam == HTCAPTION || wParam == HTSYSMENU || wParam == HTBORDER) {
            RememberFocus(box);
            OpenMenu(box, true);
            return 0;
        }
        break;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTSYSMENU) {
            RememberFocus(box);
            OpenMenu(box, false);
            return 0;
        }
        // The default procedure now moves the window if the caption was hit; WM_EXITSIZEMOVE gives
        // the focus back afterwards.
        RememberFocus(box);
        break;
    case WM_INITMENUPOPUP:
        if (box.menuIds[kMenuOpenMessage] != 0) {
            // Sent and not posted, so that the owner can update the menu entries before they
            // appear.
            SendMessageA(box.owner, static_cast<UINT>(box.menuIds[kMenuOpenMessage]), 0, 0);
        }
        return 0;
    case WM_COMMAND:
        // lParam is 0 for a menu choice and holds the window handle for a control's notification.
        if (lParam == 0) {
            MenuCommand(box, LOWORD(wParam));
            return 0;
        }
        break;
    case WM_EXITSIZEMOVE:
        RestoreFocus(box);
        break;
    case WM_SIZE:
        // The number of buttons per row depends on the width, so a new size can move every item.
        InvalidateRect(window, nullptr, TRUE);
        break;
    case WM_TIMER:
        if (wParam == kPopupTimer) {
            PopupTick(box);
            return 0;
        }
        break;
    case WM_MOUSEACTIVATE: {
        RememberFocus(box);
        HWND top = GetAncestor(box.owner, GA_ROOT);
        if (GetActiveWindow() == top || GetActiveWindow() == box.owner) {
            if (box.layout == kPopupGrid) {
                // Keeps the owner's title bar drawn as active while its popup toolbox is being
                // used.
                SendMessageA(box.owner, WM_NCACTIVATE, TRUE, 0);
            }
            // The click is handled but the window is not activated, so the owner's window stays
            // the active one.
            return MA_NOACTIVATE;
        }
        SetActiveWindow(top);
        // When the owner was not active, the first click only brings it forward and is swallowed;
        // it does not press a button.
        return MA_NOACTIVATEANDEAT;
    }
    case kLayoutMessage:
        Dock(box, reinterpret_cast<RECT*>(lParam));
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Builds the context menu: moving and sizing, then either a plain "Hide toolbox" or, with a
// menu-id record that names a toolbox manager, the layout, icon size and manager commands.
HMENU BuildMenu(Toolbox& box, const LONG* ids)
{
    // Runs before the window exists and so uses only the style. The toolbox owns the result.
    HMENU menu = CreatePopupMenu();
    bool added = false;
    if ((box.style & kFloatingChild) != 0) {
        AppendMenuA(menu, MF_STRING, SC_MOVE, "&Move");
        added = true;
    }
    if ((box.style & kNotSizable) == 0) {
        AppendMenuA(menu, MF_STRING, SC_SIZE, "&Size");
        added = true;
    }
    if (ids == nullptr) {
        AppendMenuA(menu, MF_STRING, kHideCommand, "&Hide toolbox");
    }
    if (added) {
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    }
    // A record counts only if its manager id is set; otherwise menuIds stays all zero and
    // MenuCommand finds no match in it.
    if (ids != nullptr && ids[kManagerId] != 0) {
        // Copies all 13 values, so the caller must pass a full record. The caller's array is not
        // needed afterwards.
        memcpy(box.menuIds, ids, sizeof box.menuIds);
        struct Entry
        {
            MenuId id;
            const char* text;
        };
        // The order here is the order in the menu. An entry with a null text stands for a
        // separator line, and its id is not used.
        const Entry entries[] = {
            {kLeftVertical, "&Left vertical"},
            {kRightVertical, "&Right vertical"},
            {kTopHorizontal, "&Top horizontal"},
            {kBottomHorizontal, "&Bottom horizontal"},
            {kFloatingId, "&Floating"},
            {kRoving, "ro&Ving"},
            {kMenuIdCount, nullptr},
            {kBigIcon, "&Big icon"},
            {kSmallIcon, "&Small icon"},
            {kMenuIdCount, nullptr},
            {kHideId, "&Hide toolbox"},
            {kMenuIdCount, nullptr},
            {kEditId, "&Edit toolbox..."},
            {kManagerId, "Toolbox &manager..."},
        };
        for (const Entry& e : entries) {
            if (e.text == nullptr) {
                AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
            } else {
                // Menu commands arrive with 16 bits, while MenuCommand compares against the full
                // stored value, so the ids in the record must fit in 16 bits.
                AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(ids[e.id] & 0xFFFF), e.text);
            }
        }
    }
    return menu;
}

// Manages the object's lifetime around Handle: it attaches the object on WM_NCCREATE and deletes
// it on WM_NCDESTROY.
LRESULT CALLBACK ToolboxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Toolbox* box = ObjectOf<Toolbox>(window);
    if (message == WM_NCCREATE) {
        auto* made =
            static_cast<Toolbox*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        // From here on the object knows its window, so the size and layout messages sent during
        // creation can already be handled.
        made->window = window;
        SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(made));
        return DefWindowProcA(window, message, wParam, lParam);
    }
    // Some messages come before WM_NCCREATE, or after the pointer has been cleared. They get the
    // default treatment.
    if (box == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (message == WM_DESTROY) {
        // Done while the window still exists, because the timer belongs to it. The message then
        // goes on to Handle.
        StopPopups(*box);
    }
    if (message == WM_NCDESTROY) {
        if (box->strip != nullptr) {
            DeleteObject(box->strip);
        }
        if (box->menu != nullptr) {
            // This menu is not attached to the window, so Windows would not destroy it along with
            // the window.
            DestroyMenu(box->menu);
        }
        // Cleared before the delete, so that a later message finds no object instead of a dangling
        // pointer.
        SetWindowLongPtrA(window, 0, 0);
        delete box;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return Handle(*box, message, wParam, lParam);
}

} // namespace toolbox

bool RegisterToolboxClass(HINSTANCE module)
{
    HCURSOR cursor = LoadCursorA(module, MAKEINTRESOURCEA(305));
    // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive in Handle. The light gray stock brush has
    // the same 192 gray as the button faces, and as a stock object it is not deleted.
    return RegisterControlClass(module, toolbox::kClassName, &TOOLBOXDISPATCHER,
                                CS_HREDRAW | CS_VREDRAW | CS_SAVEBITS | CS_DBLCLKS,
                                static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)), cursor);
}

} // namespace kov::controls
