// Checks that each error the reader and the compilers raise has its number, text and position,
// and that only the first error of a compile is reported.
#include "tests/compiler/compile_helpers.h"

namespace kov::compiler::testing {
namespace {

// Compiles short macro sources with CompileText and compares the diagnostics that come back. The
// first test is driven by a table: each row is compiled on its own and must give one error with
// the stated number, line and text. Sources that have to pass a size limit are built by the small
// generators, whose line breaks decide the expected line numbers. The later tests cover the
// printed form of a diagnostic, the stop at the first error, and search mode, which also answers
// through a diagnostic.
struct ErrorCase
{
    int number;
    std::string source;
    int line;
    std::string text; // empty: the fixed text of the number
};

// A count of zero or less gives an empty string. A line break inside s moves the expected line of
// a row by one for each copy.
std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

std::string ManyLabels(int n)
{
    std::string s = "MACRO T {\n";
    for (int i = 0; i < n; ++i) {
        s += "L" + std::to_string(i) + ":\n";
    }
    return s + "}\n";
}

std::string ManyVariables(int n)
{
    std::string s = "MACRO T {\n";
    for (int i = 0; i < n; ++i) {
        s += "REAL V" + std::to_string(i) + ";\n";
    }
    return s + "}\n";
}

TEST(Errors, EachNumberWithItsTextAndLine)
{
    const ErrorCase cases[] = {
        {1, "MACRO T {\n 5;\n}", 2, "Syntax Error:  '5'"},
        {1, "MACRO T { UNKNOWN_NAME; }", 1, "Syntax Error:  'UNKNOWN_NAME'"},
        {2, "MACRO T { INT x;\n x = 1 2; }", 2, "\";\" Expected"},
        {2, "MACRO T FROM 1 + { }", 1, "\"{\" Expected"},
        {2, "MACRO T { INT x; DO x++; }", 1, "\"while\" Expected"},
        {4, "MACRO T { INT x; x = 'a'; }", 1, ""},
        {5, "MACRO T { ABCDEFGHIJKLMNOPQRSTU: }", 1, ""},
        {6, ManyLabels(501), 502, ""},
        {7, "MACRO T { GOTO_LINE 5; }", 1, ""},
        {8, "MACRO F(INT a, INT b) { }\nMACRO G { F(1); }", 2, ""},
        {9, "MACRO T { INT x; x = C_LINE(1); }", 1, ""},
        {10, "MACRO T {\nA:\nA:\n}", 3, ""},
        {13, "MACRO T { VAL(y, 'a'); }", 1, ""},
        {14, "MACRO T { GOTO NOWHERE; }", 1, "Label 'NOWHERE' not found"},
        {15, "MACRO T { INT x; x = 'a' == 1; }", 1, ""},
        {15, "MACRO T { INT x; WHILE ('a') x++; }", 1, ""},
        {16, "MACRO ABCDEFGHIJKLMNOPQ { }", 1, ""},
        {17, ManyVariables(201), 202, ""},
        {18, "MACRO T { INT x; x = SVL(x); }", 1, ""},
        {24, "MACRO T TO <NOSUCH> { }", 1, ""},
        {24, "MACRO T { KEY_IN(<CTRL1>); }", 1, ""},
        {25, "MACRO T FROM XYZ { }", 1, ""},
        {25, "MACRO T FROM 256 { }", 1, ""},
        {28, "FOO", 1, ""},
        {29, "MACRO T { INT x;\n" + Repeat("x = 100000;\n", 2400) + "}", 2303, ""},
        {31, "MACRO T { STR s; s = \"" + std::string(260, 'a') + "\"; }", 1, ""},
        {32, "MACRO T { CMD_TO_KEY(<F1>, 'a', 0); }", 1, ""},
        {34, "MACRO T { STR s[3000]; }", 1, ""},
        {35, "MACRO T { INT x; x = $1G; }", 1, ""},
        {36, "MACRO T { INT IF; }", 1, ""},
        {36, "MACRO T { STR C_LINE; }", 1, ""},
        {37, "#INCLUDE A.S\n", 1, ""},
        {38, "MACRO T { BREAK; }", 1, ""},
        {38, "MACRO T { INT x; SWITCH (x) { CASE 1: CONTINUE; } }", 1, ""},
        {39, "MACRO T { INT x; SWITCH (x) { DEFAULT: CASE 1: } }", 1, ""},
        {40, "MACRO T { INT x; SWITCH (x) { DEFAULT: DEFAULT: } }", 1, ""},
        {41, "MACRO T { INT ABCDEFGHIJKLMNOPQRSTU; }", 1, ""},
        {42, "MACRO T { /* open\n /* inner */ \n}", 1, ""},
        {44, "#ENDIF\n", 1, ""},
        {45, "#ELSE\n", 1, ""},
        {46, "GLOBAL { INT a; STR a; }", 1, ""},
        {47, "MACRO T { STR s; SWITCH (s) { CASE 1: } }", 1, ""},
        {48, "MACRO T { REAL r; SWITCH (r) { } }", 1, ""},
        {49, "#IFDEF NOTHING\nMACRO T { }\n", 2, ""},
        {50, "STRUCT A { INT x; }\nSTRUCT A { INT y; }", 2, ""},
        {51, "STRUCT A { INT x; BYTE x; }", 1, ""},
        {52, "STRUCT A { INT x; }\nMACRO T { STRUCT A a; a.y = 1; }", 2, ""},
        {53, "STRUCT A { INT x[4]; }\nMACRO T { STRUCT A a; a.x['a'] = 1; }", 2, ""},
        {54, "MACRO T { STR s; INT i; STR_TO_STRUCT(i, s); }", 1, ""},
        {55, "MACRO T { STRUCT NOSUCH a; }", 1, ""},
        {100, "MACRO T { INT x;\n x = 1;\n", 2, ""},
        {106, "MACRO T {\nL:\n" + Repeat("GOTO L;\n", 2001) + "}", 2003, ""},
        {109, "MACRO T { INT x;\n x = " + Repeat("(", 300) + "1" + Repeat(")", 300) + "; }", 2, ""},
        {107, "MACRO T {\n" + Repeat("{\n", 101) + Repeat("}\n", 101) + "}", 102, ""},
        {101, "#INCLUDE MISSING\n", 1, ""},
    };
    for (const ErrorCase& c : cases) {
        // The label is cut to 60 characters because the generated sources run to thousands.
        SCOPED_TRACE(c.source.substr(0, 60));
        // Both files are offered to each row, but the error 37 row is the one that includes A. B.S
        // has to exist there, so that the error is about the nested include and not about a
        // missing file.
        Outcome out = CompileText(c.source, {{"A.S", "#INCLUDE B\n"}, {"B.S", "\n"}});
        EXPECT_FALSE(out.ok);
        // The assertion guards the index below; when it fails, the remaining rows are not run.
        ASSERT_EQ(out.diagnostics.size(), 1u);
        const Diagnostic& d = out.diagnostics[0];
        EXPECT_EQ(d.number, c.number);
        EXPECT_EQ(d.line, c.line);
        EXPECT_FALSE(d.warning);
        EXPECT_EQ(d.text, c.text.empty() ? std::string(ErrorText(c.number)) : c.text);
    }
}

TEST(Errors, PositionFileAndFormatting)
{
    Outcome out = CompileText("MACRO T {\n   INT x;\n   x = 'a';\n}");
    ASSERT_EQ(out.diagnostics.size(), 1u);
    // The column is that of the token's first character less one.
    EXPECT_EQ(FormatDiagnostic(out.diagnostics[0]), "T.S(3, 10): ERROR 4: ';' expected");

    Outcome included = CompileText("#INCLUDE INC\nMACRO T { }", {{"INC.S", "\n\n  FOO\n"}});
    ASSERT_EQ(included.diagnostics.size(), 1u);
    EXPECT_EQ(included.diagnostics[0].file, "INC.S");
    EXPECT_EQ(included.diagnostics[0].line, 3);
    EXPECT_EQ(included.diagnostics[0].number, 28);

    // The text has 16 + 50 + 1 = 67 characters, of which the formatted message keeps 60 after the
    // prefix.
    Diagnostic longText{"F.S", 1, 2, 1, "Syntax Error:  '" + std::string(50, 'X') + "'", false};
    EXPECT_EQ(FormatDiagnostic(longText).size(), std::string("F.S(1, 2): ERROR 1: ").size() + 60);
    // A warning is printed without its number, so 30 does not appear in the result.
    Diagnostic warning{"F.S", 4, 1, 30, "macro_file already defined", true};
    EXPECT_EQ(FormatDiagnostic(warning), "F.S(4, 1): WARNING macro_file already defined");
}

TEST(Errors, OnlyTheFirstErrorIsReportedAndWarningsDoNotStop)
{
    // Three places here are wrong: 5, 6 and FOO. The first two would both give number 1, so it is
    // the count of diagnostics that shows the stop.
    Outcome two = CompileText("MACRO T { 5; 6; }\nFOO");
    EXPECT_FALSE(two.ok);
    ASSERT_EQ(two.diagnostics.size(), 1u);
    EXPECT_EQ(two.diagnostics[0].number, 1);

    // The second MACRO_FILE only warns, and the name given first stays in force.
    Outcome warned = CompileText("MACRO_FILE A\nMACRO_FILE B\nMACRO T { }");
    EXPECT_TRUE(warned.ok);
    ASSERT_EQ(warned.diagnostics.size(), 1u);
    EXPECT_TRUE(warned.diagnostics[0].warning);
    EXPECT_EQ(warned.diagnostics[0].number, 30);
    EXPECT_EQ(warned.baseName, "A");
}

TEST(Errors, SearchModeStopsAtTheStatementHoldingTheAddress)
{
    SourceSettings settings;
    settings.options.searchMode = true;
    settings.options.searchMacro = "B";
    settings.options.searchAddress = 9;
    Outcome out = CompileText("MACRO A { INT x; x = 1; x = 2; }\n"
                              "MACRO B { INT x;\n x = 1;\n x = 2;\n x = 3;\n}",
                              {}, settings);
    ASSERT_EQ(out.diagnostics.size(), 1u);
    // B's code: header 5 bytes, "x = 1" at 5..8, "x = 2" at 9..12.
    EXPECT_EQ(out.diagnostics[0].number, 200);
    EXPECT_EQ(out.diagnostics[0].line, 4);
}

} // namespace
} // namespace kov::compiler::testing
