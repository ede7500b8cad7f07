// The list control KovListBox2: creation, the list's messages, drawing rows in columns,
// heading rows, check lists, type-ahead with its caret, the Insert and Delete commands, and the
// focus row moving the source window's cursor.
#include "engine/shell/win32/list_control.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "engine/editing/cursor.h"
#include "engine/runtime/runtime.h"
#include "engine/settings/engine_values.h"
#include "engine/shell/builtins/list_rows.h"
#include "engine/shell/win32/bitmap_drawing.h"
#include "engine/shell/win32/shell_win32.h"
#include "engine/text/window_record.h"
#include "engine/text/window_table.h"

namespace kov::shell::win32 {
namespace {

// The value left in errorLevel when CreateListControl cannot attach the requested source window.
constexpr std::uint16_t kBadWindowNumber = 1100;
// The colour-table entry of the state bitmaps that takes the row's background colour.
constexpr int kFaceEntry = 8;
// Pixels kept at the left of a check list's row for the mark; a list without columns starts its
// text after them.
constexpr int kCheckColumnWidth = 10;
// Pixels per outline level, and also the gap between an outline box and its text. A level 3 box
// therefore starts 24 pixels in and its text 36, which is why the caret offset in DrawColumns is
// the indent times the level.
constexpr int kOutlineIndent = 12;
constexpr LPCSTR kCheckMark = "CHKMRK0";
constexpr int kCheckListMark = 1500;

// The lists alive, each owned here from its creation to WM_NCDESTROY; a message handler keeps
// its list alive while it runs (a display macro may destroy the list it draws).
std::map<const ListState*, std::shared_ptr<ListState>>& Lists()
{
    // The key is the same raw pointer that OnCreate stores in the window's extra bytes, so a
    // window finds its owner by looking that pointer up.
    static std::map<const ListState*, std::shared_ptr<ListState>> lists;
    return lists;
}

// The pointer from the window is used only as a key and is not dereferenced. The result is null
// before OnCreate has stored it and after WM_NCDESTROY has cleared it; otherwise the caller shares
// ownership for as long as it holds the result.
std::shared_ptr<ListState> StateOf(HWND hwnd)
{
    const auto* state = reinterpret_cast<const ListState*>(GetWindowLongPtrA(hwnd, 0));
    const auto it = state ? Lists().find(state) : Lists().end();
    return it == Lists().end() ? nullptr : it->second;
}

// Falls back to the module of the running program when DllMain has not stored an instance, so that
// class registration and window creation use the same handle in both cases.
HINSTANCE Instance()
{
    return Shell().instance ? Shell().instance : GetModuleHandleA(nullptr);
}

// The list box that holds the rows. The state keeps window handles as integers, 0 until OnCreate
// has filled them in.
HWND Inner(const ListState& s)
{
    return reinterpret_cast<HWND>(s.innerHandle);
}
// The outer window, whose parent and control id are the ones used in notifications.
HWND Own(const ListState& s)
{
    return reinterpret_cast<HWND>(s.ownHandle);
}

// LB_ERR is turned into 0, so callers can use the count as an upper bound without a test.
int ItemCount(const ListState& s)
{
    const LRESULT n = SendMessageA(Inner(s), LB_GETCOUNT, 0, 0);
    return n == LB_ERR ? 0 : static_cast<int>(n);
}

void TextAt(HDC dc, int x, int y, const std::string& text)
{
    TextOutA(dc, x, y, text.data(), static_cast<int>(text.size()));
}

// Selects row r as the list itself does (type-ahead, Backspace, heading skipping, the select
// message). Posted unless skipping has found no selectable row, so that a selection made while
// a focus change is handled takes effect after it.
void SelectRow(ListState& s, int r)
{
    const bool send = (s.flags & kListNoSelectableRow) != 0;
    HWND inner = Inner(s);
    const auto deliver = [send, inner](UINT message, WPARAM wParam, LPARAM lParam) {
        if (send) {
            SendMessageA(inner, message, wParam, lParam);
        } else {
            PostMessageA(inner, message, wParam, lParam);
        }
    };
    // An extended-selection list box needs three steps: move the caret row, clear the selection
    // (row -1 means every row), then select r. A negative r leaves nothing selected and the caret
    // on row 0. In the other styles LB_SETCURSEL does it all, and -1 clears the selection.
    if (s.innerStyle & LBS_EXTENDEDSEL) {
        deliver(LB_SETCARETINDEX, static_cast<WPARAM>(std::max(r, 0)), FALSE);
        deliver(LB_SETSEL, FALSE, -1);
        if (r >= 0) {
            deliver(LB_SETSEL, TRUE, r);
        }
    } else {
        deliver(LB_SETCURSEL, static_cast<WPARAM>(r), 0);
    }
    // A list box sends no selection notification for a selection made by message, so the parent
    // gets a WM_COMMAND with code 0. It is posted after the messages above, so posted selections
    // are ahead of it in the queue.
    if (s.TypeAheadOn()) {
        HWND own = Own(s);
        PostMessageA(GetParent(own), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(own), 0),
                     reinterpret_cast<LPARAM>(own));
    }
}

// First fills the background and draws the row. Second draws again, over a selected row's
// highlight, the parts that must keep their own colours. CaretOnly leaves the pixels alone.
enum class Pass
{
    First,
    Second,
    CaretOnly
};

// One row being drawn: the request, its geometry and the row's text.
struct RowPaint
{
    // The state and the draw request are references, so a RowPaint must not outlive the PaintPass
    // call that builds it.
    ListState& s;
    const DRAWITEMSTRUCT& d;
    Pass pass;
    bool selected;
    RECT r{};   // the row rectangle with its bottom reduced by 1
    int m = 0;  // the row's middle
    int ty = 0; // the text's top
    // The context's background colour when the pass starts; bitmaps receive it in their kFaceEntry
    // colour so that they blend with the row.
    COLORREF back = 0;
    std::string text;

