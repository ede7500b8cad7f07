// KOV_GO's start-up sequence, the message loop and its idle work, activation, the command-line
// hand-off, the shutdown, the frame window (KovMain) and the two hooks.
#include "engine/shell/win32/shell_win32.h"

#include <shellapi.h>

#include <functional>
#include <string>

#include "engine/display/display_state.h"
#include "engine/display/update_cycle.h"
#include "engine/platform/status_window.h"
#include "engine/runtime/dll_registry.h"
#include "engine/runtime/keys/key_dispatch.h"
#include "engine/runtime/macro_loader.h"
#include "engine/runtime/runtime.h"
#include "engine/settings/engine_values.h"
#include "engine/shell/builtins/shell_loop.h"
#include "engine/shell/configuration.h"
#include "engine/shell/engine.h"
#include "engine/shell/engine_calls.h"
#include "engine/shell/environment.h"
#include "engine/shell/recovery.h"
#include "engine/shell/shell_state.h"
#include "engine/shell/win32/bitmap_drawing.h"
#include "engine/shell/win32/dialog_services.h"
#include "engine/shell/win32/engine_wiring.h"
#include "engine/shell/win32/list_control.h"
#include "engine/shell/win32/recovery_dialog.h"
#include "engine/shell/win32/view_control.h"
#include "engine/text/buffer_record.h"
#include "engine/text/engine_state.h"
#include "engine/text/window_table.h"

namespace kov::shell::win32 {
namespace {

// Shared by RegisterClasses and StartUp, so the class that is registered and the class the frame
// is created from stay the same.
constexpr const char* kFrameClass = "KovMain";
constexpr const char* kCaption = "Kovara";

// The clean-up steps still to be run, oldest first. A step belongs here once the thing it undoes
// has been set up, because RunUnloadActions takes them from the back.
std::vector<std::function<void()>>& UnloadActions()
{
    static std::vector<std::function<void()>> actions;
    return actions;
}

void AtUnload(std::function<void()> action)
{
    UnloadActions().push_back(std::move(action));
}

// Guards EnsureLibraryStarted against a second run. RunUnloadActions clears it again, so a later
// start in the same process sets everything up anew.
bool& LibraryStarted()
{
    static bool started = false;
    return started;
}

// The directory keeps its trailing separator, so a file name can be appended directly:
// "C:\Kov\KOVLIB.DLL" gives "C:\Kov\". The result is empty when the path has no separator, which
// includes a failed query that returns length 0.
std::string LibraryDirectory()
{
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(Shell().instance, path, MAX_PATH);
    std::string full(path, length);
    const std::size_t cut = full.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : full.substr(0, cut + 1);
}

// The description is taken by value, so StartUp can derive the normal, bold and italic fonts from
// one textFont without altering it. The caller owns the font that comes back, and DeleteFonts
// releases the three that StartUp stores.
HFONT MakeFont(LOGFONTA font, LONG weight, bool italic)
{
    font.lfWeight = weight;
    font.lfItalic = italic ? TRUE : FALSE;
    font.lfOutPrecision = OUT_CHARACTER_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = FIXED_PITCH;
    return CreateFontIndirectA(&font);
}

// Clears both places that hold the fonts, the handles here and the integer copies in the portable
// shell state, so that neither keeps a handle to a deleted font. Null entries are skipped, as when
// StartUp gave up before the fonts were made.
void DeleteFonts()
{
    FontSet& f = Shell().fonts;
    for (HFONT font : {f.normal, f.bold, f.italic}) {
        if (font) {
            DeleteObject(font);
        }
    }
    f = {};
    shell::Shell().fonts = {};
}

// The status window library is optional. Without it the function pointers are left as they were,
// and an export that is not found gives null, so callers test the pointer before they use it. The
// casts take their type from the fields, so a field's signature has to match the library's
// function.
void LoadStatusWindowCalls()
{
    StatusWindowCalls& c = Shell().statusCalls;
    c.library = LoadLibraryA("KOVTOOLS.DLL");
    if (!c.library) {
        return;
    }
    const auto find = [&c](const char* name) {
        return reinterpret_cast<void*>(GetProcAddress(c.library, name));
    };
    c.create = reinterpret_cast<decltype(c.create)>(find("STATWINCREATE"));
    c.show = reinterpret_cast<decltype(c.show)>(find("STATWINSHOW"));
    c.lineColumn = reinterpret_cast<decltype(c.lineColumn)>(find("STATWINLC"));
    c.pageLine = reinterpret_cast<decltype(c.pageLine)>(find("STATWINPL"));
    c.message = reinterpret_cast<decltype(c.message)>(find("STATWINMESSAGE"));
    c.mode = reinterpret_cast<decltype(c.mode)>(find("STATWINMODE"));
    c.caps = reinterpret_cast<decltype(c.caps)>(find("STATWINCAPS"));
    c.numLock = reinterpret_cast<decltype(c.numLock)>(find("STATWINNUMLOCK"));
    c.record = reinterpret_cast<decltype(c.record)>(find("STATWINRECORD"));
}

// Watches the keys of this thread without taking any of them: lock keys refresh their indicator,
// and presses of Shift, Ctrl and Alt leave their time in the shell state. A negative code has to
// be passed on untouched, by the rules for hooks.
LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam)
{
    WinShell& s = Shell();
    if (code >= 0) {
        // Bit 31 of lParam is clear for a press and set for a release, so the modifier times below
        // record presses, auto-repeated ones included, and not releases.
        const bool down = (lParam & (1u << 31)) == 0;
        switch (wParam) {
        case VK_CAPITAL:
            if (s.status && s.statusCalls.caps) {
                // The low bit of GetKeyState is the toggle state, lit or not. The high bit,
                // whether the key is held, is masked off.
                s.statusCalls.caps(s.status, GetKeyState(VK_CAPITAL) & 1);
            }
            break;
        case VK_NUMLOCK:
            if (s.status && s.statusCalls.numLock) {
                s.statusCalls.numLock(s.status, GetKeyState(VK_NUMLOCK) & 1);
            }
            break;
        case VK_SHIFT:
            if (down) {
                s.shiftTime = static_cast<DWORD>(GetMessageTime());
            }
            break;
        case VK_CONTROL:
            if (down) {
                s.ctrlTime = static_cast<DWORD>(GetMessageTime());
            }
            break;
        case VK_MENU:
            if (down) {
                s.altTime = static_cast<DWORD>(GetMessageTime());
            }
            break;
        default:
            break;
        }
    }
    return CallNextHookEx(s.keyboardHook, code, wParam, lParam);
}

// Modal dialogs and menus run message loops of their own, which LoopMessage does not see, so F1
// and Esc are caught here. IsDialogMessage calls this hook as well, which is how keys of a
// modeless dialog arrive. Returning 1 swallows the key. The reactions are posted, not carried out
// here, so that the hook returns first.
LRESULT CALLBACK MessageFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    WinShell& s = Shell();
    if (code < 0) {
        return CallNextHookEx(s.messageHook, code, wParam, lParam);
    }
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if ((code == MSGF_DIALOGBOX || code == MSGF_MENU) && msg && msg->message == WM_KEYDOWN) {
        if (msg->wParam == VK_F1) {
            PostMessageA(s.frame, kHelpMessage, static_cast<WPARAM>(code), 0);
            return 1;
        }
        // Esc is turned into a system-menu Close for the current modeless dialog. In a menu, or
        // when there is no such dialog, Esc keeps its usual meaning and goes on down the hook
        // chain.
        if (code == MSGF_DIALOGBOX && msg->wParam == VK_ESCAPE && CurrentModelessDialog()) {
            PostMessageA(CurrentModelessDialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
            return 1;
        }
    }
    return CallNextHookEx(s.messageHook, code, wParam, lParam);
}

// The MDI client counts requests to switch its redrawing off and on, so that nested
// switches keep it off until the outermost one ends.
LRESULT CALLBACK ClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WinShell& s = Shell();
    if (message == WM_SETREDRAW) {
        if (!wParam) {
            // The old count is tested here and the new one below. Off, off, on, on takes the
            // counter through 1, 2, 1, 0, and just the first and the last request reach the
            // client. An on request with the counter already at 0 is passed through and does not
            // take it below zero.
            if (s.redrawCounter++ != 0) {
                return 0;
            }
        } else {
            if (s.redrawCounter > 0 && --s.redrawCounter != 0) {
                return 0;
            }
        }
    }
    return CallWindowProcA(s.clientProc, hwnd, message, wParam, lParam);
}

