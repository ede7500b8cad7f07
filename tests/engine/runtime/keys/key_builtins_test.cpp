// The key built-ins run from compiled macros in the engine: assignment, lookup, dispatch,
// typing, the pushed keys, reading keys, the window's event macro and scripted key sessions.
#include <vector>

#include "tests/engine/runtime/keys/keys_fixture.h"

namespace kov::runtime::testing {
namespace {

// Key 372 is F5 (flags 1, code 116); its INQ_KEY result is shown with the variable's text.
TEST_F(KeysTest, AssignmentsAsInqKeyReportsThem)
{
    struct Case
    {
        const char* what;
        // This is spliced into T() before INQ_KEY runs, so each entry is a run of complete
        // statements, or empty to leave the key unassigned.
        const char* statements;
        const char* result;
    };
    // The number before the colon tells the kind: 0 for nothing found, 1 for a macro, 2 for a
    // keystroke macro, and 256 plus the command's number for an editor command. So command 24
    // gives 280, and CR, which is command 58, gives 314.
    const Case cases[] = {
        {"unassigned, variable emptied", "", "0:"},
        {"macro", "MACRO_TO_KEY(372, 'HIT', 0);", "1:HIT"},
        {"keystroke macro in a global", "GLOBAL_TO_KEY(372, '@REC', 0);", "2:@REC"},
        {"editor command 24", "CMD_TO_KEY(372, 24, 0);", "280:"},
        {"editor command by name", "CMD_TO_KEY(372, CR, 0);", "314:"},
        {"other mode only", "MACRO_TO_KEY(372, 'HIT', 1);", "0:"},
        {"every mode", "MACRO_TO_KEY(372, 'HIT', 255);", "1:HIT"},
        {"the newer of two in one mode",
         "MACRO_TO_KEY(372, 'OLD', 0); MACRO_TO_KEY(372, 'NEW', 0);", "1:NEW"},
        {"all unassigned", "MACRO_TO_KEY(372, 'HIT', 255); UNASSIGN_ALL_KEYS;", "0:"},
        {"window list before the global one",
         "MACRO_TO_KEY(372, 'GLOBAL', 0); KEY_TO_WINDOW(372, 'OWN');", "1:OWN"},
        {"empty name removes the window's key",
         "MACRO_TO_KEY(372, 'GLOBAL', 0); KEY_TO_WINDOW(372, 'OWN'); KEY_TO_WINDOW(372, '');",
         "1:GLOBAL"},
        {"other key", "MACRO_TO_KEY(373, 'HIT', 0);", "0:"},
    };
    for (const Case& c : cases) {
        // Without this an earlier row would show through: the mode 0 command left by "editor
        // command by name" would be found by "other mode only", which expects 0.
        keys::ResetKeys();
        // The variable starts as 'junk' so that an empty text after the colon proves INQ_KEY
        // cleared it. That covers both the unassigned rows and the editor commands, which have a
        // number but no name.
        const std::string source = std::string("STR T() { STR n; INT r; n = 'junk'; ") +
                                   c.statements +
                                   " r = INQ_KEY(116, 1, 0, n); return(STR(r) + ':' + n); }";
        EXPECT_EQ(RunStr(source), c.result) << c.what;
    }
}

// UNASSIGN_KEY(key, mode) as the operation the compiler emits for it.
TEST_F(KeysTest, UnassignKeyRemovesOnlyTheExactMode)
{
    // F5 gets an assignment for every mode (255) and F6 (373) one for mode 0 alone, so that
    // removing mode 0 from both keys tells an exact match from a match by lookup.
    RunSource("INT T() { MACRO_TO_KEY(372, 'EVERY', 255); MACRO_TO_KEY(373, 'OWN', 0); "
              "return(0); }");
    (void)PopInt();
    // The operands go on the stack as key, then mode, and the operation follows them.
    Code code;
    code.Int(372).Int(0).Op(vocabulary::Operation::UnassignKey);
    code.Int(373).Int(0).Op(vocabulary::Operation::UnassignKey).End();
    RunCode(code, "U");
    EXPECT_EQ(Boxes(), "");
    // UnassignKey has to take both of its operands and push no result. Anything left here would be
    // picked up by a later pop.
    EXPECT_TRUE(rt.stack.Empty());
    // F5 still answers in mode 0 through its mode 255 entry, while F6 has nothing left, which
    // gives the empty text after the colon.
    EXPECT_EQ(RunStr("STR T() { STR a, b; INQ_KEY(116, 1, 0, a); INQ_KEY(117, 1, 0, b); "
                     "return(a + ':' + b); }"),
              "EVERY:");
}

TEST_F(KeysTest, WindowListIsSearchedOnlyInModeZero)
{
    // Global entries exist for modes 0 and 1, and the window has one as well. Asking for mode 0
    // gives the window's OWN ahead of G0, mode 1 passes the window by and gives G1, and mode 128,
    // whose low bits are zero, counts as mode 0 here and gives OWN again.
    const std::string source = "STR T() { STR a, b, c; MACRO_TO_KEY(372, 'G1', 1); "
                               "MACRO_TO_KEY(372, 'G0', 0); KEY_TO_WINDOW(372, 'OWN'); "
                               "INQ_KEY(116, 1, 0, a); INQ_KEY(116, 1, 1, b); "
                               "INQ_KEY(116, 1, 128, c); return(a + ' ' + b + ' ' + c); }";
    EXPECT_EQ(RunStr(source), "OWN G1 OWN");
}

// Each macro counts its runs in an integer global of its own name, so a test can tell which
// assignment was carried out, and how often.
constexpr const char* kCounters =
    "MACRO OWN { SET_GLOBAL_INT('OWN', GLOBAL_INT('OWN') + 1); }\n"
    "MACRO GLOB { SET_GLOBAL_INT('GLOB', GLOBAL_INT('GLOB') + 1); }\n";

TEST_F(KeysTest, PassKeyRunsTheAssignmentOfTheCurrentMode)
{
    // The first F5 runs OWN from the window's list. The second, in mode 1, skips that list and
    // runs GLOB through its mode 255 entry, so both counters are 1. F6 then runs command 24 and
    // leaves KEY1 at 117, with 116 from the F5 before it in PREV_KEY1.
    const std::string source =
        std::string(kCounters) +
        "STR T() { MACRO_TO_KEY(372, 'GLOB', 255); KEY_TO_WINDOW(372, 'OWN'); "
        "CMD_TO_KEY(373, 24, 0); "
        "PASS_KEY(116, 1); MODE = 1; PASS_KEY(116, 1); MODE = 0; PASS_KEY(117, 1); "
        "return(STR(GLOBAL_INT('OWN')) + STR(GLOBAL_INT('GLOB')) + ' ' + STR(KEY1) + ' ' + "
        "STR(PREV_KEY1)); }";
    EXPECT_EQ(RunStr(source), "11 117 116");
    EXPECT_EQ(commands, std::vector<int>{24});
    EXPECT_EQ(Line(1), "") << "assigned keys are not typed";
}

// The hook is a plain function pointer and can carry no state, so the keys are noted through
// hookCalls, which must point at a live vector before any key is passed. Returning true for 372
// takes that key, and it goes no further.
bool WindowCommandForF5(std::uint16_t key, std::int32_t)
{
    hookCalls->push_back(key);
    return key == 372;
}

// Window commands come before the lists; Enter on a minimised window restores it.
TEST_F(KeysTest, WindowCommandsAndMinimisedWindowsComeFirst)
{
    std::vector<int> calls;
    hookCalls = &calls;
    // The dispatch table is shared by all tests, so its entry is kept here and put back at the
    // end. Only EXPECT checks stand in between, because a failed ASSERT would return early and
    // leave the hook installed.
    const auto saved = keys::DispatchCalls().windowCommand;
    keys::DispatchCalls().windowCommand = &WindowCommandForF5;
    RunSource(std::string(kCounters) +
              "INT T() { MACRO_TO_KEY(372, 'GLOB', 0); MACRO_TO_KEY(373, 'GLOB', 0); "
              "CMD_TO_KEY(13, CR, 0); PASS_KEY(116, 1); PASS_KEY(117, 1); PASS_KEY(13, 0); "
              "return(GLOBAL_INT('GLOB')); }");
    // F5 was taken by the hook before its GLOB assignment was looked up. F6 was refused by the
    // hook and ran GLOB, and Enter went to CR, so the count is 1.
    EXPECT_EQ(PopInt(), 1) << "F6 only";
    EXPECT_EQ(commands, std::vector<int>{58});
    text::Window(1)->attributes |= text::kWindowMinimised;
    RunSource("INT T() { PASS_KEY(13, 0); return(0); }");
    EXPECT_EQ(commands, std::vector<int>{58}) << "Enter restored the window instead";
    // The hook saw 13 once, although Enter was passed twice: the minimised window takes the second
    // one before the hook is asked. The -1 cannot be a key from the hook either, since its
    // uint16_t parameter holds no negative value.
    EXPECT_EQ(calls, (std::vector<int>{372, 373, 13, -1}));
    keys::DispatchCalls().windowCommand = saved;
    // The vector is local to this test, so the pointer must not outlive it.
    hookCalls = nullptr;
    EXPECT_EQ(Boxes(), "");
}

TEST_F(KeysTest, UnassignedKeysAreTypedInEditMode)
{
    // Codes 104 and 105 are "h" and "i". Code 0 types nothing, 253 with flag 1 is a key-down and
    // not a character, and 120 arrives while MODE is 1. The last 253 has flags 0 and mode 0, so it
    // is typed as the byte FD.
    RunSource("INT T() { PASS_KEY(104, 0); PASS_KEY(105, 0); PASS_KEY(0, 0); PASS_KEY(253, 1); "
              "MODE = 1; PASS_KEY(120, 0); MODE = 0; PASS_KEY(253, 0); return(0); }");
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(Line(1), "hi\xFD");
}

TEST_F(KeysTest, PushedKeysComeBackLastFirst)
{
    // The key pushed last, 66 with flags 1, is read first, and after the second read it has become
    // the previous key. In the second script CHECK_KEY takes a key each time it finds one, which
    // is why the loop empties the store and ends.
    EXPECT_EQ(RunStr("STR T() { STR s; PUSH_KEY(65, 0); PUSH_KEY(66, 1); READ_KEY; "
                     "s = STR(KEY1) + '/' + STR(KEY2); READ_KEY; "
                     "return(s + ' ' + STR(KEY1) + '/' + STR(KEY2) + ' ' + STR(PREV_KEY1)); }"),
              "66/1 65/0 66");
    // Sixteen keys wait at most: the seventeenth push is dropped.
    EXPECT_EQ(RunStr("STR T() { INT i; STR s; for (i = 1; i <= 17; i++) { PUSH_KEY(i, 0); } "
                     "s = ''; while (CHECK_KEY) { s = s + STR(KEY1) + ','; } return(s); }"),
              "16,15,14,13,12,11,10,9,8,7,6,5,4,3,2,1,");
}

TEST_F(KeysTest, ReadKeyTakesTheNextKeyFromTheQueue)
{
    // With nothing queued, CHECK_KEY answers 0 at once where READ_KEY would wait.
    EXPECT_EQ(RunStr("STR T() { return(STR(CHECK_KEY)); }"), "0");
    // Shift alone gives no key; the F5 key-down is the key and gives no character after it.
    Script("<Shift><F5>z");
    // READ_KEY takes F5 as flags 1, code 116. CHECK_KEY then takes "z" as flags 0, code 122, and
    // the last CHECK_KEY finds the queue empty.
    EXPECT_EQ(RunStr("STR T() { STR s; READ_KEY; s = STR(KEY2) + '/' + STR(KEY1); "
                     "s = s + ' ' + STR(CHECK_KEY) + ':' + STR(KEY2) + '/' + STR(KEY1); "
                     "return(s + ' ' + STR(CHECK_KEY)); }"),
              "1/116 1:0/122 0");
    // A waiting read at the end of the script is broken off as by the break key, so that a
    // macro waiting for one particular key does not loop for ever.
    RunSource("INT T() { SET_GLOBAL_INT('READS', 0); while (KEY1 != 27) { "
              "SET_GLOBAL_INT('READS', GLOBAL_INT('READS') + 1); READ_KEY; } return(1); }");
    EXPECT_NE(Boxes().find("#1000"), std::string::npos) << Boxes();
    // READS is raised before each READ_KEY, so 1 means that the very first read ended the macro
    // and the loop did not come round again.
    EXPECT_EQ(rt.globals.Find("READS", GlobalType::Int).intValue, 1);
    EXPECT_EQ(keys::CurrentKey().Word(), 0);
}

TEST_F(KeysTest, EventMacroAndItsMask)
{
    // EV counts its runs in RAN and answers with PASS, so each row can choose the macro's answer
    // from outside. T passes 120, the character "x", and returns the count.
    const std::string source =
        "INT EV() { SET_GLOBAL_INT('RAN', GLOBAL_INT('RAN') + 1); return(GLOBAL_INT('PASS')); }\n"
        "INT T() { PASS_KEY(120, 0); return(GLOBAL_INT('RAN')); }";
    struct Case
    {
        std::uint16_t mode;
        int pass; // the macro's result: 0 takes the key
        int ran;
        const char* typed;
    };
    // Without bit 15 the macro runs whatever the low bits are, as 0x0000 and 0x0008 show. With bit
    // 15 set the low bits act as a mask, and the macro runs only if the bit of value 8 is there:
    // 0x8008 runs it, 0x8000 and 0x8007 do not, and the key is then typed as if there were no
    // macro.
    const Case cases[] = {
        {0x0000, 0, 1, ""},  {0x0000, 1, 1, "x"}, {0x8000, 0, 0, "x"}, {0x8008, 0, 1, ""},
        {0x8008, 1, 1, "x"}, {0x8007, 0, 0, "x"}, {0x0008, 1, 1, "x"},
    };
    for (const Case& c : cases) {
        // An "x" typed in an earlier row would otherwise still be on the line.
        text::ResetBuffer(1);
        text::Window(1)->eventMacro = "EV";
        text::Window(1)->eventMode = c.mode;
        rt.globals.SetInt("RAN", 0);
        rt.globals.SetInt("PASS", c.pass);
        EXPECT_EQ(RunInt(source), c.ran) << std::hex << c.mode;
        EXPECT_TRUE(rt.stack.Empty()) << "the event macro's result and the pushed 8 are taken";
        EXPECT_EQ(Line(1), c.typed) << std::hex << c.mode;
        EXPECT_EQ(Boxes(), "");
    }
}

TEST_F(KeysTest, KeyNamesAndTheOperationsThisEngineDoesNotCarryOut)
{
    // The numbers are flags times 256 plus code: 1908 is 7 and 116, and 33135 is 129 and 111.
    EXPECT_EQ(RunStr("STR T() { return(MAKE_KEY_NAME(1908) + ',' + MAKE_KEY_NAME(33135) + ',' + "
                     "MAKE_KEY_NAME(372) + ',' + MAKE_KEY_NAME(0)); }"),
              "Ctrl+Shift+F5,Num /,F5,Undefined");
    RunSource("INT T() { WCMD_TO_KEY(372, 5, 0); return(1); }");
    EXPECT_NE(Boxes().find("#7"), std::string::npos) << Boxes();
}

TEST_F(KeysTest, PlayKeyMacroAndDirectoryKeys)
{
    // The next line calls through this pointer, so the test must stop here if it is null.
    ASSERT_NE(Calls().bindMacroKey, nullptr);
    Calls().bindMacroKey(372, 3, "GLOB");
    // F5 is bound in mode 3 only, so the first PLAY_KEY_MACRO runs GLOB and the second, in mode 0,
    // finds nothing. F6 names a global that is not set here, and playing it does nothing and shows
    // no box.
    const std::string source =
        std::string(kCounters) +
        "INT T() { GLOBAL_TO_KEY(373, '@NONE', 0); PLAY_KEY_MACRO(116, 1, 3); "
        "PLAY_KEY_MACRO(116, 1, 0); PLAY_KEY_MACRO(117, 1, 0); "
        "return(GLOBAL_INT('GLOB')); }";
    EXPECT_EQ(RunInt(source), 1);
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(Line(1), "");
}

TEST_F(KeysTest, ScriptedKeysActOrAreTyped)
{
    // Key 269 is the Enter key-down (flags 1, code 13). Key 1281 is flags 5, code 1, the character
    // that Ctrl+A gives; its key-down would be flags 5, code 65, or 1345, which has no assignment.
    RunSource(std::string(kCounters) +
              "MACRO ASK { READ_KEY; SET_GLOBAL_INT('ASKED', KEY1); }\n"
              "INT T() { CMD_TO_KEY(269, CR, 0); MACRO_TO_KEY(372, 'OWN', 0); "
              "MACRO_TO_KEY(371, 'ASK', 0); "
              "MACRO_TO_KEY(1281, 'GLOB', 0); return(0); }");
    ASSERT_EQ(Boxes(), "");
    (void)PopInt();
    // F5 acts and types nothing; Shift+A is typed as "A"; F4 runs ASK, which reads the "q";
    // Enter runs CR; Ctrl+A gives no key-down assignment and types its character.
    Script("ab<F5><Shift+A><F4>q<Enter><Ctrl+A>c");
    keys::FeedKeys(rt, input);
    EXPECT_EQ(Boxes(), "");
    EXPECT_TRUE(input.Empty());
    EXPECT_EQ(rt.globals.Find("OWN", GlobalType::Int).intValue, 1);
    // ASK's READ_KEY draws on the same queue that FeedKeys is working through, so it takes the "q"
    // and the letter is not typed.
    EXPECT_EQ(rt.globals.Find("ASKED", GlobalType::Int).intValue, 'q');
    EXPECT_EQ(rt.globals.Find("GLOB", GlobalType::Int).intValue, 1) << "Ctrl+A as a character";
    EXPECT_EQ(commands, std::vector<int>{58});
    EXPECT_EQ(Line(1), "abAc");
}

} // namespace
} // namespace kov::runtime::testing
