// kovrun: the headless engine host. Loads files into windows, loads macro files, runs macro
// command lines, optionally saves changed buffers; messages go to standard output, macro error
// boxes and fatal errors to standard error.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/runtime/keys/key_script.h"
#include "engine/runtime/macro_loader.h"
#include "engine/runtime/runtime.h"
#include "engine/shell/engine.h"
#include "engine/shell/recovery.h"
#include "engine/text/buffer_record.h"
#include "engine/text/engine_state.h"
#include "engine/text/file_load.h"
#include "engine/text/file_save.h"
#include "engine/text/window_table.h"

namespace {

using namespace kov;

constexpr int kExitOk = 0;
constexpr int kExitFatal = 1;
constexpr int kExitUsage = 2;
constexpr int kExitMacroError = 3;
constexpr int kExitNotFound = 4;

const char* const kUsage =
    "usage: kovrun [--home DIR] [--load FILE]... [--run LINE]... [--keys TEXT]... [--save] "
    "[--idle]... [--recover] [FILE]...\n"
    "  --home DIR   program directory of the macro search (default: kovrun's directory)\n"
    "  --load FILE  load a compiled macro file\n"
    "  --run LINE   run a macro command line\n"
    "  --keys TEXT  type keys into the current window: characters as typed, <Name> or\n"
    "               <Ctrl+Shift+Alt+Name> for a key (F5, Up, Enter, Tab, Esc, BS, ...), << for <\n"
    "  --idle       stand for a pause of the user: the recovery files are brought up to date\n"
    "               and \"idle N\" is written to standard output\n"
    "  --recover    open the buffers of recovery files no running editor owns\n"
    "  --save       at the end, save every changed buffer\n"
    "  FILE         load a text file into a new window\n";

// Line breaks of a box text are shown as spaces.
std::string OneLine(std::string_view text)
{
    std::string line(text);
    for (char& c : line) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return line;
}

// The engine's messages as lines of standard output and standard error.
class ConsoleMessages final : public platform::MessageService
{
public:
    void Beep() override {}
    void ShowFatalBox(std::string_view, std::string_view text) override
    {
        std::fprintf(stderr, "%s\n", OneLine(text).c_str());
        std::fflush(stderr);
        std::fflush(stdout);
        std::_Exit(kExitFatal);
    }
    void ShowWarning(std::string_view title, std::string_view text) override
    {
        std::fprintf(stderr, "%s: %s\n", std::string(title).c_str(), OneLine(text).c_str());
    }
    void ShowStatus(std::string_view text) override
    {
        std::fprintf(stdout, "%s\n", std::string(text).c_str());
    }
    [[noreturn]] void Halt(int exitCode) override
    {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(exitCode == 0 ? kExitOk : kExitFatal);
    }
};

// The runtime's requests: boxes to standard error (a question is answered Yes), messages to
// standard output.
class ConsoleHost final : public runtime::RuntimeHost
{
public:
    bool MacroErrorBox(std::string_view caption, std::string_view text, bool yesNo) override
    {
        std::fprintf(stderr, "%s: %s\n", std::string(caption).c_str(), OneLine(text).c_str());
        errorShown = true;
        return yesNo;
    }
    void MessageLine(std::string_view text) override
    {
        std::fprintf(stdout, "%s\n", std::string(text).c_str());
    }
    void Beep() override {}
    bool BreakPressed() override { return false; }
    std::vector<std::string> ProgramArguments() override { return arguments; }

    bool errorShown = false;
    std::vector<std::string> arguments;
};

struct Action
{
    enum class Kind
    {
        Load,
        Run,
        Keys,
        Idle
    } kind;
    std::string text;
};

std::string WithSeparator(std::string directory)
{
    if (!directory.empty() && directory.back() != '/' && directory.back() != '\\') {
        directory += static_cast<char>(std::filesystem::path::preferred_separator);
    }
    return directory;
}

// The directory of the running program.
std::string OwnDirectory(const char* argv0)
{
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        self = std::filesystem::absolute(argv0, ec);
    }
    return WithSeparator(self.parent_path().string());
}