// Runs inside the frame's WM_CREATE, so the client exists before CreateWindowExA returns to
// StartUp. It is created with no size and gets one from LayOutFrame. Document windows are numbered
// from kFirstChildId, which RouteCommand relies on to recognise them.
void CreateClient(HWND frame)
{
    WinShell& s = Shell();
    CLIENTCREATESTRUCT ccs{};
    ccs.hWindowMenu = nullptr;
    ccs.idFirstChild = kFirstChildId;
    s.client = CreateWindowExA(0, "MDICLIENT", nullptr,
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0,
                               0, frame, nullptr, s.instance, &ccs);
    if (s.client) {
        // The previous procedure is kept because ClientProc hands it whatever it does not swallow.
        s.clientProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(s.client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ClientProc)));
    }
}

// lParam is the address of the rectangle on LayOutFrame's stack. The message is sent, not posted,
// so the rectangle is still alive when the child reads it, and a change the child makes to it is
// seen by the next child and in the end by the client. Returning TRUE keeps the enumeration going.
BOOL CALLBACK SendLayout(HWND child, LPARAM lParam)
{
    SendMessageA(child, kLayoutMessage, 0, lParam);
    return TRUE;
}

// Called for a restored or maximised frame and once at start-up, not for a minimised one, so the
// last usable size survives while the frame is an icon.
void StoreClientSize()
{
    WinShell& s = Shell();
    RECT r{};
    GetClientRect(s.client, &r);
    s.clientWidth = r.right - r.left;
    s.clientHeight = r.bottom - r.top;
}

// Shows the current file in the caption while the frame is minimised. It calls DefWindowProcA
// directly, because DefFrameProcA would compose a caption of its own from the active document
// window. WM_SIZE puts the plain caption back on restore.
void SetMinimisedCaption()
{
    WinShell& s = Shell();
    std::string caption = kCaption;
    const text::WindowRecord* w = text::Windows().current;
    if (w && w->child && w->buffer) {
        const std::string& file = w->buffer->fileName;
        // The name is cut after the last separator or drive colon: "C:\src\a.cpp" gives "Kovara -
        // [a.cpp]". With no separator find_last_of returns npos, npos + 1 wraps to 0, and the
        // whole name is used.
        caption += " - [" + file.substr(file.find_last_of("\\/:") + 1) + "]";
    }
    DefWindowProcA(s.frame, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(caption.c_str()));
}

