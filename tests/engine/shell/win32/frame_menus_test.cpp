// The frame's menus under Wine: the check marks and enabled states of window-command items,
// the window list and the recent-file list the frame adds to the macros' popups, the help
// context of a selected item, window commands in a system menu, and the window states that
// the system menu's commands reach through the macros.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/runtime.h"
#include "engine/shell/shell_state.h"
#include "engine/shell/win32/shell_win32.h"
#include "engine/shell/window_commands.h"
#include "engine/text/buffer_record.h"
#include "engine/text/window_table.h"
#include "tests/engine/shell/win32/shell_fixture.h"

namespace kov::shell::win32 {
namespace {

// One menu item as the user sees it.
struct Item
{
    UINT id;
    std::string text;
    bool checked;
    bool grayed;
    bool separator;
};

std::vector<Item> Items(HMENU menu)
{
    std::vector<Item> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[256] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        items.push_back({GetMenuItemID(menu, i), text, (state & MF_CHECKED) != 0,
                         (state & MF_GRAYED) != 0, (state & MF_SEPARATOR) != 0});
    }
    return items;
}

class FrameMenusTest : public ShellTest
{
protected:
    // A popup of the frame's menu bar, as the macros add one.
    HMENU AddPopup(const char* title)
    {
        HMENU popup = CreatePopupMenu();
        AppendMenuA(GetMenu(Shell().frame), MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
                    title);
        DrawMenuBar(Shell().frame);
        return popup;
    }
    static void Opening(HMENU popup)
    {
        SendMessageA(Shell().frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                     MAKELPARAM(1, FALSE));
    }
    static void NameMenu(const char* global, HMENU popup)
    {
        Shell().rt->globals.SetInt(
            global, static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(popup)));
    }
    static void AddCommand(std::uint16_t id, std::uint32_t flags, const std::string& command,
                           const std::string& options)
    {
        WindowCommand c;
        c.id = id;
        c.flags = flags;
        c.command = command;
        c.options = options;
        shell::Shell().commands.Global().Add(c);
    }
    static std::string Option(const std::string& name, const std::string& value)
    {
        return std::string(1, kOptionMark) + name + value;
    }
    // Files one to count, opened on the command line.
    std::string Files(int count)
    {
        std::string line;
        for (int i = 1; i <= count; ++i) {
            line += "\"" + WriteText("f" + std::to_string(i) + ".txt", "x\n").string() + "\" ";
        }
        return line;
    }
};

TEST_F(FrameMenusTest, WindowCommandItemsTakeTheirCheckMarksAndEnabledStates)
{
    Compile("MENUTEST", "MACRO_FILE MENUTEST;\n"
                        "INT FIVE() { return(5); }\nINT MINUS() { return(-1); }\n"
                        "INT ZERO() { return(0); }\n"
                        "MACRO RUN40 { SET_GLOBAL_STR('LOG', GLOBAL_STR('LOG') + 'run40,'); }\n");
    Start(WriteText("menu.txt", "x\n").string());
    runtime::Runtime& rt = *Shell().rt;
    rt.globals.SetInt("ONE", 1);
    rt.globals.SetInt("ZERO", 0);
    HMENU popup = AddPopup("&Test");
    struct Case
    {
        UINT id;
        std::uint32_t flags;
        std::string options;
        UINT initial;
        bool checked, grayed;
    };
    const Case cases[] = {
        {40, 0, Option("CHECKED=", "ONE"), MF_UNCHECKED, true, false},
        // A global of value 0 does not exist: only a macro can clear the mark.
        {41, 0, Option("CHECKED=", "=MENUTEST^ZERO"), MF_CHECKED, false, false},
        {42, 0, Option("CHECKED=", "MISSING"), MF_CHECKED, true, false},
        {43, 0, Option("OFFID=", "=MENUTEST^FIVE"), 0, false, true},
        {44, 0, Option("OFFID=", "=MENUTEST^MINUS"), MF_GRAYED, false, false},
        {45, 0, Option("OFFID=", "ONE") + Option("CHECKED=", "ONE"), 0, true, true},
        {46, kWcmdNeedsDocument, Option("OFFID=", "ZERO"), MF_GRAYED, false, false},
        // Not a window command: left as the macros made it.
        {47, 0, "", MF_GRAYED | MF_CHECKED, true, true},
    };
    for (const Case& c : cases) {
        if (c.id != 47) {
            AddCommand(static_cast<std::uint16_t>(c.id), c.flags, "MENUTEST^RUN40", c.options);
        }
        AppendMenuA(popup, MF_STRING | c.initial, c.id, ("item " + std::to_string(c.id)).c_str());
    }
    Opening(popup);
    const std::vector<Item> items = Items(popup);
    ASSERT_EQ(items.size(), std::size(cases));
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].checked, cases[i].checked) << cases[i].id;
        EXPECT_EQ(items[i].grayed, cases[i].grayed) << cases[i].id;
    }
    // A command that needs a document window is grayed while the window is minimised.
    ShowWindow(Child(), SW_MINIMIZE);
    Settle();
    Opening(popup);
    EXPECT_TRUE(Items(popup)[6].grayed);
    SendMessageA(Shell().client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(Child()), 0);
    Settle();
    Opening(popup);
    EXPECT_FALSE(Items(popup)[6].grayed);

    // The help context of the selected item; a popup's selection leaves it.
    AddCommand(48, 0, "", Option("HNDX=", "Help on 48") + Option("OFFID=", "ZERO"));
    SendMessageA(Shell().frame, WM_MENUSELECT, MAKEWPARAM(48, MF_STRING),
                 reinterpret_cast<LPARAM>(popup));
    const auto context = [&rt] {
        const runtime::GlobalRecord& g =
            rt.globals.Find("!KOVHELP_CONTEXT", runtime::GlobalType::Str);
        return g.strValue ? std::string(g.strValue->View()) : std::string("(none)");
    };
    EXPECT_EQ(context(), "Help on 48");
    SendMessageA(Shell().frame, WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP),
                 reinterpret_cast<LPARAM>(GetMenu(Shell().frame)));
    EXPECT_EQ(context(), "Help on 48");
    SendMessageA(Shell().frame, WM_MENUSELECT, MAKEWPARAM(47, MF_STRING),
                 reinterpret_cast<LPARAM>(popup));
    EXPECT_EQ(context(), "");

    // A window command in a document window's system menu runs as the menu item would.
    SendMessageA(Child(), WM_SYSCOMMAND, 40, 0);
    EXPECT_NE(Log().find("run40,"), std::string::npos) << Log();
}

