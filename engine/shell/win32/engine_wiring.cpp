// Assembles the engine for the Windows shell.
#include "engine/shell/win32/engine_wiring.h"

#include <windows.h>

#include <memory>

#include "engine/runtime/keys/key_dispatch.h"
#include "engine/runtime/keys/win32/win32_keys.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/runtime_host.h"
#include "engine/shell/builtins/shell_loop.h"
#include "engine/shell/engine_builtins.h"
#include "engine/shell/win32/shell_win32.h"
#include "engine/text/vm.h"
#include "engine/text/window_table.h"

namespace kov::shell::win32 {
namespace {

// The runtime's boxes and messages as the Windows shell shows them.
class WindowsRuntimeHost final : public runtime::RuntimeHost
{
public:
    bool MacroErrorBox(std::string_view caption, std::string_view text, bool yesNo) override
    {
        const std::string c(caption), t(text);
        const UINT style = MB_ICONSTOP | MB_TASKMODAL | (yesNo ? MB_YESNO : MB_OK);
        return MessageBoxA(Shell().frame, t.c_str(), c.c_str(), style) == IDYES;
    }
    void MessageLine(std::string_view text) override
    {
        WinShell& s = Shell();
        if (s.status && s.statusCalls.message) {
            s.statusCalls.message(s.status, std::string(text).c_str());
        }
        runtime::RuntimeHost::MessageLine(text);
    }
    void Beep() override { MessageBeep(0); }
    std::vector<std::string> ProgramArguments() override { return Shell().arguments; }
};

struct Assembly
{
    WindowsRuntimeHost host;
    std::unique_ptr<runtime::Runtime> rt;
};

Assembly& TheAssembly()
{
    static Assembly assembly;
    return assembly;
}

void PostCommand(std::uint16_t id, std::int32_t lParam)
{
    PostMessageA(Shell().frame, WM_COMMAND, id, static_cast<LPARAM>(lParam));
}

void RestoreWindow(int window)
{
    if (const text::WindowRecord* w = text::Window(window); w && w->child) {
        SendMessageA(Shell().client, WM_MDIRESTORE, static_cast<WPARAM>(w->child), 0);
    }
}

void UseCommandLine(std::string_view line)
{
    WinShell& s = Shell();
    s.savedArguments = s.arguments;
    s.arguments = SplitCommandLine(std::string(line));
}

void RestoreCommandLine()
{
    WinShell& s = Shell();
    s.arguments = s.savedArguments;
}

} // namespace

void StartEngine(const std::string& programDirectory)
{
    runtime::InstallEngineBuiltins();
    text::VmInit();
    text::InitWindowTable();
    Assembly& a = TheAssembly();
    a.rt = std::make_unique<runtime::Runtime>(&a.host);
    a.rt->SetProgramDirectory(programDirectory);
    shell::AttachRuntime(*a.rt);
    runtime::keys::win32::InstallWindowsKeys();
    runtime::keys::Hooks().restoreWindow = &RestoreWindow;
    shell::Hooks().postCommand = &PostCommand;
    shell::Hooks().useCommandLine = &UseCommandLine;
    shell::Hooks().restoreCommandLine = &RestoreCommandLine;
    Shell().rt = a.rt.get();
}

runtime::Runtime& EngineRuntime()
{
    return *TheAssembly().rt;
}

void StopEngine()
{
    Assembly& a = TheAssembly();
    if (!a.rt) {
        return;
    }
    runtime::keys::SetKeyInput(nullptr);
    shell::Hooks() = {};
    Shell().rt = nullptr;
    a.rt.reset();
    text::ShutdownWindowTable();
    text::VmShutdown();
}

} // namespace kov::shell::win32