// The words of the default arguments in force.
std::vector<std::string> DefaultArguments(const Configuration& config)
{
    std::vector<std::string> words;
    // Default arguments are numbered from 1, and the count itself is a valid number.
    for (std::int32_t n = 1; n <= config.defaultArgumentCount; ++n) {
        words.push_back(ArgumentString(config, n));
    }
    return words;
}

// A command line handed over by a later launcher: the frame comes forward, the text is
// queued for the loop.
void TakeHandOver(const std::string& line)
{
    WinShell& s = Shell();
    // Asked for before the frame is raised, so that a dialog open over it can be put back on top
    // afterwards. With no popup open the call returns the frame itself, hence the comparison
    // below.
    HWND popup = GetLastActivePopup(s.frame);
    BringWindowToTop(s.frame);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (GetWindowPlacement(s.frame, &placement) &&
        (placement.showCmd == SW_SHOWMINIMIZED || placement.showCmd == SW_MINIMIZE)) {
        ShowWindow(s.frame, SW_RESTORE);
    }
    if (popup && popup != s.frame) {
        BringWindowToTop(popup);
    }
    // The loop processes the queue after a message: one is posted so that it turns now, even
    // when nothing else happens (a sent message does not end the loop's wait).
    if (HandOverCommandLine(line)) {
        PostMessageA(s.frame, WM_NULL, 0, 0);
    }
}

// A double click on the menu bar where a maximised document window's system menu box sits
// closes that window as its system menu's Close does; false when the click was elsewhere.
bool CloseBoxOfMaximisedChild(LPARAM position)
{
    WinShell& s = Shell();
    BOOL maximised = FALSE;
    HWND active = reinterpret_cast<HWND>(
        SendMessageA(s.client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised)));
    if (!active || !maximised) {
        return false;
    }
    RECT frame{};
    GetWindowRect(s.frame, &frame);
    // The box is worked out in screen coordinates from the system metrics. With the frame's left
    // edge at 100, a border of 4 and a box width of 18, x from 104 to 121 is a hit and 122 is not.
    const int left = frame.left + GetSystemMetrics(SM_CXFRAME);
    const int top = frame.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION);
    // The halves are sign-extended because a monitor left of or above the primary one has negative
    // coordinates: 0xFFF6 has to be read as -10, not as 65526.
    const int x = static_cast<short>(LOWORD(position));
    const int y = static_cast<short>(HIWORD(position));
    if (x < left || x >= left + GetSystemMetrics(SM_CXSIZE) || y < top ||
        y >= top + GetSystemMetrics(SM_CYSIZE)) {
        return false;
    }
    SendMessageA(active, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
}

// Decides who gets a menu or control command, in this order: document windows and their list, the
// fixed ids, the macro window commands, and last the active document window. The order matters,
// since an id claimed by an earlier step does not reach a later one.
LRESULT RouteCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    WinShell& s = Shell();
    const UINT id = LOWORD(wParam);
    if (id >= kFirstChildId) {
        // The ids from kFirstChildId up belong to the open document windows and the one after them
        // to the window list. With three windows, offsets 0 to 2 choose a window, offset 3 opens
        // the list, and higher ids go to DefFrameProcA, which handles the system commands of a
        // maximised child.
        const int n = DocumentWindowCount();
        if (id < kFirstChildId + UINT(n)) {
            HWND child = GetDlgItem(s.client, static_cast<int>(id));
            if (text::WindowRecord* w = child ? RecordOf(child) : nullptr) {
                // The hidden attribute is cleared before the window is selected and shown, so that
                // choosing a hidden window from the menu brings it back.
                w->attributes &= static_cast<std::uint16_t>(~text::kWindowHidden);
                text::SelectWindow(w->number);
                ShowRecord(w->number, 1);
                SendMessageA(s.client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
            }
            return 0;
        }
        if (id == kFirstChildId + UINT(n) && s.rt) {
            const runtime::GlobalRecord& g =
                s.rt->globals.Find("~WLIST_WCMD_ID", runtime::GlobalType::Int);
            // A record with an empty name stands for a global that was not found, in which case
            // the command is dropped. Otherwise its value is posted to the frame as a command id
            // of its own and comes back through this function.
            if (!g.name.empty()) {
                PostMessageA(hwnd, WM_COMMAND, static_cast<WPARAM>(g.intValue), 0);
            }
            return 0;
        }
        return DefFrameProcA(hwnd, s.client, WM_COMMAND, wParam, lParam);
    }
    if (id == 32) {
        DestroyWindow(hwnd);
        return 0;
    }
    // The five quick-load commands become the suffixes 0 to 4 of the macro name, so id 52 runs the
    // prefix followed by "2".
    if (id >= 50 && id <= 54) {
        RunLine(std::string(calls::kQuickLoadPrefix) + std::to_string(id - 50));
        return 0;
    }
    if (s.rt && ExecuteWindowCommand(*s.rt, static_cast<std::uint16_t>(id),
                                     static_cast<std::int32_t>(lParam))) {
        NoteKeyDown();
        return 0;
    }
    HWND active = reinterpret_cast<HWND>(SendMessageA(s.client, WM_MDIGETACTIVE, 0, 0));
    if (active && IsWindow(active)) {
        return SendMessageA(active, WM_COMMAND, wParam, lParam);
    }
    return 0;
}

} // namespace