    bool Drawing() const { return pass != Pass::CaretOnly; }
    bool First() const { return pass == Pass::First; }
    int Row() const { return static_cast<int>(d.itemID); }
};

// Places the type-ahead caret after the typed characters of column c's text s.
void PlaceCaret(const RowPaint& p, unsigned c, const std::string& s, int offset)
{
    // Acts only for the focused row of the focused list and for the column being searched. Column
    // 0 stands for the whole text of a list without columns; real columns count from 1.
    HWND inner = Inner(p.s);
    if (GetFocus() != inner || !p.s.TypeAheadOn() || !(p.d.itemState & ODS_FOCUS) ||
        c != p.s.searchColumn) {
        return;
    }
    const int columnX = c == 0 ? 0 : p.s.columns[c - 1].x;
    // Leading blanks are skipped because they are not part of what was typed: for "  Open" with
    // two characters typed, blanks is 2 and n is 4, so the caret goes after "  Op". Both minimums
    // keep the length inside the text; an all-blank text gives npos, which becomes its size.
    const std::size_t blanks = std::min(s.find_first_not_of(' '), s.size());
    const std::size_t n = std::min(blanks + p.s.typeAhead.size(), s.size());
    SIZE extent{};
    GetTextExtentPoint32A(p.d.hDC, s.data(), static_cast<int>(n), &extent);
    SetCaretPos(p.d.rcItem.left + offset + columnX + extent.cx - GetScrollPos(inner, SB_HORZ),
                p.d.rcItem.top);
}

// Draws a raised bar with a centred caption. The caption "~" gives a blank row in the context's
// current colours instead.
void DrawHeading(const RowPaint& p, const std::string& caption)
{
    HDC dc = p.d.hDC;
    const RECT& r = p.r;
    if (caption == "~") {
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
        return;
    }
    const COLORREF oldBack = SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    const COLORREF oldText = GetTextColor(dc);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HGDIOBJ oldPen = SelectObject(dc, shadow);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    // The highlight runs one pixel inside the shadow frame, along the top and left edges. For a
    // bar from 0,0 to 100,20 it goes from 98,1 to 1,1 and then down towards 1,18.
    SelectObject(dc, light);
    MoveToEx(dc, r.right - 2, r.top + 1, nullptr);
    LineTo(dc, r.left + 1, r.top + 1);
    LineTo(dc, r.left + 1, r.bottom - 2);
    // The pens must be out of the device context before they are deleted, so the old objects are
    // selected first.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(shadow);
    DeleteObject(light);
    const UINT oldAlign = SetTextAlign(dc, TA_CENTER);
    SetBkMode(dc, TRANSPARENT);
    // The caption is drawn twice for a raised look: first in the highlight colour one pixel right
    // and down, then in the text colour on top. In a bar 100 wide starting at 0, the two centres
    // are 51 and 50.
    const int x = r.left + (r.right - r.left + 1) / 2 + 1;
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    TextAt(dc, x, p.ty + 1, caption);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    TextAt(dc, x - 1, p.ty, caption);
    SetTextAlign(dc, oldAlign);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    SetBkMode(dc, OPAQUE);
}

// Kind 5: text in its own font and colours, clipped to the column, with an optional shadow.
void DrawStyled(const RowPaint& p, int left, const ListColumn& column, const std::string& value)
{
    HDC dc = p.d.hDC;
    // The value itself carries the attributes as tagged fields. A font field of 0 keeps the
    // context's font, and oldFont then stays null so that nothing is put back below.
    HFONT font = reinterpret_cast<HFONT>(static_cast<INT_PTR>(runtime::ParseInt("/FT=", value)));
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    const COLORREF oldText =
        SetTextColor(dc, static_cast<COLORREF>(runtime::ParseInt("/FC=", value)));
    const COLORREF oldBack =
        SetBkColor(dc, static_cast<COLORREF>(runtime::ParseInt("/BC=", value)));
    const std::string text = runtime::ParseStr("/TX=", value);
    // One pixel at the column's right edge is left out. The opaque call fills this whole rectangle
    // with the /BC= colour, so short text still colours the full column.
    const RECT clip{left, p.d.rcItem.top, left + column.width - 1, p.r.bottom};
    ExtTextOutA(dc, left, p.ty, ETO_OPAQUE | ETO_CLIPPED, &clip, text.data(),
                static_cast<UINT>(text.size()), nullptr);
    // Draws the same text in the same colour one pixel to the right, which thickens the strokes.
    // The mode must be transparent here, or the second copy's background would wipe out the first.
    if (runtime::ParseInt("/SB=", value) != 0) {
        SetBkMode(dc, TRANSPARENT);
        ExtTextOutA(dc, left + 1, p.ty, ETO_CLIPPED, &clip, text.data(),
                    static_cast<UINT>(text.size()), nullptr);
        SetBkMode(dc, OPAQUE);
    }
    if (oldFont) {
        SelectObject(dc, oldFont);
    }
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}

// LineTo leaves out the end point, so callers pass an end one past the last pixel they want.
void Line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// Kind 6: an outline row, a box indented by its level with lines where the level changes.
void DrawOutline(const RowPaint& p, int left, const ListColumn& column, const std::string& value)
{
    HDC dc = p.d.hDC;
    const COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
    const COLORREF oldBack = SetBkColor(dc, GetSysColor(COLOR_MENU));
    const bool separator = runtime::ParseInt("/SP=", value) != 0;
    const int level = OutlineLevel(value);
    // Level 1 starts at the column's left edge. The box keeps its width at every level and moves
    // right as a whole: with a column 200 wide, level 2 gives L = left + 12 and R = L + 139.
    const int L = left + (level - 1) * kOutlineIndent;
    const int R = L + column.width - 61;
    const int T = p.r.top;
    const int B = p.r.bottom;
    const RECT box{L, T, R, B};
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &box, nullptr, 0, nullptr);
    if (!separator) {
        std::string text = runtime::ParseStr("/TX=", value);
        RECT area{L + kOutlineIndent, T, R, B};
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &area,
                  DT_SINGLELINE | DT_VCENTER);
    }
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    if (separator) {
        Line(dc, L, p.m, R - 1, p.m);
    }
    Line(dc, L, T, L, B);
    // The bottom and top edges are drawn only where the neighbouring row has another level, so
    // consecutive rows of one level appear inside a single frame. The sides are drawn for each
    // row.
    if (NeighbourOutlineLevel(p.s, p.Row() + 1, column) != level) {
        Line(dc, L, B - 1, R - 1, B - 1);
    }
    if (NeighbourOutlineLevel(p.s, p.Row() - 1, column) != level) {
        Line(dc, L, T, R - 1, T);
    }
    Line(dc, R - 1, T, R - 1, B);
    SelectObject(dc, oldPen);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}

