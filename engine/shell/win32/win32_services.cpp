// The platform record of the Windows shell: message boxes, the status window of the control
// library, the document windows and the frame, the wait cursor and the clipboard, over the
// Windows key input, key names and libraries.
#include <windows.h>

#include <string>

#include "engine/display/dirty_rows.h"
#include "engine/display/display_state.h"
#include "engine/platform/platform.h"
#include "engine/platform/status_window.h"
#include "engine/platform/win32/win32_platform.h"
#include "engine/runtime/dll_registry.h"
#include "engine/shell/win32/common_dialogs.h"
#include "engine/shell/win32/error_box_win32.h"
#include "engine/shell/win32/list_control.h"
#include "engine/shell/win32/shell_win32.h"
#include "engine/shell/win32/view_control.h"
#include "engine/text/change_observer.h"
#include "engine/text/window_table.h"

namespace kov::shell::win32 {
namespace {

class WindowsMessages final : public platform::MessageService
{
public:
    void Beep() override { MessageBeep(0); }
    void ShowFatalBox(std::string_view title, std::string_view text) override
    {
        // The libraries the registry loaded go first, as the fatal error ends the engine.
        runtime::EngineDllRegistry().FreeAll();
        Box(title, text, MB_ICONSTOP);
    }
    void ShowWarning(std::string_view title, std::string_view text) override
    {
        Box(title, text, MB_ICONEXCLAMATION);
    }
    bool AskYesNo(std::string_view title, std::string_view text) override
    {
        return Box(title, text, MB_ICONQUESTION | MB_YESNO) == IDYES;
    }
    void ShowStatus(std::string_view text) override
    {
        WinShell& s = Shell();
        if (s.status && s.statusCalls.message) {
            s.statusCalls.message(s.status, std::string(text).c_str());
        }
        platform::RecordedStatus().Message(text);
    }
    [[noreturn]] void Halt(int exitCode) override { ExitProcess(static_cast<UINT>(exitCode)); }

private:
    static int Box(std::string_view title, std::string_view text, UINT style)
    {
        const std::string t(title), m(text);
        return MessageBoxA(Shell().frame, m.c_str(), t.c_str(), style | MB_TASKMODAL);
    }
};

// The position fields go to the control library's status window when there is one; the
// recording default keeps them as well, so that they can be read back.
class WindowsStatus final : public platform::StatusWindow
{
public:
    void LineColumn(std::int32_t line, std::int32_t column) override
    {
        platform::RecordedStatus().LineColumn(line, column);
        WinShell& s = Shell();
        if (s.status && s.statusCalls.lineColumn) {
            s.statusCalls.lineColumn(s.status, line, column);
        }
    }
    void PageLine(std::int32_t page, std::int32_t line) override
    {
        WinShell& s = Shell();
        const text::WindowRecord* w = text::Windows().current;
        const std::int32_t column = w ? w->cursorColumn.value : 1;
        platform::RecordedStatus().LineColumn(line, column);
        if (s.status && s.statusCalls.pageLine) {
            s.statusCalls.pageLine(s.status, page, line, column);
        }
    }
    void Line(std::int32_t line) override { LineColumn(line, platform::RecordedStatus().column); }
    void Column(std::int32_t column) override
    {
        LineColumn(platform::RecordedStatus().line, column);
    }
    void Message(std::string_view text) override
    {
        platform::RecordedStatus().Message(text);
        WinShell& s = Shell();
        if (s.status && s.statusCalls.message) {
            s.statusCalls.message(s.status, std::string(text).c_str());
        }
    }
};

// The document windows and the frame: views by handle, MDI activation, moves, showing and
// restoring, posting window commands and the command line of a handed-over launch.
class WindowsViews final : public platform::Views, public platform::FrameWindow
{
public:
    bool Present() const override { return true; }
    platform::ViewWindow* ViewOf(platform::WindowHandle child) override
    {
        if (platform::ViewWindow* document = ViewOfChild(child)) {
            return document;
        }
        return ViewControlOf(child);
    }
    platform::WindowHandle ActiveChild() override
    {
        HWND client = Shell().client;
        return client ? static_cast<platform::WindowHandle>(
                            SendMessageA(client, WM_MDIGETACTIVE, 0, 0))
                      : 0;
    }
    void ActivateChild(platform::WindowHandle child) override
    {
        // A window shown in a view control has no document window to activate.
        HWND client = Shell().client;
        if (client && GetParent(reinterpret_cast<HWND>(child)) == client) {
            SendMessageA(client, WM_MDIACTIVATE, static_cast<WPARAM>(child), 0);
        }
    }
    void InvalidateFrame() override
    {
        if (HWND client = Shell().client) {
            RedrawWindow(client, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        }
    }
    bool MoveChild(platform::WindowHandle child, const platform::PixelRect& rect) override
    {
        return MoveWindow(reinterpret_cast<HWND>(child), rect.left, rect.top, rect.Width(),
                          rect.Height(), TRUE) != FALSE;
    }
    void ShowDocumentWindow(int window) override { ShowRecord(window, 1); }
    void RestoreDocumentWindow(int window) override
    {
        if (const text::WindowRecord* w = text::Window(window); w && w->child) {
            SendMessageA(Shell().client, WM_MDIRESTORE, static_cast<WPARAM>(w->child), 0);
        }
    }
    void CloseFrame() override
    {
        if (HWND frame = Shell().frame) {
            DestroyWindow(frame);
        }
    }
    bool PostWindowCommand(std::uint16_t id, std::int32_t lParam) override
    {
        PostMessageA(Shell().frame, WM_COMMAND, id, static_cast<LPARAM>(lParam));
        return true;
    }
    void UseCommandLine(std::string_view line) override
    {
        WinShell& s = Shell();
        s.savedArguments = s.arguments;
        s.arguments = SplitCommandLine(std::string(line));
    }
    void RestoreCommandLine() override
    {
        WinShell& s = Shell();
        s.arguments = s.savedArguments;
    }
};

// The text store's change notices go to the display as dirty rows; a new file name also gives
// the document window a new caption.
class WindowsChangeObserver final : public text::ChangeObserver
{
public:
    void LineChanged(int window, text::LineNumber line) override
    {
        display::DirtyRowObserver().LineChanged(window, line);
    }
    void LinesChanged(int window, text::LineNumber first, text::LineNumber last) override
    {
        display::DirtyRowObserver().LinesChanged(window, first, last);
    }
    void LinesChangedFrom(int window, text::LineNumber line) override
    {
        display::DirtyRowObserver().LinesChangedFrom(window, line);
    }
    void FullRepaint(int window) override { display::DirtyRowObserver().FullRepaint(window); }
    void TitleRefresh(int window) override
    {
        display::DirtyRowObserver().TitleRefresh(window);
        UpdateCaption(window);
    }
};

// The handles the macros ask for (the library's instance, the MDI client and the frame) and the
// controls the built-ins make in dialogs.
class WindowsWindowServices : public platform::WindowServices
{
public:
    platform::WindowHandle AppHandle() override
    {
        return reinterpret_cast<platform::WindowHandle>(Shell().instance);
    }
    platform::WindowHandle ClientHandle() override
    {
        return reinterpret_cast<platform::WindowHandle>(Shell().client);
    }
    platform::WindowHandle FrameHandle() override
    {
        return reinterpret_cast<platform::WindowHandle>(Shell().frame);
    }
    // CREATE_KOV_LIST2: a list control whose rows are a buffer window's lines.
    platform::WindowHandle CreateList(const platform::ListRequest& request) override
    {
        return reinterpret_cast<platform::WindowHandle>(CreateListControl(request));
    }
    void SubclassWithMacro(platform::WindowHandle window, std::string_view macro,
                           std::string_view data) override
    {
        SubclassWindowWithMacro(window, macro, data);
    }
    // CREATE_KOV_LIST: a read-only view of a buffer window.
    platform::WindowHandle CreateView(const platform::ListRequest& request) override
    {
        return reinterpret_cast<platform::WindowHandle>(CreateViewControl(request));
    }
};

// Long operations show the wait cursor.
class WindowsProgress final : public platform::ProgressFeedback
{
public:
    void Progress(std::int32_t, std::int32_t) override {}
    void ProgressEnd() override {}
    void WaitCursor(bool on) override
    {
        WinShell& s = Shell();
        if (on) {
            HCURSOR previous = SetCursor(s.waitCursor);
            if (previous != s.waitCursor) {
                previous_ = previous;
            }
            shown_ = true;
        } else if (shown_) {
            if (GetCursor() == s.waitCursor) {
                SetCursor(previous_);
            }
            shown_ = false;
        }
    }

private:
    HCURSOR previous_ = nullptr;
    bool shown_ = false;
};

} // namespace

platform::Platform WindowsRecord()
{
    static WindowsMessages messages;
    static WindowsStatus status;
    static WindowsViews views;
    static WindowsProgress progress;
    static WindowsWindowServices windowServices;
    static platform::win32::Win32Platform system;
    platform::Platform record = system.Record();
    record.messages = &messages;
    record.status = &status;
    record.views = &views;
    record.frame = &views;
    record.progress = &progress;
    record.windowServices = &windowServices;
    record.clipboard = &WindowsClipboard();
    record.breakKey = &WindowsBreakKey();
    return record;
}

void InstallWindowServices()
{
    static WindowsChangeObserver changes;
    text::ObserveChanges(&changes);
}

} // namespace kov::shell::win32
