// Window, file, mark and buffer-variable built-ins through compiled macros over real files.
#include <fstream>
#include <sstream>

#include "common/file_system.h"
#include "engine/display/display_state.h"
#include "engine/runtime/dispatch.h"
#include "engine/text/engine_state.h"
#include "engine/text/line_store.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/platform/scoped_platform.h"

namespace kov::runtime::testing {
namespace {

// Each Body call compiles and runs a fresh macro T, but the engine's state carries over within a
// test. Windows, buffers, the current window and ERROR_LEVEL stay as the previous call left them,
// so the order of calls matters.
class WindowBuiltinsTest : public EngineTest
{
protected:
    // Writes a file in the test folder and returns its full path.
    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path path = dir / name;
        // Binary mode keeps the line ends exactly as given, and the temporary stream closes at the
        // end of the statement, so the file is complete before a macro opens it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs a macro body returning an INT: "INT T() { body }".
    std::int32_t Body(const std::string& body)
    {
        const std::int32_t v = RunInt("INT T() { " + body + " }");
        // A macro error box fails the test here and names the body. The value is still returned,
        // so the caller's own check runs as well.
        EXPECT_EQ(Boxes(), "") << body;
        return v;
    }
    // Reads the line straight from the engine's text, so results can be checked without going
    // through the macro built-ins under test.
    static std::string Line(int window, int line)
    {
        return text::GetLineText(text::LineNumber(line), window);
    }
};

TEST_F(WindowBuiltinsTest, LoadsTwoFilesAndSwitchesBetweenThem)
{
    const std::string a = WriteFile("a.txt", "a1\r\na2\r\n");
    const std::string b = WriteFile("b.txt", "b1\nb2\nb3\n");
    EXPECT_EQ(Body("LOAD_FILE('" + a + "'); return(ERROR_LEVEL);"), 0);
    // The new window becomes the current one, so the second file is loaded into window 2 and
    // window 1 keeps a.txt.
    ASSERT_TRUE(text::NewWindow());
    EXPECT_EQ(Body("FILETYPE_OVERRIDE = 255; XLOAD_FILE('" + b + "'); return(ERROR_LEVEL);"), 0);
    // The window id is a different number from the window's position, and SWITCH_WIN_ID expects
    // the id.
    const int secondId = text::Window(2)->windowId;

    struct Case
    {
        std::string body;
        std::int32_t expected;
    };
    // The rows run in order and each starts in the window the row before left current. The left
    // operand is evaluated first: SWITCH_FILE on a.txt returns 1 and moves to window 1 before
    // CUR_WINDOW is read, giving 11. An unknown name returns 0 and stays in window 2, giving 2. In
    // the last row FIRST_SAVE is 1 and a.txt has 8 bytes, so 108.
    const Case cases[] = {
        {"return((WINDOW_COUNT * 10) + CUR_WINDOW);", 22},
        {"return((LENGTH(GET_LINE_FROM_WIN(1, 2)) * 10) + LENGTH(GET_LINE_FROM_WIN(2, 3)));", 22},
        {"return(POS('b3', GET_LINE_FROM_WIN(2, 3)));", 1},
        {"return((SWITCH_FILE('nothing.txt') * 10) + CUR_WINDOW);", 2},
        {"return((SWITCH_FILE('" + a + "') * 10) + CUR_WINDOW);", 11},
        {"return((SWITCH_WIN_ID(" + std::to_string(secondId) + ") * 10) + CUR_WINDOW);", 12},
        {"return(SWITCH_WIN_ID(60000));", 0},
        {"SWITCH_WINDOW(0); return(CUR_WINDOW);", 2},
        {"SWITCH_WINDOW(3); return(CUR_WINDOW);", 1},
        {"return((FIRST_SAVE * 100) + CUR_FILE_SIZE);", 108},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Body(c.body), c.expected) << c.body;
    }
    EXPECT_EQ(text::Buffer(1)->fileName, a);
    EXPECT_EQ(text::Buffer(2)->lineCount, 3);
}

TEST_F(WindowBuiltinsTest, LoadingAMissingFileKeepsTheBuffer)
{
    const std::string a = WriteFile("a.txt", "kept\r\n");
    EXPECT_EQ(Body("LOAD_FILE('" + a + "'); return(ERROR_LEVEL);"), 0);
    // Both load built-ins must refuse a missing file and an empty name alike, with 3002, and leave
    // the buffer's name and text untouched, so a mistyped name costs the user nothing.
    for (const char* load : {"LOAD_FILE", "XLOAD_FILE"}) {
        EXPECT_EQ(Body(std::string(load) + "('" + (dir / "missing.txt").string() +
                       "'); return(ERROR_LEVEL);"),
                  3002);
        EXPECT_EQ(Body(std::string(load) + "(''); return(ERROR_LEVEL);"), 3002);
        EXPECT_EQ(text::Buffer(1)->fileName, a);
        EXPECT_EQ(Line(1, 1), "kept");
    }
}

TEST_F(WindowBuiltinsTest, LinkedWindowsShareOneBuffer)
{
    // Two calls make three windows, with window 3 current.
    ASSERT_TRUE(text::NewWindow());
    ASSERT_TRUE(text::NewWindow());
    // Window 3 shows window 1's buffer; window 3 itself, the current one, cannot be linked to.
    EXPECT_EQ(Body("LINK_WINDOW(1); return((LINK_STAT * 10) + ERROR_LEVEL);"), 10);
    // Linking shares the buffer record itself, not a copy of it, so the two pointers are equal.
    EXPECT_EQ(text::Buffer(3), text::Buffer(1));
    // BUFFER_ID identifies the buffer and not the window, so it stays the same across the switch.
    // Window 1 is current afterwards.
    EXPECT_EQ(Body("INT id; id = BUFFER_ID; SWITCH_WINDOW(1); return(BUFFER_ID == id);"), 1);
    // The line is written through window 1 and read back through window 3.
    EXPECT_EQ(Body("PUT_LINE_TO_WIN('shared', 1, 1, 1); return(GET_LINE_FROM_WIN(3, 1) == "
                   "'shared');"),
              1);
    // The switch back is needed because an earlier macro left window 1 current; only from window 3
    // is LINK_WINDOW(3) a link to itself.
    EXPECT_EQ(Body("SWITCH_WINDOW(3); LINK_WINDOW(3); return(ERROR_LEVEL);"), 1100);
    // ERROR_LEVEL keeps its value between macros, so it is cleared first; otherwise the 1100 of
    // the previous call would satisfy the check.
    EXPECT_EQ(Body("ERROR_LEVEL = 0; LINK_WINDOW(9); return(ERROR_LEVEL);"), 1100);
}

// Erasing, loading into or deleting one of two linked windows leaves the other one its buffer:
// each sequence ends by editing window 1 and shutting down, which once touched freed memory.
TEST_F(WindowBuiltinsTest, LinkedWindowsOutliveEraseLoadAndDelete)
{
    const std::string a = WriteFile("a.txt", "a1\na2\n");
    // Every sequence has to delete as many windows as it creates, because the next one starts from
    // what is left. The last one builds a chain, window 3 linked to 2 and 2 to 1, so three windows
    // share one buffer before the erase.
    const std::string sequences[] = {
        "CREATE_WINDOW; LINK_WINDOW(1); ERASE_WINDOW; DELETE_WINDOW;",
        "CREATE_WINDOW; LINK_WINDOW(1); LOAD_FILE('" + a + "'); DELETE_WINDOW;",
        "CREATE_WINDOW; LINK_WINDOW(1); ERASE_WINDOW; UNLINK_WINDOW; DELETE_WINDOW;",
        "CREATE_WINDOW; LINK_WINDOW(1); CREATE_WINDOW; LINK_WINDOW(2); ERASE_WINDOW; "
        "DELETE_WINDOW; DELETE_WINDOW;",
    };
    for (const std::string& sequence : sequences) {
        // 10 means one window left and LINK_STAT 0: once its partners are gone, window 1 no longer
        // counts as linked.
        EXPECT_EQ(Body(sequence + " SWITCH_WINDOW(1); TEXT('x'); return((WINDOW_COUNT * 10) + "
                                  "LINK_STAT);"),
                  10)
            << sequence;
        EXPECT_NE(Line(1, 1).find('x'), std::string::npos) << sequence;
        // The link counts are compared after each sequence, so a failure names the sequence that
        // upset them.
        EXPECT_TRUE(text::LinkCountsAgree()) << sequence;
    }
}

TEST_F(WindowBuiltinsTest, PutLineToWinEditsAnotherWindowsBuffer)
{
    const std::string a = WriteFile("a.txt", "abcdef\r\nab\r\n");
    EXPECT_EQ(Body("LOAD_FILE('" + a + "'); return(FILE_CHANGED);"), 0);
    // Window 2 is now current, so the puts below reach a buffer that is not the current one.
    ASSERT_TRUE(text::NewWindow());

    struct Case
    {
        const char* put;
        int line;
        const char* expected;
    };
    const Case cases[] = {
        {"PUT_LINE_TO_WIN('XY', 1, 1, 3);", 1, "abXY"},
        {"PUT_LINE_TO_WIN('XY', 1, 2, 5);", 2, "ab  XY"},
        {"PUT_LINE_TO_WIN('whole', 1, 1, 0);", 1, "whole"},
        {"PUT_LINE_TO_WIN('far', 1, 5, 1);", 5, "far"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Body(std::string(c.put) + " return(ERROR_LEVEL);"), 0) << c.put;
        EXPECT_EQ(Line(1, c.line), c.expected) << c.put;
    }
    // The changed mark belongs to the buffer that was edited, so the current window's buffer stays
    // unchanged.
    EXPECT_EQ(text::Buffer(1)->changed, 1);
    EXPECT_EQ(text::Buffer(2)->changed, 0);
    EXPECT_EQ(Body("SWITCH_WINDOW(1); return(FILE_CHANGED);"), 1);

    // A bad window and a line past 2048 characters change nothing.
    EXPECT_EQ(Body("PUT_LINE_TO_WIN('x', 7, 1, 1); return(ERROR_LEVEL);"), 1100);
    // At column 2047 the three characters would end at column 2049, one past the limit, so the put
    // is refused with 1003.
    EXPECT_EQ(Body("ERROR_LEVEL = 0; PUT_LINE_TO_WIN('xyz', 1, 1, 2047); return(ERROR_LEVEL);"),
              1003);
    EXPECT_EQ(Line(1, 1), "whole");
    // A bad window number gives an empty text and sets 1100, so the sum is 0 + 1100.
    EXPECT_EQ(Body("ERROR_LEVEL = 0; return(LENGTH(GET_LINE_FROM_WIN(8, 1)) + ERROR_LEVEL);"),
              1100);
}

TEST_F(WindowBuiltinsTest, WindowCopyTakesTheBlockOfAnotherWindow)
{
    const std::string a = WriteFile("a.txt", "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(Body("LOAD_FILE('" + a +
                   "'); BLOCK_STAT = 1; BLOCK_LINE1 = 2; BLOCK_LINE2 = 3;"
                   "BLOCK_COL1 = 1; BLOCK_COL2 = 2048; return(BLOCK_LINE2 - BLOCK_LINE1);"),
              1);
    ASSERT_TRUE(text::NewWindow());
    // 12050 is 1 * 10000 + 2050. The copied text is marked in the receiving window too, and its
    // right column reads 2050 there, not the 2048 set in the source.
    EXPECT_EQ(Body("WINDOW_COPY(1); return((BLOCK_STAT * 10000) + BLOCK_COL2);"), 12050);
    EXPECT_EQ(Line(2, 1), "two");
    EXPECT_EQ(Line(2, 2), "three");
    // The copy left the source block marked, so the move can take the same lines again. It removes
    // them from buffer 1, leaving one line, and clears the mark there.
    EXPECT_EQ(Body("WINDOW_MOVE(1); return(ERROR_LEVEL);"), 0);
    EXPECT_EQ(text::Buffer(1)->lineCount, 1);
    EXPECT_EQ(text::Buffer(1)->block.status, 0);
    EXPECT_EQ(Body("WINDOW_COPY(9); return(ERROR_LEVEL);"), 1100);
}

TEST_F(WindowBuiltinsTest, MarksFollowInsertedLines)
{
    for (int i = 1; i <= 6; ++i) {
        ASSERT_TRUE(text::PutLine("line", text::LineNumber(i), 1, false));
    }
    text::Window(1)->cursorLine = text::LineNumber(4);
    text::Window(1)->cursorColumn = text::Column(3);
    EXPECT_EQ(Body("SET_MARK(4); SET_MARK(0); SET_MARK(11); return(0);"), 0);
    ASSERT_TRUE(text::InsertLines(text::LineNumber(2), 2, 1, false));
    // The cursor is moved away from the mark so that a later jump can only come from GET_MARK.
    text::Window(1)->cursorLine = text::LineNumber(1);
    text::Window(1)->cursorColumn = text::Column(1);

    EXPECT_EQ(Body("INT l, c, r, o; GET_MARK_RECORD(4, 2, l, c, r, o); return((l * 10) + c);"), 63);
    // Mark 3 was never set and mark 11 is out of range; neither may move the cursor.
    EXPECT_EQ(Body("GET_MARK(3); GET_MARK(11); return(0);"), 0);
    EXPECT_EQ(text::Window(1)->cursorLine.value, 1);
    EXPECT_EQ(Body("GET_MARK(4); return(0);"), 0);
    EXPECT_EQ(text::Window(1)->cursorLine.value, 6);
    EXPECT_EQ(text::Window(1)->cursorColumn.value, 3);
}

TEST_F(WindowBuiltinsTest, MarkRecordsAndTheStack)
{
    struct Case
    {
        const char* body;
        std::int32_t expected;
    };
    // In the first row each matching field adds one decimal digit, so a wrong field shows by its
    // place in the result. 65535 reads back as -1, 40000 as 40000 - 65536 = -25536 and 300 as 300
    // - 256 = 44, while the line keeps all of 70000. In the second row the bad mark number must
    // overwrite the 9 in l with 0. POP_MARK on an empty stack leaves the count at 0.
    const Case cases[] = {
        // Column and left offset read back as signed 16-bit values, the row as its low byte.
        {"INT l, c, r, o; SET_MARK_RECORD(2, 3, 70000, 65535, 300, 40000);"
         "GET_MARK_RECORD(2, 3, l, c, r, o); return((l == 70000) + ((c == -1) * 10) + "
         "((r == 44) * 100) + ((o == -25536) * 1000));",
         1111},
        {"INT l, c, r, o; l = 9; SET_MARK_RECORD(11, 1, 5, 5, 5, 5);"
         "GET_MARK_RECORD(11, 1, l, c, r, o); return(l + c + r + o);",
         0},
        {"INT l, c, r, o; GET_MARK_RECORD(1, 4, l, c, r, o); return(l);", 0},
        {"MARK_STACK_COUNT = 3; POP_MARK; return(MARK_STACK_COUNT);", 2},
        {"MARK_STACK_COUNT = 0; POP_MARK; return(MARK_STACK_COUNT);", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Body(c.body), c.expected) << c.body;
    }
}

TEST_F(WindowBuiltinsTest, CopyFileCopiesAppendsAndReportsErrors)
{
    const std::string a = WriteFile("a.txt", "copy me\r\n");
    const std::string c = (dir / "c.txt").string();
    // The last argument 0 replaces the target and 1 appends to it, which is why the second copy
    // doubles the text.
    EXPECT_EQ(Body("return(COPY_FILE('" + a + "', '" + c + "', 0));"), 0);
    EXPECT_EQ(ReadFile(c), "copy me\r\n");
    EXPECT_EQ(Body("return(COPY_FILE('" + a + "', '" + c + "', 1));"), 0);
    EXPECT_EQ(ReadFile(c), "copy me\r\ncopy me\r\n");
    // An empty source name is reported like a missing file, with 2.
    EXPECT_EQ(Body("return(COPY_FILE('', '" + c + "', 0));"), 2);
    EXPECT_EQ(Body("return(COPY_FILE('" + (dir / "none.txt").string() + "', '" + c + "', 0));"), 2);
    // The two failed calls also asked for replacement, yet the target keeps its contents: it must
    // not be emptied before the source is known to open.
    EXPECT_EQ(ReadFile(c), "copy me\r\ncopy me\r\n");
}

TEST_F(WindowBuiltinsTest, IntegerVariablesRoundTrip)
{
    struct Case
    {
        const char* name;
        std::int32_t stored;
        std::int32_t loaded;
    };
    // Where the loaded value differs from the stored one, the row pins a conversion. FILE_CHANGED
    // becomes 0 or 1, and CUR_FILE_ATTR keeps its low byte, 300 - 256 = 44. FIXED_LINE_LENGTH
    // stops at 2048, MARK_STACK_COUNT stays within 0 to 10 and MEMORY_PERCENTAGE within 1 to 90.
    // EVENT_MODE 32776 must not turn negative, and a store to WINDOW_HANDLE has no effect.
    const Case cases[] = {
        {"FILE_CHANGED", 5, 1},
        {"READ_ONLY", 1, 1},
        {"CUR_FILE_ATTR", 300, 44},
        {"ORIG_FILE_ATTR", 33, 33},
        {"CUR_FILE_TIME", 123456789, 123456789},
        {"FILETYPE_OVERRIDE", 255, 255},
        {"FIXED_LINE_LENGTH", 5000, 2048},
        {"MARK_STACK_COUNT", 12, 10},
        {"MARK_STACK_COUNT", -1, 0},
        {"BLOCK_STAT", 3, 3},
        {"BLOCK_LINE1", 100000, 100000},
        {"BLOCK_COLX", 17, 17},
        {"MARKING", 1, 1},
        {"WINDOW_ATTR", 65, 65},
        {"WINDOW_COLOR_STAT", 2, 2},
        {"SCREEN_NUM", 7, 7},
        {"EVENT_MODE", 32776, 32776},
        {"WINDOW_HANDLE", 77, 0},
        {"MODELESS_DIALOG", 4660, 4660},
        {"MODELESS_DIALOG", 0, 0},
        {"MEMORY_PERCENTAGE", 95, 90},
        {"MEMORY_PERCENTAGE", 0, 1},
        {"MEMORY_PERCENTAGE", 20, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Body(std::string(c.name) + " = " + std::to_string(c.stored) + "; return(" +
                       c.name + ");"),
                  c.loaded)
            << c.name;
    }
    // Reading the engine's records directly shows that the stores reached the buffer and the
    // window.
    EXPECT_EQ(text::Buffer(1)->block.line1.value, 100000);
    EXPECT_EQ(text::Window(1)->eventMode, 32776);
}

TEST_F(WindowBuiltinsTest, StringVariablesRoundTrip)
{
    const std::string long90(90, 'm');
#ifdef _WIN32
    const std::string separator = "\\";
#else
    const std::string separator = "/";
#endif
    struct Case
    {
        std::string name;
        std::string stored;
        std::string loaded;
    };
    // Paths get a trailing separator only when they are not empty and lack one; an empty path
    // stays empty, since a lone separator would mean the root. WINDOW_NAME is cut to 8 characters,
    // EVENT_MACRO to 80 and LINE_TERMINATOR to 2.
    const Case cases[] = {
        {"FILE_NAME", "other.txt", "other.txt"},
        {"WINDOW_NAME", "ABCDEFGHIJ", "ABCDEFGH"},
        {"STATUS_STR", "status", "status"},
        {"EVENT_MACRO", long90, long90.substr(0, 80)},
        {"DEFAULTS_STR", "/WW=1", "/WW=1"},
        {"BACKUP_PATH", "back", "back" + separator},
        {"BACKUP_PATH", "back" + separator, "back" + separator},
        {"BACKUP_PATH", "", ""},
        {"TEMP_PATH", "tmp", "tmp" + separator},
        {"LINE_TERMINATOR", "|", "|"},
        {"LINE_TERMINATOR", "abc", "ab"},
    };
    for (const Case& c : cases) {
        // The result is a string, so Body cannot be used. It stays on the value stack and has to
        // be popped after each run.
        RunSource("STR T() { " + c.name + " = '" + c.stored + "'; return(" + c.name + "); }");
        EXPECT_EQ(Boxes(), "");
        EXPECT_EQ(rt.stack.PopString(), c.loaded) << c.name << " = " << c.stored;
    }
    EXPECT_EQ(text::Window(1)->name, "ABCDEFGH");
    // The last row stored "abc", so the buffer holds its first two characters.
    EXPECT_EQ(text::Buffer(1)->terminator[0], 'a');
    EXPECT_EQ(text::Buffer(1)->terminator[1], 'b');
    EXPECT_EQ(text::StoreState().tempPath, "tmp" + separator);
}

TEST_F(WindowBuiltinsTest, FileNameStoreAsksForANewBackup)
{
    // FIRST_SAVE reads as 0 once a backup has been made. Storing the same name keeps it that way,
    // while a different name makes the next save a first save again.
    text::Buffer(1)->backupMade = 1;
    EXPECT_EQ(Body("FILE_NAME = FILE_NAME; return(FIRST_SAVE);"), 0);
    EXPECT_EQ(Body("FILE_NAME = 'new.txt'; return(FIRST_SAVE);"), 1);
}

TEST_F(WindowBuiltinsTest, GeometryInCharacterCells)
{
    text::WindowRecord& w = *text::Window(1);
    // A window that has not been laid out yet reports zero for its position and size.
    EXPECT_EQ(Body("return(WIN_X1 + WIN_Y1 + WIN_X2 + WIN_Y2 + WIN_CWIDTH + WIN_PHEIGHT);"), 0);
    w.windowX = 80;
    w.windowY = 32;
    w.clientWidth = 160;
    w.clientHeight = 64;
    w.charWidth = 8;
    w.charHeight = 16;
    w.visibleColumns = 19;
    w.visibleRows = 4;
    // Pixels are divided by the cell size of 8 by 16. Left is 80 / 8 = 10 and top 32 / 16 = 2;
    // right is (80 + 160) / 8 = 30 and bottom (32 + 64) / 16 = 6.
    EXPECT_EQ(Body("return((WIN_X1 * 1000000) + (WIN_Y1 * 10000) + (WIN_X2 * 100) + WIN_Y2);"),
              10023006);
    // The width in characters is the visibleColumns value 19, not 160 / 8 = 20. The height is 4
    // rows, and WIN_PWIDTH returns the 160 pixels unchanged.
    EXPECT_EQ(Body("return((WIN_CWIDTH * 1000000) + (WIN_CHEIGHT * 10000) + WIN_PWIDTH);"),
              19040160);
    EXPECT_EQ(Body("return(WIN_PHEIGHT);"), 64);
    // Without a window system these only leave the window as it is, but for counting as shown,
    // so that typing reaches it.
    w.shown = 0;
    EXPECT_EQ(Body("SIZE_WINDOW(1, 1, 20, 10); MAKE_WINDOW_VISIBLE(1); UPDATE_WINDOW; "
                   "return(WIN_X1);"),
              10);
    EXPECT_EQ(w.shown, 1);
}

// Records the document-window requests the built-ins hand to the window system.
class RequestHost final : public platform::Views, public platform::FrameWindow
{
public:
    // Reporting a window system as present lets the built-ins send requests instead of leaving the
    // window as it is.
    bool Present() const override { return true; }
    bool MoveChild(platform::WindowHandle child, const platform::PixelRect& rect) override
    {
        // Each move is kept as "child:left,top,right,bottom" in pixels, so one string comparison
        // covers the handle and all four edges.
        moved.push_back(std::to_string(child) + ":" + std::to_string(rect.left) + "," +
                        std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
                        std::to_string(rect.bottom));
        return true;
    }
    void ShowDocumentWindow(int window) override { shown.push_back(window); }
    void CloseFrame() override { ++closed; }

