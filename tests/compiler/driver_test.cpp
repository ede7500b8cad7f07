// Runs the driver on files in a scratch folder: command-line options, exit codes, output and
// map files, keeping the previous output after a failed compile, list mode, merge and split.
#include "compiler/driver.h"

#include "common/short_string.h"
#include "compiler/disk_files.h"
#include "compiler/macro_file.h"
#include "compiler/paths_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace kov::compiler {
namespace {

namespace fs = std::filesystem;

// Drives the compiler's command-line driver against real files and checks exit codes, console
// lines and the files left behind. A recording user interface stands in for the dialog and keeps
// what the driver prints. The fixture makes a new folder for each test, and its Run helper starts
// a new driver with a reset recorder, so the recorded lines belong to the latest run. Tests that
// need a setting in the recorder or a look at the driver afterwards build the driver themselves.
class RecordingUi : public DriverUi
{
public:
    void OutputLine(const std::string& line) override { lines.push_back(line); }
    void SetField(int field, const std::string& text) override { fields[field] = text; }
    // A negative abortAfter never aborts, and the short circuit then leaves pumps alone. With
    // abortAfter = 2 the first two calls return false and the third returns true.
    bool Pump() override { return abortAfter >= 0 && ++pumps > abortAfter; }
    std::vector<std::string> lines;
    std::map<int, std::string> fields;
    // Negative means that the run is not aborted; this is the state Run restores each time.
    int abortAfter = -1;
    int pumps = 0;
};

class DriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Output directories hold at most 40 characters: keep the folder name short. The name
        // mixes in a random number, so that runs of the same test from other checkouts at the
        // same time do not share the folder.
        static int counter = 0;
        // Drawn once per process, while counter changes with each fixture. Together they keep
        // folders apart both between processes and within one.
        static const unsigned run = std::random_device{}();
        dir_ =
            fs::temp_directory_path() /
            ("kv" +
             std::to_string((std::hash<std::string>{}(
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name()) ^
                             run) %
                            100000) +
             "_" + std::to_string(++counter));
        // A folder of the same name left by an earlier run could hold output files that would make
        // the Exists checks pass or fail wrongly.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Upper-cased arguments must still find the lower-case files of this folder.
        root_ = dir_.string() + std::string(1, kSeparator);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Write(const std::string& name, const std::string& text)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the driver sees the full text. Binary mode keeps "\n" as one byte on Windows too.
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name)
    {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& name) { return fs::exists(dir_ / name); }

    int Run(std::vector<std::string> args)
    {
        // Assigning in place clears the lines, the fields and the abort setting, but keeps the
        // object itself, so line numbers used with at() count from the start of this run.
        ui_ = RecordingUi{};
        Driver driver(ui_);
        // The second argument is a further include path, here empty; another test passes a folder
        // through it.
        return driver.Run(args, "");
    }

    fs::path dir_;
    std::string root_;
    RecordingUi ui_;
};

TEST_F(DriverTest, CompilesToTheOutputDirectoryAndWritesAMap)
{
    Write("edit.s", "MACRO_FILE edit\nGLOBAL { INT count; STR name; }\n"
                    "MACRO START { INT i;\n i = 1;\n count = i; }\n");
    // The argument has no extension and still has to find edit.s. The output takes its name from
    // the MACRO_FILE line.
    ASSERT_EQ(Run({"-P" + root_, "-M", root_ + "edit"}), 0) << ::testing::PrintToString(ui_.lines);
    const std::string output = UpperCase(root_) + "EDIT.MAC";
    ASSERT_TRUE(Exists("EDIT.MAC"));
    EXPECT_FALSE(Exists("EDIT.MCC"));
    ASSERT_GE(ui_.lines.size(), 2u);
    EXPECT_EQ(ui_.lines.front(), kLogHeader);
    EXPECT_EQ(ui_.lines.back(), "Output-file = " + output);
    const std::string map = Read("EDIT.MAP");
    EXPECT_NE(map.find("/MACRO=START/SOURCEFILE="), std::string::npos) << map;
    EXPECT_NE(map.find("@I=2,1 @5=4 "), std::string::npos) << map;
    EXPECT_NE(map.find("/ENDMACRO\r\n/GLOBALS\r\nCOUNT = 2\r\nNAME = 1\r\n"), std::string::npos)
        << map;
    // The file is read back from disk and parsed, so the check covers what was really written and
    // not just the printed name.
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(ReadWholeFile(root_ + "EDIT.MAC", bytes), 0);
    ParsedMacroFile file;
    std::string error;
    ASSERT_TRUE(ParseMacroFile(bytes, file, error)) << error;
    ASSERT_EQ(file.entries.size(), 1u);
    EXPECT_EQ(file.entries[0].fileName, "EDIT.MAC");
}

