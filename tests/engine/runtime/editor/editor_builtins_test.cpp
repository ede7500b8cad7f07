// The editor built-ins, system variables and editor commands as macros use them: compiled
// sources run over a fresh text store with one current window.
#include <optional>
#include <string>
#include <vector>

#include "engine/display/display_state.h"
#include "engine/display/metrics.h"
#include "engine/editing/editing_state.h"
#include "engine/platform/headless/recording_surface.h"
#include "engine/runtime/dispatch.h"
#include "engine/runtime/editor/editor_builtins.h"
#include "engine/runtime/runtime_host.h"
#include "engine/text/line_store.h"
#include "engine/text/undo.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/platform/scoped_platform.h"

namespace kov::runtime::testing {
namespace {

// Each test fills buffer 1 through Lines, runs macro source against it, then checks the buffer,
// the value the macro left on the runtime's stack, or both. The text store and the runtime keep
// their state between runs inside one test, so a later Run sees the cursor, found range, undo
// history and settings an earlier one left.
class EditorTest : public EngineTest
{
protected:
    // Text and display state are reached through free functions rather than fixture members, so
    // they are reset here to keep one test's buffers and windows out of the next.
    EditorTest()
    {
        text::ResetEditingState();
        display::ResetDisplayState();
        engine.InstallCalls();
    }

