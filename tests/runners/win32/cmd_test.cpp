// The runners on Win32 with the system's command interpreter as the child.
#include "tests/runners/runner_fixture.h"

#include <cstdlib>

namespace kov::runners::test {

namespace {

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
    WriteCommands("cmd.txt", {std::string("/C=") + comspec + " /c echo via-cmd& exit 7",
                              "/O=out.txt", "/E=out.txt"});
    Ended ended = RunToEnd(runner(), {"cmd.txt", "result.txt"});
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_EQ(Read("result.txt"), "/RETURN_CODE=7\n");
    EXPECT_EQ(Read("out.txt"), "via-cmd\n");

    // The program name is used as written: "cmd" without its extension is not found.
    WriteCommands("cmd.txt", {"/C=cmd /c exit 3"});
    ended = RunToEnd(runner(), {"cmd.txt", "result.txt"});
    EXPECT_EQ(Read("result.txt"), "/RETURN_CODE=-1\n");
    EXPECT_NE(ended.err.find("cannot start cmd"), std::string::npos) << ended.err;
}

TEST_P(Win32Runners, ExitCodesAreSigned)
{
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

INSTANTIATE_TEST_SUITE_P(Runners, Win32Runners, ::testing::Values(Runner::Shuttle, Runner::Ferry),
                         RunnerName);

} // namespace

} // namespace kov::runners::test
