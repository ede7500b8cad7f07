// The runners' operating-system services on POSIX: files, directories, signals, the terminal
// and starting a child with fork and execv.
#include "runners/platform.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace kov::runners {

namespace {

volatile std::sig_atomic_t gAbortSignal = 0;
bool gAbortKey = false;

// The terminal state saved while the keyboard is watched.
bool gWatching = false;
termios gSavedTerminal{};
bool gPendingEscape = false;

extern "C" void OnAbortSignal(int signal)
{
    gAbortSignal = signal;
}

std::string ErrorText(int error)
{
    return std::strerror(error);
}

// Writes all of data to fd, retrying after interruptions; gives up on any other error.
void WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

// Moves fd above the standard handles (which are only free when the runner was started
// without them), so that attaching one handle in the child never overwrites another.
int AboveStandardHandles(int fd)
{
    if (fd < 0 || fd > 2) {
        return fd;
    }
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

// Creates or truncates name for writing; the descriptor is not inherited by children.
int CreateOutput(const std::string& name)
{
    return AboveStandardHandles(
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

// A pipe whose ends are not inherited and lie above the standard handles.
bool MakePipe(int ends[2])
{
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    ends[0] = AboveStandardHandles(ends[0]);
    ends[1] = AboveStandardHandles(ends[1]);
    return ends[0] >= 0 && ends[1] >= 0;
}

// One stream copied from a child's pipe into its file and onto the runner's own stream.
struct Pump
{
    int pipeRead = -1;
    int file = -1;
    int screen = -1;
};

// Copies what is waiting in pump's pipe; false once the pipe is at its end.
bool PumpOnce(Pump& pump)
{
    char buffer[4096];
    ssize_t got = ::read(pump.pipeRead, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
        return true;
    }
    if (got <= 0) {
        return false;
    }
    WriteAll(pump.file, buffer, static_cast<std::size_t>(got));
    WriteAll(pump.screen, buffer, static_cast<std::size_t>(got));
    return true;
}

// Copies the child's output until every pipe has ended or the child has ended and the pipes
// hold nothing more (a background grandchild may keep a pipe open).
void PumpUntilEnd(Pump* pumps, int count, pid_t child, int& status, bool& reaped)
{
    int open = count;
    while (open > 0) {
        pollfd fds[2];
        for (int i = 0; i < count; ++i) {
            fds[i] = {pumps[i].pipeRead, POLLIN, 0};
        }
        int ready = ::poll(fds, static_cast<nfds_t>(count), 100);
        if (ready > 0) {
            for (int i = 0; i < count; ++i) {
                if (pumps[i].pipeRead >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) &&
                    !PumpOnce(pumps[i])) {
                    ::close(pumps[i].pipeRead);
                    pumps[i].pipeRead = -1;
                    --open;
                }
            }
            continue;
        }
        if (!reaped && ::waitpid(child, &status, WNOHANG) == child) {
            reaped = true;
        }
        if (reaped && ready <= 0) {
            break;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (pumps[i].pipeRead >= 0) {
            ::close(pumps[i].pipeRead);
        }
    }
}

// The part of the child after fork: attaches its output and replaces itself with the program.
// Only async-signal-safe calls are made here.
[[noreturn]] void ExecChild(const char* program, char** argv, int out, int err, int report)
{
    struct sigaction action
    {};
    action.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &action, nullptr);
    if ((out >= 0 && ::dup2(out, 1) < 0) || (err >= 0 && ::dup2(err, 2) < 0)) {
        int error = errno;
        WriteAll(report, reinterpret_cast<const char*>(&error), sizeof error);
        ::_exit(127);
    }
    ::execv(program, argv);
    int error = errno;
    WriteAll(report, reinterpret_cast<const char*>(&error), sizeof error);
    ::_exit(127);
}

} // namespace

bool CreateChildOutput(const std::string& name, OsHandle& handle, std::string& failure)
{
    int fd = CreateOutput(name);
    if (fd < 0) {
        failure = "cannot create " + name + ": " + ErrorText(errno);
        return false;
    }
    handle = fd;
    return true;
}

void CloseChildOutputs(ChildOutputs& outputs)
{
    if (outputs.out != kNoHandle) {
        ::close(static_cast<int>(outputs.out));
    }
    if (outputs.err != kNoHandle) {
        ::close(static_cast<int>(outputs.err));
    }
    outputs = ChildOutputs{};
}

ChildExit RunChild(const CommandParts& parts, const ChildOutputs& outputs, bool echo)
{
    ChildExit exit;
    std::vector<std::string> arguments = SplitParameters(parts.parameters);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(parts.program.c_str()));
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    // What the child's handles 1 and 2 become; -1 leaves the runner's own.
    int childOut = outputs.out != kNoHandle ? static_cast<int>(outputs.out) : -1;
    int childErr = outputs.err != kNoHandle ? static_cast<int>(outputs.err) : -1;
    Pump pumps[2];
    int pumpCount = 0;
    int pipeWrites[2] = {-1, -1};
    auto addPump = [&](int& childEnd, int file, int screen) {
        int ends[2];
        if (!MakePipe(ends)) {
            return; // without a pipe the output still reaches its file, only not the screen
        }
        pumps[pumpCount] = {ends[0], file, screen};
        pipeWrites[pumpCount] = ends[1];
        ++pumpCount;
        childEnd = ends[1];
    };
    if (echo && childOut >= 0) {
        addPump(childOut, childOut, 1);
    }
    if (echo && childErr >= 0) {
        addPump(childErr, childErr, 2);
    }
    if (outputs.errIsOut) {
        childErr = 1; // after handle 1 has been attached, handle 2 becomes a copy of it
    }

    int report[2];
    if (!MakePipe(report)) {
        exit.failure = ErrorText(errno);
        for (int i = 0; i < pumpCount; ++i) {
            ::close(pumps[i].pipeRead);
            ::close(pipeWrites[i]);
        }
        return exit;
    }
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ExecChild(parts.program.c_str(), argv.data(), childOut, childErr, report[1]);
    }
    int forkError = errno;
    ::close(report[1]);
    for (int i = 0; i < pumpCount; ++i) {
        ::close(pipeWrites[i]);
    }
    if (child < 0) {
        ::close(report[0]);
        for (int i = 0; i < pumpCount; ++i) {
            ::close(pumps[i].pipeRead);
        }
        exit.failure = ErrorText(forkError);
        return exit;
    }