    std::vector<std::string> moved;
    std::vector<int> shown;
    int closed = 0;
};

TEST_F(WindowBuiltinsTest, WindowRequestsGoToTheWindowSystem)
{
    RequestHost requests;
    // A copy of the current platform has only its views and frame replaced. The host is declared
    // before the scoped installer and so is destroyed after it, which keeps the two pointers valid
    // for as long as the record is installed.
    platform::Platform record = platform::Current();
    record.views = &requests;
    record.frame = &requests;
    platform::testing::ScopedPlatform installed(record);
    text::WindowRecord& w = *text::Window(1);
    w.charWidth = 8;
    w.charHeight = 16;
    // A window without its document window yet, and reversed corners, are not moved.
    EXPECT_EQ(Body("SIZE_WINDOW(1, 2, 30, 12); return(0);"), 0);
    w.child = 77;
    EXPECT_EQ(Body("SIZE_WINDOW(30, 2, 1, 12); SIZE_WINDOW(1, 2, 30, 12); return(0);"), 0);
    // Cells become pixels through the 8 by 16 cell: 1 * 8, 2 * 16, 30 * 8 and 12 * 16. The single
    // entry also proves that the two earlier calls sent nothing.
    EXPECT_EQ(requests.moved, std::vector<std::string>{"77:8,32,240,192"});
    EXPECT_EQ(w.metricsChanged, 1);
    EXPECT_EQ(Body("return(WINDOW_HANDLE);"), 77);

    ASSERT_TRUE(text::NewWindow());
    // There is no window 3, so the last call sets 1100 and sends no request; only 1 and 2 are
    // recorded.
    EXPECT_EQ(Body("MAKE_WINDOW_VISIBLE(1); MAKE_WINDOW_VISIBLE(2); MAKE_WINDOW_VISIBLE(3); "
                   "return(ERROR_LEVEL);"),
              1100);
    EXPECT_EQ(requests.shown, (std::vector<int>{1, 2}));
    // QUIT asks the frame to close, and the macro still runs on to its return.
    EXPECT_EQ(Body("QUIT(1); return(0);"), 0);
    EXPECT_EQ(requests.closed, 1);
}

TEST_F(WindowBuiltinsTest, QuitClosesEveryBufferAndEndsTheSession)
{
    const std::string a = WriteFile("a.txt", "locked\r\n");
    // Locking has to be switched on before the load, since it is the load that sets the read-only
    // attribute on the file.
    EXPECT_EQ(Body("FILE_LOCKING = 1; LOAD_FILE('" + a + "'); return(ERROR_LEVEL);"), 0);
    std::uint16_t attributes = 0;
    ASSERT_EQ(FileGetAttributes(a, attributes), 0);
    EXPECT_NE(attributes & kAttrReadOnly, 0);
    ASSERT_TRUE(text::NewWindow());
    // QUIT runs while window 2 is current, so clearing the attribute of window 1's file shows that
    // it goes through the other buffers too. The macro continues and still sees window 2.
    EXPECT_EQ(Body("QUIT(0); return(CUR_WINDOW);"), 2);
    EXPECT_TRUE(text::StoreState().shuttingDown);
    ASSERT_EQ(FileGetAttributes(a, attributes), 0);
    EXPECT_EQ(attributes & kAttrReadOnly, 0);
    // The session is marked as ending, but the text can still be read.
    EXPECT_EQ(Line(1, 1), "locked");
}

TEST_F(WindowBuiltinsTest, RecordBufferIsEmptyAndBlockExtendFollowsTheCursor)
{
    EXPECT_EQ(Body("return(LENGTH(GET_RECORD_BUFFER));"), 0);
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(text::PutLine("line", text::LineNumber(i), 1, false));
    }
    EXPECT_EQ(Body("BLOCK_STAT = 1; BLOCK_LINE1 = 2; BLOCK_LINE2 = 3; return(0);"), 0);
    text::Window(1)->cursorLine = text::LineNumber(5);
    EXPECT_EQ(Body("BLOCK_EXTEND; return((BLOCK_LINE1 * 10) + BLOCK_LINE2);"), 25);
}

