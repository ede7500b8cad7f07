// The runners as programs: real runs of shuttle and ferry on command files, with the test's
// child program as the command.
#include "tests/runners/runner_fixture.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/types.h>
#endif

namespace kov::runners::test {

namespace {

class BothRunners : public RunnerFixture, public ::testing::WithParamInterface<Runner>
{
protected:
    Runner runner() const { return GetParam(); }
    // The command line that runs the child program with actions.
    static std::string Child(const std::string& actions) { return ChildPath() + " " + actions; }
};

std::string RunnerName(const ::testing::TestParamInfo<Runner>& info)
{
    return info.param == Runner::Shuttle ? "shuttle" : "ferry";
}

TEST_P(BothRunners, SingleCommandRedirectsAndReports)
{
    WriteCommands("cmd.txt", {"/C=" + Child("out=hello err=oops exit=3"), "/O=out.txt",
                              "/E=err.txt", "/S=status.txt"});
    Ended ended = RunToEnd(runner(), {"cmd.txt", "result.txt"});
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_EQ(Read("result.txt"), "/RETURN_CODE=3\n");
    EXPECT_EQ(Read("out.txt"), "hello\n");
    EXPECT_EQ(Read("err.txt"), "oops\n");
    EXPECT_EQ(Read("status.txt"), "/COMPLETE=0\n");
    EXPECT_FALSE(Exists(MarkerName(runner()))) << "no marker without a go file";
}

TEST_P(BothRunners, EqualOutputNamesShareOneFile)
{
    WriteCommands("cmd.txt",
                  {"/C=" + Child("out=one err=two out=three"), "/O=both.txt", "/E=both.txt"});
    Ended ended = RunToEnd(runner(), {"cmd.txt", "result.txt"});
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_EQ(Read("both.txt"), "one\ntwo\nthree\n");
    EXPECT_EQ(Read("result.txt"), "/RETURN_CODE=0\n");
}

TEST_P(BothRunners, OnlyStandardErrorRedirected)
{
    WriteCommands("cmd.txt", {"/C=" + Child("out=shown err=kept"), "/E=err.txt"});
    Ended ended = RunToEnd(runner(), {"cmd.txt", "result.txt"});
    EXPECT_EQ(Read("err.txt"), "kept\n");
    EXPECT_NE(ended.out.find("shown"), std::string::npos) << "standard output stays the runner's";
}

// Ignored lines (no slash, lower-case key, too short, no "=" third, unknown key), the last of
// two C lines, and lines ended by CR LF.
TEST_P(BothRunners, LineRulesAndTheLastCommandWins)
{
    WriteCommands("cmd.txt",
                  {"C=" + Child("exit=11"), "/c=" + Child("exit=12"), "/C",
                   "/C:" + Child("exit=13"), "", "/X=" + Child("exit=14"), "/C=" + Child("exit=5"),
                   "/O=first.txt", "/C=" + Child("out=last exit=7"), "/O=out.txt"},
                  "\r\n");
    Ended ended = RunToEnd(runner(), {"cmd.txt", "result.txt"});
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_EQ(Read("result.txt"), "/RETURN_CODE=7\n");
    EXPECT_EQ(Read("out.txt"), "last\n");
    EXPECT_FALSE(Exists("first.txt"));
}

// Values are cut to their key's length: 128 for a file name, 255 for the command.
TEST_P(BothRunners, ValuesAreCutToTheirLength)
{
    std::string longName(200, 'n');
    std::string command = Child("show ");
    std::string argument(300 - command.size(), 'a');
    WriteCommands("cmd.txt", {"/C=" + command + argument, "/O=" + longName});
    Ended ended = RunToEnd(runner(), {"cmd.txt", "result.txt"});
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_FALSE(Exists(longName));
    std::optional<std::string> shown = Read(longName.substr(0, 128));
    ASSERT_TRUE(shown.has_value()) << "the output file name was not cut to 128 characters";
    // ferry also cuts the parameters to 127 characters.
    std::size_t kept = runner() == Runner::Shuttle ? 255 - command.size() : 127 - 5;
    EXPECT_EQ(*shown, "[" + std::string(kept, 'a') + "]\n");
}

TEST_P(BothRunners, QuotesGroupParameters)
{
    WriteCommands("cmd.txt", {"/C=" + Child("show a \"b c\" \"\" d"), "/O=out.txt"});
    RunToEnd(runner(), {"cmd.txt", "result.txt"});
    EXPECT_EQ(Read("out.txt"), "[a][b c][][d]\n");
}

// Output is also shown on the runner's own streams in console mode 2 (shuttle's default),
// never in modes 0 and 1, and never by ferry, which has no R key.
TEST_P(BothRunners, ConsoleModeShowsRedirectedOutput)
{
    struct Case
    {
        std::string modeLine;
        bool shownByShuttle;
    };
    for (const Case& c : {Case{"", true}, Case{"/R=2", true}, Case{"/R=7", true},
                          Case{"/R=0", false}, Case{"/R=1", false}}) {
        SCOPED_TRACE("mode line \"" + c.modeLine + "\"");
        WriteCommands("cmd.txt", {c.modeLine, "/C=" + Child("out=hello err=oops"), "/O=out.txt",
                                  "/E=err.txt"});
        Ended ended = RunToEnd(runner(), {"cmd.txt", "result.txt"});
        bool shown = runner() == Runner::Shuttle && c.shownByShuttle;
        EXPECT_EQ(Read("out.txt"), "hello\n");
        EXPECT_EQ(Read("err.txt"), "oops\n");
        EXPECT_EQ(ended.out, shown ? "hello\n" : "");
        EXPECT_EQ(ended.err, shown ? "oops\n" : "");
    }
}

TEST_P(BothRunners, EmptyResultNameWritesToStandardOutput)
{
    WriteCommands("cmd.txt", {"/C=" + Child("exit=4")});
    Ended ended = RunToEnd(runner(), {"cmd.txt", ""});
    EXPECT_EQ(ended.out, "/RETURN_CODE=4\n");
}

TEST_P(BothRunners, ChildThatCannotBeStarted)
{
    WriteCommands("cmd.txt", {"/C=no-such-program exit=1", "/S=status.txt"});
    Ended ended = RunToEnd(runner(), {"cmd.txt", "result.txt"});
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_EQ(Read("result.txt"), "/RETURN_CODE=-1\n");
    EXPECT_NE(ended.err.find("cannot start no-such-program"), std::string::npos) << ended.err;
    EXPECT_EQ(Read("status.txt"), "/COMPLETE=0\n");
}

// The error lines, each ending the runner with 1 and a status of 1.
TEST_P(BothRunners, ErrorLines)
{
    struct Case
    {
        std::vector<std::string> lines;
        std::string result;
    };
    const std::vector<Case> cases = {
        {{"/O=missing/out.txt"}, "ERROR: Redirection of STDOUT messed up!\n"},
        {{"/O=missing/both.txt", "/E=missing/both.txt"},
         "ERROR: Redirection of STDOUT messed up!\n"},
        {{"/O=out.txt", "/E=missing/err.txt"}, "ERROR: Redirection of STDERR messed up!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result + c.lines.back());
        std::vector<std::string> lines = c.lines;
        lines.push_back("/C=" + Child("out=ran"));
        lines.push_back("/S=status.txt");
        WriteCommands("cmd.txt", lines);
        Ended ended = RunToEnd(runner(), {"cmd.txt", "result.txt"});
        EXPECT_EQ(ended.exitCode, 1);
        EXPECT_EQ(Read("result.txt"), c.result);
        EXPECT_EQ(Read("status.txt"), "/COMPLETE=1\n");
        EXPECT_NE(Read("out.txt").value_or(""), "ran\n") << "the command must not run";
    }
}

TEST_P(BothRunners, MissingCommandFile)
{
    Ended ended = RunToEnd(runner(), {"no-such-file.txt", "result.txt"});
    EXPECT_EQ(ended.exitCode, 1);
    EXPECT_EQ(Read("result.txt"), "ERROR: Command file not valid\n");

    // With a go file, the marker goes when the runner ends on the error.
    std::unique_ptr<Process> process = Start(runner(), {"no-such-file.txt", "result.txt", "go"});
    ASSERT_TRUE(WaitUntil([&] { return Exists(MarkerName(runner())); }));
    EXPECT_EQ(Go("go", "result.txt"), "ERROR: Command file not valid\n");
    EXPECT_EQ(Finish(*process).exitCode, 1);
    EXPECT_FALSE(Exists(MarkerName(runner())));
}

TEST_P(BothRunners, ResultFileThatCannotBeCreated)
{
    WriteCommands("cmd.txt", {"/C=" + Child("out=ran"), "/O=out.txt"});
    Ended ended = RunToEnd(runner(), {"cmd.txt", Path("missing/result.txt")});
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_EQ(Read("out.txt"), "ran\n");
}

TEST_P(BothRunners, KeepWithoutGoFileStillEnds)
{
    WriteCommands("cmd.txt", {"/C=" + Child("exit=2"), "/K=1"});
    Ended ended = RunToEnd(runner(), {"cmd.txt", "result.txt"});
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_EQ(Read("result.txt"), "/RETURN_CODE=2\n");
}

// Several commands, each started by a go file; the marker lives in the go file's directory
// exactly while the runner runs.
TEST_P(BothRunners, ResidentOverSeveralGoFiles)
{
    std::string marker = "gate/" + MarkerName(runner());
    Write("gate/placeholder", "");
    std::unique_ptr<Process> process = Start(runner(), {"cmd.txt", "result.txt", Path("gate/go")});
    ASSERT_TRUE(WaitUntil([&] { return Exists(marker); }));
    EXPECT_FALSE(Exists(MarkerName(runner())));
    for (int i = 1; i <= 3; ++i) {
        // "K=1x" keeps only its first character.
        WriteCommands("cmd.txt",
                      {"/C=" + Child("out=run" + std::to_string(i) + " exit=" + std::to_string(i)),
                       "/O=out.txt", "/K=1x", "/S=status.txt"});
        EXPECT_EQ(Go("gate/go", "result.txt", "status.txt"),
                  "/RETURN_CODE=" + std::to_string(i) + "\n");
        EXPECT_EQ(Read("out.txt"), "run" + std::to_string(i) + "\n");
        EXPECT_EQ(Read("status.txt"), "/COMPLETE=0\n");
        EXPECT_TRUE(Exists(marker));
    }
    // A command without K=1 is the last.
    WriteCommands("cmd.txt", {"/C=" + Child("exit=9"), "/S=status.txt", "/K=0"});
    Remove("status.txt");
    EXPECT_EQ(Go("gate/go", "result.txt"), "/RETURN_CODE=9\n");
    EXPECT_EQ(Finish(*process).exitCode, 0);
    EXPECT_FALSE(Exists(marker));
    EXPECT_EQ(Read("status.txt"), "/COMPLETE=0\n");
}

// "EXIT" ends a resident runner with 1 and an empty result; the status file gets 1 only when
// an S line came before the C line.
TEST_P(BothRunners, ExitCommand)
{
    for (bool statusFirst : {true, false}) {
        SCOPED_TRACE(statusFirst ? "S before EXIT" : "S after EXIT");
        std::unique_ptr<Process> process = Start(runner(), {"cmd.txt", "result.txt", "go"});
        WriteCommands("cmd.txt", {"/C=" + Child("exit=3"), "/K=1", "/S=status.txt"});
        EXPECT_EQ(Go("go", "result.txt", "status.txt"), "/RETURN_CODE=3\n");
        std::vector<std::string> lines = {"/C=EXIT", "/S=status.txt"};
        if (statusFirst) {
            std::swap(lines[0], lines[1]);
        }
        WriteCommands("cmd.txt", lines);
        Remove("status.txt");
        Remove("result.txt");
        Write("go", "");
        EXPECT_EQ(Finish(*process).exitCode, 1);
        EXPECT_FALSE(Exists("go"));
        EXPECT_EQ(Read("result.txt"), "");
        EXPECT_EQ(Read("status.txt"),
                  statusFirst ? std::optional<std::string>("/COMPLETE=1\n") : std::nullopt);
        EXPECT_FALSE(Exists(MarkerName(runner())));
    }
}

// W changes the directory for the command only; output files named relative are opened
// before the change, and a directory that cannot be entered keeps the command from running.
TEST_P(BothRunners, WorkingDirectoryChangeAndReturn)
{
    Write("sub/placeholder", "");
    std::unique_ptr<Process> process = Start(runner(), {"cmd.txt", "result.txt", "go"});
    WriteCommands("cmd.txt", {"/C=" + Child("pwd"), "/O=out.txt", "/W=sub", "/K=1"});
    EXPECT_EQ(Go("go", "result.txt"), "/RETURN_CODE=0\n");
    std::string inSub = Read("out.txt").value_or("");
    EXPECT_FALSE(Exists("sub/out.txt"));

    WriteCommands("cmd.txt", {"/C=" + Child("pwd"), "/O=out.txt", "/W=no-such-dir", "/K=1"});
    EXPECT_EQ(Go("go", "result.txt"), "/RETURN_CODE=-1\n");
    EXPECT_EQ(Read("out.txt"), "");

    WriteCommands("cmd.txt", {"/C=" + Child("pwd"), "/O=out.txt"});
    EXPECT_EQ(Go("go", "result.txt"), "/RETURN_CODE=0\n");
    std::string back = Read("out.txt").value_or("");
    EXPECT_EQ(Finish(*process).exitCode, 0);

    ASSERT_FALSE(back.empty());
    back.pop_back();
    EXPECT_EQ(std::filesystem::equivalent(back, dir_), true) << back;
    ASSERT_FALSE(inSub.empty());
    inSub.pop_back();
    EXPECT_EQ(std::filesystem::equivalent(inSub, dir_ / "sub"), true) << inSub;
}

// Names written in another case find the existing file or directory, as they do on Windows;
// O and E names differing only in case are different to the comparison and so open the same
// file twice, each writing from its start.
TEST_P(BothRunners, NamesAreFoundIgnoringCase)
{
    Write("Sub/placeholder", "");
    Write("result.txt", "old\n");
    WriteCommands("Cmd.txt",
                  {"/C=" + Child("out=aaaaaa err=bb"), "/O=out.txt", "/E=OUT.TXT", "/R=0"});
    EXPECT_EQ(RunToEnd(runner(), {"CMD.TXT", "RESULT.TXT"}).exitCode, 0);
    EXPECT_EQ(Read("result.txt"), "/RETURN_CODE=0\n");
    // Standard error wrote over the start of standard output's line.
    EXPECT_EQ(Read("out.txt").value_or("").substr(0, 4), "bb\na");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Cmd.txt", "Sub", "out.txt", "result.txt",
                                               "runner.err", "runner.out"}));

