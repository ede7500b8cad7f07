// Checks the reader: tokenizing, string escapes, comments, defines, conditionals and includes.
#include "compiler/paths_util.h"
#include "compiler/reader.h"

#include "tests/compiler/compile_helpers.h"

namespace kov::compiler::testing {
namespace {

// Runs a Reader over sources held in memory and compares the token texts, diagnostics and progress
// notes it produces. Most tests go through one helper, which starts the reader, adds the
// predefined names and pulls tokens until an empty one comes. The reader hands out #INCLUDE as a
// token and enters the file only when Include is called, so whoever pulls the tokens has to make
// that call. The include path test drives the reader itself, because the helper takes no path.
struct Read
{
    std::vector<std::string> tokens;
    std::vector<Diagnostic> diagnostics;
    std::vector<std::string> progress;
};

// The text is stored as T.S, the name that then shows up in notes. Predefined names get an empty
// text and are set before the first Next, so that a conditional on the first line already sees
// them.
Read Tokens(const std::string& text,
            const std::vector<std::pair<std::string, std::string>>& files = {},
            const std::vector<std::string>& predefined = {})
{
    MemorySources sources;
    sources.Add("T.S", text);
    for (const auto& [name, body] : files) {
        sources.Add(name, body);
    }
    RecordingSink sink;
    ErrorReporter errors(sink);
    Reader reader(sources, errors);
    reader.Start("T.S", sources.Open("T.S"));
    for (const std::string& p : predefined) {
        reader.Define(p, "");
    }
    Read out;
    // The bound keeps a test from hanging if the reader never returns an empty token, which
    // matters for the defines that contain their own name.
    for (int guard = 0; guard < 100000; ++guard) {
        const Token& tok = reader.Next();
        if (tok.text.empty()) {
            break;
        }
        // The directive is left out of the collected tokens. The result of Include is not looked
        // at here, since a refused include shows up in the diagnostics.
        if (tok.text == "#INCLUDE") {
            reader.Include();
            continue;
        }
        out.tokens.push_back(tok.text);
    }
    out.diagnostics = sink.diagnostics;
    out.progress = sink.progress;
    return out;
}

using Strings = std::vector<std::string>;

TEST(Reader, Tokens)
{
    struct Case
    {
        const char* text;
        Strings tokens;
    };
    // Operator characters that touch form one token, so "a=-1" gives "=-" while a blank splits
    // them. A colon stays with the word before it, as in "1:". Names come out in upper case,
    // strings keep their case and quotes. In "\x4a" the lower-case a is not taken as a hex digit,
    // which leaves character 4 followed by "a"; the expected literal is split in two because C++
    // would otherwise read \x04a as one escape.
    const Case cases[] = {
        {"a=-1", {"A", "=-", "1"}},
        {"a = -1", {"A", "=", "-", "1"}},
        {"x<<=2;y&&z", {"X", "<<=", "2", ";", "Y", "&&", "Z"}},
        {"f(a,b)[c]{d}", {"F", "(", "A", ",", "B", ")", "[", "C", "]", "{", "D", "}"}},
        {"a.b ... 1.5e3", {"A", ".", "B", "...", "1.5E3"}},
        {"x /= 2 * y *= 3", {"X", "/=", "2", "*", "Y", "*=", "3"}},
        {"label: case 1: $ff", {"LABEL:", "CASE", "1:", "$FF"}},
        {"line1\n   line2\t\tend", {"LINE1", "LINE2", "END"}},
        {"\"He said \"\"hi\"\"\"", {"\"He said \"hi\"\""}},
        {"'it''s'", {"'it's'"}},
        {"'|13|10x||'", {"'\r\nx|'"}},
        {"\"\\x41\\x4a\\tq\\\"\"",
         {"\"A\x04"
          "a\tq\"\""}},
        {"\"\\n\\r\\a\\b\\f\\v\\z\"", {"\"\n\r\a\b\f\vz\""}},
        {"\"spans\n   lines\"", {"\"spans lines\""}},
        {"a /* outer /* inner */ still comment */ b", {"A", "B"}},
        {"a // rest of line\nb", {"A", "B"}},
        {"/* \"quote\" */ c", {"C"}},
    };
    for (const Case& c : cases) {
        Read r = Tokens(c.text);
        EXPECT_TRUE(r.diagnostics.empty()) << c.text;
        EXPECT_EQ(r.tokens, c.tokens) << c.text;
    }
}

TEST(Reader, DefinesAndConditionals)
{
    struct Case
    {
        const char* text;
        Strings tokens;
        Strings predefined;
    };
    // A define is resolved where it is used, so A may name B before B is defined. Comment marks
    // inside a quoted text do not end the define. In a skipped block the inner #ELSE and #ENDIF
    // still pair with the inner #IFDEF, which is why only "c" remains. Text after #ENDIF on the
    // same line is read.
    const Case cases[] = {
        {"#DEFINE N 42 // comment\nx = N;", {"X", "=", "42", ";"}, {}},
        {"#DEFINE S \"a // b\" /* c */\nS", {"\"a // b\""}, {}},
        {"#DEFINE A B\n#DEFINE B 7\nA", {"7"}, {}},
        {"#DEFINE A 1\n#UNDEF A\nA", {"A"}, {}},
        {"#IFDEF X\nyes\n#ELSE\nno\n#ENDIF", {"NO"}, {}},
        {"#IFDEF X\nyes\n#ELSE\nno\n#ENDIF", {"YES"}, {"X"}},
        {"#IFNDEF X\nyes\n#ENDIF after", {"YES", "AFTER"}, {}},
        {"#IFDEF X\n #IFDEF Y\n a\n #ELSE\n b\n #ENDIF\n#ELSE\n c\n#ENDIF", {"C"}, {}},
        {"#IFDEF X\n #IFNDEF Y\n a\n #ELSE\n b\n #ENDIF\n#ENDIF", {"A"}, {"X"}},
    };
    for (const Case& c : cases) {
        Read r = Tokens(c.text, {}, c.predefined);
        EXPECT_TRUE(r.diagnostics.empty()) << c.text;
        EXPECT_EQ(r.tokens, c.tokens) << c.text;
    }
}

TEST(Reader, LongRunsOfOperatorCharactersAreOneToken)
{
    // Longer than any token the reader keeps whole; the run ends at the blank.
    for (const std::string& run : {std::string(300, '-'), std::string(2040, '+')}) {
        // With 2040 characters in the run the line is 4 + 2040 + 3 = 2047 long, just under the
        // 2048 limit, so nothing of it is split off.
        Read r = Tokens("a = " + run + " b;");
        ASSERT_EQ(r.tokens.size(), 5u);
        EXPECT_EQ(r.tokens[1], "=");
        // Only a lower bound is checked; the exact length of the token is left open.
        EXPECT_GT(r.tokens[2].size(), 255u);
        EXPECT_EQ(r.tokens[2].find_first_not_of(run[0]), std::string::npos);
        EXPECT_EQ(r.tokens[3], "B");
    }
    // A define whose text grows a run of minus signs in front of itself up to the line limit;
    // the NUL after "$" ends the text.
    Read r = Tokens(std::string("#DEFINE X x-\n\nx-$\0\0\0", 20));
    // The length 20 is passed explicitly because a plain C string would stop at the first NUL: 12
    // + 2 + 3 characters and three NULs. Each replacement of x by "x-" adds one minus, until the
    // line is full and the name is dropped, leaving the run and "$".
    ASSERT_EQ(r.tokens.size(), 2u);
    EXPECT_GT(r.tokens[0].size(), 255u);
    EXPECT_EQ(r.tokens[0].find_first_not_of('-'), std::string::npos);
    EXPECT_EQ(r.tokens[1], "$");
}

TEST(Reader, SelfReferentialDefineFillsTheLineThenDrops)
{
    Read r = Tokens("#DEFINE X X+1\nX");
    ASSERT_TRUE(r.diagnostics.empty());
    // The line grows to its 2048-character limit with "+1" pieces, then the name is dropped.
    int ones = 0;
    for (const std::string& t : r.tokens) {
        ones += t == "1" ? 1 : 0;
    }
    // Each replacement adds the two characters "+1", so a line of 2048 holds at most 1024 of them.
    // The lower bound shows that the line really filled up.
    EXPECT_GT(ones, 600);
    EXPECT_LE(ones, 1024);
    ASSERT_FALSE(r.tokens.empty());
    EXPECT_EQ(r.tokens.front(), "+");
}

// A define whose text ends with its own name, used as the last token of the file, is read again
// each time the file ends; in all no more text than one line holds is read after the end.
TEST(Reader, SelfReferentialDefineAtTheEndOfTheFileEnds)
{
    Read r = Tokens("#DEFINE X Y X\nX");
    ASSERT_TRUE(r.diagnostics.empty());
    int ys = 0;
    for (const std::string& t : r.tokens) {
        ys += t == "Y" ? 1 : 0;
    }
    // The define text "Y X" is three characters long, and 2048 / 3 is about 682.7, hence at most
    // 683.
    EXPECT_GT(ys, 600);
    EXPECT_LE(ys, 683);
}

TEST(Reader, DuplicateDefineShowsANote)
{
    Read r = Tokens("#DEFINE A 1\n#DEFINE A 2\nA");
    EXPECT_EQ(r.tokens, Strings{"2"});
    ASSERT_EQ(r.progress.size(), 1u);
    EXPECT_EQ(r.progress[0], "T.S(2) NOTE: Duplicate #DEFINE \"A\"");
}

TEST(Reader, IncludeOneLevelRelativeToTheIncludingFile)
{
    Read r = Tokens("a\n#INCLUDE inc rest ignored\nb", {{"INC.S", "i1\ni2"}});
    EXPECT_TRUE(r.diagnostics.empty());
    EXPECT_EQ(r.tokens, (Strings{"A", "I1", "I2", "B"}));
    // B.S exists, so error 37 is about the depth alone. It is reported in A.S, the file that holds
    // the inner directive.
    Read nested = Tokens("#INCLUDE A\n", {{"A.S", "#INCLUDE B\n"}, {"B.S", "x"}});
    ASSERT_EQ(nested.diagnostics.size(), 1u);
    EXPECT_EQ(nested.diagnostics[0].number, 37);
    EXPECT_EQ(nested.diagnostics[0].file, "A.S");
}

TEST(Reader, IncludeSearchesTheIncludePath)
{
    MemorySources sources;
    // The file is stored as LIB.S directly under incdir, so the search along the path has to work
    // without the "sub" part.
    sources.Add("T.S", "#INCLUDE sub/LIB\n");
    sources.Add(JoinPath("incdir", "LIB.S"), "FROM_PATH");
    RecordingSink sink;
    ErrorReporter errors(sink);
    Reader reader(sources, errors);
    // The first directory has no such file, which makes the search go on to the second.
    reader.SetIncludePath({"nowhere", "incdir"});
    reader.Start("T.S", sources.Open("T.S"));
    ASSERT_EQ(reader.Next().text, "#INCLUDE");
    ASSERT_TRUE(reader.Include());
    EXPECT_EQ(reader.Next().text, "FROM_PATH");
    EXPECT_TRUE(sink.diagnostics.empty());
}

TEST(Reader, UnclosedCommentReportsTheOpeningPosition)
{
    Read r = Tokens("a\n  b /* never\nclosed");
    ASSERT_EQ(r.diagnostics.size(), 1u);
    EXPECT_EQ(r.diagnostics[0].number, 42);
    EXPECT_EQ(r.diagnostics[0].line, 2);
    EXPECT_EQ(r.diagnostics[0].column, 4);
}

} // namespace
} // namespace kov::compiler::testing
