// The file, directory and environment built-ins, run as compiled macros over a temporary folder
// that is the current directory while each test runs.
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/buffered_file.h"
#include "common/file_system.h"
#include "common/paths.h"
#include "engine/runtime/files/dir_search.h"
#include "engine/runtime/files/raw_files.h"
#include "tests/engine/engine_fixture.h"

namespace kov::runtime::testing {
namespace {

namespace fs = std::filesystem;

// Runs the file, directory, environment and shell built-ins by compiling small macros and
// comparing the string or number they return. Most macros join the results of several steps into
// one comma-separated string, so a single comparison checks the values and their order. The
// current directory, the searches and the macro files live outside the fixture object, so the
// constructor and destructor set them up and put them back around a test. Relative names in a
// macro and in Write or Read therefore meet in the same folder, and several tests use two macro
// runs that share engine settings.
class FileBuiltinsTest : public EngineTest
{
protected:
    FileBuiltinsTest() : saved_(fs::current_path())
    {
        // saved_ is initialised before this body runs, so it still holds the directory from before
        // the change.
        fs::current_path(dir);
        files::ResetSearches();
    }
    ~FileBuiltinsTest() override
    {
        // Handles that a macro left open would outlive the fixture, so they are closed here. On
        // Windows a folder that is the current directory or holds an open file cannot be removed,
        // so both steps come before the base class is torn down.
        files::CloseMacroFiles();
        fs::current_path(saved_);
    }

    // Any message box counts as a failure here, but the run goes on. A macro that left nothing on
    // the stack gives an empty string instead of a pop from an empty stack.
    std::string RunStr(const std::string& source)
    {
        RunSource(source);
        EXPECT_EQ(Boxes(), "");
        return rt.stack.Empty() ? std::string() : PopString();
    }