TEST_F(DriverTest, AFailedCompileKeepsThePreviousOutput)
{
    Write("m.s", "MACRO M { CR; }\n");
    ASSERT_EQ(Run({"-P" + root_, root_ + "m.s"}), 0);
    const std::string good = Read("M.MAC");
    ASSERT_FALSE(good.empty());
    // The first macro is still valid and only the second is wrong, so the failure comes after good
    // code was already produced. The output name would again be M.MAC, the file that must survive.
    Write("m.s", "MACRO M { CR; }\nMACRO N { 5; }\n");
    EXPECT_EQ(Run({"-P" + root_, root_ + "m.s"}), 2);
    EXPECT_EQ(Read("M.MAC"), good);
    EXPECT_FALSE(Exists("M.MCC"));
    // Exactly one error, between empty lines, and no output line.
    int errors = 0;
    for (const std::string& line : ui_.lines) {
        // Counts lines rather than looking for one, because a second error caused by the first
        // would also be a failure.
        errors += line.find(": ERROR ") != std::string::npos ? 1 : 0;
        EXPECT_EQ(line.find("Output-file"), std::string::npos);
    }
    EXPECT_EQ(errors, 1);
}

// A file's directory counts its macros in 16 bits: one macro more than that is a numbered
// error, and the output of the last good compile stays.
TEST_F(DriverTest, MoreMacrosThanTheCountHoldsAreAnError)
{
    Write("many.s", "MACRO M { CR; }\n");
    ASSERT_EQ(Run({"-P" + root_, root_ + "many.s"}), 0);
    const std::string good = Read("MANY.MAC");
    std::string source;
    // The bound is inclusive: 0 to 65535 makes 65536 macros, and the largest count that fits in 16
    // bits is 65535.
    for (int i = 0; i <= 65535; ++i) {
        source += "MACRO M" + std::to_string(i) + " { }\n";
    }
    Write("many.s", source);
    EXPECT_EQ(Run({"-P" + root_, root_ + "many.s"}), 2);
    bool reported = false;
    for (const std::string& line : ui_.lines) {
        reported = reported || line.find("ERROR 110: Too many macros") != std::string::npos;
    }
    EXPECT_TRUE(reported);
    EXPECT_EQ(Read("MANY.MAC"), good);
}