// The state of the Windows shell, created on first use. Inside this namespace a plain Shell()
// means this object, while shell::Shell() is the portable shell state. The two are separate, and
// the fonts are stored in both.
WinShell& Shell()
{
    static WinShell shell;
    return shell;
}

// Counts hidden document windows too, since they keep their ids. Children that have an owner are
// the icon titles of the MDI client, not documents, and counting them would shift the id ranges in
// RouteCommand.
int DocumentWindowCount()
{
    int count = 0;
    for (HWND child = GetWindow(Shell().client, GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (!GetWindow(child, GW_OWNER)) {
            ++count;
        }
    }
    return count;
}

// Splits at blanks and tabs outside double quotes and drops the quotes themselves. The line a "b
// c" x"y z" gives a, b c and xy z. There is no escape for a quote, and an unclosed one runs to the
// end of the line.
std::vector<std::string> SplitCommandLine(const std::string& line)
{
    std::vector<std::string> out;
    std::string current;
    // Tells an empty quoted word from no word at all: "" adds an empty argument, while a run of
    // blanks adds nothing.
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any) {
                out.push_back(current);
            }
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) {
        out.push_back(current);
    }
    return out;
}

// Sets up what does not need a window and registers the matching clean-up as it goes. Clean-up
// runs backwards: dialog services stop first, then the registry's libraries are freed, the engine
// stops, the bitmaps are forgotten and the fonts are deleted last. Moving a step here also moves
// its clean-up.
void EnsureLibraryStarted()
{
    if (LibraryStarted()) {
        return;
    }
    // Set before the work starts, so that a call arriving from one of the steps below returns at
    // once and does not start everything twice.
    LibraryStarted() = true;
    WinShell& s = Shell();
    // 1. The text font description.
    LOGFONTA& font = s.textFont;
    font = {};
    lstrcpynA(font.lfFaceName, "Courier New", LF_FACESIZE);
    // A negative height asks for the height of the characters, without the internal leading that a
    // positive cell height would include.
    font.lfHeight = -14;
    font.lfWeight = FW_NORMAL;
    font.lfPitchAndFamily = FIXED_PITCH;
    font.lfCharSet = DEFAULT_CHARSET;
    AtUnload(&DeleteFonts);
    // 3. The wait cursor.
    s.waitCursor = LoadCursorA(nullptr, IDC_WAIT);
    // 4. The window-state bitmaps (resources stay with the library: nothing to free).
    s.stateBitmaps = {BitmapResource(s.instance, "Window_Changed"),
                      BitmapResource(s.instance, "Window_ReadOnly"),
                      BitmapResource(s.instance, "Window_Linked")};
    AtUnload([] { Shell().stateBitmaps = {}; });
    // 5, 8. The virtual memory and the scratch buffer of window 0 come with the engine.
    StartEngine(s.programDirectory.empty() ? LibraryDirectory() : s.programDirectory);
    AtUnload(&StopEngine);
    // 6. Libraries the registry loaded are freed at unload.
    AtUnload([] { runtime::EngineDllRegistry().FreeAll(); });
    // 9, 11. Macro menus and window commands start empty.
    ResetShell();
    // 13. The library itself is entry 1 of the registry.
    (void)runtime::EngineDllRegistry().Register("KOVLIB", true);
    InstallWindowServices();
    // The dialog font, the engine dialog class, the 3-D controls library.
    StartDialogServices();
    AtUnload(&StopDialogServices);
}

// Undoes EnsureLibraryStarted, last step first. An action is moved out and removed before it is
// called, so it may register further actions without disturbing the list, and those are run as
// well.
void RunUnloadActions()
{
    auto& actions = UnloadActions();
    while (!actions.empty()) {
        std::function<void()> action = std::move(actions.back());
        actions.pop_back();
        action();
    }
    LibraryStarted() = false;
}

// Runs a macro command line. Without a runtime the line is dropped silently, so callers need not
// check for one.
void RunLine(const std::string& line)
{
    if (Shell().rt) {
        TheEngine().RunMacro(line);
    }
}

// Asks the exit macro whether the editor may end. True means that it is ending or may end, false
// that it stays. WM_CLOSE ignores the answer, while WM_QUERYENDSESSION hands it to Windows.
bool ExitQuery()
{
    WinShell& s = Shell();
    if (s.shuttingDown || !s.rt) {
        return true;
    }
    // Cleared first, so that a 1 left by an earlier macro is not taken for the exit macro's
    // consent.
    s.rt->returnInt = 0;
    RunLine(std::string(calls::kExit));
    // The macro can agree by returning 1 or by having ended the editor itself, in which case one
    // of the shutdown flags is already set.
    if (s.rt->returnInt == 1 || s.shuttingDown || text::StoreState().shuttingDown) {
        return true;
    }
    std::string exitName(calls::kExit);
    if (s.rt->macros.Find(exitName) != nullptr) {
        return false; // the exit macro decided to stay
    }
    // Without its exit macro the editor could never be closed: it closes when nothing is
    // changed, and asks before changes would be lost.
    s.rt->values.errorLevel = 0;
    int changed = 0;
    for (int n = 1; n <= text::Windows().count; ++n) {
        const text::WindowRecord* w = text::Window(n);
        changed += w && w->buffer && w->buffer->changed ? 1 : 0;
    }
    if (changed == 0) {
        DestroyWindow(s.frame);
        return true;
    }
    const std::string question = "The exit macro " + std::string(calls::kExit) +
                                 " was not found, so changed files cannot be saved on the way "
                                 "out.\n\n" +
                                 std::to_string(changed) +
                                 (changed == 1 ? " file has" : " files have") +
                                 " unsaved changes. Close and lose them?";
    // The second button, No, is the default, so pressing Enter by habit keeps the files.
    if (MessageBoxA(s.frame, question.c_str(), kCaption,
                    MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2 | MB_TASKMODAL) == IDYES) {
        DestroyWindow(s.frame);
        return true;
    }
    return false;
}

