// The runners' operating-system services on Win32: files, directories, the console and
// starting a child with CreateProcess.
#include "runners/platform.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

namespace kov::runners {

namespace {

std::atomic<bool> gAbortSignal{false};
bool gAbortKey = false;
bool gWatching = false;

HANDLE AsHandle(OsHandle handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// The system's text for error, without its line end.
std::string ErrorText(DWORD error)
{
    char buffer[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, buffer, sizeof buffer, nullptr);
    std::string text(buffer, length);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    if (text.empty()) {
        text = "error " + std::to_string(error);
    }
    return text;
}

BOOL WINAPI OnConsoleControl(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        gAbortSignal = true;
        return TRUE;
    default:
        return FALSE;
    }
}

// Creates or truncates name for writing; other openers may share it, children do not get it.
HANDLE CreateOutput(const std::string& name)
{
    return CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// An inheritable copy of handle for a child, or nullptr; the caller closes it.
HANDLE Inheritable(HANDLE handle)
{
    HANDLE copy = nullptr;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
        return nullptr;
    }
    return copy;
}

// Writes all of data to handle; gives up at the first error.
void WriteAll(HANDLE handle, const char* data, DWORD size)
{
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(handle, data, size, &written, nullptr) || written == 0) {
            return;
        }
        data += written;
        size -= written;
    }
}

// One stream copied from a child's pipe into its file and onto the runner's own stream.
struct Pump
{
    HANDLE pipeRead = nullptr; // nullptr once the pipe has ended
    HANDLE file = nullptr;
    HANDLE screen = nullptr;
};

// Copies what is waiting in pump's pipe without blocking; true when something was copied.
bool PumpAvailable(Pump& pump)
{
    DWORD waiting = 0;
    if (!PeekNamedPipe(pump.pipeRead, nullptr, 0, nullptr, &waiting, nullptr)) {
        CloseHandle(pump.pipeRead); // every writer has gone
        pump.pipeRead = nullptr;
        return false;
    }
    if (waiting == 0) {
        return false;
    }
    char buffer[4096];
    DWORD got = 0;
    if (!ReadFile(pump.pipeRead, buffer, waiting < sizeof buffer ? waiting : sizeof buffer, &got,
                  nullptr) ||
        got == 0) {
        return false;
    }
    WriteAll(pump.file, buffer, got);
    WriteAll(pump.screen, buffer, got);
    return true;
}

// Copies the child's output until every pipe has ended, or the child has ended and the pipes
// hold nothing more (a background grandchild may keep a pipe open). Sleeps while nothing comes.
void PumpUntilEnd(std::vector<Pump>& pumps, HANDLE process)
{
    bool childEnded = process == nullptr;
    for (;;) {
        bool moved = false;
        bool open = false;
        for (Pump& pump : pumps) {
            if (pump.pipeRead != nullptr) {
                moved = PumpAvailable(pump) || moved;
                open = open || pump.pipeRead != nullptr;
            }
        }
        if (!open || (!moved && childEnded)) {
            break;
        }
        if (!moved) {
            childEnded = WaitForSingleObject(process, 20) == WAIT_OBJECT_0;
        }
    }
    for (Pump& pump : pumps) {
        if (pump.pipeRead != nullptr) {
            CloseHandle(pump.pipeRead);
        }
    }
}

// The handles a child is given, closed when the start is over.
struct ChildHandles
{
    HANDLE in = nullptr;
    HANDLE out = nullptr;
    HANDLE err = nullptr;

    ChildHandles() = default;
    ChildHandles(const ChildHandles&) = delete;
    ChildHandles& operator=(const ChildHandles&) = delete;
    ~ChildHandles() { Close(); }

    void Close()
    {
        for (HANDLE* handle : {&in, &out, &err}) {
            if (*handle != nullptr) {
                CloseHandle(*handle);
                *handle = nullptr;
            }
        }
    }
};

} // namespace

bool CreateChildOutput(const std::string& name, OsHandle& handle, std::string& failure)
{
    HANDLE file = CreateOutput(name);
    if (file == INVALID_HANDLE_VALUE) {
        failure = "cannot create " + name + ": " + ErrorText(GetLastError());
        return false;
    }
    handle = reinterpret_cast<OsHandle>(file);
    return true;
}

void CloseChildOutputs(ChildOutputs& outputs)
{
    if (outputs.out != kNoHandle) {
        CloseHandle(AsHandle(outputs.out));
    }
    if (outputs.err != kNoHandle) {
        CloseHandle(AsHandle(outputs.err));
    }
    outputs = ChildOutputs{};
}