TEST_F(DriverTest, CommandLineOptions)
{
    Write("c.s", "#IFDEF FAST\nMACRO FASTONE { }\n#ELSE\nMACRO SLOW { }\n#ENDIF\n");
    // The symbol is given in lower case and must match FAST in the source. With no MACRO_FILE line
    // the output is named after the macro, so the file name shows which branch of the #IFDEF was
    // compiled.
    ASSERT_EQ(Run({"-P" + root_, "-#fast", root_ + "c"}), 0);
    EXPECT_TRUE(Exists("FASTONE.MAC"));
    // A second run without the option must take the other branch, which shows that the symbol does
    // not carry over.
    ASSERT_EQ(Run({"-P" + root_, root_ + "c"}), 0);
    EXPECT_TRUE(Exists("SLOW.MAC"));

    // "-L" followed by more characters is not list mode but the file argument.
    EXPECT_EQ(Run({"-P" + root_, root_ + "c", "-Lx"}), 2);
    EXPECT_NE(ui_.lines.at(2).find("ERROR 101: File NOT Found"), std::string::npos);

    // The text after -D is not a number, which is reported although a macro name follows.
    EXPECT_EQ(Run({"-Dabc", "START", root_ + "c"}), 2);
    EXPECT_NE(ui_.lines.at(2).find("ERROR 103: Invalid Debugging PC"), std::string::npos);
    // Here -D12 is the last argument, so nothing is left to serve as the macro name.
    EXPECT_EQ(Run({root_ + "c", "-D12"}), 2);
    EXPECT_NE(ui_.lines.at(2).find("ERROR 104: Macro name needed for debugging"),
              std::string::npos);

    Write("d.s", "MACRO SLOWER {\n CR;\n CR;\n CR;\n}\n");
    EXPECT_EQ(Run({"-P" + root_, "-D7", "slower", root_ + "d"}), 2);
    EXPECT_EQ(ui_.lines.at(1), "Finding RTE in macro SLOWER...");
    EXPECT_NE(ui_.lines.at(3).find("(3, 1): ERROR 200: Runtime Error Found"), std::string::npos);
    // Searching for an error position ends with exit code 2 and must not leave an output file.
    EXPECT_FALSE(Exists("SLOWER.MAC"));

#ifdef _WIN32
    Driver options(ui_);
    options.Run({"/w", "/P" + root_, root_ + "c"}, "");
    EXPECT_TRUE(options.NoWait());
#else
    // On Linux a leading "/" is a path, never an option.
    Driver options(ui_);
    // The exit code is not checked, since no such source exists; only how the argument was sorted
    // matters. It is kept as the file name, in upper case.
    options.Run({"/w"}, "");
    EXPECT_FALSE(options.NoWait());
    EXPECT_EQ(options.Options().fileArgument, "/W");
#endif
}

TEST_F(DriverTest, SourcesAndIncludesAreFoundOnTheIncludePath)
{
    fs::create_directories(dir_ / "inc");
    Write("inc/lib.s", "MACRO FROMLIB { }\n");
    Write("inc/defs.s", "#DEFINE ANSWER 42\n");
    Write("main.s", "#INCLUDE defs\nMACRO MAIN { INT x; x = ANSWER; }\n");
    Driver driver(ui_);
    const std::string inc = root_ + "inc";
    // Here the source itself is found through -I, as "lib" names no folder.
    EXPECT_EQ(driver.Run({"-P" + root_, "-I" + inc, "lib"}, ""), 0);
    EXPECT_TRUE(Exists("FROMLIB.MAC"));
    Driver second(ui_);
    // This time the folder comes in through the second parameter and not through -I, and it is the
    // #INCLUDE inside main.s that needs it.
    EXPECT_EQ(second.Run({"-P" + root_, root_ + "main"}, inc), 0);
    EXPECT_TRUE(Exists("MAIN.MAC"));
}

#ifndef _WIN32
// Only ordinary files are read as sources: an #INCLUDE naming a pipe or a directory is "File
// NOT Found" at once instead of an open that waits for a writer.
TEST_F(DriverTest, IncludesReadOrdinaryFilesOnly)
{
    ASSERT_EQ(::mkfifo((dir_ / "PIPE.S").c_str(), 0600), 0);
    fs::create_directories(dir_ / "FOLDER.S");
    // Copying each literal into a std::string lets the + below join text; two plain character
    // pointers could not be added.
    for (const std::string name : {"pipe", "folder"}) {
        Write("main.s", "#INCLUDE " + name + "\nMACRO MAIN { }\n");
        EXPECT_EQ(Run({"-P" + root_, root_ + "main"}), 2) << name;
        bool reported = false;
        for (const std::string& line : ui_.lines) {
            reported = reported || line.find("ERROR 101: File NOT Found") != std::string::npos;
        }
        EXPECT_TRUE(reported) << name;
    }
}
#endif