    // The report pipe closes at a successful exec and carries errno when it failed.
    int childError = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);

    int status = 0;
    bool reaped = false;
    if (got == static_cast<ssize_t>(sizeof childError)) {
        for (int i = 0; i < pumpCount; ++i) {
            ::close(pumps[i].pipeRead);
        }
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        exit.failure = ErrorText(childError);
        return exit;
    }
    PumpUntilEnd(pumps, pumpCount, child, status, reaped);
    while (!reaped) {
        pid_t done = ::waitpid(child, &status, 0);
        reaped = done == child || (done < 0 && errno != EINTR);
    }
    exit.started = true;
    if (WIFSIGNALED(status)) {
        exit.signal = WTERMSIG(status);
    } else if (WIFEXITED(status)) {
        exit.status = WEXITSTATUS(status);
    }
    return exit;
}

std::string CurrentDirectory()
{
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            buffer.resize(std::strlen(buffer.c_str()));
            return buffer;
        }
        if (errno != ERANGE) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool ChangeDirectory(const std::string& path, std::string& failure)
{
    if (::chdir(path.c_str()) == 0) {
        return true;
    }
    failure = ErrorText(errno);
    return false;
}

bool IsPathSeparator(char c)
{
    return c == '/';
}

void InstallAbortHandlers()
{
    struct sigaction action
    {};
    action.sa_handler = OnAbortSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in progress returns so that the abort is seen at once.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
    // Echoing to a reader that went away must not end the runner before its exit action.
    action.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &action, nullptr);
}

bool AbortRequested()
{
    return gAbortSignal != 0 || gAbortKey;
}

void StartKeyboardWatch()
{
    // Only a terminal in the foreground is read: a background reader would be stopped.
    if (gWatching || !::isatty(0) || ::tcgetpgrp(0) != ::getpgrp() ||
        ::tcgetattr(0, &gSavedTerminal) != 0) {
        return;
    }
    termios raw = gSavedTerminal;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(0, TCSANOW, &raw) == 0) {
        gWatching = true;
        gPendingEscape = false;
    }
}

void StopKeyboardWatch()
{
    if (gWatching) {
        ::tcsetattr(0, TCSANOW, &gSavedTerminal);
        gWatching = false;
    }
}

bool WaitForAbort(int milliseconds)
{
    if (!gWatching) {
        timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
        ::nanosleep(&pause, nullptr);
        return AbortRequested();
    }
    pollfd input{0, POLLIN, 0};
    if (::poll(&input, 1, milliseconds) > 0) {
        unsigned char keys[64];
        ssize_t got = ::read(0, keys, sizeof keys);
        if (got <= 0) {
            // The terminal has gone: go on waiting for the go file without it.
            StopKeyboardWatch();
        }
        // Alt+X arrives as ESC followed by "x" (or as "x" with the eighth bit set).
        for (ssize_t i = 0; i < got; ++i) {
            unsigned char key = keys[i];
            if ((gPendingEscape && (key == 'x' || key == 'X')) || key == 0xF8 || key == 0xD8) {
                gAbortKey = true;
            }
            gPendingEscape = key == 0x1B;
        }
    }
    return AbortRequested();
}

} // namespace kov::runners
