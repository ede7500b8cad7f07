// The shell's built-ins run from compiled macros: timers, menus, window commands, colour slots,
// the CRC table, key labels, the status window, the clipboard and the dictionaries.
#include <fstream>
#include <optional>
#include <string>

#include "common/alloc_fault.h"
#include "engine/editing/blocks.h"
#include "engine/platform/clipboard.h"
#include "engine/platform/platform.h"
#include "engine/platform/status_window.h"
#include "engine/runtime/keys/key_dispatch.h"
#include "engine/settings/engine_values.h"
#include "engine/shell/builtins/shell_loop.h"
#include "engine/shell/shell_state.h"
#include "engine/text/line_store.h"
#include "engine/text/undo.h"
#include "tests/engine/engine_fixture.h"

namespace kov::runtime::testing {
namespace {

// A tick source that moves only when a test assigns `now`, so due times can be worked out exactly.
// It starts at 100: a timer set with interval 2 is first due at 102.
class FakeTicks final : public platform::TickSource
{
public:
    std::int32_t Ticks() override { return now; }
    std::int32_t now = 100;
};

// Fixture for macros that call the shell's built-ins. The shell state, platform record, clipboard
// and recorded status are process-wide, so the constructor puts them in a known state before each
// test.
class ShellBuiltinsTest : public EngineTest
{
protected:
    ShellBuiltinsTest()
    {
        shell::ResetShell();
        // Copies the current record and changes just the clock, so the other services stay as they
        // were installed.
        platform::Platform record = platform::Current();
        record.ticks = &clock;
        platform::Install(record);
        // Assigning a fresh object also clears refuseOpen and refuseSet, which some tests leave
        // set when they end.
        clipboard() = platform::ProcessClipboard();
        platform::RecordedStatus() = platform::RecordedStatusWindow();
    }
    ~ShellBuiltinsTest() override
    {
        // The installed record points at this fixture's clock member, so the pointer must be taken
        // out before the member is destroyed.
        platform::Platform record = platform::Current();
        record.ticks = nullptr;
        platform::Install(record);
        shell::ResetShell();
    }

    static platform::ProcessClipboard& clipboard() { return platform::InProcessClipboard(); }

    // Runs "INT T() { body }" after the extra macros and returns its result.
    std::int32_t Body(const std::string& body, const std::string& extra = "")
    {
        // Each call compiles and runs a new T. Macros passed in extra can still be run in later
        // calls of the same test that leave extra out, as RUNME is by WCMD_EXECUTE below.
        return RunInt(extra + "\nINT T() { " + body + " }");
    }
    std::int32_t Global(const std::string& name)
    {
        // Reads the runtime's global store directly, without compiling another macro. A counter
        // that no macro has set yet reads as 0, which the timer mode test relies on.
        return rt.globals.Find(name, GlobalType::Int).intValue;
    }
    static void Lines(std::initializer_list<std::string_view> lines)
    {
        int n = 1;
        for (std::string_view line : lines) {
            text::PutLine(line, text::LineNumber(n++), 1, false);
        }
    }
    static std::string Line(int n) { return text::GetLineText(text::LineNumber(n), 1); }

