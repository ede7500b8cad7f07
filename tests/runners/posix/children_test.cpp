// The runners on POSIX with the system's own programs as children, a child ended by a signal,
// the abort key on a terminal and the abort signals.
#include "tests/runners/runner_fixture.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace kov::runners::test {

namespace {

class PosixRunners : public RunnerFixture, public ::testing::WithParamInterface<Runner>
{
protected:
    Runner runner() const { return GetParam(); }
    bool shuttle() const { return GetParam() == Runner::Shuttle; }
};

std::string RunnerName(const ::testing::TestParamInfo<Runner>& info)
{
    return info.param == Runner::Shuttle ? "shuttle" : "ferry";
}

TEST_P(PosixRunners, SystemProgramsAndSignals)
{
    struct Case
    {
        std::string command;
        int shuttleCode;
        int ferryCode;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"/bin/true", 0, 0, ""},
        {"/bin/false", 1, 1, ""},
        {"/bin/sh -c \"echo one two; echo three >&2; exit 4\"", 4, 4, "one two\nthree\n"},
        // No shell sees the command: its characters reach the program as they are.
        {"/bin/echo a;b $HOME `x` >f", 0, 0, "a;b $HOME `x` >f\n"},
        // The program name is used as written, without a search path.
        {"true", -1, -1, ""},
        {"/bin/sh -c \"kill -KILL $$\"", 256 + SIGKILL, 128 + SIGKILL, ""},
        {ChildPath() + " out=before signal=15", 256 + SIGTERM, 128 + SIGTERM, "before\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        WriteCommands("cmd.txt", {"/C=" + c.command, "/O=out.txt", "/E=out.txt"});
        Ended ended = RunToEnd(runner(), {"cmd.txt", "result.txt"});
        EXPECT_EQ(ended.exitCode, 0);
        EXPECT_EQ(Read("result.txt"),
                  "/RETURN_CODE=" + std::to_string(shuttle() ? c.shuttleCode : c.ferryCode) + "\n");
        EXPECT_EQ(Read("out.txt"), c.out);
    }
}

// A terminating signal while waiting for the go file ends the runner through its exit action.
TEST_P(PosixRunners, SignalWhileWaitingRunsTheExitAction)
{
    std::unique_ptr<Process> process = Start(runner(), {"cmd.txt", "result.txt", "go"});
    ASSERT_TRUE(WaitUntil([&] { return Exists(MarkerName(runner())); }));
    ::kill(static_cast<pid_t>(process->Id()), SIGTERM);
    EXPECT_EQ(Finish(*process).exitCode, 1);
    EXPECT_FALSE(Exists(MarkerName(runner())));
}

// Alt+X (ESC x) typed on the runner's terminal while it waits ends it with 1; other keys do
// not, and the terminal is left as it was found.
TEST_P(PosixRunners, AltXOnTheTerminalAborts)
{
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    std::string slaveName = ::ptsname(master);
    int slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(slave, &before), 0);

    std::string program = RunnerPath(runner());
    std::string dir = dir_.string();
    std::vector<std::string> args = {program, "cmd.txt", "result.txt", "go"};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int err = ::open(Path("runner.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    pid_t pid = ::fork();
    if (pid == 0) {
        // A new session whose controlling terminal is the pty, with the runner in front.
        ::setsid();
        int terminal = ::open(slaveName.c_str(), O_RDWR);
        if (terminal < 0 || ::chdir(dir.c_str()) != 0) {
            ::_exit(126);
        }
        ::dup2(terminal, 0);
        ::dup2(terminal, 1);
        ::dup2(err, 2);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(err);
    ASSERT_GT(pid, 0);
    auto waitEnd = [&](int timeoutMs) -> int {
        int status = 0;
        bool ended = WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, timeoutMs);
        return !ended ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
    };

    ASSERT_TRUE(WaitUntil([&] { return Exists(MarkerName(runner())); }));
    // Let the runner take the terminal over before typing.
    EXPECT_TRUE(WaitUntil([&] {
        termios now{};
        return ::tcgetattr(slave, &now) == 0 && (now.c_lflag & ICANON) == 0;
    }));
    ASSERT_EQ(::write(master, "x\x1b", 2), 2);
    EXPECT_EQ(waitEnd(1500), -1) << "x and a lone ESC must not abort";
    ASSERT_EQ(::write(master, "\x1bx", 2), 2);
    int code = waitEnd(20000);
    if (code == -1) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(Exists(MarkerName(runner())));
    termios after{};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), before.c_lflag & (ICANON | ECHO));
    ::close(slave);
    ::close(master);
}

INSTANTIATE_TEST_SUITE_P(Runners, PosixRunners, ::testing::Values(Runner::Shuttle, Runner::Ferry),
                         RunnerName);

} // namespace

} // namespace kov::runners::test