// With neither the macro library nor the start-up macro file the editor has no commands: it
// stays open (the user can put the files in place) and says what is missing.
void SayMissingStartUpMacros(runtime::Runtime& rt)
{
    const std::string text =
        "The editor's start-up macro " + std::string(calls::kBegin) +
        " was not found: neither the macro library " + runtime::kLibraryName +
        " nor the macro file KOV.MAC is in\n" + rt.ProgramDirectory() +
        "MAC\n\nThe editor is open, but its menus and keys need the macro files.";
    MessageBoxA(Shell().frame, text.c_str(), kCaption, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

// Sends the insert, Caps Lock and Num Lock states afresh. This is needed after activation, because
// lock keys pressed while another application was in front did not pass through this thread's
// keyboard hook.
void RefreshIndicators()
{
    WinShell& s = Shell();
    if (!s.status) {
        return;
    }
    if (s.statusCalls.mode) {
        s.statusCalls.mode(s.status, runtime::Values().insertMode ? 1 : 0);
    }
    if (s.statusCalls.caps) {
        s.statusCalls.caps(s.status, GetKeyState(VK_CAPITAL) & 1);
    }
    if (s.statusCalls.numLock) {
        s.statusCalls.numLock(s.status, GetKeyState(VK_NUMLOCK) & 1);
    }
}

bool RegisterClasses()
{
    HINSTANCE instance = Shell().instance;
    WNDCLASSA frame{};
    frame.style = CS_HREDRAW | CS_VREDRAW;
    frame.lpfnWndProc = &FrameProc;
    frame.hInstance = instance;
    frame.hIcon = LoadIconA(instance, "1KOICON");
    frame.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    frame.lpszClassName = kFrameClass;
    WNDCLASSA child{};
    child.style = CS_HREDRAW | CS_VREDRAW;
    child.lpfnWndProc = &ChildProc;
    child.cbWndExtra = sizeof(LONG_PTR);
    child.hInstance = instance;
    child.hIcon = LoadIconA(instance, "FILE");
    child.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
    child.lpszClassName = "KovChild";
    WNDCLASSA strip{};
    strip.style = CS_PARENTDC | CS_HREDRAW | CS_VREDRAW;
    strip.lpfnWndProc = &StripProc;
    strip.cbWndExtra = sizeof(LONG_PTR);
    strip.hInstance = instance;
    strip.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    strip.lpszClassName = "KovMDIStat";
    // The view and list controls register their own classes when they are built.
    bool ok = RegisterListClass();
    for (const WNDCLASSA* c : {&frame, &child, &strip}) {
        WNDCLASSA existing{};
        // A class left from an earlier start in the same process is accepted as it is, since
        // registering it again would fail.
        if (!GetClassInfoA(instance, c->lpszClassName, &existing) && !RegisterClassA(c)) {
            ok = false;
        }
    }
    // The call stands before ok so that short-circuiting cannot skip it: the view control is
    // registered even when an earlier class failed.
    ok = RegisterViewControlClass() && ok;
    return ok;
}

// The frame's children are offered the whole client rectangle first, and the MDI client then gets
// whatever is left of it. The early return covers size messages that arrive while either window
// does not exist.
void LayOutFrame()
{
    WinShell& s = Shell();
    if (!s.frame || !s.client) {
        return;
    }
    RECT r{};
    GetClientRect(s.frame, &r);
    EnumChildWindows(s.frame, &SendLayout, reinterpret_cast<LPARAM>(&r));
    MoveWindow(s.client, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    if (text::WindowRecord* w = text::Windows().current) {
        w->repaintAll = 1;
    }
}

// Brings the editor up to the point where the message loop can run. It returns false just when the
// frame cannot be created. A configuration that demands a stop ends the process from here instead,
// without the unload actions.
bool StartUp(const char* commandLine, int showCommand)
{
    EnsureLibraryStarted();
    WinShell& s = Shell();
    s.commandLine = commandLine ? commandLine : "";
    s.showCommand = showCommand;
    s.arguments = SplitCommandLine(s.commandLine);
    // 1.
    s.shuttingDown = false;
    // Both flags are reset because an earlier run in the same process may have left them set.
    text::StoreState().shuttingDown = false;
    // 2.
    RegisterClasses();
    // 3.
    s.menu = LoadMenuA(s.instance, MAKEINTRESOURCEA(100));
    s.firstPopup = s.menu ? GetSubMenu(s.menu, 0) : nullptr;
    // 4.
    s.frame = CreateWindowExA(WS_EX_ACCEPTFILES, kFrameClass, kCaption,
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, s.menu, s.instance, nullptr);
    if (!s.frame) {
        MessageBoxA(nullptr, "The editor window could not be created.", "ERROR",
                    MB_ICONSTOP | MB_TASKMODAL);
        return false;
    }
    // The hidden frame already has its size: the MDI client takes it, so that the first
    // document windows are sized from it.
    LayOutFrame();
    StoreClientSize();
    // 5.
    s.nextViewer = SetClipboardViewer(s.frame);
    // 6.
    LoadStatusWindowCalls();
    if (s.statusCalls.create) {
        s.status = s.statusCalls.create(s.frame, 0);
    }
    // 7. The library's directory and the default arguments (KOV_DFLT), which come before
    // the command line's own arguments.
    runtime::Runtime& engine = EngineRuntime();
    Configuration& config = EngineConfiguration();
    const EnvironmentLookup environment = ProcessEnvironment();
    DetermineProgramDirectory(config, engine.ProgramDirectory() + "KOVLIB.DLL", s.commandLine,
                              environment);
    // Replaces the first split of the command line made above. A default of /a and a command line
    // of x.txt end up as /a, x.txt.
    s.arguments = DefaultArguments(config);
    for (std::string& argument : SplitCommandLine(s.commandLine)) {
        s.arguments.push_back(std::move(argument));
    }
    // 9. The configuration directory: the user's compiled macros are looked for there first.
    const StartupStatus configured = DetermineConfigurationDirectory(config, environment);
    if (configured.stop) {
        MessageBoxA(nullptr, configured.message.c_str(), kCaption, MB_ICONSTOP | MB_TASKMODAL);
        ExitProcess(static_cast<UINT>(configured.exitCode));
    }
    engine.SetUserDirectory(config.userMacroDirectory.value_or(std::string()));
    engine.userId = config.userId;
    // 10.
    s.fonts.normal = MakeFont(s.textFont, FW_NORMAL, false);
    s.fonts.bold = MakeFont(s.textFont, FW_BOLD, false);
    s.fonts.italic = MakeFont(s.textFont, FW_NORMAL, true);
    // Macros handle fonts as 32-bit integers. Window and GDI handles have 32 significant bits on
    // 64-bit Windows too, so the cast loses nothing.
    shell::Shell().fonts = {
        static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(s.fonts.normal)),
        static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(s.fonts.bold)),
        static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(s.fonts.italic))};
    InvalidateRect(s.client, nullptr, TRUE);
    // 11.
    s.keyboardHook = SetWindowsHookExA(WH_KEYBOARD, &KeyboardHook, nullptr, GetCurrentThreadId());
    s.messageHook =
        SetWindowsHookExA(WH_MSGFILTER, &MessageFilterHook, nullptr, GetCurrentThreadId());
    // 12.
    NoteKeyDown();
    runtime::Runtime& rt = engine;
    // 13.
    RunLine(std::string(calls::kLogoBefore));
    // 14.
    if (!runtime::LoadMacroFile(rt, "")) {
        for (std::string_view file : calls::kStartupFiles) {
            (void)runtime::LoadMacroFile(rt, std::string(file));
        }
    }
    // 15.
    (void)runtime::LoadMacroFile(rt, std::string(calls::kAlwaysLoaded));
    // 16.
    rt.pendingError = 0;
    // 17.
    if (showCommand != 0) {
        rt.globals.SetInt("&KOV_SHOWCMD", showCommand);
    }
    // 18, 19.
    ShowWindow(s.frame, SW_HIDE);
    NoteKeyDown();
    // 20.
    RunLine(std::string(calls::kBegin));
    std::string beginName = "KOV_BEGIN";
    // Looked up now but reported at the end of the start-up, when the frame has been shown and the
    // message box has something to stand over.
    const bool beginMissing = rt.macros.Find(beginName) == nullptr;
    // 21.
    runtime::SetSetting(runtime::SettingId::REFRESH, 1);
    // 22.
    RunLine(std::string(calls::kLogoAfter));
    // 23.
    EnableWindow(s.frame, TRUE);
    // 24.
    const runtime::GlobalRecord& show = rt.globals.Find("&KOV_SHOWCMD", runtime::GlobalType::Int);
    // The start-up macros decide through this global how the frame appears. If it is absent or -1
    // the frame is not shown here. A 0 falls back to the launcher's command, and if that is 0 too,
    // to SW_SHOW. Launched with 3 and left alone by the macros, the frame opens maximised.
    if (!show.name.empty() && show.intValue != -1) {
        int command = show.intValue != 0 ? show.intValue : s.showCommand;
        ShowWindow(s.frame, command != 0 ? command : SW_SHOW);
    }
    // 25 .. 29.
    SetActiveWindow(s.frame);
    if (s.status && s.statusCalls.show) {
        s.statusCalls.show(s.status);
        RefreshIndicators();
    }
    // The layout is repeated because the status window has been shown since the last one.
    SendMessageA(s.frame, kRelayoutMessage, 0, 0);
    NoteKeyDown();
    if (s.status) {
        UpdateWindow(s.status);
    }
    // Unsaved changes an editor left when it ended without closing are offered back.
    (void)OfferRecovery(s.instance, s.frame);
    UpdateWindow(s.frame);
    if (beginMissing) {
        SayMissingStartUpMacros(rt);
    }
    return true;
}