int Usage(const char* problem)
{
    std::fprintf(stderr, "kovrun: %s\n%s", problem, kUsage);
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    std::string home;
    bool save = false;
    bool recover = false;
    std::vector<Action> actions;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool takesValue =
            arg == "--home" || arg == "--load" || arg == "--run" || arg == "--keys";
        if (takesValue && i + 1 >= argc) {
            return Usage("missing value after an option");
        }
        if (arg == "--home") {
            home = WithSeparator(argv[++i]);
        } else if (arg == "--load") {
            actions.push_back({Action::Kind::Load, argv[++i]});
        } else if (arg == "--run") {
            actions.push_back({Action::Kind::Run, argv[++i]});
        } else if (arg == "--keys") {
            actions.push_back({Action::Kind::Keys, argv[++i]});
        } else if (arg == "--idle") {
            actions.push_back({Action::Kind::Idle, {}});
        } else if (arg == "--recover") {
            recover = true;
        } else if (arg == "--save") {
            save = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return kExitOk;
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            return Usage("unknown option");
        } else {
            files.emplace_back(arg);
        }
    }

    // Key texts are checked before anything runs.
    std::vector<std::vector<runtime::keys::KeyMessage>> keyTexts;
    for (const Action& action : actions) {
        if (action.kind == Action::Kind::Keys) {
            std::string problem;
            keyTexts.emplace_back();
            if (!runtime::keys::ParseKeyScript(action.text, keyTexts.back(), problem)) {
                return Usage(("--keys: " + problem).c_str());
            }
        }
    }

    // The platform without a window system: messages on the console, the system's clock, typed
    // keys from the scripted queue, the rest as the defaults answer.
    ConsoleMessages messages;
    runtime::keys::ScriptedKeyInput keyInput;
    platform::Platform record;
    record.messages = &messages;
    record.keyInput = &keyInput;

    // The program's own command line, as macros see it (PARAM_STR), is the files it names: the
    // editor's start-up macros open those, and find them already loaded here.
    ConsoleHost host;
    host.arguments = files;
    runtime::Runtime rt(&host);
    rt.SetProgramDirectory(home.empty() ? OwnDirectory(argv[0]) : home);
    shell::Engine engine(record, rt);
    shell::EngineConfig config;
    config.recoveryDirectory = shell::RecoveryDirectoryFromEnvironment(rt.ProgramDirectory());
    engine.Start(config);

    int status = kExitOk;
    if (recover) {
        engine.Guarded([] { (void)shell::Recovery().RecoverOrphans(); });
    }
    if (files.empty() && text::Windows().count == 0) {
        if (!text::NewWindow()) {
            std::fprintf(stderr, "kovrun: no window could be created\n");
            return kExitFatal;
        }
    }
    for (const std::string& file : files) {
        if (!text::NewWindow()) {
            std::fprintf(stderr, "kovrun: no window for %s\n", file.c_str());
            return kExitFatal;
        }
        // Line ends are detected, as the editor opens files, so that each file keeps its own.
        text::Buffer(text::Windows().count)->fileType = text::kFileTypeDetect;
        if (!text::LoadFile(file, text::kLoadLinesNow, false)) {
            std::fprintf(stdout, "%s: error %u\n", file.c_str(), text::ErrorLevel());
        }
    }
    text::SwitchToWindow(1);
    // Typed keys reach the windows as if they were on screen.
    if (!keyTexts.empty()) {
        for (int w = 1; w <= text::Windows().count; ++w) {
            text::Window(w)->shown = 1;
        }
    }
    std::size_t nextKeys = 0;
    std::size_t idlePoints = 0;
    // Between typed keys the handed-over command lines, the timers and the recovery files are
    // serviced, as the window loop does after each message.
    shell::IdleWork idle;
    idle.display = false;
    idle.errorMacro = false;
    for (const Action& action : actions) {
        if (action.kind == Action::Kind::Load) {
            engine.Guarded([&] { (void)runtime::LoadMacroFile(rt, action.text); });
            continue;
        }
        if (action.kind == Action::Kind::Idle) {
            shell::Recovery().SkipIdleDelay();
            engine.Pump(idle);
            std::fprintf(stdout, "idle %zu\n", ++idlePoints);
            std::fflush(stdout);
            continue;
        }
        if (action.kind == Action::Kind::Keys) {
            keyInput.Append(keyTexts[nextKeys++]);
            engine.FeedKeys(idle);
            continue;
        }
        engine.RunMacro(action.text);
        const std::uint16_t level = rt.values.errorLevel;
        if ((level == 5001 || level == 5005) && status == kExitOk) {
            status = kExitNotFound;
        }
    }
    if (save) {
        const int count = text::Windows().count;
        for (int w = 1; w <= count; ++w) {
            text::BufferRecord* buffer = text::Buffer(w);
            if (buffer != nullptr && buffer->changed != 0) {
                text::SwitchToWindow(w);
                if (!text::SaveFile()) {
                    std::fprintf(stdout, "%s: not saved, error %u\n", buffer->fileName.c_str(),
                                 text::ErrorLevel());
                }
            }
        }
    }
    if (host.errorShown) {
        status = kExitMacroError;
    }
    engine.Stop();
    std::fflush(stdout);
    return status;
}