// Kinds 1, 3 and 4: bitmaps, drawn in pass 1 of an unselected row and in pass 2, so that a
// selection's inversion never reaches them.
void DrawColumnBitmap(const RowPaint& p, int left, ColumnKind kind, const std::string& value)
{
    // An unselected row gets its bitmaps in the first pass. A selected one skips them there and
    // gets them in the second, after Highlight has inverted the row. A caret-only pass fails both
    // tests.
    if (value.empty() || !((p.First() && !p.selected) || p.pass == Pass::Second)) {
        return;
    }
    HDC dc = p.d.hDC;
    switch (kind) {
    case ColumnKind::Bitmap:
        // Only a handle value above 31 is drawn. The fetched bitmap belongs to this code and is
        // deleted once drawn.
        if (HBITMAP bitmap = FetchBitmap(0, value.c_str());
            reinterpret_cast<UINT_PTR>(bitmap) > 31) {
            DrawBitmap(dc, bitmap, left, p.m, kCentreVertically);
            DeleteObject(bitmap);
        }
        break;
    case ColumnKind::NamedBitmap:
        DrawNamedBitmap(dc, value.c_str(), left, p.m, kCentreVertically, kFaceEntry, p.back);
        break;
    default:
        // Any value except "0" shows the mark; an empty value has already returned above.
        if (value != "0") {
            DrawNamedBitmap(dc, kCheckMark, left, p.m, kCentreVertically, kFaceEntry, p.back);
        }
        break;
    }
}