// Handles one message and then one round of idle work. A key press is offered to the modeless
// dialog first, then to the engine's key commands, and is dispatched to its window when neither
// takes it. A minimised frame skips all that and just dispatches.
void LoopMessage(MSG& msg)
{
    WinShell& s = Shell();
    runtime::Runtime* rt = s.rt;
    NoteMessage();
    if (IsIconic(s.frame)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    } else {
        if (s.activation == Activation::Pending) {
            // Moving on from Pending keeps later messages from posting the activation again before
            // FrameProc has handled it.
            s.activation = Activation::Posted;
            PostMessageA(s.frame, kActivateMessage, 0, 0);
        }
        if (HWND dialog = CurrentModelessDialog(); dialog && IsDialogMessageA(dialog, &msg)) {
            // Taken by the dialog.
        } else if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) &&
                   msg.wParam != VK_CANCEL) {
            runtime::keys::KeyMessage k;
            k.kind = msg.message == WM_KEYDOWN ? runtime::keys::KeyMessage::Kind::KeyDown
                                               : runtime::keys::KeyMessage::Kind::SysKeyDown;
            k.code = static_cast<std::uint8_t>(msg.wParam);
            k.lParam = static_cast<std::int32_t>(msg.lParam);
            k.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
            k.ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
            // Bit 29 of lParam says that Alt was down when the key message was made, so Alt counts
            // if either source reports it.
            k.alt = (GetKeyState(VK_MENU) & 0x8000) != 0 || (msg.lParam & (1 << 29)) != 0;
            // A key the engine has taken is not translated, so no WM_CHAR follows and a command
            // key does not also type its character.
            if (!rt || !TheEngine().KeyDown(k)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        } else {
            if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) {
                display::Display().keyReleased = true;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    if (!rt) {
        return;
    }
    // The idle work is the engine's, as every host does it (so that timers, the error macro
    // and the recovery files behave alike); the window steps come between its parts.
    Engine& engine = TheEngine();
    // Tested after the dispatch, because the message just handled may have destroyed the frame.
    if (!s.shuttingDown) {
        IdleWork lines;
        // The first round leaves these parts out and serves the queued command lines. The second
        // round further down does the reverse, so the window steps in between see the effect of
        // the command lines before anything is displayed.
        lines.display = lines.timers = lines.errorMacro = lines.recovery = false;
        engine.Pump(lines);
        if (s.client && GetFocus() == s.client) {
            SetFocus(nullptr);
        }
        if (s.toolboxRefresh) {
            // Cleared before the macro runs, so that a request made while it runs is kept for the
            // next turn.
            s.toolboxRefresh = false;
            RunLine(std::string(calls::kUpdateToolboxes));
        }
        DropOrphanViews();
        // Typing and line breaks move the cursor without a cursor command: the status window
        // follows the cursor whenever it stands elsewhere than the status shows.
        if (text::WindowRecord* w = text::Windows().current; w && text::Windows().currentNumber) {
            const platform::RecordedStatusWindow& shown = platform::RecordedStatus();
            if (w->documentMode != 2 &&
                (shown.line != w->cursorLine.value || shown.column != w->cursorColumn.value)) {
                w->statusStale = 1;
            }
        }
    }
    IdleWork rest;
    rest.commandLines = false;
    // During shutdown the display is left out, while timers, the error macro and the recovery
    // files are still served.
    rest.display = !s.shuttingDown;
    engine.Pump(rest);
    if (!s.shuttingDown) {
        FlushViews();
    }
}

// Empties the queue without waiting, for work that has to keep the editor responsive. False means
// that WM_QUIT was met, and as it has been taken off the queue, the caller has to end or post it
// again.
bool PumpWaiting()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            return false;
        }
        LoopMessage(msg);
    }
    return true;
}