    FakeTicks clock;
};

// A kill from inside the timer's own run leaves the timer in place. With interval 0 it fires once
// in each new tick, beginning with the tick it was set in: 100, 101, 102 and 103 give four runs.
TEST_F(ShellBuiltinsTest, ABusyTimerThatKillsItselfKeepsFiring)
{
    // The macro takes its id from a global, because the id is known only once SET_TIMER_EVENT has
    // returned in the other macro.
    const std::string tick = "MACRO TICK { SET_GLOBAL_INT('FIRED', GLOBAL_INT('FIRED') + 1); "
                             "KILL_TIMER_EVENT(GLOBAL_INT('ID')); }\n";
    const std::int32_t id = Body(
        "INT i; i = SET_TIMER_EVENT('TICK', 0, 255); SET_GLOBAL_INT('ID', i); return(i);", tick);
    ASSERT_EQ(id, 1);
    for (int now = 100; now <= 103; ++now) {
        clock.now = now;
        shell::ServiceTimers(rt);
        shell::ServiceTimers(rt); // the same tick again does nothing
    }
    EXPECT_EQ(Global("FIRED"), 4);
    EXPECT_TRUE(shell::Shell().timers.Contains(1));
    // From outside its own run the kill removes it.
    Body("KILL_TIMER_EVENT(1); return(0);");
    EXPECT_EQ(shell::Shell().timers.Count(), 0u);
    EXPECT_EQ(Boxes(), "");
}

// A due time that passes in the wrong mode is used up, not held back. Set at tick 100 with
// interval 2, the timer is due at 102 and then at 104, so switching to mode 7 at 103 does not make
// it fire late.
TEST_F(ShellBuiltinsTest, TimerModeFilterFollowsTheModeSetting)
{
    const std::string tick = "MACRO TICK { SET_GLOBAL_INT('FIRED', GLOBAL_INT('FIRED') + 1); }\n";
    Body("return(SET_TIMER_EVENT('TICK', 2, 7));", tick);
    // A reference into the live settings, so each assignment below is seen by the next
    // ServiceTimers call without a macro run.
    std::uint8_t& mode = Values()[SettingId::MODE];
    mode = 0;
    clock.now = 102;
    shell::ServiceTimers(rt); // due but in the wrong mode: lost, next due 104
    mode = 7;
    clock.now = 103;
    shell::ServiceTimers(rt);
    EXPECT_EQ(Global("FIRED"), 0);
    clock.now = 104;
    shell::ServiceTimers(rt);
    EXPECT_EQ(Global("FIRED"), 1);
    mode = 0;
}

TEST_F(ShellBuiltinsTest, ATimerThatFindsNoMemoryGetsIdZeroAndTheSessionGoesOn)
{
    const std::string tick = "MACRO TICK { SET_GLOBAL_INT('FIRED', GLOBAL_INT('FIRED') + 1); }\n";
    {
        // Memory runs out after three timers: every later SET_TIMER_EVENT returns 0.
        AllocationFaultScope faults(3);
        // The loop asks for 50 timers and counts the zero ids: three succeed, so 50 - 3 = 47 fail.
        // The macro must reach its return for the count to come back.
        EXPECT_EQ(Body("INT i, z; z = 0; for (i = 1; i <= 50; i++) { "
                       "if (SET_TIMER_EVENT('TICK', 1, 255) == 0) { z++; } } return(z);",
                       tick),
                  47);
    }
    EXPECT_EQ(shell::Shell().timers.Count(), 3u);
    // The fault scope has ended, so a fourth timer can be made. The four timers have interval 1
    // and were set at tick 100, so one service call at 101 brings FIRED to 4.
    EXPECT_NE(Body("return(SET_TIMER_EVENT('TICK', 1, 255));"), 0);
    clock.now = 101;
    shell::ServiceTimers(rt);
    EXPECT_EQ(Global("FIRED"), 4);
    EXPECT_EQ(Boxes(), "");
}

// Each Note call stamps its own time and leaves the others alone: the message at 260 does not move
// the key time from 250, so at tick 300 the difference is 300 - 250 = 50.
TEST_F(ShellBuiltinsTest, TimesMacrosRead)
{
    clock.now = 250;
    shell::NoteKeyDown();
    clock.now = 260;
    shell::NoteMessage();
    clock.now = 270;
    shell::NoteDisplayUpdate();
    clock.now = 300;
    EXPECT_EQ(Body("return(SYSTEM_TIMER - LAST_KEYPRESS_TIME);"), 50);
    EXPECT_EQ(Body("return(LAST_EVENT_TIME);"), 260);
    EXPECT_EQ(Body("return(LAST_UPDATE_TIME);"), 270);
}

// PARMLOAD counts its runs. Two command lines are accepted and the empty one is refused, so
// processing runs the macro twice and leaves the list empty.
TEST_F(ShellBuiltinsTest, HandedOverCommandLinesRunTheParameterLoaderNewestFirst)
{
    Compile("PARMLOAD", "MACRO PARMLOAD { SET_GLOBAL_INT('LOADS', GLOBAL_INT('LOADS') + 1); }");
    ASSERT_TRUE(LoadMacroFile(rt, "PARMLOAD"));
    EXPECT_TRUE(shell::HandOverCommandLine("a.txt"));
    EXPECT_FALSE(shell::HandOverCommandLine(""));
    EXPECT_TRUE(shell::HandOverCommandLine("b.txt"));
    shell::ProcessCommandLines(rt);
    EXPECT_EQ(Global("LOADS"), 2);
    EXPECT_TRUE(shell::Shell().commandLines.Empty());
}

// Each body packs several answers into one number, one decimal place or group for each, so a
// single result checks them together.
TEST_F(ShellBuiltinsTest, MenuStore)
{
    struct Case
    {
        const char* body;
        std::int32_t result;
        int allocations = -1; // memory runs out after this many new items (-1: never)
    };
    // The results by their parts: 3220 is 3 items, number 2, text length 2 and an empty item 2.
    // 1170 is 1 item, 'x' at position 1, number 7 and 0 for the missing item 5. 12 is the reused
    // handle 1 beside handle 2. 21002 is 2 items and error 1002. 5351002 is 65535 - 65000 = 535
    // and the error. 317 is 3 items made and 17 refused.
    const Case cases[] = {
        // Setting item 3 pads the menu with empty items.
        {"INT m; m = MENU_CREATE; MENU_SET_ITEM(m, 3, 'ab', '', 'c', 1, 2, 3); "
         "return((MENU_COUNT(m) * 1000) + (MENU_ITEM_INT(m, 3, 2) * 100) + "
         "(LENGTH(MENU_ITEM_STR(m, 3, 1)) * 10) + LENGTH(MENU_ITEM_STR(m, 2, 1)));",
         3220},
        // A field outside 1..3 is field 1; a missing item reads as empty and is not created.
        {"INT m; m = MENU_CREATE; MENU_CREATE_ITEM(m); MENU_SET_STR(m, 1, 9, 'x'); "
         "MENU_SET_INT(m, 1, 0, 7); MENU_SET_INT(m, 5, 1, 9); MENU_SET_ITEM(m, 0, 'q', 'q', 'q', "
         "1, 1, 1); return((MENU_COUNT(m) * 1000) + (MENU_ITEM_INT(m, 1, 1) * 10) + "
         "MENU_ITEM_INT(m, 5, 1) + (POS('x', MENU_ITEM_STR(m, 1, 1)) * 100));",
         1170},
        // Handles are the first free ones, and a deleted one is reused.
        {"INT a; INT b; a = MENU_CREATE; b = MENU_CREATE; MENU_DELETE(a); "
         "return((MENU_CREATE * 10) + b);",
         12},
        // A menu holds at most 65535 items: asking for more is ERROR_LEVEL 1002 and leaves it.
        {"INT m; m = MENU_CREATE; MENU_SET_ITEM(m, 2, 'a', '', '', 1, 2, 3); "
         "MENU_SET_ITEM(m, 2147483647, 'x', 'y', 'z', 4, 5, 6); "
         "return((MENU_COUNT(m) * 10000) + ERROR_LEVEL);",
         21002},
        {"INT m; m = MENU_CREATE; MENU_SET_ITEM(m, 65535, '', '', '', 0, 0, 0); "
         "ERROR_LEVEL = 0; MENU_CREATE_ITEM(m); "
         "return((MENU_COUNT(m) - 65000) * 10000 + ERROR_LEVEL);",
         5351002},
        // Memory that runs out while a loop adds items: the items made so far stay, the rest
        // set ERROR_LEVEL 1002, and the macro goes on to its end.
        {"INT m, i, z; m = MENU_CREATE; z = 0; for (i = 1; i <= 20; i++) { ERROR_LEVEL = 0; "
         "MENU_CREATE_ITEM(m); if (ERROR_LEVEL == 1002) { z++; } } "
         "return((MENU_COUNT(m) * 100) + z);",
         317, 3},
    };
    for (const Case& c : cases) {
        // The cases count on getting their first handles afresh, so menus of the case before must
        // be gone.
        shell::ResetShell();
        // Declared inside the loop so that the fault ends with its round. It starts after the
        // reset, so the limit applies to this case's own work.
        std::optional<AllocationFaultScope> faults;
        if (c.allocations >= 0) {
            faults.emplace(c.allocations);
        }
        EXPECT_EQ(Body(c.body), c.result) << c.body;
        EXPECT_EQ(Boxes(), "") << c.body;
    }
}

// Handle 0 and handle 31 are out of range, 2 was never created and the fourth case uses a deleted
// one: these give error 20. Asking for 31 menus at once runs out of handles and gives error 21.
TEST_F(ShellBuiltinsTest, MenuHandleErrors)
{
    struct Case
    {
        const char* body;
        const char* error;
    };
    const Case cases[] = {
        {"return(MENU_COUNT(0));", "MACRO ERROR #20"},
        {"return(MENU_COUNT(31));", "MACRO ERROR #20"},
        {"MENU_CREATE_ITEM(2); return(1);", "MACRO ERROR #20"},
        {"INT m; m = MENU_CREATE; MENU_DELETE(m); return(LENGTH(MENU_ITEM_STR(m, 1, 1)));",
         "MACRO ERROR #20"},
        {"INT i; for (i = 0; i < 31; i++) { MENU_CREATE; } return(1);", "MACRO ERROR #21"},
    };
    for (const Case& c : cases) {
        shell::ResetShell();
        // The host collects message boxes over the whole test, so both lists are emptied to make
        // index 0 the box of this case.
        host.captions.clear();
        host.texts.clear();
        Body(c.body);
        ASSERT_EQ(host.captions.size(), 1u) << c.body;
        EXPECT_EQ(host.captions[0], c.error) << c.body;
    }
    // Looks at the box left by the last case of the table, so the case that runs out of handles
    // has to stay last.
    EXPECT_NE(host.texts[0].find("No MENU handles left"), std::string::npos);
}

// An option that starts with '=' names a macro whose result decides, otherwise it names a global
// integer. The values 5 and 3 switch the command off; -1, 0, a missing global and an empty name
// leave it on.
TEST_F(ShellBuiltinsTest, OffIdOptionWithMacroAndGlobalValues)
{
    const std::string extra = "INT FIVE() { return(5); }\nINT MINUS() { return(-1); }\n";
    struct Case
    {
        const char* option;
        bool enabled;
    };
    const Case cases[] = {
        {"=FIVE", false},  {"=MINUS", true},  {"OFFVAR", false},
        {"ZEROVAR", true}, {"MISSING", true}, {"", true},
    };
    for (const Case& c : cases) {
        // CHAR(127) separates the fields of the option string. OFFID stands between two others, so
        // its value has to be cut at the next separator. Each round adds id 40 again, which
        // replaces the entry of the round before.
        const std::string body = std::string("SET_GLOBAL_INT('OFFVAR', 3); WCMD_ADD(0, 40, 0, 0, "
                                             "0, 'RUNME', 'x' + CHAR(127) + 'OFFID=") +
                                 c.option + "' + CHAR(127) + 'HNDX=7'); return(0);";
        Body(body, extra);
        EXPECT_EQ(shell::WindowCommandEnabled(rt, 0, 40), c.enabled) << c.option;
    }
    EXPECT_TRUE(shell::WindowCommandEnabled(rt, 0, 41)); // no such id
    EXPECT_EQ(Boxes(), "");
}

// List 0 is the global one and list 1 belongs to window 1. Ids are unique within a list, a command
// can have two keys, and RUNME records the value it was started with.
TEST_F(ShellBuiltinsTest, WindowCommandListsFindAndExecute)
{
    const std::string extra = "MACRO RUNME { SET_GLOBAL_INT('LP', WCMD_LAST_LPARAM); "
                              "SET_GLOBAL_INT('RUNS', GLOBAL_INT('RUNS') + 1); }\n";
    // The later WCMD_ADD with id 5 replaces the first; window 1 has a list of its own.
    Body("WCMD_ADD(0, 5, 0, 300, 0, 'OLD', ''); WCMD_ADD(0, 5, 0, 301, 302, 'RUNME', 'o'); "
         "WCMD_ADD(1, 6, 0, 400, 0, 'RUNME', ''); return(0);",
         extra);
    // A common start for the bodies below: it declares the variables that WCMD_FIND fills in and
    // looks up command 5 in the global list.
    const std::string find = "INT f; INT k1; INT k2; STR c; STR o; INT r; "
                             "r = WCMD_FIND(0, 5, f, k1, k2, c, o); ";
    // Found gives 1000000, the first key 301 * 1000, the second key 302, and the matching command
    // name 100000: together 1401302, so the entry is the second one added.
    EXPECT_EQ(Body(find + "return((r * 1000000) + (k1 * 1000) + k2 + ((c == 'RUNME') * 100000));"),
              1401302);
    // Key 302 is the second key of command 5 and gives 500. Key 300 went away with the replaced
    // entry and gives 0. Key 400 in window 1 gives 6.
    EXPECT_EQ(
        Body("return((WCMD_KEY(0, 302) * 100) + (WCMD_KEY(0, 300) * 10) + WCMD_KEY(1, 400));"),
        506);
    // WCMD_FIND looks just in the list it is given: command 5 is global, so asking window 1 for it
    // returns 0.
    EXPECT_EQ(Body(find + "r = WCMD_FIND(1, 5, f, k1, k2, c, o); return(r);"), 0);

    Body("WCMD_EXECUTE(0, 5, 77); return(0);");
    EXPECT_EQ(Global("RUNS"), 1);
    EXPECT_EQ(Global("LP"), 77);
    // The value 77 can be read while the started macro runs, which is when RUNME copies it to LP.
    // Afterwards it is back to 0.
    EXPECT_EQ(Body("return(WCMD_LAST_LPARAM);"), 0);

    // The key dispatcher's lookup: the current window's list first, then the global one.
    EXPECT_TRUE(shell::WindowCommandForKey(400, 9));
    // Key 400 stands only in window 1's list, so finding it shows that the current window's list
    // is searched.
    EXPECT_EQ(Global("LP"), 9);
    ASSERT_NE(keys::DispatchCalls().windowCommand, nullptr);
    // Goes through the pointer the key dispatcher calls, not the function itself. Key 301 is found
    // in the global list, and this is the third run after WCMD_EXECUTE and key 400.
    EXPECT_TRUE(keys::DispatchCalls().windowCommand(301, 8));
    EXPECT_EQ(Global("RUNS"), 3);
    EXPECT_FALSE(shell::WindowCommandForKey(999, 0));

    Body("WCMD_DEL(0, 5); WCMD_CLEAR_LIST(1); return(0);");
    EXPECT_FALSE(shell::WindowCommandForKey(301, 0));
    EXPECT_FALSE(shell::WindowCommandForKey(400, 0));
    // There is no window 9. The add reports this in ERROR_LEVEL and the macro goes on; no message
    // box comes up.
    EXPECT_EQ(Body("WCMD_ADD(9, 1, 0, 0, 0, 'X', ''); return(ERROR_LEVEL);"), 1100);
    EXPECT_EQ(Boxes(), "");
}

// The command carries 65536 where the other tests pass 0. Its OFFID names a global that does not
// exist, which alone would leave it on, so the state of the window decides the result.
TEST_F(ShellBuiltinsTest, CommandsNeedingADocumentWindowAreOffWithoutOne)
{
    const std::string extra = "MACRO RUNME { SET_GLOBAL_INT('RUNS', 1); }\n";
    Body("WCMD_ADD(0, 7, 65536, 0, 0, 'RUNME', CHAR(127) + 'OFFID=ZERO'); "
         "WCMD_EXECUTE(0, 7, 0); return(0);",
         extra);
    EXPECT_FALSE(shell::WindowCommandEnabled(rt, 0, 7)); // the window has no document window
    // WCMD_EXECUTE checks the same condition, so the command that is off did not run its macro.
    EXPECT_EQ(Global("RUNS"), 0);
    text::Windows().current->shown = 1;
    EXPECT_TRUE(shell::WindowCommandEnabled(rt, 0, 7));
    text::Windows().current->attributes |= text::kWindowMinimised;
    EXPECT_FALSE(shell::WindowCommandEnabled(rt, 0, 7));
}

// Slot 32 lies past the slots that have colours of their own: it reads as 0 and 0 with flags
// 0x8000, and GET_KOV_ATTR still returns 1.
TEST_F(ShellBuiltinsTest, ColourSlotDefaults)
{
    struct Case
    {
        int slot;
        std::int32_t foreground, background, flags;
    };
    const Case cases[] = {
        {0, 0x000000, 0xFFFFFF, 0},
        {1, 0xFFFFFF, 0xFF0000, 0},
        {2, 0x000000, 0xFFFF00, 0},
        {3, 0x800000, 0xFFFFFF, 0},
        {5, 0x808080, 0xFFFFFF, 0},
        {7, 0xFFFFFF, 0xFFFFFF, 0x8000},
        {8, 0x800080, 0xFFFFFF, 0x0301},
        {9, 0x800080, 0xFFFFFF, 0x0101},
        {13, 0x0000FF, 0xFFFFFF, 0x0302},
        {15, 0x008000, 0xFFFFFF, 0x0100},
        {16, 0xFFFFFF, 0x0000FF, 0},
        {17, 0x000000, 0xFFFF00, 0},
        {19, 0xFFFF00, 0xFFFF00, 0},
        {31, 0xFFFFFF, 0xFFFFFF, 0x8000},
        {32, 0, 0, 0x8000},
    };
    for (const Case& c : cases) {
        const std::string get = "INT f; INT b; INT x; INT r; r = GET_KOV_ATTR(0, " +
                                std::to_string(c.slot) + ", f, b, x); ";
        EXPECT_EQ(Body(get + "return(f);"), c.foreground) << c.slot;
        EXPECT_EQ(Body(get + "return(b);"), c.background) << c.slot;
        // Flags and return value share one number: slot 8 has flags 0x0301 = 769 and the call
        // returns 1, which gives 7691.
        EXPECT_EQ(Body(get + "return((x * 10) + r);"), c.flags * 10 + 1) << c.slot;
    }
}

// The first set on a window copies the whole global table and changes the one slot in the copy.
// From then on the two tables are independent in both directions.
TEST_F(ShellBuiltinsTest, AWindowGetsItsOwnColourTableOnItsFirstSet)
{
    EXPECT_EQ(Body("return(SET_KOV_ATTR(1, 4, 255, 65280, 2) + SET_KOV_ATTR(1, 40, 1, 1, 1));"), 2);
    const std::string get = "INT f; INT b; INT x; ";
    // Foreground 255 * 10 plus flags 2 gives 2552.
    EXPECT_EQ(Body(get + "GET_KOV_ATTR(1, 4, f, b, x); return((f * 10) + x);"), 2552);
    EXPECT_EQ(Body(get + "GET_KOV_ATTR(1, 1, f, b, x); return(b);"), 0xFF0000); // copied
    EXPECT_EQ(Body(get + "GET_KOV_ATTR(0, 4, f, b, x); return(f);"), 0);        // global unchanged
    // A later change of the global table does not reach the window's own copy.
    Body("SET_KOV_ATTR(0, 1, 5, 6, 0); return(0);");
    EXPECT_EQ(Body(get + "GET_KOV_ATTR(1, 1, f, b, x); return(f);"), 0xFFFFFF);
    // A window that does not exist reads the global table, so this sees the 5 just written there
    // and not window 1's copy.
    EXPECT_EQ(Body(get + "GET_KOV_ATTR(2, 1, f, b, x); return(f);"), 5); // no window 2
    // Puts global slot 1 back to the values the defaults test expects: 16777215 is 0xFFFFFF and
    // 16711680 is 0xFF0000.
    Body("SET_KOV_ATTR(0, 1, 16777215, 16711680, 0); return(0);");
}

TEST_F(ShellBuiltinsTest, FontsAndCrcEntries)
{
    // The fonts set for 1 must not change those of 0. The second FONTS_GET overwrites the
    // variables, so the result is 11 * 10000 + 12 * 100 + 13 = 111213.
    EXPECT_EQ(Body("INT a; INT b; INT c; FONTS_SET(0, 11, 12, 13); FONTS_SET(1, 0, 0, 0); "
                   "a = 1; FONTS_GET(1, a, b, c); FONTS_GET(0, a, b, c); "
                   "return((a * 10000) + (b * 100) + c);"),
              111213);
    struct Case
    {
        int index;
        std::int32_t entry;
    };
    // The index is taken by its low eight bits: 257 reads entry 1 and -1 reads entry 255. The
    // entries are those of the common CRC-16 table for polynomial 0x1021.
    const Case cases[] = {{0, 0},        {1, 0x1021},   {2, 0x2042}, {128, 0x9188},
                          {255, 0x1EF0}, {257, 0x1021}, {-1, 0x1EF0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Body("return(GET_CRC_ENTRY(" + std::to_string(c.index) + "));"), c.entry)
            << c.index;
    }
}

// The first push saves 'first' and the last saves 'set9' under 'set10'. Eleven pops go back
// through them in reverse; a store that dropped its oldest set when full would end at 'set0'.
TEST_F(ShellBuiltinsTest, ElevenPushesAndPopsRestoreTheFirstLabelSet)
{
    Body("INT i; FLABEL('first', 1, 0); for (i = 0; i < 11; i++) { PUSH_LABELS; "
         "FLABEL('set' + STR(i), 1, 0); } for (i = 0; i < 11; i++) { POP_LABELS; } return(0);");
    EXPECT_EQ(shell::Shell().labels.Label(1, 0), "first");
    EXPECT_EQ(shell::Shell().labels.Depth(), 0u);
}

// The macro pushes twice and never pops. When the run started from C++ ends, both sets are taken
// back: from the empty label to 'inner', and from there to 'kept'.
TEST_F(ShellBuiltinsTest, TheEndOfTheOutermostRunPopsRemainingLabelSets)
{
    Body("FLABEL('kept', 2, 0); PUSH_LABELS; FLABEL('inner', 2, 0); PUSH_LABELS; "
         "FLABEL('', 2, 0); return(0);");
    EXPECT_EQ(shell::Shell().labels.Depth(), 0u);
    EXPECT_EQ(shell::Shell().labels.Label(2, 0), "kept");
}

TEST_F(ShellBuiltinsTest, StatusWindowAndErrorText)
{
    Body("PUT_LINE_NUM(12); PUT_COL_NUM(7); return(0);");
    EXPECT_EQ(platform::RecordedStatus().line, 12);
    EXPECT_EQ(platform::RecordedStatus().column, 7);
    // Moves the cursor in the window record directly, so the status window still shows 12 and 7
    // until UPDATE_STATUS_LINE reads the current window.
    text::Windows().current->cursorLine = text::LineNumber(3);
    text::Windows().current->cursorColumn = text::Column(9);
    Body("UPDATE_STATUS_LINE; return(0);");
    EXPECT_EQ(platform::RecordedStatus().line, 3);
    EXPECT_EQ(platform::RecordedStatus().column, 9);
    // ERROR_STR gives the text for the present ERROR_LEVEL, and level 0 has an empty text.
    EXPECT_EQ(Body("ERROR_LEVEL = 1003; return(ERROR_STR == 'Line too long');"), 1);
    EXPECT_EQ(Body("ERROR_LEVEL = 0; return(LENGTH(ERROR_STR));"), 0);
}

// Kind 1 copies whole lines, each with a line end. Kind 2 copies a column range of each line,
// empty where the line is too short. Kind 3 runs from one position to another and ends without a
// line end, unless the last column lies past the end of its line.
TEST_F(ShellBuiltinsTest, CopyingBlocksGivesTextWithLineEnds)
{
    text::BlockFields& block = text::Windows().currentBuffer->block;
    struct Case
    {
        std::uint8_t kind;
        int line1, column1, line2, column2;
        std::string text;
    };
    // The numbers are in the order line, column, line, column. Columns count from 1 and the last
    // one is included: columns 3 to 4 of "abcdef" give "cd", while 3 to 9 give the rest and a line
    // end.
    const Case cases[] = {
        {1, 1, 1, 2, 2048, "ab\r\nc\r\n"}, {3, 3, 3, 3, 4, "cd"},
        {3, 3, 3, 3, 9, "cdef\r\n"},       {2, 4, 2, 5, 3, "bc\r\n\r\n"},
        {3, 1, 2, 3, 2, "b\r\nc\r\nab"},
    };
    for (const Case& c : cases) {
        Lines({"ab", "c", "abcdef", "abcd", "x"});
        block.status = c.kind;
        block.line1 = text::LineNumber(c.line1);
        block.line2 = text::LineNumber(c.line2);
        block.column1 = std::uint16_t(c.column1);
        block.column2 = std::uint16_t(c.column2);
        EXPECT_EQ(Body("return(WIN3_COPY);"), 0) << c.text;
        EXPECT_EQ(clipboard().text, c.text);
        EXPECT_EQ(Body("return(WIN3_CLIPBOARD);"), 1);
    }
    // The two failures have their own results: 5 when the clipboard cannot be opened and 6 when it
    // opens but does not take the text. Opening is allowed again first, so that the second failure
    // can be reached.
    clipboard().refuseOpen = true;
    EXPECT_EQ(Body("return(WIN3_COPY);"), 5);
    EXPECT_EQ(Body("return(WIN3_CLIPBOARD);"), 0);
    clipboard().refuseOpen = false;
    clipboard().refuseSet = true;
    EXPECT_EQ(Body("return(WIN3_COPY);"), 6);
}

TEST_F(ShellBuiltinsTest, PastingInsertsMarkedTextAsOneUndoStep)
{
    clipboard().content = platform::ClipboardContent::Text;
    // Mixes both kinds of line end, which must each break a line, and puts text after a zero byte,
    // where the paste has to stop.
    clipboard().text = std::string("one\r\ntwo\nthree") + '\0' + "ignored";
    EXPECT_EQ(Body("return(WIN3_PASTE);"), 0);
    EXPECT_EQ(Line(1), "one");
    EXPECT_EQ(Line(2), "two");
    EXPECT_EQ(Line(3), "three");
    const text::WindowRecord& w = *text::Windows().current;
    EXPECT_EQ(w.cursorLine.value, 3);
    // "three" has five characters, so the cursor stands behind it in column 6, while the marked
    // block includes its last character and ends in column 5.
    EXPECT_EQ(w.cursorColumn.value, 6);
    const text::BlockFields& block = text::Windows().currentBuffer->block;
    EXPECT_EQ(block.status, 3);
    EXPECT_EQ(block.line1.value, 1);
    EXPECT_EQ(block.column1, 1);
    EXPECT_EQ(block.line2.value, 3);
    EXPECT_EQ(block.column2, 5);
    // One call must take back the three lines together.
    text::Undo();
    EXPECT_EQ(Line(1), "");
    EXPECT_EQ(Line(2), "");
}

TEST_F(ShellBuiltinsTest, PastingALongLineBreaksItIntoPiecesOf2048)
{
    clipboard().content = platform::ClipboardContent::Text;
    clipboard().text = std::string(5000, 'q');
    EXPECT_EQ(Body("return(WIN3_PASTE);"), 0);
    // 5000 characters without a line end become 2048 + 2048 + 904.
    EXPECT_EQ(Line(1).size(), 2048u);
    EXPECT_EQ(Line(2).size(), 2048u);
    EXPECT_EQ(Line(3).size(), 904u);
}

TEST_F(ShellBuiltinsTest, APasteThatCannotGoInLeavesTheBufferAsItWas)
{
    clipboard().content = platform::ClipboardContent::Text;
    // A read-only buffer: nothing moves, ERROR_LEVEL says why.
    Lines({"keep", "this"});
    text::BufferRecord& buffer = *text::Windows().currentBuffer;
    text::WindowRecord& w = *text::Windows().current;
    buffer.readOnly = 1;
    // The block mark and the cursor column are set to recognisable values, so a paste that moved
    // either before it failed would show.
    buffer.block.status = text::kLineBlock;
    w.cursorColumn = text::Column(3);
    clipboard().text = "one\r\ntwo";
    EXPECT_EQ(Body("return(WIN3_PASTE);"), 102);
    // Read in a second run, so the error level has to outlast the run of the paste.
    EXPECT_EQ(Body("return(ERROR_LEVEL);"), 1012);
    EXPECT_EQ(Line(1), "keep");
    EXPECT_EQ(Line(2), "this");
    EXPECT_EQ(w.cursorLine.value, 1);
    EXPECT_EQ(w.cursorColumn.value, 3);
    EXPECT_EQ(buffer.block.status, text::kLineBlock);
    buffer.readOnly = 0;
    // A first piece that makes the cursor line too long: the line breaks before it are taken
    // back with it.
    Lines({std::string(2000, 'a'), "this"});
    w.cursorColumn = text::Column(2001);
    // The cursor stands behind 2000 characters, and 100 more would make 2100, over the 2048 a line
    // can hold.
    clipboard().text = std::string(100, 'x') + "\r\ny\r\nz";
    EXPECT_EQ(Body("return(WIN3_PASTE);"), 102);
    EXPECT_EQ(Line(1), std::string(2000, 'a'));
    EXPECT_EQ(Line(2), "this");
    EXPECT_EQ(Line(3), "");
    // The line broken in the middle, its rest too long for the last piece.
    w.cursorColumn = text::Column(10);
    // The buffer must be unchanged from the failed paste above, as it is not filled again. Column
    // 10 leaves 1991 characters behind the cursor; the first piece fits, but the last would give
    // 100 + 1991 = 2091.
    clipboard().text = std::string("y\r\n") + std::string(100, 'x');
    EXPECT_EQ(Body("return(WIN3_PASTE);"), 102);
    EXPECT_EQ(Line(1), std::string(2000, 'a'));
    EXPECT_EQ(Line(2), "this");
    EXPECT_EQ(Line(3), "");
}

TEST_F(ShellBuiltinsTest, PasteFailures)
{
    clipboard().content = platform::ClipboardContent::OemText;
    clipboard().text = "oem";
    // Text of the OEM kind is reported as 2, not as 1 like plain text, and the paste refuses it
    // with 101.
    EXPECT_EQ(Body("return(WIN3_CLIPBOARD);"), 2);
    EXPECT_EQ(Body("return(WIN3_PASTE);"), 101);
    clipboard().refuseOpen = true;
    // The content is still OEM text, so 100 in place of 101 shows that opening the clipboard is
    // tried before its content is looked at.
    EXPECT_EQ(Body("return(WIN3_PASTE);"), 100);
    EXPECT_EQ(Line(1), "");
}

// Without a window system (kovrun) no view of a window can be made: the handle is 0.
TEST_F(ShellBuiltinsTest, AViewNeedsAWindowSystem)
{
    // The 7 shows that the macro reached its return with a handle of 0; a bare 0 would say less.
    EXPECT_EQ(Body("return(CREATE_KOV_LIST('view', 1, 0, 10, 10, 200, 100, 0, 101) + 7);"), 7);
}

TEST_F(ShellBuiltinsTest, DictionariesThroughPage28)
{
    const std::string file = (dir / "WORDS.TXT").string();
    std::ofstream(file, std::ios::binary) << "apple\r\nbanana\r\ncherry\r\n";
    const std::string open = "SPELL_OPEN_DIC('" + file + "', 2, 0, 0)";
    // Opening the same file twice gives handles 1 and 2, hence 12. The calls below work on handle
    // 2.
    EXPECT_EQ(Body("return((" + open + " * 10) + " + open + ");"), 12);
    EXPECT_EQ(Body("return((SPELL_LOOKUP_WORD('banana', 2) * 10) + "
                   "SPELL_LOOKUP_WORD('kiwi', 2));"),
              10);
    // The lookup sets the place from which SPELL_NEXT_WORD goes on, so after 'apple' comes
    // 'banana'.
    EXPECT_EQ(Body("SPELL_LOOKUP_WORD('apple', 2); return(SPELL_NEXT_WORD(2) == 'banana');"), 1);
    // Closing returns 0, and a lookup through the closed handle finds nothing, though 'apple' is
    // in the file.
    EXPECT_EQ(Body("return((SPELL_CLOSE_DIC(2) * 10) + SPELL_LOOKUP_WORD('apple', 2));"), 0);
}

} // namespace
} // namespace kov::runtime::testing
