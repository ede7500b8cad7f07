// The runners on Win32 with the system's command interpreter as the child.
#include "tests/runners/runner_fixture.h"

#include <windows.h>

#include <cstdlib>

namespace kov::runners::test {

namespace {

// Runs the two runners against real children and checks the child's exit code in the result file,
// along with captured output, the runner's own exit code and its error text. Most tests write a
// command file, call RunToEnd and read the files back. The console test starts the runner itself
// with CreateProcessA instead, because it needs the process id to attach to the runner's console
// and feed it key events.
class Win32Runners : public RunnerFixture, public ::testing::WithParamInterface<Runner>
{
protected:
    Runner runner() const { return GetParam(); }
};

std::string RunnerName(const ::testing::TestParamInfo<Runner>& info)
{
    return info.param == Runner::Shuttle ? "shuttle" : "ferry";
}

TEST_P(Win32Runners, CommandInterpreterAsChild)
{
    const char* comspec = std::getenv("COMSPEC");
    ASSERT_NE(comspec, nullptr);
    // No blank stands before the ampersand, since echo would print it and out.txt would no longer
    // match. The interpreter runs both halves, so the 7 comes from the exit after the echo.
    WriteCommands("cmd.txt", {std::string("/C=") + comspec + " /c echo via-cmd& exit 7",
                              "/O=out.txt", "/E=out.txt"});
    Ended ended = RunToEnd(runner(), {"cmd.txt", "result.txt"});
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_EQ(Read("result.txt"), "/RETURN_CODE=7\n");
    EXPECT_EQ(Read("out.txt"), "via-cmd\n");

    // The program name is used as written: "cmd" without its extension is not found.
    WriteCommands("cmd.txt", {"/C=cmd /c exit 3"});
    ended = RunToEnd(runner(), {"cmd.txt", "result.txt"});
    // A child that could not be started is recorded as -1, and the reason goes to the runner's
    // error text.
    EXPECT_EQ(Read("result.txt"), "/RETURN_CODE=-1\n");
    EXPECT_NE(ended.err.find("cannot start cmd"), std::string::npos) << ended.err;
}

TEST_P(Win32Runners, ExitCodesAreSigned)
{
    // Win32 exit codes are unsigned 32-bit values: -2 comes back as 4294967294 and has to be
    // written as -2 again.
    WriteCommands("cmd.txt", {"/C=" + ChildPath() + " exit=-2"});
    RunToEnd(runner(), {"cmd.txt", "result.txt"});
    EXPECT_EQ(Read("result.txt"), "/RETURN_CODE=-2\n");
}

TEST_F(RunnerFixture, FerryStartsComspec)
{
    WriteCommands("cmd.txt", {"/C=%COMSPEC /c exit 9"});
    Ended ended = RunToEnd(Runner::Ferry, {"cmd.txt", "result.txt"});
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_EQ(Read("result.txt"), "/RETURN_CODE=9\n");
}

// A key event for the console input: key down with the given virtual key, scan code and state.
INPUT_RECORD KeyDown(WORD virtualKey, WORD scanCode, DWORD state)
{
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = TRUE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
    record.Event.KeyEvent.wVirtualScanCode = scanCode;
    record.Event.KeyEvent.dwControlKeyState = state;
    return record;
}

// Alt+X on the runner's console while it waits ends it with 1; X alone does not.
TEST_P(Win32Runners, AltXOnTheConsoleAborts)
{
    // CreateProcessA may modify the command line, so it gets a writable string; the quotes keep a
    // runner path with blanks in one argument.
    std::string line = "\"" + RunnerPath(runner()) + "\" cmd.txt result.txt go";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(RunnerPath(runner()).c_str(), line.data(), nullptr, nullptr, FALSE,
                               CREATE_NEW_CONSOLE, nullptr, dir_.string().c_str(), &startup,
                               &process));
    CloseHandle(process.hThread);
    auto ended = [&](DWORD ms) { return WaitForSingleObject(process.hProcess, ms) == 0; };
    // The marker shows that the runner is up, so the keys are not sent before it can read them.
    ASSERT_TRUE(WaitUntil([&] { return Exists(MarkerName(runner())); }));

    // A process can be attached to one console at a time, so the test gives up its own before
    // attaching to the runner's.
    FreeConsole();
    ASSERT_TRUE(AttachConsole(process.dwProcessId));
    // CONIN$ names the input buffer of the attached console, even when standard input is
    // redirected.
    HANDLE input =
        CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(input, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    INPUT_RECORD plain = KeyDown('X', 0x2D, 0);
    EXPECT_TRUE(WriteConsoleInputA(input, &plain, 1, &written));
    EXPECT_FALSE(ended(1500)) << "X without Alt must not abort";
    INPUT_RECORD altX = KeyDown('X', 0x2D, LEFT_ALT_PRESSED);
    EXPECT_TRUE(WriteConsoleInputA(input, &altX, 1, &written));
    // Kept in a variable rather than asserted here, so that the cleanup below runs even when the
    // runner did not end.
    bool aborted = ended(20000);
    CloseHandle(input);
    FreeConsole();
    if (!aborted) {
        // A runner killed here reports 1000, which cannot be mistaken for the expected 1.
        TerminateProcess(process.hProcess, 1000);
        WaitForSingleObject(process.hProcess, 5000);
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    EXPECT_TRUE(aborted);
    EXPECT_EQ(code, 1u);
    EXPECT_FALSE(Exists(MarkerName(runner())));
}

INSTANTIATE_TEST_SUITE_P(Runners, Win32Runners, ::testing::Values(Runner::Shuttle, Runner::Ferry),
                         RunnerName);

} // namespace

} // namespace kov::runners::test
