// Checks the exact bytes the compiler writes: constants, operators, literals, declarations,
// parameters, directory entries and the file layout, by parsing the written file.
#include "tests/compiler/compile_helpers.h"

#include "compiler/code_buffer.h"
#include "compiler/map_file.h"

namespace kov::compiler::testing {
namespace {

// Pins down the compiler's output byte by byte. Most tests compile a short source in memory and
// compare the parsed directory entries or macro code with literal bytes, while others check the
// six-byte real format directly or the text of the map file. Jump targets and references to shared
// strings are offsets into the macro's whole code, so the first byte that Body returns has offset
// 5. Anything that changes the length of one instruction therefore also changes later operands.
struct BodyCase
{
    const char* name;
    std::string source; // the statements of one macro
    Bytes body;         // the macro's code after its header
};

// Macro T has "INT x" (slot 1) and "STR s" (slot 1) declared first unless said otherwise.
const std::string kPrefix = "MACRO T { INT x; ";

// Constants use the shortest form: 61 with one byte up to 255, 62 with two bytes up to 65535, and
// 63 with four bytes for larger or negative values, low byte first. So 256 is 62, 0, 1 and -1 is
// 63 with four bytes of 255. Operators work strictly from left to right: in 2 + 3 * 4 the add (21)
// comes before the multiply (23), which gives 20.
TEST(Encoding, MacroBodies)
{
    // In "if else" the test jumps with 12 to offset 17, the ELSE statement, and the first branch
    // ends with 11 to offset 21, the final 8. In "literal sharing" the first string is stored at
    // offset 9, so the equal second one is just 121, 9, 0.
    const BodyCase cases[] = {
        {"constant 255", kPrefix + "x = 255; }", {61, 255, 7, 1, 8, 0}},
        {"constant 256", kPrefix + "x = 256; }", {62, 0, 1, 7, 1, 8, 0}},
        {"constant 65535", kPrefix + "x = 65535; }", {62, 255, 255, 7, 1, 8, 0}},
        {"constant 65536", kPrefix + "x = 65536; }", {63, 0, 0, 1, 0, 7, 1, 8, 0}},
        {"constant -1", kPrefix + "x = -1; }", {63, 255, 255, 255, 255, 7, 1, 8, 0}},
        {"hex constants",
         kPrefix + "x = $FF; x = 0X100; x = -$10; }",
         {61, 255, 7, 1, 62, 0, 1, 7, 1, 63, 0xF0, 0xFF, 0xFF, 0xFF, 7, 1, 8, 0}},
        {"no precedence", kPrefix + "x = 2 + 3 * 4; }", {61, 2, 61, 3, 21, 61, 4, 23, 7, 1, 8, 0}},
        {"declaration with initialiser", "MACRO T { INT a = 5, b; }", {61, 5, 7, 1, 8, 0}},
        {"string declaration sizes",
         "MACRO T { STR s, t[80]; }",
         {61, 254, 103, 1, 61, 80, 103, 2, 8, 0}},
        {"literal sharing",
         "MACRO T { STR s; s = \"ab\" + 'ab'; }",
         {61, 254, 103, 1, 116, 2, 'a', 'b', 121, 9, 0, 91, 90, 1, 8, 0}},
        {"minus before a function",
         "MACRO T { STR s; INT x; x = -LENGTH(s); }",
         {61, 254, 103, 1, 89, 1, 76, 40, 7, 1, 8, 0}},
        {"chained assignment", kPrefix + "INT y; x = y = 5; }", {61, 5, 7, 2, 6, 2, 7, 1, 8, 0}},
        {"compound assignment and increments",
         kPrefix + "x += 2; x++; --x; }",
         {6, 1, 61, 2, 21, 7, 1, 58, 1, 59, 1, 8, 0}},
        {"not and parentheses", kPrefix + "x = !(x == 1); }", {6, 1, 61, 1, 18, 45, 7, 1, 8, 0}},
        {"setting and system variable",
         "MACRO T { TAB_EXPAND = INSERT_MODE; FILE_NAME = 'a'; }",
         {46, 2, 40, 116, 1, 'a', 4, 64, 8, 0}},
        {"editor command and procedure",
         "MACRO T { CR; GOTO_LINE(3); RM('x'); }",
         {57, 58, 61, 3, 4, 22, 116, 1, 'x', 47, 8, 0}},
        {"function as statement", "MACRO T { C_LINE; VERSION(); }", {4, 49, 0, 53, 64, 8, 0}},
        {"by-slot and inline arguments",
         "MACRO T { STR s; INT i; VAL(i, s); VAR_PARSE_INT('a', s, i); }",
         {61, 254, 103, 1, 61, 1, 89, 1, 78, 0, 116, 1, 'a', 34, 1, 1, 8, 0}},
        {"if else",
         kPrefix + "IF (x) x = 1; ELSE x = 2; }",
         {6, 1, 12, 17, 0, 61, 1, 7, 1, 11, 21, 0, 61, 2, 7, 1, 8, 0}},
        {"while with break",
         kPrefix + "WHILE (x) { BREAK; } }",
         {6, 1, 12, 16, 0, 11, 16, 0, 11, 5, 0, 8, 0}},
        {"do while", kPrefix + "DO x++; WHILE (x < 3) }", {58, 1, 6, 1, 61, 3, 14, 39, 5, 0, 8, 0}},
        {"goto forward", "MACRO T { GOTO L1; L1: }", {11, 8, 0, 8, 0}},
        {"return of an INT macro", "INT T { RETURN(7); }", {61, 7, 148, 2, 8, 61, 0, 0}},
        {"string macro result", "STR T { }", {8, 116, 0, 0}},
        {"key in", "MACRO T { KEY_IN(<F1><a>); }", {234, 13, 0, 0x00, 0x3B, 0x61, 0x1E, 255, 8, 0}},
        {"macro to key",
         "MACRO T { MACRO_TO_KEY(<F2>, 'M', 0); }",
         {62, 0, 0x3C, 116, 1, 'M', 61, 0, 141, 8, 0}},
        {"cmd to key",
         "MACRO T { CMD_TO_KEY(<UP>, UP, EDIT); }",
         {62, 0, 0x48, 61, 3, 61, 0, 142, 8, 0}},
        {"unassign key", "MACRO T { UNASSIGN_KEY(<F2>, 1); }", {62, 0, 0x3C, 61, 1, 143, 8, 0}},
        {"memory access",
         kPrefix + "x = MEMB(1); MEMW(2, 3); }",
         {61, 1, 29, 6, 7, 1, 61, 2, 61, 3, 29, 9, 8, 0}},
        {"svl seg ofs",
         "MACRO T { STR s; INT x; x = SVL(s) + SEG(x); }",
         {61, 254, 103, 1, 65, 1, 61, 1, 61, 2, 176, 21, 7, 1, 8, 0}},
        {"real constant and negation",
         "MACRO T { REAL r; r = -0.5; }",
         {27, 1, 0, 128, 0, 0, 0, 0, 0x80, 27, 2, 1, 8, 0}},
    };
    for (const BodyCase& c : cases) {
        // Adds the name of the case to a failure message; without it every case in the table would
        // report the same line.
        SCOPED_TRACE(c.name);
        Outcome out = CompileText(c.source);
        // The diagnostics may be empty even on failure, so the first one is used only after a
        // check. A case that does not compile ends the test, while different bytes are reported
        // and the loop goes on.
        ASSERT_TRUE(out.ok) << (out.diagnostics.empty() ? ""
                                                        : FormatDiagnostic(out.diagnostics[0]));
        EXPECT_EQ(out.Body(), c.body);
    }
}

// The first 123 tests for 1 and otherwise jumps to offset 22, the second test. After x = 5 the 11
// jumps to offset 29, the statements of CASE 2, so a case runs on into the next one. The second
// test jumps to offset 33, the end, when neither value matches.
TEST(Encoding, SwitchOnIntJumpsToTheEndWithoutDefault)
{
    Outcome out = CompileText("MACRO T { INT x; SWITCH (x) { CASE 1: x = 5; CASE 2: x = 6; } }");
    ASSERT_TRUE(out.ok);
    // 6 1 115 | 123 t1 d(1) | 61 5 7 1 | 11 over | 123 t2 d(2) | 61 6 7 1 | 8 0
    const Bytes expected = {6,  1, 115, 123, 22, 0, 1, 0, 0, 0,  61, 5, 7, 1, 11,
                            29, 0, 123, 33,  0,  2, 0, 0, 0, 61, 6,  7, 1, 8, 0};
    EXPECT_EQ(out.Body(), expected);
}

// The first three header bytes count the STR, INT and REAL slots, as P with 1, 1, 0 and S with 0,
// 1, 1 show. A reference parameter is counted in the first byte, so R starts with 1, 0, 0.
TEST(Encoding, MacroHeaderKeyModeFlagsAndParameters)
{
    Outcome out = CompileText("MACRO K TO <F1> FROM ALL TRANS NOSWAP { }\n"
                              "MACRO P(INT a, STR b) DUMP NO_BREAK TRANS2 { }\n"
                              "MACRO Q() { }\n"
                              "MACRO R(INT &n) FROM 7 TO <CTRLSHFTF1> { }\n");
    ASSERT_TRUE(out.ok);
    ASSERT_EQ(out.file.entries.size(), 4u);
    const MacroDirEntry& k = out.file.entries[0];
    EXPECT_EQ(k.keyCode, 0x3B00);
    EXPECT_EQ(k.keyMode, 255);
    EXPECT_EQ(k.flags, 0x82);
    EXPECT_EQ(k.fileName, "K.MAC");
    const MacroDirEntry& p = out.file.entries[1];
    EXPECT_EQ(p.flags, 0x40 | 0x20 | 0x08 | 0x10);
    // Parameter reception: 128 and (offset of the word 6) + 2 + 2 * 2, then the stores from
    // the last parameter to the first.
    EXPECT_EQ(out.file.codes[1], (Bytes{1, 1, 0, 0, 0xAA, 128, 12, 0, 90, 1, 7, 1, 8, 0}));
    // The empty parentheses alone set 0x40; K, declared without them, must not have it.
    EXPECT_EQ(out.file.entries[2].flags, 0x40);
    EXPECT_EQ(out.Body(2), (Bytes{8, 0}));
    EXPECT_EQ(out.file.entries[3].keyCode, 0x5EFD);
    // FROM 7 gives the mode itself, while FROM ALL above gives 255. Here FROM stands before TO, so
    // either order must work.
    EXPECT_EQ(out.file.entries[3].keyMode, 7);
    // A reference needs four bytes of set-up before the 128, which moves its word to offset 10.
    // With one three-byte store the word becomes 10 + 2 + 3 = 15, where the final 8 stands.
    EXPECT_EQ(out.file.codes[3],
              (Bytes{1, 0, 0, 0, 0xAA, 246, 7, 1, 2, 128, 15, 0, 246, 9, 1, 8, 0}));
    EXPECT_EQ(out.file.entries[0].flags & 0x40, 0);
    // Three-byte stores (REAL, references): the word still points just after the stores.
    Outcome real = CompileText("MACRO S(REAL r, INT i) { }\n");
    ASSERT_TRUE(real.ok);
    // The INT store takes two bytes and the REAL store three, so the word is 6 + 2 + 5 = 13. The
    // last parameter is again stored first.
    EXPECT_EQ(real.file.codes[0], (Bytes{0, 1, 1, 0, 0xAA, 128, 13, 0, 7, 1, 27, 2, 1, 8, 0}));
}

// The file is a two-byte count, low byte first, then one 41-byte entry per macro, then the code
// without gaps. Code offsets count from the end of the directory, which is why the first macro has
// offset 0.
TEST(Encoding, ThreeMacrosAreLaidOutBackToBack)
{
    Outcome out = CompileText("MACRO_FILE edit\nMACRO A { CR; }\nMACRO B { INT x; x = 1000; }\n"
                              "MACRO C { }\n");
    ASSERT_TRUE(out.ok);
    ASSERT_EQ(out.image[0] | (out.image[1] << 8), 3);
    ASSERT_EQ(out.file.entries.size(), 3u);
    const auto& e = out.file.entries;
    EXPECT_EQ(e[0].codeOffset, 0u);
    EXPECT_EQ(e[1].codeOffset, e[0].codeLength);
    EXPECT_EQ(e[2].codeOffset, static_cast<std::uint32_t>(e[0].codeLength + e[1].codeLength));
    EXPECT_EQ(out.image.size(), 2 + 3 * 41 + e[0].codeLength + e[1].codeLength + e[2].codeLength);
    for (const auto& entry : e) {
        // The name from MACRO_FILE goes into each entry, not just the first.
        EXPECT_EQ(entry.fileName, "EDIT.MAC");
        EXPECT_EQ(entry.mark, 38);
    }
    EXPECT_EQ(out.file.codes[1], (Bytes{0, 1, 0, 0, 0xAA, 62, 0xE8, 3, 7, 1, 8, 0}));
}

// In G the string 'q' is stored at offset 7 and the name F at offset 10. The second call refers to
// both: 7 with bit 15 set is written as 7, 0x80, and the name as 10, 0.
TEST(Encoding, CallsOfUserMacrosConvertTheirLiterals)
{
    Outcome out = CompileText("INT F(INT a, STR b) { RETURN(a); }\n"
                              "MACRO G { INT x; x = F(1, 'q') + F(2, 'q'); }\n"
                              "MACRO H(...) { }\nMACRO J { H(1, 'z'); H(OPTIONAL_PARAMS); H; }\n");
    // The text after << is evaluated only when the check fails, so at(0) does not throw on the
    // empty list of a good compile.
    ASSERT_TRUE(out.ok) << FormatDiagnostic(out.diagnostics.at(0));
    // First call: 61 1, 119 'q' (by value), 116 'F' (the name), 60; second: 61 2, 121 with
    // bit 15 (by value), the name shared as 121 at its first offset, 60.
    EXPECT_EQ(out.Body(1), (Bytes{61, 1,    119, 1,  'q', 116, 1,  'F', 60, 61, 2, 121,
                                  7,  0x80, 121, 10, 0,   60,  21, 7,   1,  8,  0}));
    EXPECT_EQ(out.Body(2), (Bytes{246, 0, 8, 0}));
    // A macro declared with "..." gets 255 first, then each value followed by its type: 1 with
    // type 2 (INT), 'z' with type 1 (STR). A call without arguments still passes the 255. The name
    // H is stored once, at offset 16, and later calls refer to it.
    EXPECT_EQ(out.Body(3), (Bytes{61,  255, 61,  1,  61, 2,  119, 1,   'z', 61, 1, 116, 1, 'H', 60,
                                  246, 10,  121, 16, 0,  60, 61,  255, 121, 16, 0, 60,  8, 0}));
}

TEST(Encoding, StructuresGlobalsPrototypesAndImports)
{
    // A quoted name is kept as written, as in 'KOV_COUNT' and 'MessageBeep'. Without one the
    // upper-cased identifier is used, so title is looked up as TITLE.
    const std::string decls = "STRUCTURE PT { INT x, y; STR name[10]; BYTE flags[4]; }\n"
                              "GLOBAL { INT count 'KOV_COUNT', other; STR title; }\n"
                              "PROTOTYPE LIB { INT FAR_MACRO(STR s); }\n"
                              "IMPORT INT GetTickCount() KERNEL32;\n"
                              "IMPORT VOID MessageBeep(INT f, INT &d) USER32 'MessageBeep';\n"
                              "IMPORT *ASCIIZ GetName() USER32 12;\n";
    // The structure takes 26 bytes, with y at 4 and flags at 22, so their operands are 6 and 24. A
    // prototype call joins library and macro as LIB^FAR_MACRO. Imports carry 255, 255 when found
    // by name and the number itself, 12, 0, when found by ordinal.
    const BodyCase cases[] = {
        // 4 + 4 + (4 + 10) + 4 bytes; field operands: type, offset + 2, indexed, count, size.
        {"structure fields",
         "MACRO T { STRUCT PT p; INT i; p.y = 3; i = p.flags[2]; }",
         {246, 33, 1,   26, 0, 61, 3, 246, 31, 1, 14, 4, 6, 0, 0, 1, 0, 4, 0,
          61,  2,  246, 30, 1, 14, 1, 24,  0,  1, 4,  0, 1, 0, 7, 1, 8, 0}},
        {"global with run-time name and prototype call",
         "MACRO T { count = FAR_MACRO('a'); }",
         {119, 1,  'a', 116, 13,  'L', 'I', 'B', '^', 'F', 'A', 'R', '_', 'M', 'A', 'C', 'R',
          'O', 60, 116, 9,   'K', 'O', 'V', '_', 'C', 'O', 'U', 'N', 'T', 187, 8,   0}},
        {"global string load",
         "MACRO T { STR s; s = title; }",
         {61, 254, 103, 1, 116, 5, 'T', 'I', 'T', 'L', 'E', 72, 90, 1, 8, 0}},
        {"import by name",
         "MACRO T { INT i; i = GETTICKCOUNT(); }",
         {116, 12,  'G', 'E', 'T', 'T', 'I', 'C', 'K', 'C', 'O', 'U', 'N',
          'T', 116, 8,   'K', 'E', 'R', 'N', 'E', 'L', '3', '2', 246, 129,
          0,   0,   0,   0,   255, 255, 25,  0,   7,   1,   8,   0}},
        {"import with a pointer argument",
         "MACRO T { INT i; MESSAGEBEEP(1, i); }",
         {61,  1,   61,  1,   116, 11,  'M', 'e', 's', 's', 'a', 'g', 'e',
          'B', 'e', 'e', 'p', 116, 6,   'U', 'S', 'E', 'R', '3', '2', 246,
          129, 0,   0,   0,   0,   255, 255, 0,   2,   25,  26,  8,   0}},
        {"import by ordinal",
         "MACRO T { INT i; i = GETNAME; }",
         {116, 6, 'U', 'S', 'E', 'R', '3', '2', 246, 129, 0, 0, 0, 0, 12, 0, 22, 0, 7, 1, 8, 0}},
        {"struct copies",
         "MACRO T { STRUCT PT p; STR s; STR_TO_STRUCT(p, s); STRUCT_TO_STR(s, p); }",
         {246, 33, 1, 26, 0, 61, 254, 103, 2, 246, 36, 1, 2, 246, 35, 2, 1, 8, 0}},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The shared declarations come first in each source but produce no macro, so T is still
        // macro 0, the one Body returns by default.
        Outcome out = CompileText(decls + c.source);
        ASSERT_TRUE(out.ok) << (out.diagnostics.empty() ? ""
                                                        : FormatDiagnostic(out.diagnostics[0]));
        EXPECT_EQ(out.Body(), c.body);
    }
}

// The first byte is the exponent, 129 for 1.0; the leading one bit of the fraction is not stored
// and the sign is the top bit of the last byte. That leaves 39 bits, a relative error of about
// 1e-12.
TEST(Encoding, RealsRoundTripThroughTheSixByteLayout)
{
    for (double v : {1.0, -1.0, 0.5, 3.25, 1e10, -2.5e-7, 123456.789}) {
        Real48 r{};
        // The allowed error scales with the value, since one fixed limit could not suit both 1e10
        // and -2.5e-7.
        ASSERT_TRUE(EncodeReal(v, r));
        EXPECT_NEAR(DecodeReal(r), v, std::abs(v) * 1e-11) << v;
    }
    Real48 one{};
    ASSERT_TRUE(EncodeReal(1.0, one));
    EXPECT_EQ(one, (Real48{129, 0, 0, 0, 0, 0}));
    Real48 zero{};
    ASSERT_TRUE(EncodeReal(0.0, zero));
    // Zero has no leading one bit to leave out, so it is written as six zero bytes.
    EXPECT_EQ(zero, (Real48{}));
}

} // namespace
} // namespace kov::compiler::testing

