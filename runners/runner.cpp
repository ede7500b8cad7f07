// The command cycle of the runners: waiting for the go file, reading the command file,
// redirecting and running the child, and writing the result, status and marker files.
#include "runners/runner.h"

#include "common/file_system.h"
#include "runners/command_file.h"

#include <cstdio>
#include <cstdlib>

namespace kov::runners {

namespace {

struct RunnerState
{
    RunnerKind kind;
    const RunnerTraits& traits;
    std::string commandName;
    std::string resultName;
    std::string goName;
    std::string markerName;
    std::string startDir;
    CommandSettings settings;
    int exitCode = 0;
};

// Says something on the runner's standard error, prefixed by the runner's name.
void Complain(const RunnerState& state, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", state.traits.programName, text.c_str());
    std::fflush(stderr);
}

// Program argument index, cut to max characters; empty when it is missing.
std::string Argument(const RunnerState& state, int argc, char** argv, int index, std::size_t max)
{
    if (index >= argc || argv[index] == nullptr) {
        return {};
    }
    std::string value(argv[index]);
    if (value.size() > max) {
        Complain(state, "argument " + std::to_string(index) + " is cut to " + std::to_string(max) +
                            " characters");
        value.resize(max);
    }
    return value;
}

// The name under which the file name is created, found ignoring case where names have case;
// empty stays empty.
std::string Resolved(const std::string& name)
{
    return name.empty() ? name : ResolveForCreate(name);
}

// Rewrites the file name (created or truncated) with one line, or with nothing when line is
// empty; errors are ignored. An empty name sends the line to standard output instead.
void RewriteFile(const std::string& name, std::string_view line)
{
    if (name.empty()) {
        if (!line.empty()) {
            std::fprintf(stdout, "%.*s\n", static_cast<int>(line.size()), line.data());
            std::fflush(stdout);
        }
        return;
    }
    std::FILE* file = std::fopen(Resolved(name).c_str(), "w");
    if (file == nullptr) {
        return;
    }
    if (!line.empty()) {
        std::fprintf(file, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
    std::fclose(file);
}

// Writes the status file, when one is named, with the current exit code.
void WriteStatus(const RunnerState& state)
{
    if (!state.settings.statusName.empty()) {
        RewriteFile(state.settings.statusName,
                    std::string(kCompletePrefix) + std::to_string(state.exitCode));
    }
}

// The exit action, run on every way out: removes the marker and writes the status file.
int Finish(RunnerState& state, int exitCode)
{
    state.exitCode = exitCode;
    if (!state.markerName.empty()) {
        std::remove(state.markerName.c_str());
    }
    WriteStatus(state);
    return exitCode;
}

enum class GoResult
{
    Go,
    Aborted,
    Stuck
};

// How many looks in a row may find the go file undeletable (its writer may still hold it
// open) before the runner gives up.
constexpr int kGoDeleteAttempts = 20;

// Waits until the go file can be opened for reading, then deletes it.
GoResult WaitForGoFile(const RunnerState& state)
{
    StartKeyboardWatch();
    GoResult result = GoResult::Go;
    int failedDeletes = 0;
    for (;;) {
        std::string goName = ResolveExistingPath(state.goName);
        if (std::FILE* go = std::fopen(goName.c_str(), "rb")) {
            std::fclose(go);
            if (std::remove(goName.c_str()) == 0) {
                break;
            }
            // A go file that stays would start every following command on its own.
            if (++failedDeletes == kGoDeleteAttempts) {
                Complain(state, "cannot delete the go file " + state.goName);
                result = GoResult::Stuck;
                break;
            }
        }
        if (WaitForAbort(state.traits.goPollMilliseconds)) {
            result = GoResult::Aborted;
            break;
        }
    }
    StopKeyboardWatch();
    return result;
}

// Cuts text to max characters unless max is 0.
void Limit(std::string& text, std::size_t max)
{
    if (max != 0 && text.size() > max) {
        text.resize(max);
    }
}

// Runs the command of state.settings with its output already redirected to outputs: changes
// to the working directory, starts the child, and changes back.
ChildExit RunCommand(RunnerState& state, const ChildOutputs& outputs)
{
    const CommandSettings& settings = state.settings;
    std::string command = settings.command;
    if (state.traits.rewritesComspec) {
        const char* comspec = std::getenv("COMSPEC");
        command = RewriteComspec(command, comspec != nullptr ? comspec : "");
    }
    CommandParts parts = SplitCommand(command);
    Limit(parts.program, state.traits.programMax);
    Limit(parts.parameters, state.traits.parametersMax);

    ChildExit exit;
    if (parts.program.empty()) {
        exit.failure = "the command names no program";
        return exit;
    }
    if (!settings.workDir.empty()) {
        std::string failure;
        // The command never runs somewhere else than where it was meant to.
        if (!ChangeDirectory(ResolveExistingPath(settings.workDir), failure)) {
            exit.failure = "cannot change to the directory " + settings.workDir + ": " + failure;
            return exit;
        }
    }
    // A relative program name is looked up in the command's working directory.
    parts.program = ResolveExistingPath(parts.program);
    bool echo = state.traits.hasConsoleModeKey && settings.consoleMode != '0' &&
                settings.consoleMode != '1';
    exit = RunChild(parts, outputs, echo);
    if (!exit.started) {
        exit.failure = "cannot start " + parts.program + ": " + exit.failure;
    }
    if (!settings.workDir.empty()) {
        std::string failure;
        if (!ChangeDirectory(state.startDir, failure)) {
            Complain(state, "cannot change back to " + state.startDir + ": " + failure);
        }
    }
    return exit;
}

// Creates the output files of the command; on failure writes the error line and returns false.
// The names are compared as written, and each is looked up only when its turn comes, so that
// an E name differing from the O name only in case finds the file O has just created.
bool OpenOutputs(RunnerState& state, ChildOutputs& outputs)
{
    const CommandSettings& settings = state.settings;
    std::string failure;
    if (!settings.stdoutName.empty() &&
        !CreateChildOutput(Resolved(settings.stdoutName), outputs.out, failure)) {
        Complain(state, failure);
        RewriteFile(state.resultName, kStdoutError);
        return false;
    }
    if (settings.SharedOutput()) {
        outputs.errIsOut = true;
    } else if (!settings.stderrName.empty() &&
               !CreateChildOutput(Resolved(settings.stderrName), outputs.err, failure)) {
        Complain(state, failure);
        RewriteFile(state.resultName, kStderrError);
        return false;
    }
    return true;
}

enum class CycleResult
{
    Next,
    End
};

// One command cycle; returns whether another follows, and sets state.exitCode at the end.
CycleResult RunCycle(RunnerState& state)
{
    state.settings = CommandSettings{};
    if (!state.goName.empty()) {
        GoResult go = WaitForGoFile(state);
        if (go != GoResult::Go) {
            state.exitCode = 1;
            return CycleResult::End;
        }
    }
    if (!state.resultName.empty()) {
        RewriteFile(state.resultName, {});
    }
    switch (ReadCommandFile(ResolveExistingPath(state.commandName), state.kind, state.settings)) {
    case ReadStatus::NotValid:
        RewriteFile(state.resultName, kCommandFileError);
        state.exitCode = 1;
        return CycleResult::End;
    case ReadStatus::Exit:
        state.exitCode = 1;
        return CycleResult::End;
    case ReadStatus::Read:
        break;
    }

    ChildOutputs outputs;
    if (!OpenOutputs(state, outputs)) {
        CloseChildOutputs(outputs);
        state.exitCode = 1;
        return CycleResult::End;
    }
    ChildExit exit = RunCommand(state, outputs);
    CloseChildOutputs(outputs);
    if (!exit.started) {
        Complain(state, exit.failure);
    }
    RewriteFile(state.resultName,
                std::string(kReturnCodePrefix) + std::to_string(ReturnCodeOf(state.traits, exit)));

    if (AbortRequested()) {
        state.exitCode = 1;
        return CycleResult::End;
    }
    state.exitCode = 0;
    if (!state.goName.empty() && state.settings.Resident()) {
        WriteStatus(state);
        return CycleResult::Next;
    }
    return CycleResult::End;
}

} // namespace

std::string MarkerPath(std::string_view goName, std::string_view markerName)
{
    std::size_t end = goName.size();
    while (end > 0 && !IsPathSeparator(goName[end - 1])) {
        --end;
    }
    std::string path(goName.substr(0, end));
    path.append(markerName);
    return path;
}

int ReturnCodeOf(const RunnerTraits& traits, const ChildExit& exit)
{
    if (!exit.started) {
        return kNotStartedCode;
    }
    if (exit.signal != 0) {
        return (traits.signalAsTermination ? 256 : 128) + exit.signal;
    }
    return exit.status;
}

int RunRunner(RunnerKind kind, int argc, char** argv)
{
    RunnerState state{kind, TraitsOf(kind), {}, {}, {}, {}, {}, {}, 0};
    state.commandName = Argument(state, argc, argv, 1, kCommandFileArgMax);
    state.resultName = Argument(state, argc, argv, 2, kResultFileArgMax);
    state.goName = Argument(state, argc, argv, 3, kGoFileArgMax);
    if (argc < 2) {
        Complain(state, "usage: " + std::string(state.traits.programName) +
                            " COMMAND-FILE RESULT-FILE [GO-FILE]");
    }
    state.startDir = CurrentDirectory();
    InstallAbortHandlers();

    if (!state.goName.empty()) {
        state.markerName = ResolveForCreate(MarkerPath(state.goName, state.traits.markerName));
        std::FILE* marker = std::fopen(state.markerName.c_str(), "w");
        if (marker != nullptr) {
            std::fclose(marker);
        } else {
            Complain(state, "cannot create the marker file " + state.markerName);
        }
    }
    while (RunCycle(state) == CycleResult::Next) {
    }
    return Finish(state, state.exitCode);
}

} // namespace kov::runners
