// Real macro sources compiled by the compiler library and run in the engine.
#include "common/alloc_fault.h"
#include "engine/runtime/dispatch.h"
#include "tests/engine/runtime/compiled_fixture.h"

namespace kov::runtime::testing {
namespace {

struct IntProgram
{
    const char* what;
    const char* source;
    std::int32_t expected;
};

TEST_F(CompiledTest, IntegerPrograms)
{
    const IntProgram programs[] = {
        {"left to right", "INT T() { return(1 + 2 * 3); }", 9},
        {"mod zero", "INT T() { INT a; a = 7; return(a % 0); }", 0},
        {"mod sign of dividend", "INT T() { INT a, b; a = -7; b = 3; return(a % b); }", -1},
        {"smallest mod -1", "INT T() { INT a, b; a = -2147483647 - 1; b = -1; return(a % b); }", 0},
        {"for loop",
         "INT T() { INT i, s; s = 0; for (i = 1; i <= 10; i++) { s += i; } return(s); }", 55},
        {"while and break",
         "INT T() { INT i; i = 0; while (1) { i++; if (i == 7) { break; } } return(i); }", 7},
        {"do while", "INT T() { INT i; i = 10; do { i -= 3; } while (i > 0); return(i); }", -2},
        {"switch",
         "INT T() { INT x, r; x = 2; switch (x) { case 1: r = 10; break; case 2: r = 20; "
         "break; default: r = 30; } return(r); }",
         20},
        {"switch default",
         "INT T() { INT r; switch (5) { case 1: r = 10; break; default: r = 30; } "
         "return(r); }",
         30},
        {"string switch",
         "INT T() { STR s; INT r; s = 'b'; switch (s) { case 'a': r = 1; break; "
         "case 'b': r = 2; break; } return(r); }",
         2},
        {"call label",
         "INT T() { INT v; v = 1; CALL twice; CALL twice; return(v); twice: v = v * 2; "
         "RET; }",
         4},
        {"strings",
         "INT T() { STR a[5]; a = 'abc' + 'defgh'; return(LENGTH(a) * 10 + "
         "POS('e', a)); }",
         55},
        {"globals",
         "INT T() { SET_GLOBAL_INT('g1', 4); SET_GLOBAL_STR('g2', 'xy'); "
         "return(GLOBAL_INT('G1') + LENGTH(GLOBAL_STR('G2'))); }",
         6},
        {"int_r", "INT T() { REAL r; r = 2.5; return(INT_R(r) + INT_R(-2.5)); }", 0},
        {"real arithmetic", "INT T() { REAL r; r = 1.5; r = r * 4.0 - 0.5; return(INT_R(r)); }", 6},
        {"setting", "INT T() { TAB_EXPAND = 300; return(TAB_EXPAND); }", 44},
    };
    for (const IntProgram& p : programs) {
        SCOPED_TRACE(p.what);
        rt.stack.CutTo(0);
        host.captions.clear();
        host.texts.clear();
        RunSource(p.source);
        EXPECT_EQ(Boxes(), "");
        ASSERT_EQ(rt.stack.Height(), 4u);
        EXPECT_EQ(PopInt(), p.expected);
    }
}

// A loop of CREATE_GLOBAL_STR that runs out of memory makes the globals it could and sets
// ERROR_LEVEL 1002 for the rest; the next macro runs as usual.
TEST_F(CompiledTest, GlobalsThatFindNoMemoryAreNotMade)
{
    {
        AllocationFaultScope faults(10);
        rt.stack.CutTo(0);
        RunSource("INT T() { INT i; ERROR_LEVEL = 0; for (i = 1; i <= 100; i++) { "
                  "CREATE_GLOBAL_STR('G' + STR(i), 'v'); } return(ERROR_LEVEL); }");
        EXPECT_EQ(PopInt(), 1002);
    }
    EXPECT_EQ(Boxes(), "");
    rt.stack.CutTo(0);
    RunSource("INT T() { ERROR_LEVEL = 0; SET_GLOBAL_STR('H', 'ok'); "
              "return((ERROR_LEVEL * 1000) + (LENGTH(GLOBAL_STR('G10')) * 100) + "
              "(LENGTH(GLOBAL_STR('G11')) * 10) + LENGTH(GLOBAL_STR('H'))); }");
    EXPECT_EQ(PopInt(), 102);
    EXPECT_EQ(Boxes(), "");
}

struct ErrorProgram
{
    const char* what;
    const char* source;
    int error;
};

TEST_F(CompiledTest, ProgramsThatStopWithAnError)
{
    const ErrorProgram programs[] = {
        {"divide by zero", "INT T() { INT a; a = 0; return(7 / a); }", 3},
        {"int_r out of range", "INT T() { REAL r; r = 3000000000.0; return(INT_R(r)); }", 4},
        {"ret without call", "MACRO T() { RET; }", 2},
    };
    for (const ErrorProgram& p : programs) {
        SCOPED_TRACE(p.what);
        rt.stack.CutTo(0);
        host.captions.clear();
        host.texts.clear();
        RunSource(p.source);
        ASSERT_EQ(host.captions.size(), 1u) << Boxes();
        EXPECT_EQ(host.captions[0], "MACRO ERROR #" + std::to_string(p.error));
    }
}

struct StrProgram
{
    const char* what;
    const char* source;
    const char* expected;
};

// "s = s + x" extends s in place; the result must be what building the sum and storing it
// gives, whatever x is and whichever variable receives it.
TEST_F(CompiledTest, ConcatenationStoredIntoItsLeftOperand)
{
    const StrProgram programs[] = {
        {"cut to the capacity", "STR T() { STR s[5]; s = 'abc'; s = s + 'defg'; return(s); }",
         "abcde"},
        {"right operand is the variable itself",
         "STR T() { STR s; s = 'ab'; s = s + s; s = s + s; return(s); }", "abababab"},
        {"sum stored elsewhere",
         "STR T() { STR s, t; s = 'ab'; t = s + 'c'; s = t + s; return(s + '/' + t); }",
         "abcab/abc"},
        {"left operand is another variable",
         "STR T() { STR s, t; s = 'x'; t = 'y'; s = t + s; return(s + t); }", "yxy"},
        {"cut to 2048",
         "STR T() { STR s[2048]; INT i; s = ''; i = 0; while (i < 1100) { s = s + 'ab'; i++; } "
         "return(STR(LENGTH(s)) + COPY(s, 2047, 2)); }",
         "2048ab"},
    };
    for (const StrProgram& p : programs) {
        SCOPED_TRACE(p.what);
        rt.stack.CutTo(0);
        host.captions.clear();
        host.texts.clear();
        RunSource(p.source);
        EXPECT_EQ(Boxes(), "");
        EXPECT_EQ(PopString(), p.expected);
    }
}

// The fetch loop carries out some operations itself; once another part of the engine rebinds
// one of them, the new handler runs, and after the core handler is put back, that one does.
TEST_F(CompiledTest, RebindingAnInlineOperationTakesEffect)
{
    using vocabulary::Operation;
    static int calls = 0;
    const Handler core = Dispatch().page0[vocabulary::NumberOf(Operation::IncrementInt).code];
    struct Restore
    {
        Handler core;
        ~Restore() { RegisterOperation(Operation::IncrementInt, core); }
    } restore{core};
    RegisterOperation(Operation::IncrementInt, [](runtime::Run& run) {
        (void)ReadByte(run);
        ++calls;
    });
    RunSource("INT T() { INT i; i = 5; i++; i++; return(i); }");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(PopInt(), 5);
    RegisterOperation(Operation::IncrementInt, core);
    RunSource("INT T() { INT i; i = 5; i++; i++; return(i); }");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(PopInt(), 7);
    EXPECT_EQ(Boxes(), "");
}

// EXPAND_TABS fills each tab up to the next tab stop of the current buffer's format line
// (character 16 in columns 5 and 9 here), with fillers or spaces as TAB_EXPAND says, and moves
// the column; CRUNCH_TABS takes the fillers out again. Without a format line nothing changes.
TEST_F(CompiledTest, ExpandTabsFollowsTheFormatLine)
{
    struct Reader
    {
        static bool Stops(std::string& text)
        {
            text = "    \x10   \x10--";
            return true;
        }
        static bool None(std::string&) { return false; }
        FormatLineReader saved = GetFormatLineReader();
        ~Reader() { SetFormatLineReader(saved); }
    } restore;
    const char* const body = "s = 'a' + CHAR(9) + 'b' + CHAR(9) + 'c'; c = 4; ";
    const StrProgram programs[] = {
        {"fillers", "EXPAND_TABS(s, c);",
         "a\t\xff\xff"
         "b\t\xff\xff"
         "c/6"},
        {"spaces", "TAB_EXPAND = 0; EXPAND_TABS(s, c);", "a   b   c/6"},
        {"and back", "EXPAND_TABS(s, c); CRUNCH_TABS(s, c);", "a\tb\tc/4"},
    };
    for (const StrProgram& p : programs) {
        SCOPED_TRACE(p.what);
        for (const bool withFormatLine : {true, false}) {
            SetFormatLineReader(withFormatLine ? &Reader::Stops : &Reader::None);
            rt.values[SettingId::TAB_EXPAND] = 1;
            rt.stack.CutTo(0);
            RunSource(std::string("STR T() { STR s; INT c; ") + body + p.source +
                      " return(s + '/' + STR(c)); }");
            EXPECT_EQ(Boxes(), "");
            EXPECT_EQ(PopString(), withFormatLine ? p.expected : "a\tb\tc/4");
        }
    }
}

TEST_F(CompiledTest, RecursionAndCallsBetweenMacros)
{
    RunSource("INT FIB(INT n) { if (n < 2) { return(n); } return(FIB(n - 1) + FIB(n - 2)); }\n"
              "INT T() { return(FIB(15)); }");
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(PopInt(), 610);
    EXPECT_TRUE(rt.stack.Empty());
}

// Calls at one nesting depth share the storage of their variables: each call still starts
// with zero INTs and REALs and its own empty strings, whatever the macro before it declared.
TEST_F(CompiledTest, EveryCallStartsWithFreshVariables)
{
    RunSource("INT A(INT n) { INT x; STR s[10]; x = x + n; s = s + 'ab'; return(x * 100 + "
              "LENGTH(s)); }\n"
              "INT B() { INT p, q, r, w; REAL f; STR u[4], v[4]; f = f + 2.0; p = p + q + r + w + "
              "INT_R(f) + LENGTH(u + v); u = 'abc'; v = u; q = 9; w = 9; return(p); }\n"
              "STR T() { return(STR(A(5)) + '/' + STR(A(3)) + '/' + STR(B()) + '/' + STR(B()) + "
              "'/' + STR(A(3))); }");
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(PopString(), "502/302/2/2/302");
}

// One call site in a loop keeps reaching the macro the table holds now: a replacing load, an
// unload with a reload from the macro's own file, and a macro of the same name loaded later.
TEST_F(CompiledTest, RepeatedCallsFollowLoadsAndUnloads)
{
    ASSERT_TRUE(Compile("V", "INT V() { return(4); }"));
    ASSERT_TRUE(Compile("W", "INT V() { return(2); }"));
    ASSERT_TRUE(Compile("X", "INT V() { return(3); }"));
    RunSource("INT V() { return(1); }\nINT T() { INT i, s; s = 0; for (i = 1; i <= 5; i++) { s = s "
              "* 10 + V(); "
              "if (i == 1) { LOAD_MACRO_FILE('W'); } if (i == 2) { UNLOAD_MACRO('V'); } "
              "if (i == 4) { LOAD_MACRO_FILE('X'); } } return(s); }");
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(PopInt(), 12443);
    EXPECT_TRUE(rt.stack.Empty());
}

TEST_F(CompiledTest, StringResultsAndParameters)
{
    RunSource("STR J(STR a, INT n) { return(a + STR(n)); }\n"
              "STR T() { return(J('x', 4) + J('y', -5)); }");
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(PopString(), "x4y-5");
}

TEST_F(CompiledTest, ReferenceParameters)
{
    RunSource("MACRO SET(INT &i, STR &s) { i = i + 1; s = s + '!'; }\n"
              "STR T() { INT k; STR t; k = 41; t = 'hi'; SET(k, t); return(t + STR(k)); }");
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(PopString(), "hi!42");
}

TEST_F(CompiledTest, TypedOptionalParameters)
{
    RunSource("INT OPT(INT a, ...) { INT i, s; s = a; for (i = 1; i <= 3; i++) { if "
              "(GET_PARAM_TYPE(i) == 2) { s = s * 10 + GET_PARAM_INT(i); } if (GET_PARAM_TYPE(i) "
              "== 1) { s = s * 10 + LENGTH(GET_PARAM_STR(i)); } } return(s); }\n"
              "INT T() { return(OPT(1, 2, 'abc') + OPT(5)); }");
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(PopInt(), 123 + 5);
}

TEST_F(CompiledTest, StructuresWithIndexChecks)
{
    RunSource("STRUCT PAIR { INT v[3]; STR name[5]; }\n"
              "INT T() { STRUCT PAIR p; INT i; for (i = 0; i < 3; i++) { p.v[i] = i * 7; } "
              "p.name = 'abcdefgh'; return(p.v[2] + LENGTH(p.name)); }");
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(PopInt(), 19);
    host.captions.clear();
    rt.stack.CutTo(0);
    RunSource("STRUCT PAIR { INT v[3]; }\nINT T() { STRUCT PAIR p; INT i; i = 3; p.v[i] = 1; "
              "return(1); }");
    ASSERT_EQ(host.captions.size(), 1u);
    EXPECT_EQ(host.captions[0], "MACRO ERROR #8");
}

// An ASCIIZ field holds a text of up to its count less one characters, ended by a NUL; an index
// reads and writes from that character on. Nothing spills into the next field.
TEST_F(CompiledTest, TextFieldsHoldTheirWholeLength)
{
    RunSource("STRUCT NAMES { ASCIIZ name[8]; INT after; }\n"
              "STR T() { STRUCT NAMES n; STR a, b; n.after = 77; n.name = 'abc'; a = n.name; "
              "n.name = 'abcdefghijkl'; b = n.name; n.name[2] = 'XY'; "
              "return(a + ',' + b + ',' + n.name + ',' + n.name[5] + ',' + STR(n.after)); }");
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(PopString(), "abc,abcdefg,abXY,fg,77");
}

// A string's length word may be written through its address, but never past its capacity,
// and its capacity stays.
TEST_F(CompiledTest, WritesIntoAStringHeaderKeepTheStringInsideItsBlock)
{
    RunSource("STR T() { STR s[10], e, f; INT a; s = 'abcdef'; a = &s; MEMW(a, 2); e = s; "
              "MEMW(a, 60000); MEMP(a, 65535); f = STR(LENGTH(s)); s = s + 'xyz'; "
              "return(e + '/' + f + '/' + STR(LENGTH(s))); }");
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(PopString(), "ab/10/10");
    rt.stack.CutTo(0);
    RunSource("STR T() { STR u[5]; INT a, n; a = &u; POKE(a >> 16, a & 65535, 200); "
              "n = LENGTH(u); MEMW(a + 2, 900); u = 'abcdefgh'; return(STR(n) + '/' + u); }");
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(PopString(), "5/abcde");
}

} // namespace
} // namespace kov::runtime::testing
