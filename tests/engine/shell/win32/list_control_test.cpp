// The list control KovListBox2 in real windows under the Windows shell: a list made by a
// compiled macro over a document window of 10,000 lines, with columns, heading rows, check
// marks and a display macro; type-ahead, Insert and Delete, double clicks, heading skipping and
// the source window's cursor; and bad input (no such window, columns past the control, a display
// macro that always fails, a source window that goes away).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/libraries.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "engine/settings/engine_values.h"
#include "engine/shell/builtins/list_rows.h"
#include "engine/shell/win32/list_control.h"
#include "engine/shell/win32/shell_win32.h"
#include "engine/text/line_store.h"
#include "engine/text/window_table.h"
#include "tests/controls/win32/controls_fixture.h"
#include "tests/engine/shell/win32/shell_fixture.h"
#include "tests/engine/shell/win32/this_program_as_kovlib.h"

namespace kov::shell::win32 {
namespace {

using controls::test::Capture;
using controls::test::Frame;
using controls::test::Image;
using controls::test::MessageBoxAnswerer;
using controls::test::Pump;

constexpr int kRows = 10000;
constexpr int kListId = 100;
constexpr int kRowHeight = 18;
constexpr WPARAM kInsertCommand = 501;
constexpr WPARAM kDeleteCommand = 502;
const std::string kHeading = "\x7F@\xFE=";

// The test macros: the list made by CREATE_KOV_LIST2 and the display macros.
const char* const kListMacros = R"(MACRO_FILE LISTS;
// MAKE /W=window /S=style /P=parent: a list at (8, 8), 600 x 400, control id 100.
MACRO MAKE {
    RETURN_INT = CREATE_KOV_LIST2('rows', PARSE_INT('/W=', MPARM_STR), PARSE_INT('/S=', MPARM_STR),
                                  8, 8, 600, 400, PARSE_INT('/P=', MPARM_STR), 100);
}
// A row's name in brackets before the row's own parameters (heading rows have none).
STR SHOW(STR row) {
    STR name = PARSE_STR('/N=', row);
    if (LENGTH(name) == 0) {
        RETURN(row);
    }
    RETURN('/N=[' + name + ']' + row);
}
// Fails on every row: a division by zero.
STR BAD(STR row) { INT zero = 0; INT n = 5 / zero; RETURN(row + STR(n)); }

IMPORT DWORD CREATE_KOV_DLGEX(ASCIIZ caption, DWORD style, INT x, INT y, DWORD owner, DWORD flags)
    KOVLIB;
IMPORT VOID DESTROY_KOV_DLG(DWORD dialog) KOVLIB;
IMPORT INT SHOWWINDOW(DWORD window, INT how) USER32 'ShowWindow';
IMPORT INT SENDMESSAGE(DWORD window, DWORD message, DWORD wParam, DWORD lParam)
    USER32 'SendMessageA';
// DIALOG /O=owner: an engine dialog holding a list over window 1 with Insert as command 501 and
// Delete as 502; the dialog in the global DLG, the list in LIST.
MACRO DIALOG {
    INT d, l;
    d = CREATE_KOV_DLGEX('Rows', $80C80000, 40, 40, PARSE_INT('/O=', MPARM_STR), 0);
    l = CREATE_KOV_LIST2('rows', 1, $00A00401, 8, 8, 360, 220, d, 100);
    SENDMESSAGE(l, $400 + 102, 0, 18);
    SENDMESSAGE(l, $400 + 110, 501, 0);
    SENDMESSAGE(l, $400 + 110, 502, 1);
    SHOWWINDOW(d, 5);
    SET_GLOBAL_INT('DLG', d);
    SET_GLOBAL_INT('LIST', l);
}
MACRO CLOSE { DESTROY_KOV_DLG(GLOBAL_INT('DLG')); }

IMPORT INT DESTROYWINDOW(DWORD window) USER32 'DestroyWindow';
// Display macros that take away what the list is drawing: the list itself, the source window.
STR KILL(STR row) { DESTROYWINDOW(GLOBAL_INT('LIST')); RETURN(row); }
STR DROP(STR row) { SWITCH_WINDOW(1); DELETE_WINDOW; RETURN(row); }
)";

// Line i + 1 of the source: a heading every 100 lines ("~" a blank separator at 500), otherwise
// an item with a check flag on every third, a key and an outline level.
std::string RowLine(int i)
{
    if (i % 100 == 0) {
        return kHeading + (i == 500 ? std::string("~") : "Group " + std::to_string(i / 100));
    }
    // The key, outline and styled columns hold parameter strings of their own ("//" stands for
    // "/"); every fourth row has styled text (red on yellow, with a shadow) and every fifth a
    // bitmap of the bitmap library.
    std::string line = "/N=item " + std::to_string(i) + "/C=" + (i % 3 == 0 ? "1" : "0") +
                       "/KY=//K1=" + std::to_string(65 + i % 26) + "//K2=4/O=//TX=&Part " +
                       std::to_string(i) + "//IN=" + std::to_string(1 + i % 3);
    if (i % 4 == 0) {
        line += "/S=//FC=255//BC=65535//TX=hot//SB=1";
    }
    if (i % 5 == 0) {
        line += "/B=KOVBMP^&%EDIT_CUT";
    }
    return line;
}

// A 42-byte column descriptor.
struct Descriptor
{
    std::uint8_t bytes[kColumnDescriptorBytes] = {};
    Descriptor(const char* key, int x, int width, int kind)
    {
        std::memcpy(bytes, key, std::min<std::size_t>(std::strlen(key), 32));
        bytes[33] = static_cast<std::uint8_t>(x & 0xFF);
        bytes[34] = static_cast<std::uint8_t>((x >> 8) & 0xFF);
        bytes[35] = static_cast<std::uint8_t>(width & 0xFF);
        bytes[36] = static_cast<std::uint8_t>((width >> 8) & 0xFF);
        bytes[37] = static_cast<std::uint8_t>(kind);
    }
};

class ListTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The bitmap library beside the test, for the bitmap column's references to it.
        ASSERT_NE(LoadLibraryA("KOVBMP.DLL"), nullptr);
        Compile("LISTS", kListMacros);
        std::string text;
        for (int i = 0; i < kRows; ++i) {
            text += RowLine(i) + "\r\n";
        }
        Start("\"" + WriteText("rows.txt", text).string() + "\"");
        ASSERT_EQ(text::Windows().count, 1);
    }

    void TearDown() override
    {
        if (list) {
            DestroyWindow(list);
        }
        parent.reset();
        ShellTest::TearDown();
    }

    // Runs LISTS^MAKE for window w; the handle it returned.
    HWND Make(int window, DWORD style)
    {
        runtime::Runtime& rt = *Shell().rt;
        rt.returnInt = -1;
        runtime::RunMacro(
            rt,
            "LISTS^MAKE /W=" + std::to_string(window) + "/S=" + std::to_string(style) +
                "/P=" + std::to_string(reinterpret_cast<std::uintptr_t>(parent->Handle())),
            false, false);
        return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(rt.returnInt));
    }

    // A list over window 1 with every row of the buffer, its columns and the display macro.
    void MakeFullList(DWORD style = LBS_NOTIFY | LBS_WANTKEYBOARDINPUT | WS_VSCROLL)
    {
        parent = std::make_unique<Frame>(640, 440, "Kovara list test");
        list = Make(1, style);
        ASSERT_NE(list, nullptr);
        inner = reinterpret_cast<HWND>(SendMessageA(list, kListInnerHandle, 0, 0));
        ASSERT_NE(inner, nullptr);
        SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                     FALSE);
        EXPECT_EQ(SendMessageA(list, kListSetMetrics, 0, kRowHeight), 1);
        SendMessageA(list, LB_INITSTORAGE, kRows, 0);
        SendMessageA(inner, WM_SETREDRAW, FALSE, 0);
        for (int i = 0; i < kRows; ++i) {
            SendMessageA(list, LB_ADDSTRING, 0, i);
        }
        SendMessageA(inner, WM_SETREDRAW, TRUE, 0);
        const Descriptor columns[] = {
            {"/C=", 2, 10, 4},    // check mark
            {"/N=", 16, 0, 0},    // name
            {"/KY=", 150, 0, 2},  // the key named by the value's /K1= and /K2=
            {"/O=", 260, 200, 6}, // outline
            {"/S=", 410, 60, 5},  // styled text
            {"/B=", 490, 0, 1},   // a bitmap reference
        };
        for (const Descriptor& c : columns) {
            EXPECT_EQ(SendMessageA(list, kListAddColumn, 0, reinterpret_cast<LPARAM>(c.bytes)), 1);
        }
        SendMessageA(list, kListSetDisplayMacro, 0, reinterpret_cast<LPARAM>("LISTS^SHOW"));
        SendMessageA(list, kListSetModes, 1, 2); // type-ahead on the name column
        SendMessageA(list, kListSetKeyCommand, kInsertCommand, 0);
        SendMessageA(list, kListSetKeyCommand, kDeleteCommand, 1);
        UpdateWindow(parent->Handle());
        Pump(100);
    }

    ListState& State() const
    {
        return *reinterpret_cast<ListState*>(SendMessageA(list, kListState, 0, 0));
    }

    // The top of a row in a capture of the inner list (inside its border).
    int RowTop(int row) const
    {
        RECT r{};
        SendMessageA(inner, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
        return static_cast<int>(r.top) + 1;
    }
    // How many pixels of the colour a row has between x0 and x1 of the capture.
    int Pixels(const Image& image, int x0, int x1, int row, COLORREF colour) const
    {
        return image.Count(x0, RowTop(row), x1, RowTop(row) + kRowHeight - 1, colour);
    }

    int Selected() const { return static_cast<int>(SendMessageA(inner, LB_GETCURSEL, 0, 0)); }

    // A key as the keyboard driver posts it to the focused list (the pump translates it into
    // its character), and typed characters as the translation gives them.
    void Key(UINT vk)
    {
        const LPARAM lParam = 1 | (LPARAM(MapVirtualKeyA(vk, 0)) << 16);
        PostMessageA(inner, WM_KEYDOWN, vk, lParam);
        PostMessageA(inner, WM_KEYUP, vk, lParam | (LPARAM(3) << 30));
        Pump(40);
    }
    void Type(const std::string& text)
    {
        for (char c : text) {
            if (c == ' ') {
                Key(VK_SPACE);
                continue;
            }
            PostMessageA(inner, WM_CHAR, static_cast<unsigned char>(c), 1);
            Pump(40);
        }
    }

    // A double click on a row, as the mouse driver posts it.
    void DoubleClick(int row)
    {
        RECT r{};
        SendMessageA(inner, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
        const LPARAM at = MAKELPARAM(r.left + 30, r.top + 4);
        PostMessageA(inner, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageA(inner, WM_LBUTTONUP, 0, at);
        PostMessageA(inner, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        PostMessageA(inner, WM_LBUTTONUP, 0, at);
        Pump(100);
    }

    int CursorLine() const { return text::Window(1)->cursorLine.value; }

    std::vector<WPARAM> Commands(WPARAM wanted) const
    {
        std::vector<WPARAM> out;
        for (const auto& m : parent->Only(WM_COMMAND)) {
            if (m.wParam == wanted) {
                out.push_back(m.lParam == 0 ? m.wParam : 0);
            }
        }
        return out;
    }

    std::unique_ptr<Frame> parent;
    HWND list = nullptr;
    HWND inner = nullptr;
};

TEST_F(ListTest, ShowsTenThousandRowsInColumnsWithHeadingsCheckMarksAndADisplayMacro)
{
    MakeFullList();
    char className[32] = {};
    GetClassNameA(list, className, sizeof className);
    EXPECT_STREQ(className, "KovListBox2");
    GetClassNameA(inner, className, sizeof className);
    EXPECT_STREQ(className, "ListBox");
    EXPECT_EQ(GetParent(inner), list);
    EXPECT_EQ(GetDlgCtrlID(list), kListId);
    EXPECT_EQ(GetDlgCtrlID(inner), kListId + 1);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), kRows);
    EXPECT_EQ(SendMessageA(list, kListSourceNumber, 0, 0), 1);
    EXPECT_EQ(SendMessageA(inner, LB_GETITEMHEIGHT, 0, 0), kRowHeight);
    // The inner list keeps a 2-pixel margin inside the outer window.
    RECT outer{}, in{};
    GetWindowRect(list, &outer);
    GetWindowRect(inner, &in);
    EXPECT_EQ(in.left - outer.left, 2);
    EXPECT_EQ(outer.right - in.right, 2);

    // Rows 1..3 from the top: a heading bar (row 0), item 1 (no check) ... item 3 (checked).
    SendMessageA(list, LB_SETTOPINDEX, 0, 0);
    Pump(50);
    const Image image = Capture(inner);
    controls::test::WritePng(image, "list_columns.png");
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The heading row is a raised bar in the button face colour.
    EXPECT_GT(image.Count(40, RowTop(0) + 3, 120, RowTop(0) + kRowHeight - 4, face), 100);
    // Check marks: black pixels in the check column of rows 3 and 6, none in rows 1 and 2.
    const auto checkPixels = [&](int row) { return Pixels(image, 3, 14, row, RGB(0, 0, 0)); };
    EXPECT_GT(checkPixels(3), 8);
    EXPECT_GT(checkPixels(6), 8);
    EXPECT_EQ(checkPixels(1), 0);
    EXPECT_EQ(checkPixels(2), 0);
    // Text in the name column of an item row.
    EXPECT_GT(Pixels(image, 17, 120, 1, RGB(0, 0, 0)), 10);
    // Styled text in its colours in rows 4 and 8 only, clipped to the column's width.
    EXPECT_GT(Pixels(image, 411, 480, 4, RGB(255, 0, 0)), 10);
    EXPECT_GT(Pixels(image, 411, 471, 8, RGB(255, 255, 0)), 100);
    EXPECT_EQ(Pixels(image, 411, 480, 5, RGB(255, 255, 0)), 0);
    EXPECT_EQ(Pixels(image, 425, 480, 5, RGB(0, 0, 0)), 0); // right of the outline box
    EXPECT_EQ(Pixels(image, 471, 480, 4, RGB(255, 255, 0)), 0);
    // The bitmap of rows 5 and 10, none in row 6.
    const auto bitmapPixels = [&](int row) {
        return 20 * (kRowHeight - 1) - Pixels(image, 491, 511, row, RGB(255, 255, 255));
    };
    EXPECT_GT(bitmapPixels(5), 50);
    EXPECT_GT(bitmapPixels(10), 50);
    EXPECT_EQ(bitmapPixels(6), 0);
    // The heading "~" of row 500 is a blank gap between two item rows.
    SendMessageA(list, LB_SETTOPINDEX, 499, 0);
    const Image gap = Capture(inner);
    EXPECT_EQ(Pixels(gap, 1, 500, 500, RGB(255, 255, 255)), 499 * (kRowHeight - 1));
    EXPECT_GT(Pixels(gap, 17, 120, 501, RGB(0, 0, 0)), 10);

    // The display macro made every row's name "[item n]": type-ahead finds it so.
    SetFocus(inner);
    Pump(50);
    Type("[ITEM 12");
    EXPECT_EQ(Selected(), 12);
    EXPECT_EQ(State().typeAhead, "[item 12");
    // The row with the focus moved the source window's cursor to its line.
    EXPECT_EQ(CursorLine(), 13);
    // The type-ahead caret stands after the typed characters in the name column of the row.
    RECT r{};
    SendMessageA(inner, LB_GETITEMRECT, 12, reinterpret_cast<LPARAM>(&r));
    HDC dc = GetDC(inner);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE typed{};
    GetTextExtentPoint32A(dc, "[item 12", 8, &typed);
    SelectObject(dc, old);
    ReleaseDC(inner, dc);
    POINT caret{};
    ASSERT_TRUE(GetCaretPos(&caret));
    EXPECT_EQ(caret.x, r.left + 16 + typed.cx);
    EXPECT_EQ(caret.y, r.top);
}

TEST_F(ListTest, TypeAheadBackspaceAndHeadingSkipping)
{
    MakeFullList();
    SetFocus(inner);
    Pump(50);
    // Any case, the first row in list order; the stored text takes the row's spelling.
    Type("[iTeM 42");
    EXPECT_EQ(Selected(), 42);
    EXPECT_EQ(State().typeAhead, "[item 42");
    EXPECT_EQ(CursorLine(), 43);
    // A character that matches no row is dropped.
    Type("z");
    EXPECT_EQ(State().typeAhead, "[item 42");
    EXPECT_EQ(Selected(), 42);
    // Backspace shortens the text and searches again: "[item 4" is row 4.
    Key(VK_BACK);
    EXPECT_EQ(State().typeAhead, "[item 4");
    EXPECT_EQ(Selected(), 4);
    for (int i = 0; i < 7; ++i) {
        Key(VK_BACK);
    }
    EXPECT_EQ(State().typeAhead, "");
    // Backspace on an empty text selects row 0, a heading: the focus passes to row 1.
    Key(VK_BACK);
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(CursorLine(), 2);
    // Moving down onto the heading of row 100 goes on to row 101; moving up onto it goes
    // back to row 99.
    SendMessageA(inner, LB_SETCURSEL, 99, 0);
    Key(VK_DOWN);
    Pump(50);
    EXPECT_EQ(Selected(), 101);
    EXPECT_EQ(CursorLine(), 102);
    Key(VK_UP);
    Pump(50);
    EXPECT_EQ(Selected(), 99);
    EXPECT_EQ(CursorLine(), 100);
    // The type-ahead selections were reported to the parent with notification code 0.
    bool reported = false;
    for (const auto& m : parent->Only(WM_COMMAND)) {
        reported = reported || (m.wParam == kListId && reinterpret_cast<HWND>(m.lParam) == list);
    }
    EXPECT_TRUE(reported);
}

TEST_F(ListTest, InsertDeleteAndDoubleClickBecomeCommandsOfTheParent)
{
    MakeFullList();
    SetFocus(inner);
    Pump(50);
    SendMessageA(list, kListSelectRow, 0, 5);
    Pump(50);
    EXPECT_EQ(Selected(), 5);
    Key(VK_INSERT);
    Key(VK_DELETE);
    Key(VK_DELETE);
    EXPECT_EQ(Commands(kInsertCommand).size(), 1u);
    EXPECT_EQ(Commands(kDeleteCommand).size(), 2u);
    // The keys did not reach the list box: the selection stayed.
    EXPECT_EQ(Selected(), 5);
    // A double click on a row: command 998 with lParam 0 in place of LBN_DBLCLK.
    DoubleClick(7);
    EXPECT_EQ(Commands(kListDoubleClickCommand).size(), 1u);
    EXPECT_EQ(Selected(), 7);
    EXPECT_EQ(CursorLine(), 8);
    // Without the commands the keys are the list box's own again.
    SendMessageA(list, kListSetKeyCommand, 0, 0);
    Key(VK_INSERT);
    EXPECT_EQ(Commands(kInsertCommand).size(), 1u);
}

TEST_F(ListTest, ACheckListShowsItsChosenRowsWithMarksAndABaseLineShiftsTheRows)
{
    parent = std::make_unique<Frame>(640, 440, "Kovara check list test");
    list = Make(1, LBS_NOTIFY | LBS_MULTIPLESEL | WS_VSCROLL);
    ASSERT_NE(list, nullptr);
    inner = reinterpret_cast<HWND>(SendMessageA(list, kListInnerHandle, 0, 0));
    SendMessageA(list, kListSetMetrics, 0, kRowHeight);
    for (int i = 0; i < 30; ++i) {
        SendMessageA(list, LB_ADDSTRING, 0, i);
    }
    const Descriptor name("/N=", 14, 0, 0);
    SendMessageA(list, kListAddColumn, 0, reinterpret_cast<LPARAM>(name.bytes));
    SendMessageA(list, kListSetModes, 2, 0);
    // With base line 10, row 0 shows buffer line 11 (item 10).
    SendMessageA(list, kListSetSource, 1, 10);
    std::string text;
    ASSERT_TRUE(FetchListRow(State(), 0, text));
    EXPECT_EQ(text, RowLine(10));
    SendMessageA(inner, LB_SETSEL, TRUE, 2);
    SendMessageA(inner, LB_SETSEL, TRUE, 4);
    UpdateWindow(parent->Handle());
    Pump(50);
    const Image image = Capture(inner);
    controls::test::WritePng(image, "list_check_list.png");
    const auto marks = [&](int row) { return Pixels(image, 1, 10, row, RGB(0, 0, 0)); };
    EXPECT_GT(marks(2), 4);
    EXPECT_GT(marks(4), 4);
    EXPECT_EQ(marks(3), 0);
    // A chosen row of a check list is not inverted: its background stays white.
    EXPECT_GT(Pixels(image, 200, 400, 2, RGB(255, 255, 255)), 1000);
}

TEST_F(ListTest, AnExtendedSelectionListSelectsOneRowAndKeepsItsMarginWhenResized)
{
    parent = std::make_unique<Frame>(640, 440, "Kovara extended list test");
    list = Make(1, LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT | WS_VSCROLL);
    ASSERT_NE(list, nullptr);
    inner = reinterpret_cast<HWND>(SendMessageA(list, kListInnerHandle, 0, 0));
    for (int i = 0; i < 300; ++i) {
        SendMessageA(list, LB_ADDSTRING, 0, i);
    }
    SendMessageA(inner, LB_SETSEL, TRUE, 2);
    SendMessageA(inner, LB_SETSEL, TRUE, 3);
    // The list's own selection clears the others and moves the caret.
    SendMessageA(list, kListSelectRow, 0, 7);
    Pump(50);
    EXPECT_EQ(SendMessageA(inner, LB_GETSELCOUNT, 0, 0), 1);
    EXPECT_GT(SendMessageA(inner, LB_GETSEL, 7, 0), 0);
    EXPECT_EQ(SendMessageA(inner, LB_GETCARETINDEX, 0, 0), 7);
    // A heading row that takes the focus passes it on here too.
    SetFocus(inner);
    SendMessageA(list, kListSelectRow, 0, 99);
    Pump(50);
    Key(VK_DOWN);
    Pump(50);
    EXPECT_GT(SendMessageA(inner, LB_GETSEL, 101, 0), 0);
    EXPECT_EQ(SendMessageA(inner, LB_GETSELCOUNT, 0, 0), 1);
    EXPECT_EQ(CursorLine(), 102);
    // Resized, the inner list keeps 2 pixels to every edge.
    MoveWindow(list, 8, 8, 300, 150, TRUE);
    RECT outer{}, in{};
    GetWindowRect(list, &outer);
    GetWindowRect(inner, &in);
    EXPECT_EQ(in.left - outer.left, 2);
    EXPECT_EQ(in.top - outer.top, 2);
    EXPECT_EQ(outer.right - in.right, 2);
    EXPECT_EQ(outer.bottom - in.bottom, 2);
}

TEST_F(ListTest, BadInputGetsTheResultOfTheListOrAClearErrorAndNeverACrash)
{
    parent = std::make_unique<Frame>(640, 440, "Kovara list bad input test");
    // A window number that does not exist: no list, ERROR_LEVEL 1100.
    runtime::Values().errorLevel = 0;
    EXPECT_EQ(Make(7, LBS_NOTIFY), nullptr);
    EXPECT_EQ(runtime::Values().errorLevel, 1100);
    EXPECT_EQ(Make(0, LBS_NOTIFY), nullptr);

    list = Make(1, LBS_NOTIFY | LBS_WANTKEYBOARDINPUT | WS_VSCROLL);
    ASSERT_NE(list, nullptr);
    inner = reinterpret_cast<HWND>(SendMessageA(list, kListInnerHandle, 0, 0));
    for (int i = 0; i < 200; ++i) {
        SendMessageA(list, LB_ADDSTRING, 0, i);
    }
    // Columns far past the control, negative and huge widths, and an eleventh column.
    const Descriptor wild[] = {
        {"/N=", 550, 30000, 5}, {"/O=", -4000, 32000, 6}, {"/O=", 580, 3, 6}, {"/C=", 32000, 0, 4},
        {"/N=", -32768, -5, 0}, {"/KY=", 590, 0, 2},      {"/N=", 0, 0, 1},   {"/N=", 10, 0, 3},
        {"/N=", 0, 0, 9},       {"/N=", 0, 0, 0},         {"/N=", 0, 0, 0},
    };
    for (const Descriptor& c : wild) {
        EXPECT_EQ(SendMessageA(list, kListAddColumn, 0, reinterpret_cast<LPARAM>(c.bytes)), 1);
    }
    EXPECT_EQ(State().columns.size(), kMaxListColumns);
    EXPECT_EQ(SendMessageA(list, kListAddColumn, 0, 0), 1);
    RedrawWindow(inner, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump(50);

    {
        // A display macro that fails on every row shows its error box once; the rows are then
        // shown as they are, and type-ahead finds them so.
        MessageBoxAnswerer answerer;
        SendMessageA(list, kListSetDisplayMacro, 0, reinterpret_cast<LPARAM>("LISTS^BAD"));
        SendMessageA(list, kListSetModes, 1, 0);
        RedrawWindow(inner, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump(300);
        SetFocus(inner);
        Pump(50);
        Type("/N=ITEM 77");
        EXPECT_EQ(Selected(), 77);
        EXPECT_EQ(answerer.Seen().size(), 1u);
        // A display macro that does not exist leaves the rows as they are, without a box.
        SendMessageA(list, kListSetDisplayMacro, 0, reinterpret_cast<LPARAM>("LISTS^NONE"));
        RedrawWindow(inner, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump(100);
        EXPECT_EQ(answerer.Seen().size(), 1u);
    }
    {
        // The source window goes away: one box, the rows draw empty, the list still answers.
        MessageBoxAnswerer answerer;
        text::SelectWindow(1);
        text::DeleteWindow();
        DropOrphanViews();
        RedrawWindow(inner, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump(300);
        RedrawWindow(inner, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump(100);
        const std::vector<std::string> seen = answerer.Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], "SEVERE ERROR!|List window is invalid!");
        EXPECT_EQ(SendMessageA(list, kListSourceNumber, 0, 0), 0);
        EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 200);
        std::string text;
        EXPECT_FALSE(FetchListRow(State(), 0, text));
    }
}

TEST_F(ListTest, ADisplayMacroMayDestroyTheListOrItsSourceWindowWhileARowIsDrawn)
{
    parent = std::make_unique<Frame>(640, 440, "Kovara list destroyed test");
    runtime::Runtime& rt = *Shell().rt;
    for (const char* macro : {"LISTS^DROP", "LISTS^KILL"}) {
        list = Make(1, LBS_NOTIFY | WS_VSCROLL);
        if (!list) {
            // DROP took window 1: the next list goes on a new window of a few lines.
            ASSERT_TRUE(text::NewWindow());
            for (int i = 1; i <= 50; ++i) {
                ASSERT_TRUE(text::PutLine(RowLine(i), text::LineNumber(i), 1, false));
            }
            list = Make(1, LBS_NOTIFY | WS_VSCROLL);
        }
        ASSERT_NE(list, nullptr) << macro;
        inner = reinterpret_cast<HWND>(SendMessageA(list, kListInnerHandle, 0, 0));
        rt.globals.SetInt("LIST",
                          static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(list)));
        for (int i = 0; i < 50; ++i) {
            SendMessageA(list, LB_ADDSTRING, 0, i);
        }
        MessageBoxAnswerer answerer;
        SendMessageA(list, kListSetDisplayMacro, 0, reinterpret_cast<LPARAM>(macro));
        RedrawWindow(inner, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump(300);
        DropOrphanViews();
        EXPECT_EQ(IsWindow(list) != FALSE, std::string(macro) == "LISTS^DROP");
        if (IsWindow(list)) {
            // The source window went: the list says so once and stays.
            EXPECT_EQ(SendMessageA(list, kListSourceNumber, 0, 0), 0) << macro;
            EXPECT_EQ(answerer.Seen().size(), 1u) << macro;
            DestroyWindow(list);
        }
        list = nullptr;
    }
}

TEST_F(ListTest, InADialogBuiltByMacrosInsertDeleteAndDoubleClickReachTheOwnerAsDialogCommands)
{
    static kov::test::ThisProgramAsKovlib loader(platform::NativeLibraries());
    platform::Platform record = platform::Current();
    record.libraries = &loader;
    platform::Install(record);
    parent = std::make_unique<Frame>(640, 440, "Kovara list dialog owner");
    runtime::Runtime& rt = *Shell().rt;
    runtime::RunMacro(
        rt, "LISTS^DIALOG /O=" + std::to_string(reinterpret_cast<std::uintptr_t>(parent->Handle())),
        false, false);
    const auto global = [&rt](const char* name) {
        return reinterpret_cast<HWND>(
            static_cast<std::uintptr_t>(rt.globals.Find(name, runtime::GlobalType::Int).intValue));
    };
    HWND dialog = global("DLG");
    list = global("LIST");
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetParent(list), dialog);
    inner = reinterpret_cast<HWND>(SendMessageA(list, kListInnerHandle, 0, 0));
    for (int i = 0; i < 300; ++i) {
        SendMessageA(list, LB_ADDSTRING, 0, i);
    }
    const Descriptor columns[] = {{"/C=", 2, 10, 4}, {"/N=", 16, 0, 0}, {"/KY=", 150, 0, 2}};
    for (const Descriptor& c : columns) {
        SendMessageA(list, kListAddColumn, 0, reinterpret_cast<LPARAM>(c.bytes));
    }
    Pump(100);
    // The owner is disabled while the dialog is up.
    EXPECT_FALSE(IsWindowEnabled(parent->Handle()));
    SetFocus(inner);
    SendMessageA(list, kListSelectRow, 0, 3);
    Pump(50);
    UpdateWindow(dialog);
    controls::test::WritePng(Capture(dialog), "list_in_dialog.png");
    parent->Messages().clear();
    Key(VK_INSERT);
    Key(VK_DELETE);
    DoubleClick(5);
    // The dialog posts each command to its owner as WM_USER with the same wParam and lParam.
    std::vector<WPARAM> commands;
    bool selectionReported = false;
    for (const auto& m : parent->Only(WM_USER)) {
        if (m.lParam == 0) {
            commands.push_back(m.wParam);
        }
        selectionReported = selectionReported || (m.wParam == MAKEWPARAM(kListId, LBN_SELCHANGE) &&
                                                  reinterpret_cast<HWND>(m.lParam) == list);
    }
    EXPECT_EQ(commands,
              (std::vector<WPARAM>{kInsertCommand, kDeleteCommand, kListDoubleClickCommand}));
    EXPECT_TRUE(selectionReported);
    EXPECT_EQ(Selected(), 5);
    EXPECT_EQ(CursorLine(), 6);
    // Destroying the dialog takes the list with it and gives the owner back.
    runtime::RunMacro(rt, "LISTS^CLOSE", false, false);
    Pump(50);
    EXPECT_FALSE(IsWindow(list));
    list = nullptr;
    EXPECT_TRUE(IsWindowEnabled(parent->Handle()));
}

} // namespace
} // namespace kov::shell::win32