TEST_F(FrameMenusTest, TheWindowListNamesNineWindowsChecksTheCurrentOneAndSelects)
{
    Compile("MENUTEST", "MACRO_FILE MENUTEST;\n"
                        "MACRO MORE { SET_GLOBAL_STR('LOG', GLOBAL_STR('LOG') + 'more,'); }\n");
    Start(Files(10));
    ASSERT_EQ(text::Windows().count, 10);
    HMENU popup = AddPopup("&Window");
    AppendMenuA(popup, MF_STRING, 60, "&Tile");
    NameMenu("~WINMENUHANDLE", popup);
    Shell().rt->globals.SetInt("~WLIST_WCMD_ID", 61);
    AddCommand(61, 0, "MENUTEST^MORE", "");
    // Twice: the list of the first opening is replaced, not added to.
    Opening(popup);
    Opening(popup);
    std::vector<Item> items = Items(popup);
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(items[0].text, "&Tile");
    EXPECT_TRUE(items[1].separator);
    for (int i = 1; i <= 9; ++i) {
        const Item& item = items[std::size_t(i) + 1];
        const std::string file = text::Window(i)->buffer->fileName;
        EXPECT_EQ(item.text, "&" + std::to_string(i) + " " + file);
        EXPECT_EQ(item.id,
                  UINT(GetWindowLongPtrA(reinterpret_cast<HWND>(text::Window(i)->child), GWLP_ID)));
        EXPECT_EQ(item.checked, text::Window(i) == text::Windows().current) << i;
    }
    EXPECT_EQ(items[11].text, "&More Windows...");
    EXPECT_EQ(items[11].id, kFirstChildId + 10);

    // Choosing the third window makes it current and active.
    const UINT third = items[4].id;
    SendMessageA(Shell().frame, WM_COMMAND, third, 0);
    Settle();
    EXPECT_EQ(text::Windows().currentNumber, 3);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(Shell().client, WM_MDIGETACTIVE, 0, 0)),
              reinterpret_cast<HWND>(text::Window(3)->child));
    Opening(popup);
    items = Items(popup);
    EXPECT_TRUE(items[4].checked);
    EXPECT_FALSE(items[11].checked);
    // "&More Windows..." posts the command "~WLIST_WCMD_ID" names.
    SendMessageA(Shell().frame, WM_COMMAND, kFirstChildId + 10, 0);
    Settle();
    EXPECT_NE(Log().find("more,"), std::string::npos) << Log();
}