// The columns of a row in order, by kind.
void DrawColumns(const RowPaint& p)
{
    HDC dc = p.d.hDC;
    const std::vector<ListColumn>& columns = p.s.columns;
    // Columns count from 1 here because searchColumn and PlaceCaret use 0 for a list without
    // columns.
    for (unsigned c = 1; c <= columns.size(); ++c) {
        const ListColumn& column = columns[c - 1];
        const std::string value = ColumnValue(column, p.text);
        const int left = p.d.rcItem.left + column.x;
        const auto kind = static_cast<ColumnKind>(column.kind);
        switch (kind) {
        case ColumnKind::Text:
        case ColumnKind::KeyName: {
            const std::string shown = ColumnText(column, value);
            if (p.First()) {
                TextAt(dc, left, p.ty, shown);
            }
            PlaceCaret(p, c, shown, 0);
            break;
        }
        case ColumnKind::Bitmap:
        case ColumnKind::NamedBitmap:
        case ColumnKind::Check:
            DrawColumnBitmap(p, left, kind, value);
            break;
        // In an ordinary list a selected row keeps its styled text as the inversion left it. A
        // check list does not invert, so there the second pass draws the text again.
        case ColumnKind::Styled:
            // A row without a value has no colours either: nothing is drawn.
            if (!value.empty() && (p.First() || (p.pass == Pass::Second && p.s.CheckListOn()))) {
                DrawStyled(p, left, column, value);
            }
            PlaceCaret(p, c, ColumnText(column, value), 0);
            break;
        case ColumnKind::Outline:
            if (p.First()) {
                DrawOutline(p, left, column, value);
            }
            // The offset adds up the box's indent and the gap before its text: level 2 gives 24
            // pixels.
            PlaceCaret(p, c, ColumnText(column, value), kOutlineIndent * OutlineLevel(value));
            break;
        default:
            break;
        }
    }
}

// Paints one pass of a row (a caret-only pass draws nothing and only places the caret).
void PaintPass(ListState& s, const DRAWITEMSTRUCT& d, Pass pass, bool selected)
{
    HWND inner = Inner(s);
    HDC dc = d.hDC;
    // Clears the request for a full repaint that InnerNotification makes when it creates the
    // caret.
    s.caretCreated = false;
    // HideCaret calls add up, so each return from this function needs its own ShowCaret; Highlight
    // nests a further pair around the second pass.
    HideCaret(inner);
    // A default position at the row's start, which stands when no column below places the caret.
    if (s.TypeAheadOn() && (d.itemState & ODS_FOCUS) && GetFocus() == inner) {
        SetCaretPos(d.rcItem.left, d.rcItem.top);
    }
    RowPaint p{s, d, pass, selected, {}, 0, 0, 0, {}};
    p.back = GetBkColor(dc);
    if (pass == Pass::First) {
        // Fills the full item rectangle, including the bottom pixel line that p.r leaves out. It
        // also wipes any focus rectangle, so DrawRow has to draw that afterwards.
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &d.rcItem, nullptr, 0, nullptr);
    }
    // When no text can be fetched the row stays blank after the fill, and only the caret count has
    // to be restored.
    if (!FetchListRow(s, p.Row(), p.text)) {
        ShowCaret(inner);
        return;
    }
    p.r = d.rcItem;
    p.r.bottom -= 1;
    SIZE a{};
    GetTextExtentPoint32A(dc, "A", 1, &a);
    // For an item from 40 to 56 the reduced bottom is 55 and the middle 40 + 15 / 2 = 47. With a
    // text height of 13, the text's top is 47 - 6 - 1 = 40.
    p.m = p.r.top + (p.r.bottom - p.r.top) / 2;
    p.ty = p.m - a.cy / 2 - 1;
    // A heading has no columns and no place for the caret, so the row ends here; its bar is drawn
    // in the first pass alone.
    if (const std::string caption = HeadingCaption(p.text); !caption.empty()) {
        if (pass == Pass::First) {
            DrawHeading(p, caption);
        }
        ShowCaret(inner);
        return;
    }
    const int left = d.rcItem.left;
    // A selected row gets its mark in the second pass. An unselected row has the mark's area
    // cleared to the background instead.
    if (s.CheckListOn() && p.Drawing()) {
        if (selected) {
            if (pass == Pass::Second) {
                DrawRecolouredBitmap(dc,
                                     BitmapResource(Instance(), MAKEINTRESOURCEA(kCheckListMark)),
                                     left, p.m, kCentreVertically, kFaceEntry, p.back);
            }
        } else {
            HBRUSH brush = CreateSolidBrush(p.back);
            const RECT mark{left, p.r.top, left + kCheckColumnWidth, p.r.bottom - 1};
            FillRect(dc, &mark, brush);
            DeleteObject(brush);
        }
    }
    if (s.columns.empty()) {
        // Without columns the whole text is drawn from the item's top rather than centred through
        // p.ty, and it starts after the mark's space in a check list.
        if (pass == Pass::First) {
            TextAt(dc, left + (s.CheckListOn() ? kCheckColumnWidth : 0), d.rcItem.top, p.text);
        }
        PlaceCaret(p, 0, p.text, 0);
    } else {
        DrawColumns(p);
    }
    ShowCaret(inner);
}

