// The environment and system built-ins.
#include "engine/runtime/files/environment_builtins.h"

#include <string>

#include "common/environment.h"
#include "common/paths.h"
#include "engine/runtime/dispatch.h"
#include "engine/runtime/files/file_builtins.h"
#include "engine/runtime/files/file_platform.h"

namespace kov::runtime::files {

namespace {

// The result of the last SHELL_TO_DOS: 0 when the program started, else the DOS error.
int g_lastStart = 0;

// COMSPEC: the command interpreter the environment names; where there is no COMSPEC (POSIX
// systems) the user's shell.
void BuiltinComspec(Run& run)
{
    std::string value = EnvironmentValue("COMSPEC");
#ifndef _WIN32
    if (value.empty()) {
        value = EnvironmentValue("SHELL");
    }
#endif
    run.rt.stack.PushString(PathCut(value));
}

// GET_ENVIRONMENT(name): the value, empty when the name is not set.
void BuiltinGetEnvironment(Run& run)
{
    const std::string name = run.rt.stack.PopString(kNameArgumentMaximum);
    if (!run.rt.stop) {
        run.rt.stack.PushString(EnvironmentValue(name));
    }
}

// KO_PATH: the program directory, with its trailing separator.
void BuiltinKoPath(Run& run)
{
    run.rt.stack.PushString(run.rt.ProgramDirectory());
}

// USER_PATH: the user's own macro directory, empty when there is none.
void BuiltinUserPath(Run& run)
{
    run.rt.stack.PushString(run.rt.UserDirectory());
}

// SET_USER_PATH(path): the macro search looks in path (expanded against the current directory,
// so that a later CHANGE_DIR does not move it) before the program directory; an empty path
// leaves only the program directory.
void BuiltinSetUserPath(Run& run)
{
    const std::string path = run.rt.stack.PopString(kNameArgumentMaximum);
    if (!run.rt.stop) {
        run.rt.SetUserDirectory(
            path.empty() ? std::string() : PathAddSlash(PathExpand(path, kNameArgumentMaximum)));
    }
}

void BuiltinVersion(Run& run)
{
    run.rt.stack.PushString(kEngineVersion);
}

void BuiltinExitCode(Run& run)
{
    PushInt(run, g_lastStart);
}

void BuiltinDosVersion(Run& run)
{
    PushInt(run, kDosVersion);
}

// PSP_SEG: a program under this engine has no DOS program segment prefix; 0 says so.
void BuiltinPspSeg(Run& run)
{
    PushInt(run, 0);
}

// SHELL_TO_DOS(command, show): starts the program the command names and returns at once; the
// outcome is read with EXIT_CODE and a failure also sets ERROR_LEVEL.
void BuiltinShellToDos(Run& run)
{
    const std::int32_t show = PopArg(run);
    const std::string command = run.rt.stack.PopString(kNameArgumentMaximum);
    if (run.rt.stop) {
        return;
    }
    g_lastStart = StartProgram(command, show);
    if (g_lastStart != 0) {
        run.rt.values.errorLevel = static_cast<std::uint16_t>(g_lastStart);
    }
}

const NamedHandler kBuiltins[] = {
    {"COMSPEC", &BuiltinComspec},
    {"GET_ENVIRONMENT", &BuiltinGetEnvironment},
    {"KO_PATH", &BuiltinKoPath},
    {"USER_PATH", &BuiltinUserPath},
    {"SET_USER_PATH", &BuiltinSetUserPath},
    {"VERSION", &BuiltinVersion},
    {"EXIT_CODE", &BuiltinExitCode},
    {"DOS_VERSION", &BuiltinDosVersion},
    {"PSP_SEG", &BuiltinPspSeg},
    {"SHELL_TO_DOS", &BuiltinShellToDos},
};

} // namespace

void ResetProgramStart()
{
    g_lastStart = 0;
}

void RegisterEnvironmentBuiltins()
{
    BindAll(kBuiltins);
}

} // namespace kov::runtime::files