namespace kov::compiler::testing {
namespace {

TEST(MapFile, ItemsAreCollectedIntoLinesOfAtMostAHundredCharacters)
{
    MapWriter map;
    SourceSettings settings;
    // The settings hold only a pointer, so map has to outlive the compile; its lines are read
    // afterwards.
    settings.map = &map;
    std::string source = "GLOBAL { INT g1; STR g2; }\nMACRO M(INT &p) {\n";
    for (int i = 0; i < 30; ++i) {
        source += " INT VARIABLE_NUMBER_" + std::to_string(i) + ";\n";
    }
    source += " p = 1;\n p = 2;\n}\n";
    Outcome out = CompileText(source, {}, settings);
    ASSERT_TRUE(out.ok);
    const auto& lines = map.Lines();
    // The last four lines are looked at one by one below, counting from the end, so at least one
    // more must exist for the length checks to test anything.
    ASSERT_GE(lines.size(), 5u);
    // The type 130 is 128 for a reference plus 2 for INT; the 1 after it is the slot.
    EXPECT_EQ(lines[0].rfind("/MACRO=M/SOURCEFILE=T.S@P=130,1 ", 0), 0u) << lines[0];
    // Writing i + 4 on the left avoids subtracting from an unsigned size, which would wrap round
    // for a short list.
    for (std::size_t i = 0; i + 4 < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 100u);
        // One variable's item takes about 25 characters, so a line that is closed only when the
        // next item no longer fits is longer than 70.
        EXPECT_GT(lines[i].size(), 70u) << i;
    }
    const std::string& last = lines[lines.size() - 4];
    EXPECT_EQ(last.substr(last.size() - 9), "/ENDMACRO");
    EXPECT_EQ(lines[lines.size() - 3], "/GLOBALS");
    EXPECT_EQ(lines[lines.size() - 2], "G1 = 2");
    EXPECT_EQ(lines.back(), "G2 = 1");
}

} // namespace
} // namespace kov::compiler::testing