// The row with the focus moves the source window's cursor to its line; a heading row that
// receives it passes it on.
void FocusRow(ListState& s, const DRAWITEMSTRUCT& d)
{
    // DrawFocusRect inverts pixels, so the call for a row losing the focus erases the rectangle
    // drawn when it gained it. It must therefore run before the return below.
    DrawFocusRect(d.hDC, &d.rcItem);
    if (!(d.itemState & ODS_FOCUS) || !ListSourceValid(s)) {
        return;
    }
    const int row = static_cast<int>(d.itemID);
    // The source window is made current just for the cursor move; the previous window is put back
    // at the end.
    const int previous = text::Windows().currentNumber;
    text::MakeWindowCurrent(s.source->number);
    // Only a change of row looks for a selectable one, so repainting the same focused row does not
    // select again.
    if (row != s.lastFocusedRow) {
        if (const int target = SkipHeadingRows(s, row, ItemCount(s)); target >= 0) {
            SelectRow(s, target);
        }
    }
    // Tested again, and the source made current again, because SelectRow may send its messages at
    // once and so cause other rows to be drawn before it returns.
    if (ListSourceAlive(s)) {
        text::MakeWindowCurrent(s.source->number);
        text::GotoLine(static_cast<std::int32_t>(s.baseLine + row + 1));
    }
    s.lastFocusedRow = row;
    // Moving the focus away from the row that the typed characters matched drops them, so the next
    // character starts a new search.
    if (s.TypeAheadOn() && s.lastMatchedRow != -1 && s.lastMatchedRow != row) {
        s.lastMatchedRow = -1;
        s.typeAhead.clear();
    }
    text::MakeWindowCurrent(previous);
}

// Inverts the row from highlightIndent rightwards and then runs the second pass over it. A check
// list is not inverted, since its mark shows the selection.
void Highlight(ListState& s, const DRAWITEMSTRUCT& d)
{
    HWND inner = Inner(s);
    HideCaret(inner);
    if (!s.CheckListOn()) {
        RECT r = d.rcItem;
        r.left += s.highlightIndent;
        InvertRect(d.hDC, &r);
    }
    PaintPass(s, d, Pass::Second, true);
    ShowCaret(inner);
}

void DrawRow(ListState& s, const DRAWITEMSTRUCT& d)
{
    // An item of -1 means that the list box is empty but has the focus: there is no text to fetch,
    // just the rectangle and a caret position.
    if (d.itemID == UINT(-1)) {
        DrawFocusRect(d.hDC, &d.rcItem);
        if (s.TypeAheadOn() && (d.itemState & ODS_FOCUS) && GetFocus() == Inner(s)) {
            SetCaretPos(d.rcItem.left, d.rcItem.top);
        }
        return;
    }
    // A newly created caret forces a full paint even when the list box reports nothing but a focus
    // change.
    if ((d.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) || s.caretCreated) {
        const bool selected = (d.itemState & ODS_SELECTED) != 0;
        PaintPass(s, d, Pass::First, selected);
        if (selected) {
            Highlight(s, d);
        }
        // The full paint has erased the focus rectangle, so it is drawn again for the focused row.
        if ((d.itemAction & ODA_DRAWENTIRE) && (d.itemState & ODS_FOCUS)) {
            FocusRow(s, d);
        }
    } else if (d.itemAction & ODA_FOCUS) {
        FocusRow(s, d);
        // Nothing but the caret has to follow here; a first pass would fill over the rectangle
        // just drawn.
        PaintPass(s, d, Pass::CaretOnly, (d.itemState & ODS_SELECTED) != 0);
    }
}