    // A relative program name is looked up in the working directory.
#ifdef _WIN32
    const std::string kid = "Kid.exe";
#else
    const std::string kid = "Kid";
#endif
    std::filesystem::copy_file(ChildPath(), dir_ / "Sub" / kid);
    std::string upperKid = kid;
    for (char& c : upperKid) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    WriteCommands("Cmd.txt", {"/C=" + upperKid + " pwd", "/O=out.txt", "/W=SUB"});
    std::unique_ptr<Process> process = Start(runner(), {"CMD.TXT", "result.txt", "GO"});
    EXPECT_EQ(Go("go", "result.txt"), "/RETURN_CODE=0\n");
    EXPECT_EQ(Finish(*process).exitCode, 0);
    std::string shown = Read("out.txt").value_or("");
    ASSERT_FALSE(shown.empty());
    shown.pop_back();
    EXPECT_TRUE(std::filesystem::equivalent(shown, dir_ / "Sub")) << shown;
}

// A child that leaves a process behind which still holds its output ends the command: the
// runner does not wait for that process.
TEST_P(BothRunners, BackgroundGrandchildDoesNotHoldTheRunner)
{
    WriteCommands("cmd.txt",
                  {"/C=" + Child("spawn=sleep=20000 out=parent-done"), "/O=out.txt", "/E=out.txt"});
    std::unique_ptr<Process> process = Start(runner(), {"cmd.txt", "result.txt"});
    std::optional<int> code = process->Wait(10000);
    std::string out = Read("out.txt").value_or("");
#ifndef _WIN32
    long grandchild = std::atol(out.c_str() + out.find('=') + 1);
    if (grandchild > 0) {
        ::kill(static_cast<pid_t>(grandchild), SIGKILL);
    }
#endif
    ASSERT_TRUE(code.has_value()) << "the runner waited for the background process";
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(Read("result.txt"), "/RETURN_CODE=0\n");
    EXPECT_NE(out.find("parent-done\n"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Runners, BothRunners, ::testing::Values(Runner::Shuttle, Runner::Ferry),
                         RunnerName);

// ferry runs the command interpreter named by COMSPEC in place of "%COMSPEC"; shuttle does not.
TEST_F(RunnerFixture, FerryRewritesComspec)
{
    const char* saved = std::getenv("COMSPEC");
    std::string original = saved != nullptr ? saved : "";
    SetEnvironment("COMSPEC", ChildPath());
    WriteCommands("cmd.txt", {"/C=ignored%COMSPEC out=through-comspec exit=6", "/O=out.txt"});
    Ended ferry = RunToEnd(Runner::Ferry, {"cmd.txt", "result.txt"});
    EXPECT_EQ(Read("result.txt"), "/RETURN_CODE=6\n");
    EXPECT_EQ(Read("out.txt"), "through-comspec\n");
    EXPECT_EQ(ferry.exitCode, 0);

    Ended shuttle = RunToEnd(Runner::Shuttle, {"cmd.txt", "result.txt"});
    EXPECT_EQ(Read("result.txt"), "/RETURN_CODE=-1\n");
    EXPECT_EQ(shuttle.exitCode, 0);

    SetEnvironment("COMSPEC", "");
    WriteCommands("cmd.txt", {"/C=%COMSPEC out=x"});
    Ended unset = RunToEnd(Runner::Ferry, {"cmd.txt", "result.txt"});
    EXPECT_EQ(Read("result.txt"), "/RETURN_CODE=-1\n") << "no COMSPEC, no program";
    EXPECT_NE(unset.err.find("the command names no program"), std::string::npos) << unset.err;
    SetEnvironment("COMSPEC", original);
}

} // namespace

} // namespace kov::runners::test
