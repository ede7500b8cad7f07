// Macros calling functions of a dynamic library built by the project, through IMPORT
// declarations and the library-call operation.
#include "tests/engine/runtime/compiled_fixture.h"

namespace kov::runtime::testing {
namespace {

const char* const kImports = "IMPORT INT ADD3(INT a, INT b, INT c) KOVTEST;\n"
                             "IMPORT INT SUB2(INT a, INT b) KOVTEST;\n"
                             "IMPORT INT TEXTLEN(ASCIIZ s) KOVTEST;\n"
                             "IMPORT VOID SHOUT(*ASCIIZ s) KOVTEST;\n"
                             "IMPORT DWORD STOREWORD(*WORD p, DWORD v) KOVTEST;\n"
                             "IMPORT INT NOTTHERE(INT a) KOVTEST;\n"
                             "IMPORT INT NOLIB(INT a) NOSUCHLB;\n";

TEST_F(CompiledTest, CallsIntoATestLibrary)
{
    RunSource(std::string(kImports) + "INT T() { INT r; r = ADD3(1, 2, 3) * 1000 + SUB2(10, 3); "
                                      "r = r + TEXTLEN('abcd'); return(r); }");
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(PopInt(), 14007 + 4);
    // Running the same resident code again uses the addresses kept in the code image.
    RunMacro(rt, "T", false, true);
    EXPECT_EQ(PopInt(), 14011);
}

TEST_F(CompiledTest, LibraryCallsWriteVariables)
{
    RunSource(std::string(kImports) +
              "STR T() { STR s[20]; INT w, r; s = 'hey'; w = $7FFF0000; SHOUT(s); "
              "r = STOREWORD(w, $ABCD); return(s + ' ' + HEX_STR(w) + ' ' + HEX_STR(r)); }");
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(PopString(), "HEY! ABCD 12345678");
}

TEST_F(CompiledTest, MissingFunctionOrLibraryStopsWithError50)
{
    for (const char* call : {"NOTTHERE(1)", "NOLIB(1)"}) {
        SCOPED_TRACE(call);
        host.captions.clear();
        host.texts.clear();
        RunSource(std::string(kImports) + "INT T() { return(" + call + "); }");
        ASSERT_EQ(host.captions.size(), 1u);
        EXPECT_EQ(host.captions[0], "MACRO ERROR #50");
        EXPECT_EQ(host.texts[0].substr(host.texts[0].size() - 3), "\r\n\n");
    }
}

} // namespace
} // namespace kov::runtime::testing