TEST_F(WindowBuiltinsTest, EveryNameOfThisShareHasAHandler)
{
    const std::string_view names[] = {"CUR_WINDOW",
                                      "WINDOW_COUNT",
                                      "WIN_X1",
                                      "WIN_Y1",
                                      "WIN_X2",
                                      "WIN_Y2",
                                      "LINK_STAT",
                                      "BUFFER_ID",
                                      "WINDOW_ID",
                                      "SWITCH_FILE",
                                      "SWITCH_WIN_ID",
                                      "SWITCH_WINDOW",
                                      "SIZE_WINDOW",
                                      "WINDOW_COPY",
                                      "WINDOW_MOVE",
                                      "LINK_WINDOW",
                                      "MAKE_WINDOW_VISIBLE",
                                      "WIN_CWIDTH",
                                      "WIN_PWIDTH",
                                      "WIN_CHEIGHT",
                                      "WIN_PHEIGHT",
                                      "GET_LINE_FROM_WIN",
                                      "PUT_LINE_TO_WIN",
                                      "UPDATE_WINDOW",
                                      "LOAD_FILE",
                                      "XLOAD_FILE",
                                      "FIRST_SAVE",
                                      "CUR_FILE_SIZE",
                                      "COPY_FILE",
                                      "QUIT",
                                      "GET_RECORD_BUFFER",
                                      "SET_MARK",
                                      "GET_MARK",
                                      "POP_MARK",
                                      "SET_MARK_RECORD",
                                      "GET_MARK_RECORD",
                                      "BLOCK_EXTEND"};
    for (std::string_view name : names) {
        // Without this flag a name absent from both tables would pass unnoticed, as no handler
        // check would run for it.
        bool found = false;
        for (const vocabulary::Procedure& p : vocabulary::Procedures()) {
            if (p.name == name) {
                found = true;
                EXPECT_TRUE(HasHandler(p.number)) << name;
            }
        }
        for (const vocabulary::Function& f : vocabulary::Functions()) {
            if (f.name == name) {
                found = true;
                EXPECT_TRUE(HasHandler(f.number)) << name;
            }
        }
        EXPECT_TRUE(found) << name;
    }
    for (const vocabulary::SystemVariable& v : vocabulary::SystemVariables()) {
        // Variables are picked by the page of their load operation or by name. Each needs two
        // handlers, because a macro may both read and assign it.
        if (v.Load().page == 246 || v.name == "FILE_NAME" || v.name.starts_with("BLOCK_")) {
            EXPECT_TRUE(HasHandler(v.Load()) && HasHandler(v.Store())) << v.name;
        }
    }
}

} // namespace
} // namespace kov::runtime::testing