// Answers WM_VKEYTOITEM: -2 tells the list box that the key is fully handled, -1 lets it take its
// default action.
LRESULT VirtualKey(ListState& s, WPARAM wParam)
{
    const int count = ItemCount(s);
    HWND parent = GetParent(Own(s));
    switch (LOWORD(wParam)) {
    case VK_SPACE:
        if (s.TypeAheadOn()) {
            // The space joins the typed characters here, as a key, because the list box would
            // otherwise act on it itself. A negative result means no match, and the selection
            // stays.
            if (const int row = TypeAheadSearch(s, count, ' '); row >= 0) {
                SelectRow(s, row);
            }
            return -2;
        }
        break;
    case VK_BACK:
        if (s.TypeAheadOn()) {
            if (!s.typeAhead.empty()) {
                // The last character is removed first, and the search runs again with 0 in place
                // of a new character. With nothing typed, Backspace goes to row 0.
                s.typeAhead.pop_back();
                if (const int row = TypeAheadSearch(s, count, 0); row >= 0) {
                    SelectRow(s, row);
                }
            } else {
                SelectRow(s, 0);
            }
            return -2;
        }
        break;
    case VK_INSERT:
        // A command of 0 means that none is set, and the key is left to the list box; the same
        // holds for Delete.
        if (s.insertCommand != 0) {
            SendMessageA(parent, WM_COMMAND, s.insertCommand, 0);
            return -2;
        }
        break;
    case VK_DELETE:
        if (s.deleteCommand != 0) {
            SendMessageA(parent, WM_COMMAND, s.deleteCommand, 0);
            return -2;
        }
        break;
    default:
        break;
    }
    return -1;
}

// Answers WM_CHARTOITEM: -1 leaves the list box its own character search when type-ahead is off,
// and -2 suppresses it when type-ahead is on.
LRESULT Character(ListState& s, WPARAM wParam)
{
    if (!s.TypeAheadOn()) {
        return -1;
    }
    const auto ch = static_cast<char>(LOWORD(wParam));
    // The space key and Backspace were handled as keys; their characters add nothing.
    if (static_cast<unsigned char>(ch) > ' ') {
        // The comparison above is unsigned because char may be signed: character 233 would
        // otherwise read as -23 and be dropped as a control character.
        if (const int row = TypeAheadSearch(s, ItemCount(s), ch); row >= 0) {
            SelectRow(s, row);
        }
    }
    return -2;
}

void InnerNotification(ListState& s, WPARAM wParam)
{
    HWND own = Own(s);
    HWND parent = GetParent(own);
    const UINT code = HIWORD(wParam);
    // A double click reaches the parent as a command of its own, and its ordinary notification is
    // not passed on.
    if (code == LBN_DBLCLK) {
        SendMessageA(parent, WM_COMMAND, kListDoubleClickCommand, 0);
        return;
    }
    if (code == LBN_SETFOCUS && s.TypeAheadOn()) {
        // The caret exists only while the list box has the focus, 2 pixels wide and one row high.
        // The flag set below makes the next drawn row paint in full and place it.
        CreateCaret(Inner(s), nullptr, 2, s.rowHeight);
        ShowCaret(Inner(s));
        s.caretCreated = true;
    } else if (code == LBN_KILLFOCUS && s.TypeAheadOn()) {
        DestroyCaret();
    }
    // Sent with the outer window's id and handle, so the parent deals with one control and does
    // not see the inner list box.
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(own), code),
                 reinterpret_cast<LPARAM>(own));
}

// A column descriptor or text handed over by address: read only where the memory is readable.
bool ReadDescriptor(LPARAM address, std::uint8_t (&bytes)[kColumnDescriptorBytes])
{
    const void* from = reinterpret_cast<const void*>(address);
    if (!from || IsBadReadPtr(from, kColumnDescriptorBytes)) {
        return false;
    }
    std::memcpy(bytes, from, kColumnDescriptorBytes);
    return true;
}

std::string ReadText(LPARAM address, std::size_t limit)
{
    const char* from = reinterpret_cast<const char*>(address);
    // A null or unreadable address gives an empty text. A text without a terminator is cut at the
    // limit.
    if (!from || IsBadStringPtrA(from, limit)) {
        return {};
    }
    return std::string(from, strnlen(from, limit));
}

