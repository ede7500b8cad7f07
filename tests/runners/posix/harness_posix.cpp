// Starting and waiting for test programs on POSIX.
#include "tests/runners/runner_harness.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kov::runners::test {

// A child still running when its object goes away is killed and reaped, so a test that stops early
// leaves no stray process behind.
Process::~Process()
{
    Kill();
}

// The files are opened before the fork, so relative output names resolve against the caller's
// directory, not dir. A true result only means the fork worked: a failed setup or exec shows up
// later as exit code 126 or 127 from Wait.
bool Process::Start(const std::string& program, const std::vector<std::string>& args,
                    const std::string& dir, const std::string& outFile, const std::string& errFile)
{
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers borrow from the strings in all, which must not change until execv has run.
    for (std::string& arg : all) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || err < 0 || in < 0) {
        return false;
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0) {
            ::_exit(126);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out);
    ::close(err);
    ::close(in);
    id_ = pid;
    return pid > 0;
}

// Polls without blocking, at least once even with a timeout of 0. A child ended by SIGKILL (9)
// gives 1009, outside the exit codes 0 to 255. After a timeout id_ stays set, so the caller can
// wait again or call Kill.
std::optional<int> Process::Wait(int timeoutMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (id_ > 0) {
        int status = 0;
        pid_t done = ::waitpid(static_cast<pid_t>(id_), &status, WNOHANG);
        if (done == id_) {
            id_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() > end) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

void Process::Kill()
{
    // The guard matters because kill with 0 or -1 would signal a whole group of processes.
    if (id_ > 0) {
        ::kill(static_cast<pid_t>(id_), SIGKILL);
        ::waitpid(static_cast<pid_t>(id_), nullptr, 0);
        id_ = -1;
    }
}

std::string NativePath(const std::string& path)
{
    return path;
}

void SetEnvironment(const std::string& name, const std::string& value)
{
    if (value.empty()) {
        ::unsetenv(name.c_str());
    } else {
        ::setenv(name.c_str(), value.c_str(), 1);
    }
}

} // namespace kov::runners::test