// Runs the editor from start to end and returns the exit code carried by WM_QUIT. When the
// start-up fails the library part has already been set up, so the unload actions run on that path
// too.
int Go(const char* commandLine, int showCommand)
{
    if (!StartUp(commandLine, showCommand)) {
        RunUnloadActions();
        return 0;
    }
    NoteKeyDown();
    MSG msg{};
    // Both 0 for WM_QUIT and -1 for an error end the loop.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        LoopMessage(msg);
    }
    // The unload actions run here rather than when the library is freed: freeing libraries
    // and ending the engine are not allowed while Windows holds its loader lock.
    RunUnloadActions();
    return static_cast<int>(msg.wParam);
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WinShell& s = Shell();
    switch (message) {
    case WM_CREATE:
        // Stored here because CreateWindowExA has not returned yet, and code called during
        // creation already needs the frame.
        s.frame = hwnd;
        CreateClient(hwnd);
        return 0;
    case WM_SIZE:
        LayOutFrame();
        if (wParam == SIZE_MINIMIZED) {
            s.frameMinimised = true;
            SetMinimisedCaption();
        } else if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) {
            // Has to change before SetWindowTextA, which comes back as WM_SETTEXT: with the flag
            // still set the text would bypass DefFrameProcA, which adds the title of a maximised
            // document.
            s.frameMinimised = false;
            StoreClientSize();
            SetWindowTextA(hwnd, kCaption);
        }
        return 0;
    case kRelayoutMessage:
        LayOutFrame();
        return 0;
    case WM_SETTEXT:
        if (s.frameMinimised) {
            return DefWindowProcA(hwnd, message, wParam, lParam);
        }
        return DefFrameProcA(hwnd, s.client, message, wParam, lParam);
    case WM_COMMAND:
        return RouteCommand(hwnd, wParam, lParam);
    case WM_INITMENUPOPUP:
        InitMenuPopup(reinterpret_cast<HMENU>(wParam), HIWORD(lParam) != 0);
        return 0;
    case WM_MENUSELECT:
        MenuSelect(LOWORD(wParam), HIWORD(wParam));
        break;
    case WM_SYSCOMMAND:
        if (SystemMenuCommand(wParam, lParam)) {
            return 0;
        }
        break;
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTMENU && CloseBoxOfMaximisedChild(lParam)) {
            return 0;
        }
        break;
    // Not passed on, since the default handling would destroy the frame whatever the answer was.
    case WM_CLOSE:
        (void)ExitQuery();
        return 0;
    case WM_QUERYENDSESSION:
        return ExitQuery() ? TRUE : FALSE;
    case WM_DESTROY:
        s.shuttingDown = true;
        WinHelpA(hwnd, nullptr, HELP_QUIT, 0);
        // The frame has to leave the viewer chain while its handle is still valid, or the viewers
        // after it would no longer hear of clipboard changes.
        ChangeClipboardChain(hwnd, s.nextViewer);
        if (s.messageHook && !UnhookWindowsHookEx(s.messageHook)) {
            MessageBoxA(hwnd, "Message Hook not Freed", "WARNING", MB_ICONEXCLAMATION);
        }
        if (s.keyboardHook && !UnhookWindowsHookEx(s.keyboardHook)) {
            MessageBoxA(hwnd, "Keyboard Hook not Freed", "WARNING", MB_ICONEXCLAMATION);
        }
        s.messageHook = s.keyboardHook = nullptr;
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        // Child windows are destroyed between WM_DESTROY and this message and may still use these
        // handles, so they are cleared here and not earlier.
        s.frame = nullptr;
        s.client = nullptr;
        s.status = nullptr;
        break;
    case WM_ACTIVATEAPP:
        if (wParam) {
            // The first activation after loading is part of the start-up and runs no macro. A
            // later one goes from Pending through Posted to Idle, and the activation macro runs on
            // the last step.
            s.activation =
                s.activation == Activation::JustLoaded ? Activation::Idle : Activation::Pending;
            s.toolboxRefresh = true;
            // The loop announces a pending activation after its next message.
            PostMessageA(hwnd, WM_NULL, 0, 0);
        }
        return 0;
    case kActivateMessage:
        if (s.activation == Activation::Pending || s.activation == Activation::Posted) {
            s.activation = Activation::Idle;
            RunLine(std::string(calls::kActivate));
            if (s.rt) {
                s.rt->pendingError = 0;
            }
            RefreshIndicators();
        }
        return 0;
    case kHandOverMessage:
        TakeHandOver(lParam ? reinterpret_cast<const char*>(lParam) : "");
        return 0;
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // Any program can send WM_COPYDATA, so data without the hand-over tag is refused.
        if (!data || data->dwData != kHandOverCopyTag) {
            return FALSE;
        }
        const char* text = static_cast<const char*>(data->lpData);
        std::string line = text ? std::string(text, data->cbData) : std::string();
        // Cuts the text at its first NUL, which the sender may have counted: six bytes holding
        // a.txt and its terminator become five characters. With no NUL, find gives npos and the
        // minimum keeps the full length.
        line.resize(std::min(line.find('\0'), line.size()));
        TakeHandOver(line);
        return TRUE;
    }
    case kStatusClickMessage:
        RunLine(std::string(calls::kStatusClickPrefix) + std::to_string(wParam));
        return 0;
    case kHelpMessage:
        RunLine(std::string(calls::kHelpContext));
        return 0;
    case WM_CHANGECBCHAIN:
        // When the next viewer leaves, its successor takes its place. Any other change is passed
        // along the chain for the viewer it concerns.
        if (reinterpret_cast<HWND>(wParam) == s.nextViewer) {
            s.nextViewer = reinterpret_cast<HWND>(lParam);
        } else if (s.nextViewer) {
            SendMessageA(s.nextViewer, message, wParam, lParam);
        }
        return 0;
    case WM_SYSCOLORCHANGE:
        ThreeDColourChange();
        break;
    case WM_DRAWCLIPBOARD:
        if (IsClipboardFormatAvailable(CF_TEXT)) {
            runtime::SetSetting(runtime::SettingId::NEWCLIPBOARDDATA, 1);
        }
        // Passed on whatever the format, because viewers further down the chain hear of the change
        // just through this one.
        if (s.nextViewer) {
            SendMessageA(s.nextViewer, message, wParam, lParam);
        }
        return 0;
    case WM_DROPFILES:
        InvalidateRect(hwnd, nullptr, FALSE);
        if (s.rt) {
            // The height is noted before the drop handle is pushed as the macro's argument, so
            // that CutTo can remove whatever the macro leaves on the stack.
            const std::uint32_t height = s.rt->stack.Height();
            s.rt->stack.PushInt(static_cast<std::int32_t>(wParam));
            runtime::RunMacro(*s.rt, calls::kDragDrop, false, true);
            s.rt->stack.CutTo(height);
        }
        // The macro may have made another file current, and the minimised caption names the
        // current file.
        if (s.frameMinimised) {
            SetMinimisedCaption();
        }
        UpdateWindow(hwnd);
        return 0;
    default:
        break;
    }
    // Reached by the cases that break as well as by unknown messages. An MDI frame needs
    // DefFrameProcA here in place of DefWindowProcA, so that the client gets its share of menu,
    // focus and size handling.
    return DefFrameProcA(hwnd, s.client, message, wParam, lParam);
}

} // namespace kov::shell::win32