    static void Write(const fs::path& path, const std::string& bytes)
    {
        // A bare name such as "b.txt" has an empty parent path, so "." stands in for it.
        fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before a macro opens it. Binary mode keeps line ends as given.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, so a comparison with non-empty text
    // also proves that the file exists.
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A small tree: three files and a hidden one at the top, a directory with two files.
    void MakeTree()
    {
        Write("tree/A.TXT", "aaaa");
        Write("tree/b.txt", "bb");
        Write("tree/C.DOC", "c");
        Write("tree/sub/x.txt", "x");
        Write("tree/sub/y.txt", "yy");
        // Empty and without a dot in its name, which is what the "*.*" and "no*.*" patterns are
        // tried on.
        Write("tree/noext", "");
    }

private:
    fs::path saved_;
};

// A macro returning the names a search of pattern finds, each followed by a comma, and the
// result that ended the search.
std::string ListMacro(const std::string& pattern)
{
    // The pattern lands inside a single-quoted macro literal, so it must not contain a single
    // quote. Two matches give "A.TXT,b.txt,18", where 18 is the DOS code for no more files; a
    // first search that fails gives its code alone, such as "3".
    return "STR T() { STR r; INT e; e = FIRST_FILE('" + pattern +
           "'); while (e == 0) { r = r + LAST_FILE_NAME() + ','; e = NEXT_FILE(); } "
           "return(r + STR(e)); }";
}

TEST_F(FileBuiltinsTest, RawFilesWriteSeekAndReadBack)
{
    // The second argument of S_MOVE_FILE_PTR picks the origin: 0 is the start, 1 the current
    // position, 2 the end. With 11 bytes, (2, -5) lands on 6, and (1, -11) goes from the end back
    // to 0. Reading 100 bytes from 6 returns the five that remain, and a further read at the end
    // succeeds with an empty string. Opening 'RAW.BIN' must find raw.bin on a case-sensitive file
    // system too.
    const std::string r = RunStr(R"(STR T() {
        INT h, n, p, e; STR s, r;
        e = S_CREATE_FILE('raw.bin', h); r = STR(e);
        e = S_WRITE_BYTES('hello world', h, n); r = r + ',' + STR(e) + ':' + STR(n);
        e = S_GET_FILE_PTR(h, p); r = r + ',' + STR(p);
        r = r + ',' + STR(S_CLOSE_FILE(h));
        e = S_OPEN_FILE('RAW.BIN', 0, h); r = r + ',' + STR(e);
        e = S_MOVE_FILE_PTR(h, 0, 6); e = S_READ_BYTES(s, h, 5); r = r + ',' + s;
        e = S_MOVE_FILE_PTR(h, 2, -5); e = S_GET_FILE_PTR(h, p); r = r + ',' + STR(p);
        e = S_READ_BYTES(s, h, 100); r = r + ',' + s;
        e = S_READ_BYTES(s, h, 100); r = r + ',' + STR(e) + ':' + STR(LENGTH(s));
        e = S_MOVE_FILE_PTR(h, 1, -11); e = S_READ_BYTES(s, h, 5); r = r + ',' + s;
        r = r + ',' + STR(S_CLOSE_FILE(h));
        return(r); })");
    EXPECT_EQ(r, "0,0:11,11,0,0,world,6,world,0:0,hello,0");
    // Only the macro's own S_CLOSE_FILE calls have run by now, so a count of zero shows that they
    // released their entries.
    EXPECT_EQ(files::OpenMacroFileCount(), 0u);
}

TEST_F(FileBuiltinsTest, RawFilesCarryEveryByteValue)
{
    // Zero would end a C string, 255 turns into -1 as a signed char, and 26 ends a text-mode file
    // on Windows. COPY counts from 1, so position 3 is the 255.
    const std::string r = RunStr(R"(STR T() {
        INT h, n, e; STR s;
        e = S_CREATE_FILE('bin', h);
        e = S_WRITE_BYTES('a' + CHAR(0) + CHAR(255) + CHAR(26) + 'b', h, n);
        e = S_MOVE_FILE_PTR(h, 0, 0);
        e = S_READ_BYTES(s, h, 10);
        e = S_CLOSE_FILE(h);
        return(STR(n) + ':' + STR(LENGTH(s)) + ':' + STR(ASCII(COPY(s, 3, 1)))); })");
    EXPECT_EQ(r, "5:5:255");
    // The literal is split so that the b is not taken as another hex digit of \x1a, and the length
    // 5 is given because the zero byte would otherwise end the string.
    EXPECT_EQ(Read("bin"), std::string("a\0\xff\x1a"
                                       "b",
                                       5));
}

TEST_F(FileBuiltinsTest, OpenFailuresGiveDosErrorsAndLeaveTheVariable)
{
    struct Case
    {
        const char* call;
        int error;
    };
    // A missing file in a folder that exists gives 2, while a missing folder gives 3. The last row
    // names a file that exists, so its 12 can only come from the access mode 3.
    const Case cases[] = {
        {"S_OPEN_FILE('missing.bin', 0, h)", 2},
        {"S_OPEN_FILE('nodir/missing.bin', 0, h)", 3},
        {"S_CREATE_FILE('nodir/new.bin', h)", 3},
        {"S_OPEN_FILE('exists.bin', 3, h)", 12},
    };
    Write("exists.bin", "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // h starts at -7 so that a failed call which still stored a handle would show up in the
        // result.
        const std::string r = RunStr(std::string("STR T() { INT h, e; h = -7; e = ") + c.call +
                                     "; return(STR(e) + ',' + STR(h)); }");
        EXPECT_EQ(r, std::to_string(c.error) + ",-7");
    }
    EXPECT_EQ(files::OpenMacroFileCount(), 0u);
}

TEST_F(FileBuiltinsTest, HandlesTheMacroDidNotOpenAreRefused)
{
    // A file the engine holds open itself: its handle number must not reach it.
    Write("engine.txt", "engine data");
    DosHandle own = kNoHandle;
    ASSERT_EQ(DosOpen("engine.txt", kModeRead, own), 0);
    const std::string calls[] = {
        "S_CLOSE_FILE(h)",      "S_READ_BYTES(s, h, 4)",    "S_WRITE_BYTES('x', h, n)",
        "S_GET_FILE_PTR(h, n)", "S_MOVE_FILE_PTR(h, 0, 3)",
    };
    // The first handle is really open, but not by a macro; 0, 1 and 2 are the usual standard
    // streams. 70000 does not fit 16 bits: cut down, it would become 4464 and could name another
    // handle.
    const std::int32_t handles[] = {own, 0, 1, 2, -1, 70000};
    for (const std::string& call : calls) {
        for (const std::int32_t handle : handles) {
            SCOPED_TRACE(call + " with " + std::to_string(handle));
            // 6 is the DOS code for an invalid handle. It is expected as the return value, without
            // a macro error box.
            EXPECT_EQ(RunInt("INT T() { INT h, n; STR s; h = " + std::to_string(handle) +
                             "; return(" + call + "); }"),
                      6);
            EXPECT_EQ(Boxes(), "");
        }
    }
    // A handle closed by the macro is no longer its own either.
    EXPECT_EQ(RunInt("INT T() { INT h, e; e = S_CREATE_FILE('c.bin', h); e = S_CLOSE_FILE(h); "
                     "return(S_CLOSE_FILE(h)); }"),
              6);
    // The engine's file was neither moved nor closed.
    char bytes[6] = {};
    std::uint32_t read = 0;
    // The position must still be 0. Had S_MOVE_FILE_PTR reached this handle, the six bytes would
    // be "ine da" instead of "engine".
    ASSERT_EQ(DosRead(own, bytes, 6, read), 0);
    EXPECT_EQ(std::string(bytes, read), "engine");
    EXPECT_EQ(DosClose(own), 0);
}

TEST_F(FileBuiltinsTest, DirectorySearchMatchesPatternsIgnoringCase)
{
    MakeTree();
    struct Case
    {
        const char* pattern;
        const char* found;
    };
    // The expected names are in byte order, so upper case comes before lower case whatever order
    // the file system lists them in. "*.*" also matches noext, which has no dot. "?" matches "."
    // but not "..", which has two characters. A folder that does not exist gives 3 rather than the
    // 18 of a search that found nothing.
    const Case cases[] = {
        {"tree/*.txt", "A.TXT,b.txt,18"},
        {"TREE/?.DOC", "C.DOC,18"},
        {"tree/*", ".,..,A.TXT,C.DOC,b.txt,noext,sub,18"},
        {"tree/*.*", ".,..,A.TXT,C.DOC,b.txt,noext,sub,18"},
        {"tree/no*.*", "noext,18"},
        {"tree/SUB/*.TXT", "x.txt,y.txt,18"},
        {"tree/?", ".,18"},
        {"tree/*.none", "18"},
        {"missing/*.*", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(RunStr(ListMacro(c.pattern)), c.found);
    }
}

TEST_F(FileBuiltinsTest, DirectorySearchHonoursTheSearchAttributes)
{
    MakeTree();
    Write("tree/.hidden", "h");
    RunInt("INT T() { SET_FILE_ATTR('tree/.hidden', 2); }");
    // The start value lets hidden files and directories through.
    EXPECT_EQ(RunStr(ListMacro("tree/*")), ".,..,.hidden,A.TXT,C.DOC,b.txt,noext,sub,18");
    // Without the directory and hidden bits only plain files remain.
    RunInt("INT T() { FILE_SEARCH_ATTR = 33; }");
    // 33 is 32 + 1, so it lacks both 2 (hidden) and 16 (directory). That drops .hidden, sub and
    // the two dot entries. The setting was made by a separate run, so it has to last from one
    // macro to the next.
    EXPECT_EQ(RunStr(ListMacro("tree/*")), "A.TXT,C.DOC,b.txt,noext,18");
}

TEST_F(FileBuiltinsTest, LastFileGivesAttributesSizeAndPackedTime)
{
    Write("stamp.dat", std::string(1234, 'z'));
    fs::create_directories("folder");
    std::tm when{};
    when.tm_year = 2020 - 1900;
    when.tm_mon = 5;
    when.tm_mday = 15;
    when.tm_hour = 13;
    when.tm_min = 45;
    when.tm_sec = 31;
    // -1 lets mktime work out whether daylight saving applies, so 13:45:31 is taken as local time
    // on the machine's own rules.
    when.tm_isdst = -1;
    ASSERT_EQ(FileSetTime("stamp.dat", static_cast<std::int64_t>(std::mktime(&when))), 0);
    // The second search asks for 'FOLDER' but must report the name as it is spelled on disk, and
    // its attributes are masked with 16 to look at the directory bit alone.
    const std::string r = RunStr(
        "STR T() { INT e; STR r; e = FIRST_FILE('stamp.dat'); r = STR(e) + ',' + "
        "STR(LAST_FILE_ATTR()) + ',' + STR(LAST_FILE_SIZE()) + ',' + HEX_STR(LAST_FILE_TIME()); "
        "e = FIRST_FILE('FOLDER'); return(r + ',' + STR(e) + ',' + STR(LAST_FILE_ATTR() & 16) + "
        "',' + LAST_FILE_NAME()); }");
    // The DOS date holds years since 1980 from bit 9, the month from bit 5 and the day below. The
    // time holds seconds halved, so 31 becomes 15 and the odd second is lost. The two words make
    // 50CF6DAF.
    const unsigned date = (40u << 9) | (6u << 5) | 15u;
    const unsigned time = (13u << 11) | (45u << 5) | 15u;
    char expected[16];
    std::snprintf(expected, sizeof expected, "%X", (date << 16) | time);
    EXPECT_EQ(r, "0,32,1234," + std::string(expected) + ",0,16,folder");
}

TEST_F(FileBuiltinsTest, SearchRecordRestoredLetsSearchesNest)
{
    MakeTree();
    Write("tree/sub_with_a_long_name/z.txt", "z");
    // For every directory of tree, list its .txt files with an inner search, then go on with
    // the outer one from its saved record. The record keeps 12 characters of a name; the whole
    // name comes back with the record.
    const std::string r = RunStr(R"(STR T() {
        STR r, rec, dirname; INT e, f;
        e = FIRST_FILE('tree/s*');
        while (e == 0) {
            dirname = LAST_FILE_NAME(); rec = FILE_SEARCH_REC; r = r + dirname + '[';
            f = FIRST_FILE('tree/' + dirname + '/*.txt');
            while (f == 0) { r = r + LAST_FILE_NAME() + ' '; f = NEXT_FILE(); }
            FILE_SEARCH_REC = rec;
            r = r + ']' + LAST_FILE_NAME() + ';';
            e = NEXT_FILE();
        }
        return(r + STR(LENGTH(rec))); })");
    // The final 43 is the length of the record as a macro string.
    EXPECT_EQ(r, "sub[x.txt y.txt ]sub;sub_with_a_long_name[z.txt ]sub_with_a_long_name;43");
}

TEST_F(FileBuiltinsTest, ForeignOrStaleSearchRecordsEndTheSearch)
{
    MakeTree();
    // A record of the wrong length, or one whose search has been replaced many times since,
    // reads as the end of the search rather than another search's entries.
    const std::string r = RunStr(R"(STR T() {
        STR old; INT e, i; STR r;
        e = FIRST_FILE('tree/*.txt'); old = FILE_SEARCH_REC;
        for (i = 0; i < 70; i++) { e = FIRST_FILE('tree/sub/*.txt'); }
        FILE_SEARCH_REC = old; r = LAST_FILE_NAME() + ',' + STR(NEXT_FILE());
        FILE_SEARCH_REC = 'garbage'; r = r + ',' + STR(NEXT_FILE()) + ',' + LAST_FILE_NAME();
        return(r); })");
    EXPECT_EQ(r, "A.TXT,18,18,");
}