TEST_F(DriverTest, AbortFromTheDialogIsError300)
{
    std::string source = "MACRO LONG {\n";
    for (int i = 0; i < 50; ++i) {
        source += " CR;\n";
    }
    Write("long.s", source + "}\n");
    // A recorder of its own is needed, because the fixture's Run resets ui_ and would lose
    // abortAfter.
    RecordingUi ui;
    // The third call of Pump asks for the abort, so the source has to be long enough for the
    // driver to call it that often. Fifty lines leave room for that.
    ui.abortAfter = 2;
    Driver driver(ui);
    EXPECT_EQ(driver.Run({"-P" + root_, root_ + "long"}, ""), 2);
    bool found = false;
    for (const std::string& line : ui.lines) {
        found = found || line.find("ERROR 300: Compile aborted by user") != std::string::npos;
    }
    EXPECT_TRUE(found);
    EXPECT_FALSE(Exists("LONG.MAC"));
}

TEST_F(DriverTest, ListModeMergesAndSplitsByteIdentical)
{
    Write("a.s", "MACRO_FILE a\nMACRO A1 { CR; }\nMACRO A2 { INT x; x = 5000; }\n");
    Write("b.s", "MACRO_FILE b\nMACRO B1 TO <F5> { UP; }\n");
    // The spaces and tab after the second name and the empty last line must not become part of a
    // name or an entry of their own.
    Write("build.lst", "[COMPILE]\n" + root_ + "a\n" + root_ + "b  \t\n\n");
    ASSERT_EQ(Run({"-P" + root_, "-O" + root_ + "build.log", "-L", root_ + "build.lst"}), 0);
    const std::string a = Read("A.MAC");
    const std::string b = Read("B.MAC");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    // The log holds the header and then the same lines the console printed.
    std::string expectedLog;
    for (const std::string& line : ui_.lines) {
        expectedLog += line + "\r\n";
    }
    EXPECT_EQ(Read("BUILD.LOG"), expectedLog);
    EXPECT_EQ(ui_.lines.back(), "Finished.");

    // The first name under the heading is the library to write; the names after it are the
    // compiled files to put in.
    Write("merge.lst", "[MERGE]\nlib\na\nb\n");
    ASSERT_EQ(Run({"-P" + root_, "-L", root_ + "merge.lst"}), 0);
    // A successful merge removes its input files, which is why their contents were read into a and
    // b beforehand.
    EXPECT_FALSE(Exists("A.MAC"));
    EXPECT_FALSE(Exists("B.MAC"));
    const std::string lib = Read("LIB.MCL");
    // Each file starts with a two-byte macro count. The library needs only one, so the merged size
    // is two bytes less than the sum.
    ASSERT_EQ(lib.size(), a.size() + b.size() - 2);
    std::vector<std::uint8_t> bytes(lib.begin(), lib.end());
    ParsedMacroFile parsed;
    std::string error;
    ASSERT_TRUE(ParseMacroFile(bytes, parsed, error)) << error;
    ASSERT_EQ(parsed.entries.size(), 3u);
    // Taking the count and two 41-byte directory entries from the size of A.MAC leaves the length
    // of its code. The first macro of B.MAC must start right after that.
    const std::uint32_t aCode = static_cast<std::uint32_t>(a.size() - 2 - 2 * 41);
    EXPECT_EQ(parsed.entries[2].codeOffset, aCode);
    EXPECT_EQ(parsed.entries[2].fileName, "B.MAC");
    EXPECT_EQ(parsed.entries[2].keyCode, 0x3F00);

    // An existing file must not be overwritten by a split: A.MAC keeps this text while the missing
    // B.MAC is written, and the run still succeeds.
    Write("A.MAC", "keep me");
    Write("split.lst", "[SPLIT]\nlib\n");
    ASSERT_EQ(Run({"-P" + root_, "-L", root_ + "split.lst"}), 0);
    EXPECT_EQ(Read("A.MAC"), "keep me");
    EXPECT_EQ(Read("B.MAC"), b);
    // With both files gone the next split has to bring back both. It also shows that the first
    // split left the library in place.
    fs::remove(dir_ / "A.MAC");
    fs::remove(dir_ / "B.MAC");
    ASSERT_EQ(Run({"-P" + root_, "-L", root_ + "split.lst"}), 0);
    EXPECT_EQ(Read("A.MAC"), a);
    EXPECT_EQ(Read("B.MAC"), b);

    // An empty merge section deletes the library and writes nothing.
    Write("empty.lst", "[MERGE]\nlib\n");
    ASSERT_EQ(Run({"-P" + root_, "-L", root_ + "empty.lst"}), 0);
    EXPECT_FALSE(Exists("LIB.MCL"));
    EXPECT_TRUE(Exists("A.MAC"));
}