    // Makes the current buffer hold just these lines, cursor on line 1 column 1.
    void Lines(const std::vector<std::string>& lines)
    {
        // Starting from a reset buffer also drops what an earlier case in the same loop did to the
        // cursor, the block marks and the text.
        text::ResetBuffer(1);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // A failed ASSERT leaves this helper but not the test that called it, so the test goes
            // on with the lines stored so far.
            ASSERT_TRUE(text::PutLine(lines[i], text::LineNumber(std::int32_t(i + 1)), 1, false));
        }
        // Filling the buffer must not count as an edit: otherwise an UNDO in a test could take
        // away the starting lines instead of the macro's change.
        text::DiscardUndo(1);
    }
    std::string Line(std::int32_t n) { return text::GetLineText(text::LineNumber(n), 1); }
    std::vector<std::string> AllLines()
    {
        std::vector<std::string> out;
        for (std::int32_t n = 1; n <= text::Buffer(1)->lineCount; ++n) {
            out.push_back(Line(n));
        }
        return out;
    }
    std::string RunStr(const std::string& source)
    {
        RunSource(source);
        return rt.stack.Empty() ? std::string("<none>") : PopString();
    }
    // Runs the body of a procedure-style macro T.
    void Run(const std::string& body) { RunSource("MACRO T { " + body + " }"); }
    // Looks up window 1 by number, so it stays on that window even while another one is current.
    const text::WindowRecord& W() { return *text::Window(1); }
};

// A line holds at most 2048 characters. From 2047, one more fits and gives 2048; two would give
// 2049, so TEXT inserts neither of them, leaves the line at 2047 and sets ERROR_LEVEL to 1003.
TEST_F(EditorTest, TextPastTheLineLimitLeavesTheLineAndSetsErrorLevel)
{
    const std::string long2047(2047, 'x');
    struct Case
    {
        const char* text;
        int errorLevel;
        std::size_t length;
    } cases[] = {{"a", 0, 2048}, {"ab", 1003, 2047}};
    for (const Case& c : cases) {
        Lines({long2047});
        // The macro returns ERROR_LEVEL itself, so a value left from before would be taken for the
        // result of this TEXT.
        Values().errorLevel = 0;
        EXPECT_EQ(
            RunInt(std::string("INT T() { EOL; TEXT('") + c.text + "'); return(ERROR_LEVEL); }"),
            c.errorLevel)
            << c.text;
        EXPECT_EQ(Line(1).size(), c.length) << c.text;
        EXPECT_EQ(Line(1).substr(0, 2047), long2047);
    }
    // The limit is reported through ERROR_LEVEL alone; the macro goes on to its return and no
    // message box appears.
    EXPECT_TRUE(Boxes().empty()) << Boxes();
}

TEST_F(EditorTest, TextInsertsOrOvertypesByInsertMode)
{
    // Typing XY at column 2 of "abcd" pushes "bcd" right in insert mode and replaces "bc" in
    // overtype mode. Either way the cursor ends two columns on, at 4.
    struct Case
    {
        int insertMode;
        const char* line;
        int column;
    } cases[] = {{1, "aXYbcd", 4}, {0, "aXYd", 4}};
    for (const Case& c : cases) {
        Lines({"abcd"});
        EXPECT_EQ(RunInt("INT T() { INSERT_MODE = " + std::to_string(c.insertMode) +
                         "; GOTO_LINE(1); GOTO_COL(2); TEXT('XY'); return(C_COL); }"),
                  c.column);
        EXPECT_EQ(Line(1), c.line);
    }
}

TEST_F(EditorTest, CursorBuiltinsAtLineEndsAndEndOfFile)
{
    struct Case
    {
        const char* moves;
        const char* expected; // line, column, AT_EOL, AT_EOF, CUR_CHAR
    } cases[] = {
        {"GOTO_COL(3);", "1 3 0 0 c"},
        {"GOTO_COL(4);", "1 4 1 0 "},
        {"EOL;", "1 4 1 0 "},
        {"DOWN; EOL;", "2 3 1 1 "},
        {"DOWN; DOWN;", "3 1 1 1 "},
        {"DOWN; HOME; LEFT;", "1 4 1 0 "},
        {"DOWN; HOME; MS_LEFT;", "2 1 0 0 d"},
        {"GOTO_COL(5000);", "1 1 0 0 a"},
        {"GOTO_LINE(-3); GOTO_COL(0);", "1 1 0 0 a"},
    };
    for (const Case& c : cases) {
        Lines({"abc", "de"});
        const std::string got = RunStr(
            std::string("STR T() { ") + c.moves +
            " return(STR(C_LINE) + ' ' + STR(C_COL) + ' ' + STR(AT_EOL) + ' ' + STR(AT_EOF) + "
            "' ' + CUR_CHAR); }");
        EXPECT_EQ(got, c.expected) << c.moves;
    }
}

TEST_F(EditorTest, LineStateBuiltins)
{
    Lines({"\tab", "x"});
    // Character 16 in the fifth place puts a tab stop at column 5, so a tab at column 1 covers
    // columns 1 to 4.
    text::Buffer(1)->formatLine = std::string(4, ' ') + '\x10';
    // GET_LINE shows the tab with three 0xFF fill characters, one for each further column it
    // covers, while GET_V_LINE gives four spaces. The expected literal is split because "a" and
    // "b" are hex digits and would otherwise become part of the last \xff escape.
    EXPECT_EQ(RunStr("STR T() { return(GET_LINE); }"), "\t\xff\xff\xff"
                                                       "ab");
    EXPECT_EQ(RunStr("STR T() { return(GET_V_LINE); }"), "    ab");
    // Packs two answers into one number: 2 lines in memory times 10, plus 1 for the end of file
    // being in memory.
    EXPECT_EQ(RunInt("INT T() { return(LINES_IN_MEM * 10 + EOF_IN_MEM); }"), 21);
    EXPECT_EQ(RunInt("INT T() { GOTO_COL(4); SET_INDENT_LEVEL; return(INDENT_LEVEL); }"), 4);
    // Bit 0 of LINE_STAT is set once PUT_LINE has replaced the line.
    EXPECT_EQ(RunInt("INT T() { PUT_LINE('new'); return(LINE_STAT & 1); }"), 1);
    EXPECT_EQ(Line(1), "new");
    EXPECT_EQ(
        RunInt("INT T() { GOTO_LINE(2); GOTO_COL(1); DEL_CHARS(5); return(LENGTH(GET_LINE)); }"),
        0);
}

TEST_F(EditorTest, GetWordFamilyScansTheCursorLine)
{
    // In "foo, bar baz" the comma is column 4, "baz" starts at 10 and the end of the line is 13.
    // GET_WORD reads up to the first character of its set, GET_WORD_IN reads as long as characters
    // belong to it, and both leave the cursor on the character that stopped them. With an empty
    // set GET_WORD takes the whole rest of the line; at or past the end it returns nothing and the
    // cursor stays, even at column 20.
    struct Case
    {
        int column;
        const char* call;
        const char* result;
        int columnAfter;
    } cases[] = {
        {1, "GET_WORD(' ,')", "foo", 4},         {1, "GET_WORD_IN('of')", "foo", 4},
        {4, "GET_WORD_IN(', ')", ", ", 6},       {10, "GET_WORD(' ')", "baz", 13},
        {13, "GET_WORD(' ')", "", 13},           {20, "GET_WORD(' ')", "", 20},
        {1, "GET_WORD('')", "foo, bar baz", 13},
    };
    for (const Case& c : cases) {
        Lines({"foo, bar baz"});
        EXPECT_EQ(RunStr("STR T() { STR s; GOTO_COL(" + std::to_string(c.column) +
                         "); s = " + c.call + "; return(s + '|' + STR(C_COL)); }"),
                  std::string(c.result) + "|" + std::to_string(c.columnAfter))
            << c.call;
    }
    // Both calls stop at the end of the line when nothing stops them earlier: there is no "q", and
    // the last set covers every character of the line, so both end at 13.
    struct Move
    {
        const char* call;
        int columnAfter;
    } moves[] = {
        {"FORWARD_TILL(',')", 4},
        {"FORWARD_TILL('z')", 12},
        {"FORWARD_TILL('q')", 13},
        {"FORWARD_TILL_NOT('fo')", 4},
        {"FORWARD_TILL_NOT('fo, bazr')", 13},
    };
    for (const Move& m : moves) {
        Lines({"foo, bar baz"});
        EXPECT_EQ(RunInt(std::string("INT T() { GOTO_COL(1); ") + m.call + "; return(C_COL); }"),
                  m.columnAfter)
            << m.call;
    }
}

// Line numbers at the top of their range: searches from there do their arithmetic without
// overflow, and making lines up to there stops with 1002 at once instead of filling the store.
TEST_F(EditorTest, EdgeLineNumbersEndInTheirErrors)
{
    struct Case
    {
        const char* body;
        const char* expected; // result, ERROR_LEVEL, lines in the buffer
    } cases[] = {
        {"GOTO_LINE(2147483647); r = FIND_TEXT('@KO.FORMAT', 3, 2049);", "0 0 3"},
        {"GOTO_LINE(2147483647); r = FIND_TEXT('a', 2147483647, 8);", "1 0 3"},
        {"GOTO_LINE(2147483647); r = FIND_TEXT('a', -2147483647, 0);", "0 0 3"},
        {"GOTO_LINE(2147483647); r = SEARCH_FWD('x', 0);", "0 0 3"},
        {"GOTO_LINE(2147483647); PUT_LINE('x'); r = 1;", "1 1002 3"},
        {"GOTO_LINE(2147483000); TEXT('x'); r = 1;", "1 1002 3"},
        {"GOTO_LINE(-2147483647); PUT_LINE('x'); r = C_LINE;", "1 0 3"},
    };
    for (const Case& c : cases) {
        Lines({"alpha", "beta", "gamma"});
        Values().errorLevel = 0;
        EXPECT_EQ(RunStr(std::string("STR T() { INT r; ") + c.body +
                         " return(STR(r) + ' ' + STR(ERROR_LEVEL) + ' ' + STR(LINES_IN_MEM)); }"),
                  c.expected)
            << c.body;
        EXPECT_EQ(Boxes(), "") << c.body;
    }
}

TEST_F(EditorTest, SearchesWithOptionsAndSettings)
{
    struct Case
    {
        const char* start;
        const char* call;
        const char* expected; // result, line, column, ERROR_LEVEL
    } cases[] = {
        {"", "SEARCH_FWD('ALPHA', 0)", "1 1 1 0"},
        {"GOTO_COL(2);", "SEARCH_FWD('alpha', 0)", "1 2 7 0"},
        {"GOTO_COL(2);", "SEARCH_FWD('alpha', 1)", "0 1 2 0"},
        {"GOTO_LINE(3);", "SEARCH_BWD('alpha', 0)", "1 2 7 0"},
        {"GOTO_LINE(3);", "FIND_TEXT('alpha', 0, 8)", "1 2 7 0"},
        {"", "FIND_TEXT('GAMMA', 0, 4)", "0 1 1 0"},
        {"", "FIND_TEXT('GAMMA', 0, 0)", "1 2 1 0"},
        {"", "FIND_TEXT('d[a-z]*a$', 0, 2)", "1 3 1 0"},
        {"", "FIND_TEXT('d[a-z]*a$', 0, 0)", "0 1 1 0"},
        {"", "FIND_TEXT('{ab', 0, 2)", "0 1 1 1010"},
        {"IGNORE_CASE = 0;", "SEARCH_FWD('GAMMA', 0)", "0 1 1 0"},
        {"REG_EXP_STAT = 0;", "SEARCH_FWD('a$', 0)", "0 1 1 0"},
        {"", "SEARCH_FWD('a$', 0)", "1 1 10 0"},
    };
    for (const Case& c : cases) {
        Lines({"alpha beta", "Gamma alpha", "delta"});
        Values().errorLevel = 0;
        // Some cases switch these settings off from inside the macro, and the change outlives the
        // run, so both are put back before every case.
        Values()[SettingId::IGNORE_CASE] = 1;
        text::Editing().regExpStat = true;
        EXPECT_EQ(RunStr(std::string("STR T() { INT r; ") + c.start + " r = " + c.call +
                         "; return(STR(r) + ' ' + STR(C_LINE) + ' ' + STR(C_COL) + ' ' + "
                         "STR(ERROR_LEVEL)); }"),
                  c.expected)
            << c.start << c.call;
    }
}

TEST_F(EditorTest, FoundRangeAndReplaceWithGroups)
{
    // Groups count from 0, so "#1=#0" turns key=value into value=key. Option 2 uses braces for
    // groups, @ as the escape and # in the replacement; option 1 uses parentheses and backslashes.
    // "&" stands for the whole match, with or without expressions.
    struct Case
    {
        const char* find;
        const char* replacement;
        const char* line;
    } cases[] = {
        {"FIND_TEXT('{key}={value}', 0, 2)", "#1=#0", "x value=key y"},
        {"FIND_TEXT('(key)=(value)', 0, 1)", "\\1=\\0", "x value=key y"},
        {"FIND_TEXT('key=value', 0, 0)", "[&]", "x [&] y"},
        {"FIND_TEXT('k@ey=value', 0, 2)", "[&]", "x [key=value] y"},
    };
    for (const Case& c : cases) {
        Lines({"x key=value y"});
        EXPECT_EQ(RunStr(std::string("STR T() { INT r; r = ") + c.find +
                         "; return(STR(r) + FOUND_STR + STR(SEARCH_END_LINE) + ',' + "
                         "STR(SEARCH_END_COL)); }"),
                  "1key=value1,12")
            << c.find;
        // REPLACE runs in a macro of its own, so the found range and its groups must survive the
        // end of the run that searched.
        Run(std::string("REPLACE('") + c.replacement + "');");
        EXPECT_EQ(Line(1), c.line) << c.find;
    }
    // One function for each expression syntax: the first escapes with @, the second with a
    // backslash.
    EXPECT_EQ(RunStr("STR T() { return(MAKE_LITERAL('a*b') + ' ' + MAKE_LITERAL_X('a*b')); }"),
              "a@*b a\\*b");
}

TEST_F(EditorTest, SearchFileFindsTheFirstMatchingLine)
{
    const std::filesystem::path file = dir / "s.txt";
    {
        // Binary mode keeps the \r\n pairs exactly as written, and the enclosing block closes the
        // stream so that the text is on disk before the search opens the file.
        std::ofstream out(file, std::ios::binary);
        out << "one\r\ntwo\r\nthree\r\n";
    }
    const std::string name = file.string();
    EXPECT_EQ(RunInt("INT T() { return(SEARCH_FILE('t?ree', '" + name + "', 2)); }"), 3);
    EXPECT_EQ(RunInt("INT T() { return(SEARCH_FILE('four', '" + name + "', 0)); }"), 0);
    Values().errorLevel = 0;
    // A file that does not exist gives no match, 0, plus error level 2. ERROR_LEVEL stands to the
    // right of the call so that it is read after the search has set it.
    EXPECT_EQ(RunInt("INT T() { return(SEARCH_FILE('x', '" + (dir / "none.txt").string() +
                     "', 0) + ERROR_LEVEL); }"),
              2);
}

TEST_F(EditorTest, CommandsUndoAndRedoABlockCopy)
{
    Lines({"a", "b", "c"});
    Run("BLOCK_BEGIN; DOWN; BLOCK_END; GOTO_LINE(3); COPY_BLOCK;");
    const std::vector<std::string> copied = AllLines();
    EXPECT_EQ(copied.size(), 5u);
    EXPECT_EQ(copied, (std::vector<std::string>{"a", "b", "a", "b", "c"}));
    // One UNDO has to take out both copied lines, and it comes from a separate run, so the history
    // must last between macros.
    Run("UNDO;");
    EXPECT_EQ(AllLines(), (std::vector<std::string>{"a", "b", "c"}));
    Run("REDO;");
    EXPECT_EQ(AllLines(), copied);
}

TEST_F(EditorTest, EditingCommandsOnTheCursorLine)
{
    // DEL_CHAR at the end of a line and BACK_SPACE at column 1 both join two lines. The stream
    // block runs from column 1 up to but not including column 3, so deleting it leaves "cd".
    // MOVE_BLOCK with the cursor below the last line puts the block at the end. Between PUSH_UNDO
    // and POP_UNDO three edits become a single undo step. The last case holds commands that must
    // leave the text alone.
    struct Case
    {
        const char* commands;
        std::vector<std::string> lines;
    } cases[] = {
        {"GOTO_COL(3); CR;", {"ab", "cd", "ef"}},
        {"GOTO_COL(2); DEL_CHAR;", {"acd", "ef"}},
        {"EOL; DEL_CHAR;", {"abcdef"}},
        {"DOWN; BACK_SPACE;", {"abcdef"}},
        {"DEL_LINE;", {"ef"}},
        {"STR_BLOCK_BEGIN; RIGHT; RIGHT; BLOCK_END; DELETE_BLOCK;", {"cd", "ef"}},
        {"BLOCK_BEGIN; BLOCK_END; DOWN; DOWN; MOVE_BLOCK;", {"ef", "abcd"}},
        {"TEXT('x'); UNDO;", {"abcd", "ef"}},
        {"PUSH_UNDO; TEXT('x'); CR; TEXT('y'); POP_UNDO; UNDO;", {"abcd", "ef"}},
        {"KEY_RECORD; REDRAW; NEW_SCREEN;", {"abcd", "ef"}},
    };
    for (const Case& c : cases) {
        Lines({"abcd", "ef"});
        Run(c.commands);
        EXPECT_EQ(AllLines(), c.lines) << c.commands;
    }
}

TEST_F(EditorTest, AnUndoGroupLeftOpenClosesWhenTheRunEnds)
{
    Lines({"abcd"});
    Run("PUSH_UNDO; TEXT('x'); CR; TEXT('y');");
    // The macro ends without POP_UNDO. The end of the run must bring the nesting back to 0;
    // otherwise edits of later macros would join the same group. The three edits stay one group,
    // so a single UNDO restores the line.
    EXPECT_EQ(text::Buffer(1)->undo.nesting, 0);
    EXPECT_EQ(text::UndoGroupCount(1), 1);
    Run("UNDO;");
    EXPECT_EQ(AllLines(), (std::vector<std::string>{"abcd"}));
}

TEST_F(EditorTest, WindowAndDocumentModeCommands)
{
    Lines({"one", "\f", "two", "three"});
    EXPECT_EQ(RunInt("INT T() { return(DOC_MODE); }"), 1);
    Run("GOTO_LINE(4); DOC_MODE = 2;");
    EXPECT_EQ(RunStr("STR T() { return(STR(DOC_MODE) + ' ' + STR(C_PAGE) + ' ' + STR(PG_LINE)); }"),
              "2 2 3");
    EXPECT_EQ(RunStr("STR T() { DOC_MODE = 1; return(STR(DOC_MODE) + ' ' + STR(C_PAGE) + ' ' + "
                     "STR(PG_LINE)); }"),
              "1 1 4");
    // The unnamed commands 60 and 61 switch document mode on and off.
    Calls().executeCommand(60);
    EXPECT_EQ(W().documentMode, 2);
    Calls().executeCommand(61);
    EXPECT_EQ(W().documentMode, 1);
    EXPECT_EQ(text::Windows().count, 1);
    Run("CREATE_WINDOW;");
    EXPECT_EQ(text::Windows().count, 2);
    EXPECT_EQ(text::Windows().currentNumber, 2);
    // Deleting window 2 makes window 1 current again, which is why the ERASE_WINDOW that follows
    // empties buffer 1.
    Run("DELETE_WINDOW;");
    EXPECT_EQ(text::Windows().count, 1);
    Run("ERASE_WINDOW;");
    EXPECT_EQ(text::Buffer(1)->lineCount, 0);
}

TEST_F(EditorTest, SystemVariablesRoundTrip)
{
    Lines({"abc"});
    // Where the two values differ, the store adjusts what it is given: RIGHT_MARGIN stops at 2048,
    // LINE_CHANGED turns any nonzero value into 1, and DOC_MODE turns 0 into 1. Among the strings
    // HARD_CR keeps one character, KEYWORDS_STR the first 20 and PAGE_STR the first 10.
    struct Case
    {
        const char* name;
        const char* stored;
        const char* loaded;
    } ints[] = {
        {"WRAP_STAT", "1", "1"},          {"RIGHT_MARGIN", "70", "70"},
        {"RIGHT_MARGIN", "5000", "2048"}, {"INDENT_STYLE", "1", "1"},
        {"REG_EXP_STAT", "0", "0"},       {"FORMAT_STAT", "1", "1"},
        {"USE_FORMAT_LINE", "1", "1"},    {"LINE_ATTR", "5", "5"},
        {"LINE_CHANGED", "0", "0"},       {"LINE_CHANGED", "7", "1"},
        {"INS_CURSOR", "2", "2"},         {"OVR_CURSOR", "131", "131"},
        {"DOC_MODE", "0", "1"},           {"LEFT_OFFSET", "10", "10"},
    };
    for (const Case& c : ints) {
        EXPECT_EQ(RunStr(std::string("STR T() { ") + c.name + " = " + c.stored + "; return(STR(" +
                         c.name + ")); }"),
                  c.loaded)
            << c.name;
    }
    const Case strs[] = {
        {"WORD_DELIMITS", " ,", " ,"},
        {"HARD_CR", "xy", "x"},
        {"FORMAT_LINE", "L----T----R", "L----T----R"},
        {"FORMAT_LINE", "", ""},
        {"KEYWORDS_STR", "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRST"},
        {"PAGE_STR", "0123456789AB", "0123456789"},
        {"FOUND_STR", "zz", "zz"},
    };
    for (const Case& c : strs) {
        EXPECT_EQ(RunStr(std::string("STR T() { ") + c.name + " = '" + c.stored + "'; return(" +
                         c.name + "); }"),
                  c.loaded)
            << c.name;
    }
    EXPECT_TRUE(Boxes().empty()) << Boxes();
}

// EXPAND_TABS takes its stops from the current buffer's format line (character 16 marks one), and
// leaves the text alone in a buffer without one.
TEST_F(EditorTest, ExpandTabsUsesTheCurrentBuffersFormatLine)
{
    // Shared macro tail: the caller declares s and c and sets FORMAT_LINE first. EXPAND_TABS
    // changes both arguments in place, c being a column in s that must follow its character. With
    // the stop at column 7 the tab after "a" becomes five spaces, and "b" moves from column 3 to
    // 7.
    const std::string expand = "TAB_EXPAND = 0; s = 'a' + CHAR(9) + 'b'; c = 3; EXPAND_TABS(s, c); "
                               "return(s + '/' + STR(c)); }";
    EXPECT_EQ(RunStr("STR T() { STR s; INT c; FORMAT_LINE = '      ' + CHAR(16) + '--'; " + expand),
              "a     b/7");
    EXPECT_EQ(RunStr("STR T() { STR s; INT c; FORMAT_LINE = ''; " + expand), "a\tb/3");
    EXPECT_TRUE(Boxes().empty()) << Boxes();
}

TEST_F(EditorTest, SortLinesByColumnsAsOneUndoStep)
{
    // The arguments are first line, last line, key column, a fourth value for the extent of the
    // key (0 takes the rest of the line), descending, and ignore case. A last line of 3 leaves "z"
    // in place, and 99 is cut to the last line. Sorting from column 2 compares "2", "1", "0" and,
    // for "z", an empty key, which sorts first.
    struct Case
    {
        const char* args;
        std::vector<std::string> lines;
    } cases[] = {
        {"1, 3, 1, 0, 0, 0", {"B2", "a1", "c0", "z"}},
        {"1, 3, 1, 0, 0, 1", {"a1", "B2", "c0", "z"}},
        {"1, 4, 1, 0, 1, 1", {"z", "c0", "B2", "a1"}},
        {"1, 99, 2, 2, 0, 0", {"z", "c0", "a1", "B2"}},
    };
    for (const Case& c : cases) {
        Lines({"B2", "a1", "c0", "z"});
        Run(std::string("QSORT_LINES(") + c.args + ");");
        EXPECT_EQ(AllLines(), c.lines) << c.args;
        Run("UNDO;");
        EXPECT_EQ(AllLines(), (std::vector<std::string>{"B2", "a1", "c0", "z"})) << c.args;
    }
}

TEST_F(EditorTest, WordWrapLineHandsTheNextParagraphToItsMacro)
{
    // The macro leaves a mark in the global NP, so the test can tell whether WORD_WRAP_LINE called
    // it. It has to be compiled before the runs below.
    ASSERT_TRUE(Compile("TEXT", "MACRO NEXT_PARAGRAPH { SET_GLOBAL_INT('NP', 7); }"));
    Lines({"one two", "three", "", "four"});
    EXPECT_EQ(RunInt("INT T() { WORD_WRAP_LINE(1, 0); return(GLOBAL_INT('NP')); }"), 0);
    EXPECT_EQ(AllLines(), (std::vector<std::string>{"one two three", "", "four"}));
    EXPECT_EQ(RunInt("INT T() { WORD_WRAP_LINE(1, 1); return(GLOBAL_INT('NP')); }"), 7);
    EXPECT_TRUE(Boxes().empty()) << Boxes();
}

TEST_F(EditorTest, BreakKeyStopsABufferSearch)
{
    std::vector<std::string> lines(60, "nothing here");
    Lines(lines);
    host.breakAfterPolls = 1;
    EXPECT_EQ(RunStr("STR T() { INT r; r = SEARCH_FWD('absent', 0); "
                     "return(STR(r) + ' ' + STR(ERROR_LEVEL) + ' ' + STR(C_LINE)); }"),
              "0 1015 1");
    EXPECT_GE(host.polls, 1);
}

TEST_F(EditorTest, EveryBuiltinAndVariableOfTheShareIsBound)
{
    const std::string_view names[] = {
        "GET_WORD",
        "GET_WORD_IN",
        "FORWARD_TILL",
        "FORWARD_TILL_NOT",
        "CUR_CHAR",
        "SEARCH_FWD",
        "SEARCH_BWD",
        "FIND_TEXT",
        "REPLACE",
        "SEARCH_END_COL",
        "SEARCH_END_LINE",
        "SEARCH_FILE",
        "MAKE_LITERAL",
        "MAKE_LITERAL_X",
        "AT_EOF",
        "AT_EOL",
        "C_LINE",
        "C_COL",
        "V_COL",
        "C_ROW",
        "C_PAGE",
        "PG_LINE",
        "GET_LINE",
        "GET_V_LINE",
        "PUT_LINE",
        "INDENT_LEVEL",
        "SET_INDENT_LEVEL",
        "EOF_IN_MEM",
        "LINES_IN_MEM",
        "LINE_STAT",
        "GOTO_LINE",
        "GOTO_COL",
        "GOTO_V_COL",
        "TEXT",
        "DEL_CHARS",
        "WORD_WRAP_LINE",
        "QSORT_LINES",
        "SET_HIGHLIGHT",
        "DISPLAY_LINE",
        "SET_KEYWORDS",
    };
    // Finds a word's number among the procedures first, then the functions. Commands are passed
    // over, so a command's number cannot stand in for a built-in's. An unknown word gives no
    // value, and the ASSERT below ends the test before that is dereferenced.
    auto number = [](std::string_view name) -> std::optional<vocabulary::BuiltinNumber> {
        for (const vocabulary::Procedure& p : vocabulary::Procedures()) {
            if (p.name == name && !p.isCommand) {
                return p.number;
            }
        }
        for (const vocabulary::Function& f : vocabulary::Functions()) {
            if (f.name == name) {
                return f.number;
            }
        }
        return std::nullopt;
    };
    for (std::string_view name : names) {
        const auto n = number(name);
        ASSERT_TRUE(n.has_value()) << name;
        EXPECT_TRUE(HasHandler(*n)) << name;
    }
    const std::string_view variables[] = {
        "WORD_DELIMITS",    "REG_EXP_STAT", "INDENT_STYLE", "HARD_CR",         "WRAP_STAT",
        "RIGHT_MARGIN",     "FORMAT_LINE",  "FORMAT_STAT",  "USE_FORMAT_LINE", "FOUND_STR",
        "SEARCH_HIGHLIGHT", "LINE_ATTR",    "LINE_CHANGED", "KEYWORDS_STR",    "INS_CURSOR",
        "OVR_CURSOR",       "DOC_MODE",     "LEFT_OFFSET",  "PAGE_STR",
    };
    for (std::string_view name : variables) {
        // Without this flag a name missing from the vocabulary would match no record, check
        // nothing and pass.
        bool found = false;
        for (const vocabulary::SystemVariable& v : vocabulary::SystemVariables()) {
            if (v.name == name) {
                found = true;
                // A variable has separate numbers for reading and writing, and both need a
                // handler.
                EXPECT_TRUE(HasHandler(v.Load()) && HasHandler(v.Store())) << name;
            }
        }
        EXPECT_TRUE(found) << name;
    }
}

// A shown window over the recording host: what the refresh after each built-in paints, and the
// caret shape INSERT_MODE gives.
TEST_F(EditorTest, RefreshPaintsTheChangedLineAndInsertModeShapesTheCaret)
{
    // Declared before the scoped platform that uses it, so it is destroyed after the former
    // platform is back in place.
    platform::headless::RecordingWindows viewHost;
    platform::testing::ScopedPlatform installed(viewHost.In(platform::Current()));
    text::WindowRecord& w = *text::Window(1);
    w.child = viewHost.AddWindow();
    w.shown = 1;
    platform::headless::RecordingViewWindow& view = viewHost.Get(w.child);
    view.clientRect = {0, 0, 400, 160};
    // Comes after the child window and its client area are set, and before w.charWidth is read for
    // the caret table below.
    ASSERT_TRUE(display::ComputeMetrics(w, nullptr));
    Values()[SettingId::REFRESH] = 1;

    Run("TEXT('hello');");
    // The painter may split a line over several text calls, so the pieces are joined before
    // searching for the word.
    std::string drawn;
    for (const auto& call : view.surface.Calls(platform::headless::DrawCall::Kind::Text)) {
        drawn += call.text;
    }
    EXPECT_NE(drawn.find("hello"), std::string::npos) << drawn;
    EXPECT_EQ(viewHost.statusKind, 'L');
    // Five letters typed from column 1 leave the cursor at column 6.
    EXPECT_EQ(viewHost.status2, 6);

    // Overtype mode has a caret as wide as a character, insert mode a thin one of the border size
    // plus 1.
    struct Case
    {
        int insertMode;
        int caretWidth;
    } cases[] = {{0, w.charWidth}, {1, display::Display().borderSize + 1}};
    for (const Case& c : cases) {
        // Drops calls recorded earlier, so the single CreateCaret expected below must come from
        // this run.
        view.calls.clear();
        Run("INSERT_MODE = " + std::to_string(c.insertMode) + ";");
        const auto created = view.Calls(platform::headless::WindowCall::Kind::CreateCaret);
        ASSERT_EQ(created.size(), 1u) << c.insertMode;
        EXPECT_EQ(created[0].a, c.caretWidth) << c.insertMode;
    }
}

// The refresh hook is a plain function pointer and cannot carry state, so the counter and the
// wrapped function live in globals.
int g_refreshes = 0;
void (*g_realRefresh)() = nullptr;
void CountingRefresh()
{
    ++g_refreshes;
    g_realRefresh();
}

TEST_F(EditorTest, ChangingBuiltinsAndCommandsRefreshTheDisplayReadingOnesDoNot)
{
    g_realRefresh = Calls().refreshDisplay;
    // The counting function calls this pointer without a check, so it must be known to be set
    // before the hook is replaced.
    ASSERT_NE(g_realRefresh, nullptr);
    Calls().refreshDisplay = &CountingRefresh;
    Lines({"abc"});
    // The refresh follows each changing built-in, not the whole run: two cursor moves give 2, even
    // though GOTO_LINE(1) stays on the same line. Reading built-ins and variables gives 0, and
    // storing a system variable counts as one change.
    struct Case
    {
        const char* body;
        int refreshes;
    } cases[] = {
        {"TEXT('x');", 1},
        {"GOTO_COL(2); GOTO_LINE(1);", 2},
        {"EOL; HOME;", 2},
        {"INT i; STR s; i = C_COL; i = C_LINE; s = GET_LINE; i = AT_EOF; i = WRAP_STAT;", 0},
        {"INT i; i = SEARCH_END_COL; i = LINE_STAT; WRAP_STAT = 1;", 1},
    };
    for (const Case& c : cases) {
        g_refreshes = 0;
        Run(c.body);
        EXPECT_EQ(g_refreshes, c.refreshes) << c.body;
    }
    // Takes the counting hook out again, so that runs after this test call the real refresh
    // directly.
    Calls().refreshDisplay = g_realRefresh;
}

} // namespace
} // namespace kov::runtime::testing
