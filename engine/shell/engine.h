// The engine assembly: one Engine over a platform record, which every host builds (kovrun, the
// Windows editor, the tests). Start brings the engine up (virtual memory, the window table,
// every built-in bound, every call between the parts installed, and the start-up macros of the
// windowed editor when asked); Pump does the idle work of one message of the loop; Stop shuts
// the engine down in order. Macros and typed keys run under one guard, so that nothing thrown
// inside the engine crosses into the window system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "engine/text/vm.h"

namespace kov::shell {

// Binds the editor, window, key, file and shell built-ins into the interpreter's dispatch
// tables; Start does it, and it is safe to call more than once.
void BindEngineBuiltins();

struct EngineConfig
{
    text::VmConfig vm;
    // Runs the start-up sequence of the windowed editor: "KOVLOGO /M=0", the macro library (or
    // the compiled macro files one by one), "KovProc", "KOV^KOV_BEGIN" and "KOVLOGO /M=1".
    bool startupMacros = false;
    // The launcher's show command, kept in "&KOV_SHOWCMD" for the start-up macros (0: not set).
    std::int32_t showCommand = 0;
    // Where the recovery files of changed buffers are kept; empty: none are kept.
    std::string recoveryDirectory;
};

// The parts of the idle work after a message; the window loop does all of them.
struct IdleWork
{
    bool commandLines = true; // command lines handed over by later launchers
    bool display = true;      // REFRESH on and the display updated
    bool timers = true;       // the timer events
    bool errorMacro = true;   // "KOERROR" when ERROR_LEVEL is set
    bool recovery = true;     // the recovery files of changed buffers
};

class Engine
{
public:
    // An engine over the record (installed by Start) whose macros run in rt.
    Engine(const platform::Platform& record, runtime::Runtime& rt);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void Start(const EngineConfig& config = {});
    // One message's worth of the loop's idle work.
    void Pump(IdleWork work = {});
    void Stop();
    bool Started() const { return started_; }

    runtime::Runtime& Runtime() { return rt_; }

    // Runs a macro command line under the guard.
    void RunMacro(std::string_view commandLine, bool keepResults = false);
    // The message loop's key path under the guard: a key-down (false when it must be translated
    // and dispatched), a character message, and every message of the key input until it is
    // empty, each followed by the idle work given.
    bool KeyDown(const platform::KeyMessage& message);
    void Character(const platform::KeyMessage& message);
    void FeedKeys(IdleWork afterEach);

    // Runs work under the guard: whatever it throws is reported as a warning and stops the
    // macro in progress. False when it threw.
    template <typename Work> bool Guarded(Work&& work)
    {
        try {
            work();
            return true;
        } catch (const std::exception& e) {
            Fault(e.what());
        } catch (...) {
            Fault("unknown exception");
        }
        return false;
    }

    // Installs every call between the parts again: for a test that reset the display or the
    // editing state, which hold some of them.
    void InstallCalls();

    // The engine started last and not yet stopped, or null.
    static Engine* Running();

private:
    void Fault(const char* what);
    void StartupSequence(std::int32_t showCommand);

    platform::Platform record_;
    runtime::Runtime& rt_;
    bool started_ = false;
};

} // namespace kov::shell
