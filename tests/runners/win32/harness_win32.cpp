// Starting and waiting for test programs on Win32.
#include "tests/runners/runner_harness.h"

#include <windows.h>

#include <cstdlib>

namespace kov::runners::test {

namespace {

// Quotes one argument the way the C runtime's command-line parser reads it back.
std::string Quote(const std::string& arg)
{
    // An empty argument must be quoted too, or it would vanish from the command line. Inside
    // quotes, a quote character gets a backslash: a"b c becomes "a\"b c".
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
        return arg;
    }
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

// The security attributes mark the handle inheritable; without that the child could not use it as
// a standard stream. Writing creates or truncates the file, reading needs an existing one, and
// failure gives INVALID_HANDLE_VALUE.
HANDLE OpenForChild(const std::string& name, bool write)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileA(name.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

Process::~Process()
{
    Kill();
}

bool Process::Start(const std::string& program, const std::vector<std::string>& args,
                    const std::string& dir, const std::string& outFile, const std::string& errFile)
{
    std::string line = Quote(program);
    for (const std::string& arg : args) {
        line += " " + Quote(arg);
    }
    HANDLE out = OpenForChild(outFile, true);
    HANDLE err = OpenForChild(errFile, true);
    HANDLE in = OpenForChild("NUL", false);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // The checks run first, so no process is created when an output file cannot be opened. Handle
    // inheritance must be TRUE for the three standard handles to reach the child.
    BOOL started = out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
                   CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  dir.c_str(), &startup, &process);
    // The child holds its own inherited copies by now, so the parent's are closed whether or not
    // the start succeeded.
    for (HANDLE handle : {out, err, in}) {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
    if (!started) {
        return false;
    }
    CloseHandle(process.hThread);
    // The open process handle is kept in id_, where -1 means that there is no process; Wait and
    // Kill close it.
    id_ = reinterpret_cast<std::intptr_t>(process.hProcess);
    return true;
}

// Gives nullopt both on a timeout, when the handle is kept and the caller may wait again, and when
// there is no process. A successful wait closes the handle, so the exit code can be fetched once.
std::optional<int> Process::Wait(int timeoutMs)
{
    if (id_ == -1) {
        return std::nullopt;
    }
    HANDLE process = reinterpret_cast<HANDLE>(id_);
    if (WaitForSingleObject(process, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    id_ = -1;
    return static_cast<int>(code);
}

// Does nothing after a successful Wait, which makes the destructor's call harmless then.
// TerminateProcess returns before the process is gone, hence the wait of up to five seconds.
void Process::Kill()
{
    if (id_ != -1) {
        HANDLE process = reinterpret_cast<HANDLE>(id_);
        TerminateProcess(process, 1000);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
        id_ = -1;
    }
}

std::string NativePath(const std::string& path)
{
    if (path.empty() || path[0] != '/') {
        return path;
    }
    // "/tmp/a" becomes "Z:\tmp\a"; a path without a leading slash was returned unchanged above.
    std::string native = "Z:" + path;
    for (char& c : native) {
        if (c == '/') {
            c = '\\';
        }
    }
    return native;
}

void SetEnvironment(const std::string& name, const std::string& value)
{
    // Sets both the C runtime's environment, which getenv reads, and the process's Win32 block. An
    // empty value removes the variable from both.
    _putenv_s(name.c_str(), value.c_str());
    SetEnvironmentVariableA(name.c_str(), value.empty() ? nullptr : value.c_str());
}

} // namespace kov::runners::test