TEST_F(FileBuiltinsTest, FileAttributesAndTheirErrorLevel)
{
    Write("ro.txt", "r");
    // A missing file gives attributes 0, the same as a file with no bits set, so only ERROR_LEVEL
    // tells the two apart. It is cleared before the last call because the 2 from the step before
    // would otherwise still be there.
    const std::string r = RunStr(R"(STR T() {
        STR r;
        r = STR(FILE_ATTR('ro.txt') & 1);
        SET_FILE_ATTR('ro.txt', 1); r = r + ',' + STR(FILE_ATTR('RO.TXT') & 1);
        SET_FILE_ATTR('ro.txt', 0); r = r + ',' + STR(FILE_ATTR('ro.txt') & 1);
        r = r + ',' + STR(ERROR_LEVEL);
        r = r + ',' + STR(FILE_ATTR('none.txt')) + ':' + STR(ERROR_LEVEL);
        ERROR_LEVEL = 0; SET_FILE_ATTR('nodir/none.txt', 1); r = r + ',' + STR(ERROR_LEVEL);
        return(r); })");
    EXPECT_EQ(r, "0,1,0,0,0:2,3");
}

TEST_F(FileBuiltinsTest, RenameDeleteAndDirectoriesReportDosErrors)
{
    Write("a.txt", "a");
    Write("b.txt", "b");
    struct Case
    {
        const char* expression;
        int result;
    };
    // Each runs in order against the same folder.
    const Case cases[] = {
        {"(FILE_EXISTS('a.txt') * 10) + (FILE_EXISTS('.') * 100) + FILE_EXISTS('nothing')", 210},
        {"RENAME_FILE('a.txt', 'b.txt')", 5},
        {"RENAME_FILE('gone.txt', 'c.txt')", 2},
        {"RENAME_FILE('a.txt', 'c.txt')", 0},
        {"(FILE_EXISTS('c.txt') * 10) + FILE_EXISTS('a.txt')", 10},
        {"MKDIR('made')", 0},
        {"MKDIR('made')", 5},
        {"MKDIR('no/such/dir')", 3},
        {"FILE_EXISTS('MADE')", 2},
    };
    // The order matters. The first row works out as 1 * 10 + 2 * 100 + 0 = 210, since FILE_EXISTS
    // gives 1 for a file, 2 for a directory and 0 for nothing. Renaming onto b.txt is refused and
    // must leave a.txt in place, or the later rename to c.txt would fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(RunInt(std::string("INT T() { return(") + c.expression + "); }"), c.result);
    }
    EXPECT_EQ(Read("c.txt"), "a");
    // DEL_FILE has no result: a failure is told through ERROR_LEVEL, a success leaves it alone.
    EXPECT_EQ(RunInt("INT T() { ERROR_LEVEL = 0; DEL_FILE('c.txt'); return((ERROR_LEVEL * 10) + "
                     "FILE_EXISTS('c.txt')); }"),
              0);
    // The file went in the run before, so this second delete meets a missing file.
    EXPECT_EQ(RunInt("INT T() { ERROR_LEVEL = 0; DEL_FILE('c.txt'); return(ERROR_LEVEL); }"), 2);
}

