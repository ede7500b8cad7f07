// The command-file protocol without running anything: key lines, command splitting, the
// marker's place and the return codes.
#include "runners/command_file.h"
#include "runners/command_text.h"
#include "runners/runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kov::runners {

namespace {

// Each row feeds one line to ApplyCommandLine and names the single string field it may change. A
// line takes effect only with the slash in first place, a known upper-case letter and then an
// equals sign.
TEST(CommandLines, KeysAndLineRules)
{
    struct Case
    {
        std::string line;
        RunnerKind kind;
        LineEffect effect;
        std::string CommandSettings::*field; // the field expected to change, or nullptr
        std::string value;
    };
    const std::string longValue(300, 'v');
    // The 300-character value shows the limits: a command is cut to 255 characters, file names and
    // the directory to 128, and /K keeps just one. EXIT ends the session only as an exact match,
    // so a trailing space or lower case makes it an ordinary command. /R is ignored for Ferry,
    // while the next test has Shuttle accept it.
    const std::vector<Case> cases = {
        {"/C=make all", RunnerKind::Shuttle, LineEffect::Applied, &CommandSettings::command,
         "make all"},
        {"/C=" + longValue, RunnerKind::Ferry, LineEffect::Applied, &CommandSettings::command,
         std::string(255, 'v')},
        {"/O=" + longValue, RunnerKind::Shuttle, LineEffect::Applied, &CommandSettings::stdoutName,
         std::string(128, 'v')},
        {"/E=" + longValue, RunnerKind::Shuttle, LineEffect::Applied, &CommandSettings::stderrName,
         std::string(128, 'v')},
        {"/S=" + longValue, RunnerKind::Ferry, LineEffect::Applied, &CommandSettings::statusName,
         std::string(128, 'v')},
        {"/W=" + longValue, RunnerKind::Ferry, LineEffect::Applied, &CommandSettings::workDir,
         std::string(128, 'v')},
        {"/K=1yes", RunnerKind::Shuttle, LineEffect::Applied, &CommandSettings::keep, "1"},
        {"/O=", RunnerKind::Shuttle, LineEffect::Applied, &CommandSettings::stdoutName, ""},
        {"/C=EXIT", RunnerKind::Shuttle, LineEffect::Exit, &CommandSettings::command, "EXIT"},
        {"/C=EXIT ", RunnerKind::Ferry, LineEffect::Applied, &CommandSettings::command, "EXIT "},
        {"/C=exit", RunnerKind::Ferry, LineEffect::Applied, &CommandSettings::command, "exit"},
        {"/C", RunnerKind::Shuttle, LineEffect::Ignored, nullptr, ""},
        {"/", RunnerKind::Shuttle, LineEffect::Ignored, nullptr, ""},
        {"", RunnerKind::Shuttle, LineEffect::Ignored, nullptr, ""},
        {"C=x", RunnerKind::Shuttle, LineEffect::Ignored, nullptr, ""},
        {" /C=x", RunnerKind::Shuttle, LineEffect::Ignored, nullptr, ""},
        {"/c=x", RunnerKind::Shuttle, LineEffect::Ignored, nullptr, ""},
        {"/C:x", RunnerKind::Shuttle, LineEffect::Ignored, nullptr, ""},
        {"/Z=x", RunnerKind::Shuttle, LineEffect::Ignored, nullptr, ""},
        {"/R=0", RunnerKind::Ferry, LineEffect::Ignored, nullptr, ""},
    };
    for (const Case& c : cases) {
        // Cut short so that the rows with long values stay readable in a failure message.
        SCOPED_TRACE(c.line.substr(0, 20));
        CommandSettings settings;
        // A value that is already there lets the empty /O= row prove that it clears the name, and
        // the ignored rows prove that they leave it alone.
        settings.stdoutName = "before";
        CommandSettings untouched = settings;
        EXPECT_EQ(ApplyCommandLine(c.line, c.kind, settings), c.effect);
        if (c.field != nullptr) {
            EXPECT_EQ(settings.*c.field, c.value);
            // The expected change is copied into the reference, so the comparisons below hold for
            // every row and catch a value that landed in a second field.
            untouched.*c.field = c.value;
        }
        EXPECT_EQ(settings.command, untouched.command);
        EXPECT_EQ(settings.stdoutName, untouched.stdoutName);
        EXPECT_EQ(settings.stderrName, untouched.stderrName);
        EXPECT_EQ(settings.statusName, untouched.statusName);
        EXPECT_EQ(settings.workDir, untouched.workDir);
        EXPECT_EQ(settings.keep, untouched.keep);
        EXPECT_EQ(settings.consoleMode, kDefaultConsoleMode);
    }
}

// The console mode is a single character, so /R=05 stores '0' and drops the 5. An empty /R= still
// counts as applied but keeps the mode set before.
TEST(CommandLines, ConsoleModeAndSharedOutput)
{
    CommandSettings settings;
    EXPECT_EQ(ApplyCommandLine("/R=05", RunnerKind::Shuttle, settings), LineEffect::Applied);
    EXPECT_EQ(settings.consoleMode, '0');
    EXPECT_EQ(ApplyCommandLine("/R=", RunnerKind::Shuttle, settings), LineEffect::Applied);
    EXPECT_EQ(settings.consoleMode, '0');

    settings.stdoutName = "out.txt";
    settings.stderrName = "OUT.TXT";
    EXPECT_FALSE(settings.SharedOutput()) << "names are compared exactly";
    settings.stderrName = "out.txt";
    EXPECT_TRUE(settings.SharedOutput());
    // Two empty names are equal, yet they do not count as shared output, since no file is named.
    settings.stdoutName = settings.stderrName = "";
    EXPECT_FALSE(settings.SharedOutput());

    EXPECT_FALSE(CommandSettings{}.Resident());
    settings.keep = "1";
    EXPECT_TRUE(settings.Resident());
}

// Only the first space is consumed; whatever follows reaches the parameters unchanged. Thus "make
// -k all" keeps its second space in " -k all", and a command that starts with a space has an empty
// program name.
TEST(CommandText, SplitAtTheFirstSpace)
{
    struct Case
    {
        std::string command, program, parameters;
    };
    for (const Case& c : std::vector<Case>{{"make", "make", ""},
                                           {"make all", "make", "all"},
                                           {"make  -k all", "make", " -k all"},
                                           {"make ", "make", ""},
                                           {" make", "", "make"},
                                           {"", "", ""}}) {
        CommandParts parts = SplitCommand(c.command);
        EXPECT_EQ(parts.program, c.program) << c.command;
        EXPECT_EQ(parts.parameters, c.parameters) << c.command;
    }
}

// Spaces and tabs separate arguments, and runs of them produce no empty ones. Quotes are removed
// and protect the blanks inside them, even in the middle of a word, so x"a b"y becomes the one
// argument xa by. An empty pair of quotes still yields an argument, and an unclosed quote runs to
// the end.
TEST(CommandText, ParametersSplitAtBlanksWithQuotes)
{
    struct Case
    {
        std::string parameters;
        std::vector<std::string> arguments;
    };
    for (const Case& c : std::vector<Case>{
             {"", {}},
             {"   ", {}},
             {"a b\tc", {"a", "b", "c"}},
             {"  a   b  ", {"a", "b"}},
             {"\"a b\" c", {"a b", "c"}},
             {"x\"a b\"y", {"xa by"}},
             {"\"\" a", {"", "a"}},
             {"\"open ended", {"open ended"}},
             {"-c \"echo hi; exit 3\"", {"-c", "echo hi; exit 3"}},
         }) {
        EXPECT_EQ(SplitParameters(c.parameters), c.arguments) << c.parameters;
    }
}

// The replacement becomes the start of the result: text before %COMSPEC, such as "start ", is
// dropped, and the text after it follows with no space added. The name is matched in upper case
// only, and a command without it comes back unchanged.
TEST(CommandText, ComspecAndCommandLine)
{
    EXPECT_EQ(RewriteComspec("%COMSPEC /C dir", "C:\\CMD.EXE"), "C:\\CMD.EXE /C dir");
    EXPECT_EQ(RewriteComspec("start %COMSPEC/C dir", "/bin/sh"), "/bin/sh/C dir");
    EXPECT_EQ(RewriteComspec("%COMSPEC /C dir", ""), " /C dir");
    EXPECT_EQ(RewriteComspec("%comspec /C dir", "X"), "%comspec /C dir");
    EXPECT_EQ(RewriteComspec("make all", "X"), "make all");

    EXPECT_EQ(JoinCommandLine("make", ""), "make");
    EXPECT_EQ(JoinCommandLine("make", "all"), "make all");
    // A leading space in the parameters already serves as the separator, so no second one is put
    // in.
    EXPECT_EQ(JoinCommandLine("make", " all"), "make all");
}

// The marker takes the go file's path up to and including its last separator and puts its own name
// after it. A go file without a directory, or no go file at all, leaves the bare marker name.
TEST(RunnerFiles, MarkerLivesInTheGoFilesDirectory)
{
    EXPECT_EQ(MarkerPath("go.tmp", "SHUTTLE.RUN"), "SHUTTLE.RUN");
    EXPECT_EQ(MarkerPath("", "FERRY.RUN"), "FERRY.RUN");
#ifdef _WIN32
    EXPECT_EQ(MarkerPath("C:\\TMP\\GO.TMP", "SHUTTLE.RUN"), "C:\\TMP\\SHUTTLE.RUN");
    // A drive colon ends the directory part as well, so the marker stays on that drive without
    // gaining a backslash that would move it to the root.
    EXPECT_EQ(MarkerPath("C:GO.TMP", "FERRY.RUN"), "C:FERRY.RUN");
    EXPECT_EQ(MarkerPath("C:/tmp/go", "FERRY.RUN"), "C:/tmp/FERRY.RUN");
#else
    EXPECT_EQ(MarkerPath("/tmp/kov/go.tmp", "SHUTTLE.RUN"), "/tmp/kov/SHUTTLE.RUN");
    EXPECT_EQ(MarkerPath("/go", "FERRY.RUN"), "/FERRY.RUN");
    // Here a colon is an ordinary character in a name and only the slash separates.
    EXPECT_EQ(MarkerPath("a:b/go", "FERRY.RUN"), "a:b/FERRY.RUN");
#endif
}

// A child ended by signal 9 gives 256 + 9 = 265 under Shuttle, beyond the highest plain exit code
// in the table, 255. Ferry reports 128 + 9 = 137, which falls inside that range. A child that
// never started gives the same code for both runners, whatever the other fields hold.
TEST(RunnerFiles, ReturnCodes)
{
    struct Case
    {
        RunnerKind kind;
        ChildExit exit;
        int code;
    };
    for (const Case& c : std::vector<Case>{
             {RunnerKind::Shuttle, {true, 0, 0, ""}, 0},
             {RunnerKind::Shuttle, {true, 255, 0, ""}, 255},
             {RunnerKind::Shuttle, {true, 0, 9, ""}, 265},
             {RunnerKind::Ferry, {true, 3, 0, ""}, 3},
             {RunnerKind::Ferry, {true, 0, 9, ""}, 137},
             {RunnerKind::Shuttle, {false, 0, 0, "gone"}, kNotStartedCode},
             {RunnerKind::Ferry, {false, 0, 0, "gone"}, kNotStartedCode},
         }) {
        EXPECT_EQ(ReturnCodeOf(TraitsOf(c.kind), c.exit), c.code);
    }
}

} // namespace

} // namespace kov::runners
