// Assembles the engine for the Windows shell: one Engine over the shell's platform record.
#include "engine/shell/win32/engine_wiring.h"

#include <windows.h>

#include <memory>

#include "engine/runtime/keys/win32/win32_key_macro.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/runtime_host.h"
#include "engine/shell/engine.h"
#include "engine/shell/recovery.h"
#include "engine/shell/win32/error_box_win32.h"
#include "engine/shell/win32/shell_win32.h"

namespace kov::shell::win32 {
namespace {

// The runtime's boxes and messages as the Windows shell shows them.
class WindowsRuntimeHost final : public runtime::RuntimeHost
{
public:
    bool MacroErrorBox(std::string_view caption, std::string_view text, bool yesNo) override
    {
        return ShowMacroErrorBox(caption, text, yesNo);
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
    std::unique_ptr<Engine> engine;
};

Assembly& TheAssembly()
{
    static Assembly assembly;
    return assembly;
}

// The record field of the status window: 0 idle, 1 recording, 2 playing a keystroke macro.
void ShowRecordState(int state)
{
    WinShell& s = Shell();
    if (s.status && s.statusCalls.record) {
        s.statusCalls.record(s.status, state);
    }
}

} // namespace

void StartEngine(const std::string& programDirectory)
{
    Assembly& a = TheAssembly();
    a.rt = std::make_unique<runtime::Runtime>(&a.host);
    a.rt->SetProgramDirectory(programDirectory);
    a.engine = std::make_unique<Engine>(WindowsRecord(), *a.rt);
    EngineConfig config;
    config.recoveryDirectory = RecoveryDirectoryFromEnvironment(programDirectory);
    a.engine->Start(config);
    // Keystroke macros record through the journal hook and play by injected input.
    runtime::keys::win32::InstallWindowsKeyMacros();
    runtime::keys::win32::WindowsKeyMacros().showState = &ShowRecordState;
    Shell().rt = a.rt.get();
}

runtime::Runtime& EngineRuntime()
{
    return *TheAssembly().rt;
}

Engine& TheEngine()
{
    return *TheAssembly().engine;
}

void StopEngine()
{
    Assembly& a = TheAssembly();
    if (!a.rt) {
        return;
    }
    Shell().rt = nullptr;
    a.engine.reset();
    a.rt.reset();
}

} // namespace kov::shell::win32