TEST_F(FileBuiltinsTest, ChangeDirMovesDirPathOrLeavesItsErrorLevel)
{
    fs::create_directories("inner");
    const std::string before = RunStr("STR T() { return(DIR_PATH()); }");
    const std::string r = RunStr(R"(STR T() {
        STR r; ERROR_LEVEL = 0;
        CHANGE_DIR('no_such_dir'); r = STR(ERROR_LEVEL) + ',' + STR(LENGTH(DIR_PATH()));
        ERROR_LEVEL = 0; CHANGE_DIR('inner'); r = r + ',' + STR(ERROR_LEVEL);
        return(r + ',' + DIR_PATH()); })");
    // DIR_PATH ends in a separator, so its last character serves as the platform's own separator
    // for the expected path.
    const std::string inner = before + "inner" + before.back();
    // The length taken after the failed change equals the one from before, which shows that the
    // directory stayed where it was.
    EXPECT_EQ(r, "3," + std::to_string(before.size()) + ",0," + inner);
    // Compares the folders themselves, so a symbolic link in the temporary path makes no
    // difference.
    EXPECT_TRUE(fs::equivalent(fs::current_path(), dir / "inner"));
}

TEST_F(FileBuiltinsTest, EnvironmentAndEngineDirectories)
{
#ifdef _WIN32
    ASSERT_EQ(_putenv_s("KOV_FILES_PROBE", "probe value"), 0);
#else
    ASSERT_EQ(setenv("KOV_FILES_PROBE", "probe value", 1), 0);
#endif
    // The variable is found under a lower-case name, and one that is not set gives an empty
    // string. The bars keep that empty value visible in the result.
    EXPECT_EQ(RunStr("STR T() { return(GET_ENVIRONMENT('kov_files_probe') + '|' + "
                     "GET_ENVIRONMENT('KOV_FILES_PROBE_NOT_SET') + '|'); }"),
              "probe value||");
    EXPECT_EQ(RunStr("STR T() { return(KO_PATH()); }"), rt.ProgramDirectory());
    // The user path is the full path of the folder, with its separator.
    Write("users/probe.txt", "p");
    const std::string set = RunStr("STR T() { SET_USER_PATH('users'); return(USER_PATH()); }");
    ASSERT_FALSE(set.empty());
    EXPECT_TRUE(IsPathSeparator(set.back())) << set;
    EXPECT_TRUE(fs::path(set).is_absolute()) << set;
    // The name is appended directly, which works only because the path ends in a separator.
    EXPECT_TRUE(fs::exists(set + "probe.txt")) << set;
    EXPECT_EQ(rt.UserDirectory(), set);
    // An empty argument clears the user path; it is not expanded to the current directory.
    EXPECT_EQ(RunStr("STR T() { SET_USER_PATH(''); return(USER_PATH()); }"), "");
    EXPECT_GT(RunInt("INT T() { return(DISK_FREE(0)); }"), 0);
    EXPECT_EQ(RunInt("INT T() { return(DISK_FREE(99)); }"), -1);
}

