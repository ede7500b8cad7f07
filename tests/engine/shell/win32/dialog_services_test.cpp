// The dialog services driven by compiled macros in the running editor: dialogs built empty and
// from templates, controls, sizing and centring, the owner held and given back, commands and
// close requests at the owner, the modeless dialog routed by the message loop, the macro error
// box and the Ctrl-Break question on screen, and bad input. The test program stands in for
// KOVLIB.DLL: macros import the exports from it by the library's name.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "engine/shell/win32/dialog_services.h"
#include "engine/shell/win32/shell_win32.h"
#include "engine/text/line_store.h"
#include "engine/text/window_table.h"
#include "tests/controls/win32/controls_fixture.h"
#include "tests/engine/shell/win32/shell_fixture.h"
#include "tests/engine/shell/win32/this_program_as_kovlib.h"

namespace kov::shell::win32 {
namespace {

constexpr const char* kDialogMacros = R"(MACRO_FILE DLGT;
IMPORT DWORD CREATE_KOV_DLG(ASCIIZ name, ASCIIZ help, DWORD owner, DWORD flags) KOVLIB;
IMPORT DWORD CREATE_DLG_IN(*ASCIIZ name, ASCIIZ help, DWORD owner, DWORD flags) KOVLIB 'CREATE_KOV_DLG';
IMPORT DWORD CREATE_KOV_DLGEX(ASCIIZ caption, DWORD style, INT x, INT y, DWORD owner, DWORD flags) KOVLIB;
IMPORT DWORD CREATE_KOV_CTRL(ASCIIZ cls, ASCIIZ text, DWORD style, INT x, INT y, INT w, INT h, DWORD parent, INT id, DWORD inst, BYTE units) KOVLIB;
IMPORT VOID DESTROY_KOV_DLG(DWORD dialog) KOVLIB;
IMPORT VOID AUTO_SIZE_KOV_DLG(DWORD window, INT x, INT y) KOVLIB;
IMPORT VOID CENTER_KOV_DLG(DWORD window, BYTE onScreen) KOVLIB;
IMPORT DWORD GET_KOV_DLG_FONT() KOVLIB;
IMPORT VOID GET_KOV_DLG_METRICS(WORD unused, *WORD row, *WORD ch, *WORD cw, *DWORD font) KOVLIB;
IMPORT VOID KOV_SET_3D() KOVLIB;
IMPORT INT SHOWWINDOW(DWORD window, INT how) USER32 'ShowWindow';

MACRO EMPTY {
    INT d;
    d = CREATE_KOV_DLGEX('Find text', $80C80000, 0, 0, PARSE_INT('/O=', MPARM_STR), PARSE_INT('/F=', MPARM_STR));
    CREATE_KOV_CTRL('STATIC', '&Text:', 0, 1, 1, 6, 1, d, 100, 0, 1);
    CREATE_KOV_CTRL('EDIT', 'needle', $00810080, 8, 1, 30, 1, d, 101, 0, 1);
    CREATE_KOV_CTRL('BUTTON', 'OK', $00010001, 8, 3, 8, 2, d, 1, 0, 1);
    CREATE_KOV_CTRL('BUTTON', 'Cancel', $00010000, 30, 3, 8, 2, d, 2, 0, 1);
    KOV_SET_3D();
    SHOWWINDOW(d, 5);
    SET_GLOBAL_INT('DLG', d);
}

MACRO TEMPLATE {
    INT d;
    STR n[80];
    n = PARSE_STR('/N=', MPARM_STR);
    d = CREATE_DLG_IN(n, PARSE_STR('/H=', MPARM_STR), PARSE_INT('/O=', MPARM_STR), PARSE_INT('/F=', MPARM_STR));
    SET_GLOBAL_STR('NAME', n);
    if (d != 0) {
        SHOWWINDOW(d, 5);
    }
    SET_GLOBAL_INT('DLG', d);
}

MACRO MANY {
    INT d, i, n;
    n = PARSE_INT('/N=', MPARM_STR);
    d = CREATE_KOV_DLGEX('Many', $80C80000, 0, 0, PARSE_INT('/O=', MPARM_STR), 0);
    i = 0;
    while (i < n) {
        CREATE_KOV_CTRL('BUTTON', STR(i), 0, (i % 10) * 6, i / 10, 5, 1, d, PARSE_INT('/I=', MPARM_STR), 0, 1);
        i = i + 1;
    }
    SHOWWINDOW(d, 5);
    SET_GLOBAL_INT('DLG', d);
}

MACRO METRICS {
    INT row, ch, cw, font;
    row = -1;
    ch = -1;
    cw = -1;
    GET_KOV_DLG_METRICS(0, row, ch, cw, font);
    SET_GLOBAL_STR('METRICS', STR(row) + ' ' + STR(ch) + ' ' + STR(cw) + ' ' + STR(font) + ' ' + STR(GET_KOV_DLG_FONT()));
}

MACRO AGAIN {
    AUTO_SIZE_KOV_DLG(GLOBAL_INT('DLG'), 0, 0);
    CENTER_KOV_DLG(GLOBAL_INT('DLG'), 1);
}

MACRO ROUTE {
    MODELESS_DIALOG = PARSE_INT('/D=', MPARM_STR);
}

MACRO DROP {
    DESTROY_KOV_DLG(GLOBAL_INT('DLG'));
}

MACRO ON_CMD {
    INT w, z;
    w = PARSE_INT('/W=', MPARM_STR);
    if (w > 65535) {
        w = 0;
    }
    if (w != 0) {
        SET_GLOBAL_STR('CMDS', GLOBAL_STR('CMDS') + STR(w) + ',');
    }
    if (w == 7) {
        z = 0;
        z = 1 / z;
        SET_GLOBAL_STR('CMDS', GLOBAL_STR('CMDS') + 'after,');
    }
    if (w == 8) {
        DESTROY_KOV_DLG(GLOBAL_INT('DLG'));
    }
}

MACRO SPIN {
    INT t, n;
    SET_GLOBAL_INT('DONE', 0);
    t = SYSTEM_TIMER;
    while (SYSTEM_TIMER - t < 30) {
        n = n + 1;
    }
    SET_GLOBAL_INT('DONE', 1);
}
)";

constexpr const char* kDebuggerMacro = "MACRO_FILE KODEBUG;\n"
                                       "MACRO KODEBUG { SET_GLOBAL_STR('DEBUG', "
                                       "GLOBAL_STR('DEBUG') + MPARM_STR + ','); }\n";

std::string Number(HWND window)
{
    return std::to_string(reinterpret_cast<std::uintptr_t>(window));
}

// The window macros give their dialogs as owner: it keeps every WM_USER it receives and runs
// "DLGT^ON_CMD" with its wParam and lParam, as a window subclassed with a macro would.
std::vector<std::pair<WPARAM, LPARAM>> received;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kDialogCommand) {
        received.emplace_back(wParam, lParam);
        RunLine("DLGT^ON_CMD /W=" + std::to_string(wParam) + "/L=" + std::to_string(lParam));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The shell's fixture with the dialog macros and a debugger macro, "KOVLIB" this program and
// an owner window for the dialogs.
class DialogTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Compile("DLGT", kDialogMacros);
        Compile("KODEBUG", kDebuggerMacro);
        received.clear();
    }

    void TearDown() override
    {
        if (owner) {
            DestroyWindow(owner);
        }
        ShellTest::TearDown();
    }

    // Starts the editor (on a file when one is named), makes "KOVLIB" this program and opens the
    // owner window.
    void Start(const std::string& commandLine = "")
    {
        ShellTest::Start(commandLine);
        static kov::test::ThisProgramAsKovlib loader(platform::NativeLibraries());
        platform::Platform record = platform::Current();
        record.libraries = &loader;
        platform::Install(record);
        WNDCLASSA c{};
        c.lpfnWndProc = &OwnerProc;
        c.hInstance = GetModuleHandleA(nullptr);
        c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        c.lpszClassName = "DlgTestOwner";
        RegisterClassA(&c);
        owner =
            CreateWindowExA(0, c.lpszClassName, "Dialog owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                            100, 80, 700, 500, nullptr, nullptr, c.hInstance, nullptr);
        ASSERT_NE(owner, nullptr);
        Settle();
    }

    void Run(const std::string& line)
    {
        RunLine(line);
        Settle();
    }

    static std::int32_t GlobalInt(const char* name)
    {
        return Shell().rt->globals.Find(name, runtime::GlobalType::Int).intValue;
    }
    static std::string GlobalStr(const char* name)
    {
        const runtime::GlobalRecord& g = Shell().rt->globals.Find(name, runtime::GlobalType::Str);
        if (g.name.empty()) {
            return "<none>";
        }
        return g.strValue ? std::string(g.strValue->View()) : std::string();
    }
    static HWND Dialog() { return reinterpret_cast<HWND>(static_cast<INT_PTR>(GlobalInt("DLG"))); }

    // Builds the empty dialog of the macros, owned by the test's owner.
    HWND BuildEmpty(DWORD flags = 0)
    {
        Run("DLGT^EMPTY /O=" + Number(owner) + "/F=" + std::to_string(flags));
        return Dialog();
    }

    static RECT ChildRect(HWND dialog, int id)
    {
        RECT r{};
        HWND child = GetDlgItem(dialog, id);
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    HWND owner = nullptr;
};

TEST_F(DialogTest, AnEmptyDialogBuiltByMacrosIsMeasuredSizedAndCentredInTheDialogFont)
{
    Start();
    HWND d = BuildEmpty();
    ASSERT_TRUE(IsWindow(d));
    char text[64] = {};
    GetClassNameA(d, text, sizeof text);
    EXPECT_STREQ(text, kEngineDialogClass);
    GetWindowTextA(d, text, sizeof text);
    EXPECT_STREQ(text, "Find text");
    EXPECT_EQ(GetWindow(d, GW_OWNER), owner);

    // Controls in dialog-font units: x * char width + 1, y * row height + 1.
    const DialogMetrics& m = DialogFontMetrics();
    ASSERT_GT(m.charWidth, 0);
    EXPECT_EQ(m.rowHeight, m.charHeight + 6);
    const RECT edit = ChildRect(d, 101);
    EXPECT_EQ(edit.left, 8 * m.charWidth + 1);
    EXPECT_EQ(edit.top, m.rowHeight + 1);
    EXPECT_EQ(edit.right - edit.left, 30 * m.charWidth);
    EXPECT_EQ(edit.bottom - edit.top, m.charHeight);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageA(d, 101, WM_GETFONT, 0, 0)), DialogFont());
    // The macros read the same measures and font.
    Run("DLGT^METRICS");
    const std::string font = std::to_string(reinterpret_cast<std::uintptr_t>(DialogFont()));
    EXPECT_EQ(GlobalStr("METRICS"), std::to_string(m.rowHeight) + " " +
                                        std::to_string(m.charHeight) + " " +
                                        std::to_string(m.charWidth) + " " + font + " " + font);

    // Sized at its first showing: the client area reaches one pixel beyond the furthest child
    // (Cancel's right, OK's and Cancel's bottom).
    RECT client{};
    GetClientRect(d, &client);
    const RECT cancel = ChildRect(d, 2);
    EXPECT_EQ(client.right, cancel.right + 1);
    EXPECT_EQ(client.bottom, cancel.bottom + 1);
    // Centred a quarter of the free space into the owner.
    RECT outer{}, ownerRect{};
    GetWindowRect(d, &outer);
    GetWindowRect(owner, &ownerRect);
    const int w = outer.right - outer.left, h = outer.bottom - outer.top;
    EXPECT_EQ(outer.left, ownerRect.left + (ownerRect.right - ownerRect.left - w) / 4);
    EXPECT_EQ(outer.top, ownerRect.top + (ownerRect.bottom - ownerRect.top - h) / 4);
    // Centring on the screen from a macro.
    Run("DLGT^AGAIN");
    GetWindowRect(d, &outer);
    EXPECT_EQ(outer.left, GetSystemMetrics(SM_CXSCREEN) / 2 - w / 2);
    EXPECT_EQ(outer.top, GetSystemMetrics(SM_CYSCREEN) / 2 - h / 2);

    // On screen: the button face behind the controls.
    RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Settle();
    const controls::test::Image shot = controls::test::Capture(d);
    controls::test::WritePng(shot, "dialog_empty.png");
    RECT frame{};
    GetWindowRect(d, &frame);
    POINT inside{2, client.bottom - 2}; // left of the buttons, below the label
    ClientToScreen(d, &inside);
    EXPECT_EQ(shot.At(inside.x - frame.left, inside.y - frame.top),
              controls::test::Rgb(GetSysColor(COLOR_BTNFACE)));
}