ChildExit RunChild(const CommandParts& parts, const ChildOutputs& outputs, bool echo)
{
    ChildExit exit;
    std::string line = JoinCommandLine(parts.program, parts.parameters);
    std::vector<char> commandLine(line.begin(), line.end());
    commandLine.push_back('\0');

    HANDLE ownOut = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE ownErr = GetStdHandle(STD_ERROR_HANDLE);
    HANDLE fileOut = outputs.out != kNoHandle ? AsHandle(outputs.out) : nullptr;
    HANDLE fileErr = outputs.err != kNoHandle ? AsHandle(outputs.err) : nullptr;
    bool redirected = fileOut != nullptr || fileErr != nullptr || outputs.errIsOut;

    ChildHandles child;
    std::vector<Pump> pumps;
    // Gives the child the write end of a pipe whose other end copies into file and screen.
    auto piped = [&](HANDLE file, HANDLE screen) -> HANDLE {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE pipeRead = nullptr;
        HANDLE pipeWrite = nullptr;
        if (!CreatePipe(&pipeRead, &pipeWrite, &inherit, 0)) {
            return Inheritable(file); // the output still reaches its file, only not the screen
        }
        SetHandleInformation(pipeRead, HANDLE_FLAG_INHERIT, 0);
        pumps.push_back({pipeRead, file, screen});
        return pipeWrite;
    };
    if (redirected) {
        child.in = Inheritable(GetStdHandle(STD_INPUT_HANDLE));
        child.out = fileOut == nullptr ? Inheritable(ownOut)
                    : echo             ? piped(fileOut, ownOut)
                                       : Inheritable(fileOut);
        if (outputs.errIsOut) {
            child.err = Inheritable(child.out);
        } else {
            child.err = fileErr == nullptr ? Inheritable(ownErr)
                        : echo             ? piped(fileErr, ownErr)
                                           : Inheritable(fileErr);
        }
    }

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (redirected) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = child.in;
        startup.hStdOutput = child.out;
        startup.hStdError = child.err;
    }
    PROCESS_INFORMATION process{};
    // The program is named exactly as written: no search path, no extension added.
    BOOL started = CreateProcessA(parts.program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                  0, nullptr, nullptr, &startup, &process);
    DWORD startError = GetLastError();
    // The pipes end when the child's copies of their write ends are gone.
    child.Close();
    if (started) {
        CloseHandle(process.hThread);
        PumpUntilEnd(pumps, process.hProcess);
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hProcess);
        exit.started = true;
        exit.status = static_cast<int>(code);
    } else {
        exit.failure = ErrorText(startError);
        PumpUntilEnd(pumps, nullptr);
    }
    return exit;
}

std::string CurrentDirectory()
{
    DWORD size = GetCurrentDirectoryA(0, nullptr);
    std::string path(size, '\0');
    DWORD length = GetCurrentDirectoryA(size, path.data());
    if (length == 0 || length >= size) {
        return {};
    }
    path.resize(length);
    return path;
}

bool ChangeDirectory(const std::string& path, std::string& failure)
{
    if (SetCurrentDirectoryA(path.c_str())) {
        return true;
    }
    failure = ErrorText(GetLastError());
    return false;
}

bool IsPathSeparator(char c)
{
    return c == '\\' || c == '/' || c == ':';
}

void InstallAbortHandlers()
{
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool AbortRequested()
{
    return gAbortSignal || gAbortKey;
}

void StartKeyboardWatch()
{
    DWORD mode = 0;
    gWatching = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

void StopKeyboardWatch()
{
    gWatching = false;
}

bool WaitForAbort(int milliseconds)
{
    if (!gWatching) {
        Sleep(static_cast<DWORD>(milliseconds));
        return AbortRequested();
    }
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (WaitForSingleObject(input, static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0) {
        return AbortRequested();
    }
    // Every waiting event is taken, so that the next wait sleeps again.
    INPUT_RECORD events[32];
    DWORD got = 0;
    if (!ReadConsoleInputA(input, events, 32, &got)) {
        gWatching = false;
        return AbortRequested();
    }
    for (DWORD i = 0; i < got; ++i) {
        const KEY_EVENT_RECORD& key = events[i].Event.KeyEvent;
        bool alt = (key.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
        if (events[i].EventType == KEY_EVENT && key.bKeyDown && alt &&
            (key.wVirtualKeyCode == 'X' || key.wVirtualScanCode == 0x2D)) {
            gAbortKey = true;
        }
    }
    return AbortRequested();
}

} // namespace kov::runners
