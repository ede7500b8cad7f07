// The Windows shell of the engine: the library's instance, the frame window with its MDI
// client, the status window of the control library, the text fonts, the two hooks, the
// activation state and the message loop, and the document windows (KovChild) with their
// status strips. Everything runs on the thread that called KOV_GO.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/shell/win32/gdi_surface.h"

namespace kov::runtime {
class Runtime;
}
namespace kov::text {
struct WindowRecord;
}

namespace kov::shell::win32 {

// Window messages of the frame and its children.
inline constexpr UINT kLayoutMessage = WM_USER + 100;      // 1124: docked children take a strip
inline constexpr UINT kRelayoutMessage = WM_USER + 101;    // 1125: lay the frame out again
inline constexpr UINT kStatusClickMessage = WM_USER + 102; // 1126: a status field was clicked
inline constexpr UINT kHelpMessage = WM_USER + 103;
inline constexpr UINT kHandOverMessage = WM_USER + 104; // a command line from this process
inline constexpr UINT kActivateMessage = WM_USER + 105;
// WM_COPYDATA with this tag carries a launcher's command line from another process.
inline constexpr ULONG_PTR kHandOverCopyTag = 0x4B4F5648; // "HVOK"

// The first command id of the document windows (the MDI client numbers them from here).
inline constexpr UINT kFirstChildId = 0xEC00;

// The status window operations of the control library, found by name when it is loaded.
struct StatusWindowCalls
{
    HMODULE library = nullptr;
    HWND(WINAPI* create)(HWND parent, LONG value) = nullptr;
    LONG(WINAPI* show)(HWND status) = nullptr;
    LONG(WINAPI* lineColumn)(HWND status, LONG line, LONG column) = nullptr;
    LONG(WINAPI* pageLine)(HWND status, LONG page, LONG line, LONG column) = nullptr;
    LONG(WINAPI* message)(HWND status, LPCSTR text) = nullptr;
    LONG(WINAPI* mode)(HWND status, LONG insert) = nullptr;
    LONG(WINAPI* caps)(HWND status, LONG on) = nullptr;
    LONG(WINAPI* numLock)(HWND status, LONG on) = nullptr;
    LONG(WINAPI* record)(HWND status, LONG state) = nullptr;
};

// The window-state bitmaps of the document windows' strips, resources of the library (null
// for a resource that is missing).
struct StateBitmaps
{
    const BITMAPINFO* changed = nullptr;
    const BITMAPINFO* readOnly = nullptr;
    const BITMAPINFO* linked = nullptr;
};

// Activation states (see the frame's WM_ACTIVATEAPP).
enum class Activation : std::uint8_t
{
    Idle = 0,
    Pending = 1,
    JustLoaded = 2,
    Posted = 3
};

struct WinShell
{
    HINSTANCE instance = nullptr;
    std::string commandLine;
    int showCommand = 0;
    HWND frame = nullptr;
    HWND client = nullptr;
    HWND status = nullptr;
    HMENU menu = nullptr;
    HMENU firstPopup = nullptr;
    HWND nextViewer = nullptr;
    HHOOK keyboardHook = nullptr;
    HHOOK messageHook = nullptr;
    HCURSOR waitCursor = nullptr;
    StateBitmaps stateBitmaps;
    bool shuttingDown = false;
    Activation activation = Activation::JustLoaded;
    bool toolboxRefresh = false;
    bool frameMinimised = false;
    int clientWidth = 0;
    int clientHeight = 0;
    int redrawCounter = 0;
    WNDPROC clientProc = nullptr;
    HWND modelessDialog = nullptr;
    // The document window the mouse pointer was last over (0 after a deactivation).
    HWND lastPointerWindow = nullptr;
    // Message times of the latest Shift, Ctrl and Alt presses.
    DWORD shiftTime = 0;
    DWORD ctrlTime = 0;
    DWORD altTime = 0;
    LOGFONTA textFont{};
    FontSet fonts;
    StatusWindowCalls statusCalls;
    runtime::Runtime* rt = nullptr;
    // The program directory of the macro search; empty: the library's own folder.
    std::string programDirectory;
    // The launcher's arguments, and the ones a handed-over command line puts in their place.
    std::vector<std::string> arguments;
    std::vector<std::string> savedArguments;
};

WinShell& Shell();

// Splits a command line into arguments: blanks separate them, double quotes group.
std::vector<std::string> SplitCommandLine(const std::string& line);

// The library's own initialisation, run once before the first export does its work.
void EnsureLibraryStarted();
// The unload actions, newest first.
void RunUnloadActions();

// KOV_GO: the start-up sequence, the message loop, the shutdown; the quit message's wParam.
int Go(const char* commandLine, int showCommand);
// The start-up sequence alone (up to the message loop); false when the frame is missing.
bool StartUp(const char* commandLine, int showCommand);
// One message through the loop's steps.
void LoopMessage(MSG& msg);
// Takes and handles every waiting message; false once the quit message was taken.
bool PumpWaiting();

// Window classes and the frame.
bool RegisterClasses();
LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StripProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void LayOutFrame();
// The number of document windows: the MDI client's children without an owner.
int DocumentWindowCount();

// The frame's menus. A popup about to open: the window-command items get their check marks
// and enabled states, and the popups named by "~WINMENUHANDLE" and "~FILEMENUHANDLE" get the
// window list and the recent-file list; nothing happens for a system menu.
void InitMenuPopup(HMENU popup, bool systemMenu);
// A document window's popup about to open: only the window-command items' states.
void InitChildMenuPopup(HMENU popup);
// An item being selected: its help context goes to "!KOVHELP_CONTEXT".
void MenuSelect(UINT id, UINT flags);
// A system command below 0xF000 is a window command placed in a system menu: executed, and
// true; false for the system's own commands.
bool SystemMenuCommand(WPARAM command, LPARAM lParam);
// The exit query: TRUE when the editor may close.
bool ExitQuery();
// Runs a macro command line through the engine.
void RunLine(const std::string& line);

// Document windows.
// Shows window record n with show code 1 (creating its KovChild the first time).
void ShowRecord(int window, int code);
// The caption of window n's document window.
void UpdateCaption(int window);
// Raises the other shown windows of w's link group, then w, without activating them; nothing
// without a group or while a document window is maximised.
void BringLinkGroupForward(const text::WindowRecord& w);
// Blits every document window whose back buffer changed; places the caret.
void FlushViews();
// Destroys document windows whose record is gone.
void DropOrphanViews();
// The platform record of the Windows shell, which the engine is started over.
platform::Platform WindowsRecord();
// Makes document window captions follow file names, once the windows exist.
void InstallWindowServices();
// The Windows clipboard, the clipboard of the record.
platform::Clipboard& WindowsClipboard();
// The record behind a document window, or null.
text::WindowRecord* RecordOf(HWND child);
// The text area behind a document window handle, or null.
platform::ViewWindow* ViewOfChild(platform::WindowHandle child);
// Every drawing call on window n's text area is also passed to mirror (null: none).
void SetViewMirror(int window, platform::Surface* mirror);

// The indicator refresh after activation: insert mode, Caps Lock and Num Lock.
void RefreshIndicators();

} // namespace kov::shell::win32