TEST_F(DialogTest, TheOwnerIsHeldWhileTheDialogIsUpCommandsAndCloseAreReportedToIt)
{
    Start();
    HWND d = BuildEmpty();
    ASSERT_TRUE(IsWindow(d));
    EXPECT_FALSE(IsWindowEnabled(owner));
    EXPECT_EQ(LiveDialogStates(), 1);

    // A button's command reaches the owner as WM_USER with the id and the control.
    HWND ok = GetDlgItem(d, IDOK);
    SendMessageA(ok, BM_CLICK, 0, 0);
    Settle();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].first, WPARAM(IDOK));
    EXPECT_EQ(received[0].second, reinterpret_cast<LPARAM>(ok));
    EXPECT_EQ(GlobalStr("CMDS"), "1,");
    // Close from the system menu is asked of the owner; the dialog stays.
    SendMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0);
    Settle();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1], std::make_pair(kCloseRequest, LPARAM(0)));
    EXPECT_TRUE(IsWindow(d));
    // Routed by the loop (a macro made it the current modeless dialog), Esc asks the same.
    Run("DLGT^ROUTE /D=" + Number(d));
    SetFocus(GetDlgItem(d, 101));
    PostMessageA(GetDlgItem(d, 101), WM_KEYDOWN, VK_ESCAPE, 1);
    Settle();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), std::make_pair(kCloseRequest, LPARAM(0)));
    EXPECT_TRUE(IsWindow(d));
    Run("DLGT^ROUTE /D=0");

    // Destroying gives the owner back.
    Run("DLGT^DROP");
    EXPECT_FALSE(IsWindow(d));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(LiveDialogStates(), 0);

    // With flag 8 the owner stays enabled.
    d = BuildEmpty(kDialogOwnerStaysEnabled);
    ASSERT_TRUE(IsWindow(d));
    EXPECT_TRUE(IsWindowEnabled(owner));
    Run("DLGT^DROP");
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(LiveDialogStates(), 0);
}