LRESULT OnCreate(HWND hwnd, const CREATESTRUCTA& create)
{
    auto* state = static_cast<ListState*>(create.lpCreateParams);
    // The state must be in Lists() before the window is created, since this runs inside
    // CreateWindowExA. Returning -1 makes that call fail.
    if (!state || !Lists().count(state)) {
        return -1;
    }
    // Stored before the inner list box is created, because that box sends WM_MEASUREITEM to this
    // window during its own creation and StateOf must find the state by then.
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
    state->ownHandle = reinterpret_cast<std::uintptr_t>(hwnd);
    RECT r{};
    GetWindowRect(hwnd, &r);
    // The inner list is always shown: the outer window is what a macro shows or hides.
    const DWORD style = state->innerStyle | WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_OWNERDRAWFIXED |
                        LBS_NOINTEGRALHEIGHT;
    HWND inner = CreateWindowExA(
        0, "listbox", "", style, 2, 2, r.right - r.left - 4, r.bottom - r.top - 4, hwnd,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(state->innerId)), Instance(), nullptr);
    if (!inner) {
        return -1;
    }
    state->innerHandle = reinterpret_cast<std::uintptr_t>(inner);
    return 0;
}

// Messages that callers may send to the outer window as if it were the list box itself.
// LB_SETTABSTOPS is left out and ends in the default procedure.
bool Forwarded(UINT message)
{
    return message == WM_SETFONT || message == WM_GETFONT ||
           (message >= LB_ADDSTRING && message <= LB_MSGMAX && message != LB_SETTABSTOPS);
}