// A library's file-name fields name files in the library's folder only: a name with a folder,
// a drive or a parent reference stops the split before anything is written.
TEST_F(DriverTest, SplitWritesOnlyPlainFileNames)
{
    // A library of one six-byte macro whose entry names the file it came from.
    auto library = [](const std::string& fileName) {
        std::string bytes(2 + 41, '\0');
        bytes[0] = 1;
        bytes[2] = 1;
        bytes[3] = 'X';
        bytes[19] = static_cast<char>(fileName.size());
        bytes.replace(20, fileName.size(), fileName);
        bytes[2 + 35] = 6;
        bytes[2 + 37] = 38;
        return bytes + std::string("\0\0\0\0\xAA\x08", 6);
    };
    fs::create_directories(dir_ / "in" / "deeper");
    // The library lies two folders down, so "../../PW.MAC" would land in the test folder itself,
    // where the checks below can see it.
    const std::string in =
        root_ + "in" + std::string(1, kSeparator) + "deeper" + std::string(1, kSeparator);
    Write("split.lst", "[SPLIT]\n" + in + "lib\n");
    for (const std::string name :
         {"../../PW.MAC", "..\\PW.MAC", "C:PW.MAC", "..", "/PW.MAC", "DEEPER/PW.MAC"}) {
        Write("in/deeper/LIB.MCL", library(name));
        EXPECT_EQ(Run({"-P" + root_, "-L", root_ + "split.lst"}), 2) << name;
        bool reported = false;
        for (const std::string& line : ui_.lines) {
            reported = reported || line.find("Invalid file name") != std::string::npos;
        }
        EXPECT_TRUE(reported) << name;
        EXPECT_FALSE(Exists("PW.MAC")) << name;
        EXPECT_FALSE(Exists("in/PW.MAC")) << name;
        EXPECT_FALSE(Exists("in/deeper/PW.MAC")) << name;
    }
    // The same library with a plain name must split, so the failures above are due to the name and
    // not to the rest of the hand-made bytes.
    Write("in/deeper/LIB.MCL", library("PW.MAC"));
    EXPECT_EQ(Run({"-P" + root_, "-L", root_ + "split.lst"}), 0);
    EXPECT_TRUE(Exists("in/deeper/PW.MAC"));
}

TEST_F(DriverTest, ListErrorsStopTheList)
{
    EXPECT_EQ(Run({"-L", root_ + "missing.lst"}), 2);
    EXPECT_NE(ui_.lines.at(2).find("ERROR 400: Error opening list file"), std::string::npos);

    Write("bad.s", "MACRO BAD { 5; }\n");
    Write("good.s", "MACRO GOOD { }\n");
    // The faulty source is listed first, so a driver that went on after the error would leave
    // GOOD.MAC behind.
    Write("two.lst", root_ + "bad\n" + root_ + "good\n");
    EXPECT_EQ(Run({"-P" + root_, "-L", root_ + "two.lst"}), 2);
    EXPECT_FALSE(Exists("GOOD.MAC"));

    Write("m.lst", "[MERGE]\nlib\nnothere\n");
    EXPECT_EQ(Run({"-P" + root_, "-L", root_ + "m.lst"}), 2);
    bool found = false;
    for (const std::string& line : ui_.lines) {
        // rfind with position 0 tests for a prefix: the line must begin with this text, not just
        // contain it.
        found = found || (line.rfind("ERROR:  Input file ", 0) == 0 &&
                          line.find("NOTHERE.MAC not found") != std::string::npos);
    }
    EXPECT_TRUE(found);
    // A missing input must not leave a library made from the remaining ones.
    EXPECT_FALSE(Exists("LIB.MCL"));
}

} // namespace
} // namespace kov::compiler