TEST_F(FileBuiltinsTest, ShellToDosStartsAProgramWithItsArguments)
{
    // The quotes must keep "two words" together as one argument, and the double space before three
    // must not produce an empty one.
    const std::string command =
        std::string(KOV_MARKER_PROGRAM) + " started.txt one \"two words\"  three";
    EXPECT_EQ(RunInt("INT T() { ERROR_LEVEL = 0; SHELL_TO_DOS('" + command +
                     "', 1); return((EXIT_CODE() * 1000) + ERROR_LEVEL); }"),
              0);
    // The program runs on its own; wait for the file it writes.
    for (int i = 0; i < 200 && !fs::exists("started.txt"); ++i) {
        // At most 200 waits of 50 ms, about ten seconds. The started program renames its finished
        // file into place, so once the name exists all lines are in it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(Read("started.txt"), "one\ntwo words\nthree\n");

    // 2002 unpacks to an exit code of 2 and an ERROR_LEVEL of 2: a program that cannot be found
    // sets both.
    EXPECT_EQ(RunInt("INT T() { ERROR_LEVEL = 0; SHELL_TO_DOS('no_such_program_here.exe x', 1); "
                     "return((EXIT_CODE() * 1000) + ERROR_LEVEL); }"),
              2002);
}

} // namespace
} // namespace kov::runtime::testing