TEST_F(FrameMenusTest, TheRecentFileListShowsTheNewestFourFirstAndLoadsByNumber)
{
    Start(WriteText("recent.txt", "x\n").string());
    runtime::Runtime& rt = *Shell().rt;
    HMENU popup = AddPopup("&File");
    AppendMenuA(popup, MF_STRING, 32, "E&xit");
    NameMenu("~FILEMENUHANDLE", popup);
    // No history (the library's KOV^OPEN made the opened file the newest one): nothing is added.
    rt.globals.SetStr("FILE_HISTORY", "/#=0");
    Opening(popup);
    EXPECT_EQ(Items(popup).size(), 1u);

    rt.globals.SetStr("FILE_HISTORY", "/#=6");
    for (int i = 1; i <= 6; ++i) {
        rt.globals.SetStr("FILE_HISTORY" + std::to_string(i), "C:\\file" + std::to_string(i));
    }
    Opening(popup);
    std::vector<Item> items = Items(popup);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_TRUE(items[1].separator);
    EXPECT_EQ(items[1].id, 50u);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(items[std::size_t(i) + 1].text,
                  "&" + std::to_string(i) + " C:\\file" + std::to_string(7 - i));
        EXPECT_EQ(items[std::size_t(i) + 1].id, UINT(50 + i));
    }
    // A shorter history replaces the longer one; a missing entry leaves its item out.
    rt.globals.SetStr("FILE_HISTORY", "/#=3");
    rt.globals.SetStr("FILE_HISTORY2", "");
    Opening(popup);
    items = Items(popup);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[2].text, "&1 C:\\file3");
    EXPECT_EQ(items[3].text, "&3 C:\\file1");

    SendMessageA(Shell().frame, WM_COMMAND, 52, 0);
    EXPECT_NE(Log().find("quickload/F=2,"), std::string::npos) << Log();
}

TEST_F(FrameMenusTest, TheFirstRecentFileItemOpensTheNewestFileWithTheLibrarysMacros)
{
    Compile("KovProc", ReadFile(fs::path(KOV_MACRO_SOURCES) / "KOVPROC.S"));
    Start(WriteText("start.txt", "s\n").string());
    // The history as the library keeps it: the highest number the newest.
    runtime::Runtime& rt = *Shell().rt;
    const fs::path older = WriteText("older.txt", "older\n");
    const fs::path newer = WriteText("newer.txt", "newer\n");
    rt.globals.SetStr("FILE_HISTORY", "/#=2");
    rt.globals.SetStr("FILE_HISTORY1", older.string());
    rt.globals.SetStr("FILE_HISTORY2", newer.string());
    SendMessageA(Shell().frame, WM_COMMAND, 51, 0);
    Settle();
    EXPECT_EQ(fs::path(text::Windows().current->buffer->fileName), newer);
    SendMessageA(Shell().frame, WM_COMMAND, 52, 0);
    Settle();
    EXPECT_EQ(fs::path(text::Windows().current->buffer->fileName), older);
}

