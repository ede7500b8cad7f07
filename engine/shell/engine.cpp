// The engine assembly: start-up, the idle work of the loop, shutdown and the guard.
#include "engine/shell/engine.h"

#include <exception>
#include <string>

#include "engine/display/display_state.h"
#include "engine/display/update_cycle.h"
#include "engine/editing/editing_state.h"
#include "engine/runtime/dll_registry.h"
#include "engine/runtime/editor/editor_builtins.h"
#include "engine/runtime/files/file_builtins.h"
#include "engine/runtime/keys/key_builtins.h"
#include "engine/runtime/keys/key_dispatch.h"
#include "engine/runtime/macro_loader.h"
#include "engine/runtime/runtime_host.h"
#include "engine/runtime/windows/window_builtins.h"
#include "engine/shell/builtins/shell_builtins.h"
#include "engine/shell/builtins/shell_loop.h"
#include "engine/shell/engine_calls.h"
#include "engine/shell/engine_exports.h"
#include "engine/shell/recovery.h"
#include "engine/shell/shell_state.h"
#include "engine/text/engine_state.h"
#include "engine/text/window_table.h"

namespace kov::shell {
namespace {

Engine* running = nullptr;

} // namespace

void BindEngineBuiltins()
{
    static const bool bound = [] {
        runtime::editor::RegisterEditorBuiltins();
        runtime::windows::RegisterWindowBuiltins();
        runtime::keys::RegisterKeyBuiltins();
        runtime::files::RegisterFileBuiltins();
        RegisterShellBuiltins();
        return true;
    }();
    (void)bound;
}

namespace {

// The label sets macros pushed are all popped when the outermost run ends.
void PopAllLabels()
{
    Shell().labels.PopAll();
}

} // namespace

Engine::Engine(const platform::Platform& record, runtime::Runtime& rt) : record_(record), rt_(rt) {}

Engine::~Engine()
{
    Stop();
}

Engine* Engine::Running()
{
    return running;
}

void Engine::InstallCalls()
{
    runtime::EngineCalls& calls = runtime::Calls();
    calls.executeCommand = &runtime::editor::ExecuteEditorCommand;
    calls.bindMacroKey = &runtime::keys::BindMacroKey;
    calls.refreshDisplay = &runtime::editor::RefreshDisplay;
    calls.runEnded = {&runtime::editor::CloseOpenUndoGroups, &PopAllLabels};
    runtime::SetFormatLineReader(&runtime::editor::ReadFormatLine);
    // The key dispatcher looks keys up among the window commands before its assignment lists.
    runtime::keys::DispatchCalls().windowCommand = &WindowCommandForKey;
    // The display observes the text store's changes, so that edits and file loads alike are
    // repainted, and paints and scrolls for cursor motion. The reformat hands
    // "TEXT^NEXT_PARAGRAPH" back to the runtime, and long editing operations poll the break key
    // through the runtime's host.
    display::StartDisplay();
    text::EditingState& editing = text::Editing();
    editing.runMacro = [this](std::string_view line) { RunMacro(line); };
    editing.breakPressed = [this] { return rt_.Host().BreakPressed(); };
    AttachRuntime(rt_);
}

void Engine::Start(const EngineConfig& config)
{
    platform::Install(record_);
    text::VmInit(config.vm);
    text::InitWindowTable();
    BindEngineBuiltins();
    InstallCalls();
#ifndef _WIN32
    // No KOVLIB.DLL is loaded here: the engine answers the imports of its own exports itself.
    RegisterEngineExports(runtime::EngineDllRegistry());
#endif
    running = this;
    started_ = true;
    Recovery().Start(config.recoveryDirectory);
    if (config.startupMacros) {
        StartupSequence(config.showCommand);
    }
}

void Engine::StartupSequence(std::int32_t showCommand)
{
    NoteKeyDown();
    RunMacro(calls::kLogoBefore);
    Guarded([this] {
        if (!runtime::LoadMacroFile(rt_, "")) {
            for (std::string_view file : calls::kStartupFiles) {
                (void)runtime::LoadMacroFile(rt_, std::string(file));
            }
        }
        (void)runtime::LoadMacroFile(rt_, std::string(calls::kAlwaysLoaded));
    });
    rt_.values.errorLevel = 0;
    if (showCommand != 0) {
        rt_.globals.SetInt("&KOV_SHOWCMD", showCommand);
    }
    NoteKeyDown();
    RunMacro(calls::kBegin);
    runtime::SetSetting(runtime::SettingId::REFRESH, 1);
    RunMacro(calls::kLogoAfter);
    NoteKeyDown();
}

void Engine::Pump(IdleWork work)
{
    if (!text::StoreState().shuttingDown && work.commandLines) {
        Guarded([this] { ProcessCommandLines(rt_); });
    }
    if (work.display) {
        Guarded([] {
            runtime::SetSetting(runtime::SettingId::REFRESH, 1);
            display::UpdateAllViews(display::UpdateKind::Light);
            NoteDisplayUpdate();
        });
    }
    if (work.timers) {
        Guarded([this] { ServiceTimers(rt_); });
    }
    if (work.errorMacro && rt_.values.errorLevel != 0) {
        platform::Messages().Beep();
        platform::Messages().Beep();
        RunMacro(calls::kError);
        rt_.values.errorLevel = 0;
    }
    if (work.recovery) {
        Guarded([] { Recovery().Poll(); });
    }
}

void Engine::Stop()
{
    if (!started_) {
        return;
    }
    started_ = false;
    // A clean end: the recovery files of this run are no longer needed.
    Guarded([] { Recovery().Stop(); });
    if (running == this) {
        running = nullptr;
    }
    text::ShutdownWindowTable(true);
    text::VmShutdown();
    platform::Install({});
}

void Engine::RunMacro(std::string_view commandLine, bool keepResults)
{
    Guarded([&] { runtime::RunMacro(rt_, commandLine, false, keepResults); });
    Recovery().NoteChange();
}

bool Engine::KeyDown(const platform::KeyMessage& message)
{
    NoteKeyDown();
    bool handled = true;
    Guarded([&] { handled = runtime::keys::HandleKeyDown(rt_, message); });
    Recovery().NoteChange();
    return handled;
}

void Engine::Character(const platform::KeyMessage& message)
{
    NoteMessage();
    Guarded([&] { runtime::keys::HandleCharacter(rt_, message); });
    Recovery().NoteChange();
}

void Engine::FeedKeys(IdleWork afterEach)
{
    platform::KeyInput& input = platform::Keyboard();
    platform::KeyMessage message;
    while (input.Take(message)) {
        if (message.IsKeyDown()) {
            if (!KeyDown(message)) {
                input.TranslateAndDispatch(message);
            }
        } else {
            Character(message);
        }
        Pump(afterEach);
    }
}

void Engine::Fault(const char* what)
{
    rt_.stop = true;
    platform::Messages().ShowWarning("WARNING", std::string("Internal error: ") + what);
}

} // namespace kov::shell