// Cases that break out of the switch go on to DefWindowProcA; the others return their own result.
LRESULT ListMessage(ListState& s, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND inner = Inner(s);
    switch (message) {
    case kListInnerHandle:
        return reinterpret_cast<LRESULT>(inner);
    case kListSetMetrics:
        s.highlightIndent = static_cast<std::int16_t>(wParam);
        s.rowHeight = static_cast<std::int16_t>(lParam);
        SendMessageA(inner, LB_SETITEMHEIGHT, 0, lParam);
        return 1;
    case kListState:
        return reinterpret_cast<LRESULT>(&s);
    // A column beyond kMaxListColumns or with an unreadable descriptor is left out, yet the answer
    // is still 1.
    case kListAddColumn: {
        std::uint8_t bytes[kColumnDescriptorBytes];
        if (s.columns.size() < kMaxListColumns && ReadDescriptor(lParam, bytes)) {
            s.columns.push_back(ColumnFromDescriptor(bytes));
        }
        return 1;
    }
    case kListSetSource:
        (void)SetListSource(s, static_cast<int>(wParam));
        s.baseLine = static_cast<std::int32_t>(lParam);
        // What was found about selectable rows belonged to the old source, so SelectRow goes back
        // to posting.
        s.flags &= static_cast<std::uint16_t>(~kListNoSelectableRow);
        return 1;
    // Both modes are set by each call, so a clear bit switches its mode off. With wParam 3 and
    // lParam 2, type-ahead searches column 2 and the check list is on.
    case kListSetModes:
        if (wParam & 1) {
            s.flags |= kListTypeAhead;
            s.searchColumn = LOBYTE(lParam);
        } else {
            s.flags &= static_cast<std::uint16_t>(~kListTypeAhead);
        }
        if (wParam & 2) {
            s.flags |= kListCheckList;
        } else {
            s.flags &= static_cast<std::uint16_t>(~kListCheckList);
        }
        return 1;
    case kListRepaint:
        InvalidateRect(inner, nullptr, FALSE);
        return 0;
    case kListSourceNumber:
        return ListSourceAlive(s) ? s.source->number : 0;
    case kListSetDisplayMacro:
        s.displayMacro = ReadText(lParam, kListTextLimit);
        // A new macro gets a fresh start even if the previous one had failed.
        s.displayMacroFailed = false;
        return 1;
    // lParam chooses the key, 0 for Insert and 1 for Delete; a wParam of 0 takes the command away
    // again.
    case kListSetKeyCommand:
        if (lParam == 0) {
            s.insertCommand = static_cast<std::uint16_t>(wParam);
        } else if (lParam == 1) {
            s.deleteCommand = static_cast<std::uint16_t>(wParam);
        }
        return 1;
    case kListSelectRow:
        SelectRow(s, static_cast<int>(lParam));
        return 1;
    case WM_SETFOCUS:
        SetFocus(inner);
        return 0;
    case WM_SIZE:
        // The inner list keeps its 2-pixel margin on every side.
        MoveWindow(inner, 2, 2, std::max(LOWORD(lParam) - 4, 0), std::max(HIWORD(lParam) - 4, 0),
                   TRUE);
        break;
    case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // Matched by control id, because this message arrives while the inner list box is being
        // created and innerHandle is still 0. The height is kept at 1 or more.
        if (m && m->CtlID == s.innerId) {
            m->itemHeight = static_cast<UINT>(std::max<int>(s.rowHeight, 1));
            return 1;
        }
        break;
    }
    case WM_DRAWITEM: {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (d && d->hwndItem == inner) {
            DrawRow(s, *d);
            return 1;
        }
        break;
    }
    case WM_VKEYTOITEM:
        if (reinterpret_cast<HWND>(lParam) == inner) {
            return VirtualKey(s, wParam);
        }
        break;
    case WM_CHARTOITEM:
        if (reinterpret_cast<HWND>(lParam) == inner) {
            return Character(s, wParam);
        }
        break;
    case WM_COMMAND:
        // The second test matters while inner is still null: a menu command, whose lParam is 0,
        // would otherwise count as a notification.
        if (reinterpret_cast<HWND>(lParam) == inner && inner) {
            InnerNotification(s, wParam);
        }
        break;
    default:
        if (Forwarded(message)) {
            return SendMessageA(inner, message, wParam, lParam);
        }
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handled before the lookup, since the window has no state yet. Messages that arrive even
    // earlier find none and take the path for a missing state below.
    if (message == WM_CREATE) {
        return OnCreate(hwnd, *reinterpret_cast<const CREATESTRUCTA*>(lParam));
    }
    // This copy keeps the state alive to the end of the call, even if a nested message destroys
    // the window and erases the map entry.
    const std::shared_ptr<ListState> state = StateOf(hwnd);
    if (message == WM_NCDESTROY) {
        if (state) {
            // The window's pointer is cleared before the entry goes, so that a later lookup cannot
            // use it as a key.
            SetWindowLongPtrA(hwnd, 0, 0);
            Lists().erase(state.get());
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    if (!state) {
        // Without a state, the list's own and the forwarded messages answer 0; the rest get
        // default handling.
        const bool own = message >= kListInnerHandle && message <= kListSelectRow;
        return own || Forwarded(message) ? 0 : DefWindowProcA(hwnd, message, wParam, lParam);
    }
    // The display macro runs in the engine running now (none once it has stopped: a list that
    // outlives the engine shows its lines as they are).
    state->rt = Shell().rt;
    return ListMessage(*state, hwnd, message, wParam, lParam);
}

} // namespace

bool RegisterListClass()
{
    WNDCLASSA existing{};
    // A class already registered counts as success, so each list creation can call this.
    if (GetClassInfoA(Instance(), kListClass, &existing)) {
        return true;
    }
    WNDCLASSA c{};
    c.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    c.lpfnWndProc = &ListProc;
    // Room for the one pointer at index 0 that OnCreate writes and StateOf reads.
    c.cbWndExtra = sizeof(LONG_PTR);
    c.hInstance = Instance();
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    c.lpszClassName = kListClass;
    return RegisterClassA(&c) != 0;
}

HWND CreateListControl(const platform::ListRequest& request)
{
    if (!RegisterListClass()) {
        return nullptr;
    }
    auto state = std::make_shared<ListState>();
    // The source is attached before anything is registered or created, so a bad window number
    // needs no cleanup.
    if (!SetListSource(*state, request.window)) {
        runtime::Values().errorLevel = kBadWindowNumber;
        return nullptr;
    }
    // The inner list box takes the id after the control's own: a list with id 20 holds a list box
    // with id 21.
    state->innerId = static_cast<std::uint16_t>(request.id + 1);
    state->innerStyle = static_cast<std::uint32_t>(request.style);
    Lists()[state.get()] = state;
    const std::string name(request.name);
    HWND list = CreateWindowExA(
        WS_EX_TRANSPARENT, kListClass, name.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, request.x,
        request.y, request.width, request.height, reinterpret_cast<HWND>(request.parent),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(request.id)), Instance(), state.get());
    // WM_NCDESTROY may already have removed the entry if creation failed after OnCreate stored the
    // pointer; erasing a missing key does nothing, and the local pointer keeps the state alive
    // until the return.
    if (!list) {
        Lists().erase(state.get());
    }
    return list;
}

} // namespace kov::shell::win32