TEST_F(FrameMenusTest, SystemMenuCommandsMinimiseMaximiseAndRestoreThroughTheMacros)
{
    // The window operations as the macro library carries them out, through the handles.
    Compile("WINDOW",
            "MACRO_FILE WINDOW;\n"
            "IMPORT INT SendMessageA(DWORD window, DWORD message, DWORD wparam, DWORD lparam)\n"
            "    USER32 'SendMessageA';\n"
            "IMPORT INT ShowWindow(DWORD window, DWORD command) USER32 'ShowWindow';\n"
            "MACRO WINOP {\n"
            "  INT t, r;\n"
            "  t = PARSE_INT('/T=', MPARM_STR);\n"
            "  if (t == 8) { r = SendMessageA(CLIENT_HANDLE, 547, WINDOW_HANDLE, 0); }\n"
            "  if (t == 10) { r = ShowWindow(WINDOW_HANDLE, 6); }\n"
            "  if (t == 11) { r = SendMessageA(CLIENT_HANDLE, 549, WINDOW_HANDLE, 0); }\n"
            "  if (t != 15) { SET_GLOBAL_STR('OPS', GLOBAL_STR('OPS') + STR(t) + ','); }\n"
            "}\n"
            "MACRO HANDLES { SET_GLOBAL_INT('APP', APP_HANDLE); SET_GLOBAL_INT('CLIENT', "
            "CLIENT_HANDLE); SET_GLOBAL_INT('FRAME', FRAME_HANDLE); SET_GLOBAL_INT('PW', "
            "WIN_PWIDTH); SET_GLOBAL_INT('PH', WIN_PHEIGHT); SET_GLOBAL_INT('CW', WIN_CWIDTH); "
            "SET_GLOBAL_INT('CH', WIN_CHEIGHT); }\n");
    Start(Files(2));
    HWND child = Child();
    const text::WindowRecord& w = *text::Windows().current;
    SendMessageA(child, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    Settle();
    EXPECT_TRUE(IsZoomed(child));
    SendMessageA(child, WM_SYSCOMMAND, SC_RESTORE, 0);
    Settle();
    EXPECT_FALSE(IsZoomed(child));
    SendMessageA(child, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Settle();
    EXPECT_TRUE(IsIconic(child));
    EXPECT_TRUE(w.attributes & text::kWindowMinimised);
    // Minimising activated the other window; the icon's menu belongs to the icon's window.
    SendMessageA(Shell().client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
    Settle();
    SendMessageA(child, WM_SYSCOMMAND, SC_RESTORE, 0);
    Settle();
    EXPECT_FALSE(IsIconic(child));
    EXPECT_FALSE(w.attributes & text::kWindowMinimised);
    // (Activations by the shared display may log in between: the operations log apart.)
    const runtime::GlobalRecord& ops = Shell().rt->globals.Find("OPS", runtime::GlobalType::Str);
    ASSERT_TRUE(ops.strValue);
    EXPECT_EQ(ops.strValue->View(), "11,8,10,8,");
    // The handles the macros used are the shell's own.
    RunLine("WINDOW^HANDLES");
    runtime::Runtime& rt = *Shell().rt;
    const auto handle = [&rt](const char* name) {
        return static_cast<std::uintptr_t>(
            static_cast<std::uint32_t>(rt.globals.Find(name, runtime::GlobalType::Int).intValue));
    };
    EXPECT_EQ(handle("APP"), reinterpret_cast<std::uintptr_t>(Shell().instance));
    EXPECT_EQ(handle("CLIENT"), reinterpret_cast<std::uintptr_t>(Shell().client));
    EXPECT_EQ(handle("FRAME"), reinterpret_cast<std::uintptr_t>(Shell().frame));
    EXPECT_NE(handle("FRAME"), 0u);
    // The text area's size in pixels (the client area without the scroll bars) and in cells.
    RECT client{};
    GetClientRect(child, &client);
    const int width = client.right - GetSystemMetrics(SM_CXVSCROLL);
    const int height = client.bottom - GetSystemMetrics(SM_CYHSCROLL);
    EXPECT_EQ(int(handle("PW")), width);
    EXPECT_EQ(int(handle("PH")), height);
    ASSERT_GT(w.charWidth, 0);
    EXPECT_NEAR(int(handle("CW")), (width - 12) / w.charWidth, 1);
    EXPECT_NEAR(int(handle("CH")), height / w.charHeight, 1);
}

TEST_F(FrameMenusTest, ActivationRunsTheWindowsEventMacrosAndBringsItsLinkGroupForward)
{
    Compile("EVT", "MACRO_FILE EVT;\n"
                   "MACRO ACT { SET_GLOBAL_STR('EV', GLOBAL_STR('EV') + 'act' + STR(CUR_WINDOW) "
                   "+ ','); RETURN_INT = 1; }\n"
                   "MACRO DEACT { SET_GLOBAL_STR('EV', GLOBAL_STR('EV') + 'deact' + "
                   "STR(CUR_WINDOW) + ','); }\n");
    Start(Files(3));
    ASSERT_EQ(text::Windows().currentNumber, 3);
    text::WindowRecord& one = *text::Window(1);
    text::WindowRecord& two = *text::Window(2);
    text::WindowRecord& three = *text::Window(3);
    // Window 1 hears of its activations only, window 3 of its deactivations only.
    one.eventMacro = "EVT^ACT";
    one.eventMode = 0x8000 | 32;
    three.eventMacro = "EVT^DEACT";
    three.eventMode = 0x8000 | 64;
    one.linkGroup = three.linkGroup = 1;
    const auto activate = [](const text::WindowRecord& w) {
        SendMessageA(Shell().client, WM_MDIACTIVATE, static_cast<WPARAM>(w.child), 0);
        Settle();
    };
    activate(two);
    activate(one);
    activate(three);
    activate(two);
    const runtime::GlobalRecord& ev = Shell().rt->globals.Find("EV", runtime::GlobalType::Str);
    ASSERT_TRUE(ev.strValue);
    EXPECT_EQ(ev.strValue->View(), "deact3,act1,deact3,");
    // Activating window 1 raised window 3, its group's other window, right below it.
    activate(one);
    std::vector<HWND> order;
    for (HWND c = GetWindow(Shell().client, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!GetWindow(c, GW_OWNER)) {
            order.push_back(c);
        }
    }
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], reinterpret_cast<HWND>(one.child));
    EXPECT_EQ(order[1], reinterpret_cast<HWND>(three.child));
}

} // namespace
} // namespace kov::shell::win32