TEST_F(DialogTest, ACaptionMakesTheEmptyTemplateDialogHoldingTheFrame)
{
    Start();
    HWND frame = Shell().frame;
    ASSERT_TRUE(IsWindowEnabled(frame));
    // Not sized, not centred: the empty template's 142 x 92 units.
    Run("DLGT^TEMPLATE /N=Go to line/H=/O=" + Number(frame) + "/F=3");
    HWND d = Dialog();
    ASSERT_TRUE(IsWindow(d));
    char text[64] = {};
    GetWindowTextA(d, text, sizeof text);
    EXPECT_STREQ(text, "Go to line");
    RECT units{0, 0, 142, 92}, client{};
    MapDialogRect(d, &units);
    GetClientRect(d, &client);
    EXPECT_EQ(client.right, units.right);
    EXPECT_EQ(client.bottom, units.bottom);
    EXPECT_FALSE(IsWindowEnabled(frame));
    Run("DLGT^DROP");
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_EQ(LiveDialogStates(), 0);
}

TEST_F(DialogTest, AModelessTemplateDialogIsRoutedByTheLoopAndPublishesItsHelpContext)
{
    Start();
    const std::string name = "dialog_services_test.exe^DLGTEST";
    Run("DLGT^TEMPLATE /N=" + name + "/H=HELP_REPLACE/O=" + Number(owner) +
        "/F=" + std::to_string(kDialogFromTemplate | kDialogModeless));
    HWND d = Dialog();
    ASSERT_TRUE(IsWindow(d));
    // The caller's text keeps only the template's name.
    EXPECT_EQ(GlobalStr("NAME"), "DLGTEST");
    char text[64] = {};
    GetWindowTextA(d, text, sizeof text);
    EXPECT_STREQ(text, "Replace");
    EXPECT_FALSE(IsWindowEnabled(owner));

    SetActiveWindow(d);
    Settle();
    EXPECT_EQ(CurrentModelessDialog(), d);
    EXPECT_EQ(GlobalStr("!KOVHELP_CONTEXT"), "HELP_REPLACE");

    // Tab goes through the fields, the check box and the buttons: the loop hands the keys to
    // the dialog.
    SetFocus(GetDlgItem(d, 101));
    for (int id : {102, 103, IDOK}) {
        PostMessageA(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
        PostMessageA(GetFocus(), WM_KEYUP, VK_TAB, 1 | (LPARAM(3) << 30));
        Settle();
        EXPECT_EQ(GetFocus(), GetDlgItem(d, id)) << id;
    }
    // Another window active: no help context, no modeless dialog; back again. (The activation
    // messages are sent here: on the shared display another program may take the activation.)
    SendMessageA(d, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(CurrentModelessDialog(), nullptr);
    EXPECT_EQ(GlobalStr("!KOVHELP_CONTEXT"), "<none>");
    SendMessageA(d, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(CurrentModelessDialog(), d);

    const controls::test::Image shot = controls::test::Capture(d);
    controls::test::WritePng(shot, "dialog_template.png");
    // Esc in the current modeless dialog, like the system menu's Close, ends it at once.
    SetFocus(GetDlgItem(d, 102));
    PostMessageA(GetDlgItem(d, 102), WM_KEYDOWN, VK_ESCAPE, 1);
    Settle();
    EXPECT_FALSE(IsWindow(d));
    EXPECT_EQ(CurrentModelessDialog(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(LiveDialogStates(), 0);
}

// Stops at this process's window of the standard dialog class whose caption starts with the
// search's prefix.
struct BoxSearch
{
    std::string prefix;
    HWND found = nullptr;
};

BOOL CALLBACK FindOwnBox(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<BoxSearch*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char className[16] = {}, caption[64] = {};
    GetClassNameA(window, className, sizeof className);
    GetWindowTextA(window, caption, sizeof caption);
    if (process == GetCurrentProcessId() && std::string_view(className) == "#32770" &&
        std::string_view(caption).starts_with(search->prefix)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND OwnBox(const std::string& prefix)
{
    BoxSearch search{prefix};
    EnumWindows(&FindOwnBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// What a message box showed: its caption, text and which of the buttons it had.
struct SeenBox
{
    std::string caption;
    std::string text;
    bool ok = false, yes = false, no = false;
    HWND focusAfter = nullptr;
};

// Waits on another thread for this process's box captioned "MACRO ERROR #...", notes what it
// shows and answers it with button; before runs first (on that thread) once the wait begins.
std::thread AnswerErrorBox(int button, SeenBox& seen, std::function<void()> before = {})
{
    return std::thread([button, &seen, before] {
        if (before) {
            before();
        }
        for (int i = 0; i < 400; ++i) {
            if (HWND box = OwnBox("MACRO ERROR #")) {
                char text[512] = {};
                GetWindowTextA(box, text, sizeof text);
                seen.caption = text;
                GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
                seen.text = text;
                seen.ok = GetDlgItem(box, IDOK) != nullptr;
                seen.yes = GetDlgItem(box, IDYES) != nullptr;
                seen.no = GetDlgItem(box, IDNO) != nullptr;
                PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
                return;
            }
            Sleep(25);
        }
    });
}

TEST_F(DialogTest, AnErrorInADialogsCommandMacroShowsTheBoxAndEndsOnlyThatMacro)
{
    Start(WriteText("notes.txt", "text\n").string());
    HWND d = BuildEmpty();
    ASSERT_TRUE(IsWindow(d));
    HWND edit = GetDlgItem(d, 101);
    SetFocus(edit);

    SeenBox seen;
    std::thread answer = AnswerErrorBox(IDOK, seen);
    // Command 7 divides by zero in the owner's command macro.
    SendMessageA(d, WM_COMMAND, 7, 0);
    Settle();
    answer.join();
    EXPECT_EQ(seen.caption, "MACRO ERROR #3");
    EXPECT_TRUE(seen.text.starts_with("ON_CMD   PC = ")) << seen.text;
    EXPECT_TRUE(seen.text.ends_with("\r\n\nDivide by zero") ||
                seen.text.ends_with("\n\nDivide by zero"))
        << seen.text;
    EXPECT_TRUE(seen.ok);
    EXPECT_FALSE(seen.yes);
    EXPECT_EQ(GlobalStr("CMDS"), "7,");
    // The dialog goes on, holding its owner; the focus is back where it was.
    EXPECT_TRUE(IsWindow(d));
    EXPECT_FALSE(IsWindowEnabled(owner));
    EXPECT_EQ(GetFocus(), edit);
    SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
    Settle();
    EXPECT_EQ(GlobalStr("CMDS"), "7,1,");

    // Command 8 destroys the dialog from its own command macro.
    SendMessageA(d, WM_COMMAND, 8, 0);
    Settle();
    EXPECT_FALSE(IsWindow(d));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(LiveDialogStates(), 0);
    // The editor goes on: a key typed into the document.
    ASSERT_NE(Child(), nullptr);
    Type("x");
    EXPECT_EQ(Line(1), "xtext");
}

TEST_F(DialogTest, CtrlBreakAsksTheQuestionNoGoesOnAndYesEndsTheMacro)
{
    Start();
    // Ctrl-Break pressed and released as the keyboard sends it, while the macro runs.
    const auto press = [] {
        Sleep(150);
        keybd_event(VK_CANCEL, 0x46, KEYEVENTF_EXTENDEDKEY, 0);
        Sleep(60);
        keybd_event(VK_CANCEL, 0x46, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
    };
    struct Case
    {
        int answer;
        int done;
    };
    for (const Case c : {Case{IDNO, 1}, Case{IDYES, 0}}) {
        SCOPED_TRACE(c.answer);
        SeenBox seen;
        std::thread answer = AnswerErrorBox(c.answer, seen, press);
        Run("DLGT^SPIN");
        answer.join();
        EXPECT_EQ(seen.caption, "MACRO ERROR #1000");
        EXPECT_NE(seen.text.find("Ctrl-Break was hit.  Do you wish to abort this macro"),
                  std::string::npos)
            << seen.text;
        EXPECT_TRUE(seen.yes);
        EXPECT_TRUE(seen.no);
        EXPECT_EQ(GlobalInt("DONE"), c.done);
    }
}

TEST_F(DialogTest, ADebugRunCallsTheDebuggerMacroAtItsStartAndEnd)
{
    Start();
    Compile("SMALL", "MACRO_FILE SMALL;\nMACRO SMALL { SET_GLOBAL_INT('RAN', 1); }\n");
    runtime::Runtime& rt = *Shell().rt;
    runtime::RunMacro(rt, "SMALL", true, false);
    Settle();
    EXPECT_EQ(GlobalInt("RAN"), 1);
    const std::string log = GlobalStr("DEBUG");
    EXPECT_TRUE(log.starts_with("/B=0/N=SMALL/FN=")) << log;
    EXPECT_TRUE(log.ends_with(",/B=3,")) << log;
}

TEST_F(DialogTest, BadInputGivesTheDefinedResultAndLeavesNothingBehind)
{
    Start();
    // Templates no module has.
    for (const char* name :
         {"NOSUCH.DLL^DLGTEST", "dialog_services_test.exe^NOSUCH", "NOSUCH", "^DLGTEST"}) {
        SCOPED_TRACE(name);
        Run(std::string("DLGT^TEMPLATE /N=") + name + "/H=x/O=" + Number(owner) +
            "/F=" + std::to_string(kDialogFromTemplate));
        EXPECT_EQ(Dialog(), nullptr);
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
    EXPECT_EQ(LiveDialogStates(), 0);

    // One id for two controls: both are made, and each one's command names it.
    Run("DLGT^MANY /N=2/I=5/O=" + Number(owner));
    HWND d = Dialog();
    ASSERT_TRUE(IsWindow(d));
    HWND first = GetWindow(d, GW_CHILD);
    HWND second = GetWindow(first, GW_HWNDNEXT);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetDlgCtrlID(first), 5);
    EXPECT_EQ(GetDlgCtrlID(second), 5);
    SendMessageA(first, BM_CLICK, 0, 0);
    SendMessageA(second, BM_CLICK, 0, 0);
    Settle();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].second, reinterpret_cast<LPARAM>(first));
    EXPECT_EQ(received[1].second, reinterpret_cast<LPARAM>(second));
    Run("DLGT^DROP");
    // Destroying it again, or nothing, does nothing.
    Run("DLGT^DROP");
    DestroyKovDialog(nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner));

    // A thousand controls: all made and laid out; the dialog grows to hold them.
    Run("DLGT^MANY /N=1000/I=9/O=" + Number(owner));
    d = Dialog();
    ASSERT_TRUE(IsWindow(d));
    int count = 0;
    for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        ++count;
    }
    EXPECT_EQ(count, 1000);
    const DialogMetrics& m = DialogFontMetrics();
    RECT client{};
    GetClientRect(d, &client);
    EXPECT_EQ(client.bottom, 99 * m.rowHeight + 1 + m.charHeight + 1);
    Run("DLGT^DROP");
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(LiveDialogStates(), 0);

    // No parent: no control.
    EXPECT_EQ(CreateKovControl("BUTTON", "x", 0, 0, 0, 1, 1, nullptr, 1, nullptr, true), nullptr);
    // Without the 3-D library switching it on does nothing.
    EXPECT_FALSE(ThreeDLibraryLoaded());
}

} // namespace
} // namespace kov::shell::win32
