// The platform services of the Windows shell: message boxes, the status window of the control
// library, and the view host that finds document windows and drives the frame.
#include <windows.h>

#include <string>

#include "engine/display/dirty_rows.h"
#include "engine/display/display_state.h"
#include "engine/platform/platform.h"
#include "engine/platform/status_window.h"
#include "engine/runtime/dll_registry.h"
#include "engine/shell/win32/shell_win32.h"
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

class WindowsViewHost final : public platform::ViewHost
{
public:
    platform::ViewWindow* ViewOf(std::uintptr_t child) override { return ViewOfChild(child); }
    std::uintptr_t ActiveChild() override
    {
        HWND client = Shell().client;
        return client ? static_cast<std::uintptr_t>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0))
                      : 0;
    }
    void ActivateChild(std::uintptr_t child) override
    {
        if (HWND client = Shell().client) {
            SendMessageA(client, WM_MDIACTIVATE, static_cast<WPARAM>(child), 0);
        }
    }
    void InvalidateFrame() override
    {
        if (HWND client = Shell().client) {
            RedrawWindow(client, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        }
    }
    void ShowLineColumn(std::int32_t line, std::int32_t column) override
    {
        platform::Status().LineColumn(line, column);
    }
    void ShowPageLine(std::int32_t page, std::int32_t line) override
    {
        WinShell& s = Shell();
        const text::WindowRecord* w = text::Windows().current;
        const std::int32_t column = w ? w->cursorColumn.value : 1;
        platform::RecordedStatus().LineColumn(line, column);
        if (s.status && s.statusCalls.pageLine) {
            s.statusCalls.pageLine(s.status, page, line, column);
        }
    }
    bool MoveChild(std::uintptr_t child, const platform::PixelRect& rect) override
    {
        return MoveWindow(reinterpret_cast<HWND>(child), rect.left, rect.top, rect.Width(),
                          rect.Height(), TRUE) != FALSE;
    }
    void ShowDocumentWindow(int window) override { ShowRecord(window, 1); }
    void CloseFrame() override
    {
        if (HWND frame = Shell().frame) {
            DestroyWindow(frame);
        }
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

// Long operations show the wait cursor.
class WindowsDisplayNotify final : public platform::DisplayNotify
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

void InstallWindowServices()
{
    static WindowsMessages messages;
    static WindowsStatus status;
    static WindowsViewHost host;
    static WindowsDisplayNotify notify;
    platform::Services services = platform::Current();
    services.messages = &messages;
    services.display = &notify;
    platform::Install(services);
    platform::InstallStatusWindow(&status);
    static WindowsChangeObserver changes;
    display::StartDisplay(&host);
    InstallWindowsClipboard();
    text::ObserveChanges(&changes);
}

} // namespace kov::shell::win32
