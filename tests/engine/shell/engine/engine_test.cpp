// The engine assembly over a platform record that records every call: each concern of the
// record is reached through it when macros, the idle work and the library registry use the
// engine; the start-up sequence runs its macros in order; the guard keeps a throw inside.
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/runtime/dll_registry.h"
#include "engine/shell/engine.h"
#include "engine/text/window_table.h"
#include "tests/engine/runtime/compiled_fixture.h"

namespace kov::runtime::testing {
namespace {

// Every concern of the record, each call logged as "concern".
struct Log
{
    // Kept in the order of the calls, repeats included. Concerns() reduces them to a set, which is
    // enough to ask which parts were reached at all.
    std::vector<std::string> calls;
    void Note(const char* concern) { calls.emplace_back(concern); }
    std::set<std::string> Concerns() const { return {calls.begin(), calls.end()}; }
};

// Like the other fakes below, it holds a reference to the one shared log and writes its concern
// there. The texts of warnings and status lines are also kept so that tests can compare them.
class Messages final : public platform::MessageService
{
public:
    explicit Messages(Log& l) : log(l) {}
    void Beep() override { log.Note("messages"); }
    void ShowFatalBox(std::string_view, std::string_view) override { log.Note("messages"); }
    void ShowWarning(std::string_view, std::string_view text) override
    {
        log.Note("messages");
        warnings.emplace_back(text);
    }
    void ShowStatus(std::string_view text) override
    {
        log.Note("messages");
        status.emplace_back(text);
    }
    // The interface does not allow a return from here, so a halt ends the whole test process.
    [[noreturn]] void Halt(int) override { std::abort(); }
    Log& log;
    std::vector<std::string> warnings;
    std::vector<std::string> status;
};

class Break final : public platform::BreakKey
{
public:
    explicit Break(Log& l) : log(l) {}
    // The comma operator logs the call first and then yields the value. The key is never pressed,
    // so no macro run is broken off by it.
    bool Pressed() override { return log.Note("break"), false; }
    Log& log;
};

class Clock final : public platform::TickSource
{
public:
    explicit Clock(Log& l) : log(l) {}
    // Each call moves the clock on by one, so code that waits for the ticks to advance comes to an
    // end without real time passing.
    std::int32_t Ticks() override { return log.Note("ticks"), ++now; }
    Log& log;
    std::int32_t now = 0;
};

class Memory final : public platform::MemoryStatus
{
public:
    explicit Memory(Log& l) : log(l) {}
    // Reports 4 << 20 = 4194304 bytes, the same at each call.
    std::uint64_t AvailableBytes() override { return log.Note("memory"), std::uint64_t(4) << 20; }
    Log& log;
};

class Clipboard final : public platform::Clipboard
{
public:
    explicit Clipboard(Log& l) : log(l) {}
    bool Open() override { return log.Note("clipboard"), true; }
    void Close() override { log.Note("clipboard"); }
    // Opening succeeds but there is no content, so reading the clipboard in a macro works on an
    // empty one.
    platform::ClipboardContent Content() override
    {
        return log.Note("clipboard"), platform::ClipboardContent::None;
    }
    bool SetText(std::string_view) override { return log.Note("clipboard"), true; }
    std::optional<std::string> Text() override { return log.Note("clipboard"), std::nullopt; }
    Log& log;
};

class Status final : public platform::StatusWindow
{
public:
    explicit Status(Log& l) : log(l) {}
    void LineColumn(std::int32_t, std::int32_t) override { log.Note("status"); }
    void PageLine(std::int32_t, std::int32_t) override { log.Note("status"); }
    void Line(std::int32_t) override { log.Note("status"); }
    void Column(std::int32_t) override { log.Note("status"); }
    void Message(std::string_view) override { log.Note("status"); }
    Log& log;
};

class Feedback final : public platform::ProgressFeedback
{
public:
    explicit Feedback(Log& l) : log(l) {}
    void Progress(std::int32_t, std::int32_t) override { log.Note("progress"); }
    void ProgressEnd() override { log.Note("progress"); }
    void WaitCursor(bool) override { log.Note("progress"); }
    Log& log;
};

class Views final : public platform::Views
{
public:
    explicit Views(Log& l) : log(l) {}
    // Not logged, so "views" counts as reached only when a view is asked for through ViewOf.
    bool Present() const override { return true; }
    // No window handle has a view, so the caller has to cope with a null pointer.
    platform::ViewWindow* ViewOf(platform::WindowHandle) override
    {
        return log.Note("views"), nullptr;
    }
    Log& log;
};

class Frame final : public platform::FrameWindow
{
public:
    explicit Frame(Log& l) : log(l) {}
    // Handle 0 is returned whichever child was activated before; this fake keeps no state.
    platform::WindowHandle ActiveChild() override { return log.Note("frame"), 0; }
    void ActivateChild(platform::WindowHandle) override { log.Note("frame"); }
    void InvalidateFrame() override { log.Note("frame"); }
    void ShowDocumentWindow(int) override { log.Note("frame"); }
    void UseCommandLine(std::string_view) override { log.Note("frame"); }
    void RestoreCommandLine() override { log.Note("frame"); }
    Log& log;
};

class Keys final : public platform::KeyInput
{
public:
    explicit Keys(Log& l) : log(l) {}
    // Neither this nor WaitForMessage ever delivers a key, so READ_KEY in the test macro has to
    // return without one.
    bool Take(platform::KeyMessage&) override { return log.Note("keyInput"), false; }
    bool WaitForMessage() override { return log.Note("keyInput"), false; }
    Log& log;
};

class Names final : public platform::KeyNameSource
{
public:
    explicit Names(Log& l) : log(l) {}
    std::string Name(std::uint8_t, bool) override { return log.Note("keyNames"), "K"; }
    Log& log;
};

class Services final : public platform::WindowServices
{
public:
    explicit Services(Log& l) : log(l) {}
    platform::WindowHandle AppHandle() override { return log.Note("windowServices"), 9; }
    Log& log;
};

class Libraries final : public platform::LibraryLoader
{
public:
    explicit Libraries(Log& l) : log(l) {}
    std::string FileName(std::string_view name) override
    {
        return log.Note("libraries"), std::string(name);
    }
    // Loading succeeds for any name with the same nonzero handle, while FindLoaded and FindExport
    // below find nothing. A registration can thus get as far as loading, but no exported function
    // is ever there to call.
    platform::ModuleHandle Load(const std::string&) override { return log.Note("libraries"), 2; }
    platform::ModuleHandle FindLoaded(std::string_view) override
    {
        return log.Note("libraries"), 0;
    }
    void Free(platform::ModuleHandle) override { log.Note("libraries"); }
    void* FindExport(platform::ModuleHandle, std::uint16_t, const std::string&) override
    {
        return log.Note("libraries"), nullptr;
    }
    std::uint32_t Call(void*, const std::vector<platform::CallArgument>&) override
    {
        return log.Note("libraries"), 0;
    }
    Log& log;
};

class EngineTest : public CompiledTest
{
protected:
    // The record holds plain pointers to the fakes, which are members of the same fixture and so
    // live as long as it does. The engine reaches them only once a test has handed the record to
    // it and called Start.
    EngineTest()
    {
        record.messages = &messages;
        record.breakKey = &breakKey;
        record.ticks = &ticks;
        record.memory = &memory;
        record.clipboard = &clipboard;
        record.status = &status;
        record.progress = &progress;
        record.views = &views;
        record.frame = &frame;
        record.keyInput = &keys;
        record.keyNames = &names;
        record.windowServices = &services;
        record.libraries = &libraries;
        // Both runtimes share a program directory, so that macro files compiled by the base
        // fixture can be loaded into this one.
        plain.SetProgramDirectory(rt.ProgramDirectory());
    }
    // Libraries registered by a test must not stay in the registry for the next one. This body
    // runs before the members are destroyed, so the fakes still exist while the registry is
    // emptied.
    ~EngineTest() override { EngineDllRegistry().FreeAll(); }

    shell::EngineConfig Config()
    {
        shell::EngineConfig config;
        // Swap files go to the directory of the test. Everything else keeps its default, and the
        // start-up test switches on what it needs.
        config.vm.swapDirectory = dir.string();
        return config;
    }

    // Declared before the fakes because they refer to it; members are destroyed in reverse order,
    // so the log outlives them all.
    Log log;
    Messages messages{log};
    Break breakKey{log};
    Clock ticks{log};
    Memory memory{log};
    Clipboard clipboard{log};
    Status status{log};
    Feedback progress{log};
    Views views{log};
    Frame frame{log};
    Keys keys{log};
    Names names{log};
    Services services{log};
    Libraries libraries{log};
    platform::Platform record;
    // A runtime over the default host, which answers through the platform record.
    Runtime plain;
};

TEST_F(EngineTest, EverySeamIsCalledThroughTheRecord)
{
    // T has a statement for many of the concerns, such as the message, key name, clipboard, status
    // line and window size. L is a bare loop of 100 rounds. The library loader is reached by the
    // registration further down.
    ASSERT_TRUE(Compile("SEAMS", "INT T() { INT i; STR s; MAKE_MESSAGE('hi'); "
                                 "s = MAKE_KEY_NAME(372); i = WIN3_CLIPBOARD; "
                                 "UPDATE_STATUS_LINE; WORKING; i = APP_HANDLE; "
                                 "MAKE_WINDOW_VISIBLE(1); SIZE_WINDOW(1, 1, 20, 10); READ_KEY; "
                                 "return(0); }\n"
                                 "INT L() { INT i; i = 0; while (i < 100) { i++; } return(i); }"));
    shell::Engine engine(record, plain);
    engine.Start(Config());
    ASSERT_TRUE(text::NewWindow());
    // Gives the window a nonzero child handle; the fakes accept any number.
    text::Window(1)->child = 5;
    // Loading runs inside the guard like other work on the engine. A failing ASSERT in the lambda
    // leaves only the lambda, so the test would go on with the macros missing.
    engine.Guarded([&] { ASSERT_TRUE(LoadMacroFile(plain, "SEAMS")); });
    engine.RunMacro("T");
    engine.RunMacro("L");
    (void)KovRegisterDll("NOSUCH");
    engine.Pump();
    engine.Stop();
    const std::set<std::string> all = {
        "messages", "break", "ticks",    "memory",   "clipboard",      "status",   "progress",
        "views",    "frame", "keyInput", "keyNames", "windowServices", "libraries"};
    // Comparing sets shows a concern that was missed as well as one logged under an unexpected
    // name, whatever the order and number of calls. The thirteen names match the thirteen pointers
    // set in the constructor.
    EXPECT_EQ(log.Concerns(), all);
    EXPECT_EQ(messages.status.front(), "hi");
    // Stop puts the quiet defaults back: nothing of this record is reached any more.
    const std::size_t calls = log.calls.size();
    platform::Messages().Beep();
    (void)platform::KeyNames().Name(0x74, false);
    EXPECT_EQ(log.calls.size(), calls);
}

// The start-up sequence of the windowed editor: the logo, the macro files one by one when
// there is no library, "KovProc", KOV_BEGIN with &KOV_SHOWCMD set, REFRESH on, the logo again;
// the error level the missing files left is cleared before KOV_BEGIN runs.
TEST_F(EngineTest, StartUpRunsTheMacrosOfTheEngineEntryInOrder)
{
    // The opening of a macro statement that appends to the global SEEN. Each macro adds its own
    // piece, so the final text shows which ones ran and in what order.
    const std::string note = "SET_GLOBAL_STR('SEEN', GLOBAL_STR('SEEN') + ";
    // The logo macro adds the value of its /M= parameter, which tells its two runs apart: 0 at the
    // beginning and 1 at the end.
    ASSERT_TRUE(
        Compile("KOVLOGO", "MACRO KOVLOGO { " + note + "'logo' + PARSE_STR('/M=', MPARM_STR)); }"));
    // Records the error level and the show command as they are at the moment KOV_BEGIN runs, since
    // both could have changed by the time Start returns.
    ASSERT_TRUE(Compile("KOV", "MACRO KOV_BEGIN { " + note +
                                   "' begin ' + STR(ERROR_LEVEL) + ' ' + "
                                   "STR(GLOBAL_INT('&KOV_SHOWCMD')) + ' '); }"));
    // Its body is empty because the macro need not run; finding it in the table afterwards proves
    // that the file was loaded.
    ASSERT_TRUE(Compile("KOVPROC", "MACRO KOVPROC_LOADED { }"));
    shell::Engine engine(record, plain);
    shell::EngineConfig config = Config();
    config.startupMacros = true;
    config.showCommand = 3;
    engine.Start(config);
    // The pieces are "logo0", then " begin 0 3 " with error level 0 and show command 3, then
    // "logo1".
    EXPECT_EQ(plain.globals.Find("SEEN", GlobalType::Str).strValue->View(),
              "logo0 begin 0 3 logo1");
    std::string proc = "KOVPROC_LOADED";
    EXPECT_NE(plain.macros.Find(proc), nullptr) << "KovProc is always loaded";
    EXPECT_EQ(GetSetting(SettingId::REFRESH), 1);
    engine.Stop();
}

// Whatever a macro run throws stays inside the engine: a warning, and the run is stopped.
TEST_F(EngineTest, TheGuardKeepsAThrowInside)
{
    shell::Engine engine(record, plain);
    engine.Start(Config());
    // Guarded returns false when its function throws, and the exception does not reach the test.
    EXPECT_FALSE(engine.Guarded([] { throw std::runtime_error("boom"); }));
    // Exactly one warning also means that Start gave none of its own.
    ASSERT_EQ(messages.warnings.size(), 1u);
    EXPECT_EQ(messages.warnings[0], "Internal error: boom");
    // The stop flag is set in the runtime itself, so a macro run under way would end as well.
    EXPECT_TRUE(plain.stop);
    engine.Stop();
}

} // namespace
} // namespace kov::runtime::testing
