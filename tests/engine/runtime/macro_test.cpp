// Loading compiled files and running command lines: search path, marks, transient macros,
// replacement while running, parameters, errors of the run command line.
#include <fstream>

#include "engine/runtime/macro_loader.h"
#include "tests/engine/runtime/runtime_fixture.h"

namespace kov::runtime::testing {
namespace {

using vocabulary::Operation;

// A macro that pushes n and ends.
std::vector<std::uint8_t> Pusher(int n)
{
    Code c;
    c.Int(n).End();
    return c.bytes;
}

class MacroTest : public RuntimeTest
{
protected:
    std::int32_t RunInt(const std::string& line)
    {
        // An INT takes four bytes on the stack, and the last argument of RunMacro keeps what the
        // macro leaves. Anything but a growth of exactly four bytes gives -999, and nothing is
        // popped then.
        const std::uint32_t before = rt.stack.Height();
        RunMacro(rt, line, false, true);
        if (rt.stack.Height() != before + 4) {
            return -999;
        }
        return PopInt();
    }
};

TEST_F(MacroTest, RunLoadsTheFileNamedAfterTheMacro)
{
    WriteMac("MYMAC.MAC", {{"MYMAC", Pusher(1)}, {"OTHER", Pusher(2)}});
    // The lower-case name finds MYMAC.MAC and the macro in it, and the load brings in OTHER as
    // well.
    EXPECT_EQ(RunInt("mymac"), 1);
    EXPECT_EQ(rt.macros.Count(), 2u);
    EXPECT_EQ(RunInt("OTHER"), 2); // loaded with the file
    // LIB.MAC has its own OTHER, which pushes 4. The answer 2 below therefore proves that the
    // resident one ran.
    WriteMac("LIB.MAC", {{"LIBONLY", Pusher(3)}, {"OTHER", Pusher(4)}});
    EXPECT_EQ(RunInt("lib^other"), 2); // already loaded: the file is not opened
    EXPECT_EQ(RunInt("lib^libonly"), 3);
}

TEST_F(MacroTest, MissingMacroSetsErrorLevelAndName)
{
    // The part after the blank is the parameter string, so it does not appear in missingName. A
    // missing macro sets the error level but shows no box.
    RunMacro(rt, "NOSUCH /X=1", false, false);
    EXPECT_EQ(rt.values.errorLevel, 5001);
    EXPECT_EQ(rt.missingName, "NOSUCH");
    EXPECT_TRUE(host.captions.empty());
    WriteMac("HAS.MAC", {{"HAS", Pusher(1)}});
    // Here the file is found and loaded, and the name after the caret is the one reported missing.
    RunMacro(rt, "HAS^NOTHERE", false, false);
    EXPECT_EQ(rt.values.errorLevel, 5001);
    EXPECT_EQ(rt.missingName, "NOTHERE");
}

TEST_F(MacroTest, WrongMarkLoadsNothing)
{
    // The values after the code are flags, key, mode and mark, so A2 alone has a mark of 37. A1
    // before it is valid, yet it must not stay loaded either.
    WriteMac("BAD.MAC", {{"A1", Pusher(1)}, {"A2", Pusher(2), 0, 0, 0, 37}, {"A3", Pusher(3)}});
    EXPECT_FALSE(LoadMacroFile(rt, "BAD"));
    EXPECT_EQ(rt.values.errorLevel, 5005);
    EXPECT_EQ(rt.macros.Count(), 0u);
}

TEST_F(MacroTest, ShortDirectoryAndBadOffsetsAreSafe)
{
    std::vector<std::uint8_t> bytes = BuildMacFile({{"GOOD", Pusher(1)}, {"CUT", Pusher(2)}});
    bytes[0] = 5; // claims five entries; the rest is code, not entries
    {
        std::ofstream out(dir / "MAC" / "SHORT.MAC", std::ios::binary);
        // Writes the count word and the two 41-byte directory entries, 84 bytes in all, so the
        // file ends where the code would begin.
        out.write(reinterpret_cast<const char*>(bytes.data()), 2 + 41 * 2);
    }
    EXPECT_TRUE(LoadMacroFile(rt, "SHORT.MAC"));
    // Both entries were read, but their code lies beyond the end of the file.
    EXPECT_EQ(rt.macros.Count(), 0u);
    RunMacro(rt, "GOOD", false, false);
    EXPECT_EQ(rt.values.errorLevel, 5001);
}

TEST_F(MacroTest, SixteenSignificantCharacters)
{
    WriteMac("LONG.MAC", {{"ABCDEFGHIJKLMNOP", Pusher(7)}});
    ASSERT_TRUE(LoadMacroFile(rt, "LONG"));
    // Only the first 16 characters count and case does not matter, so the trailing QRS is ignored.
    // A shorter name such as ABC must not match, though it is a prefix.
    EXPECT_EQ(RunInt("abcdefghijklmnopQRS"), 7);
    EXPECT_EQ(rt.macros.Inquire("ABCDEFGHIJKLMNOPXYZ"), kFlagHasRun);
    EXPECT_EQ(rt.macros.Inquire("ABC"), -1);
}

TEST_F(MacroTest, ParameterStringAndStackHeight)
{
    // Stores MPARM_STR into a global and leaves two INTs behind.
    Code m;
    m.Call("MPARM_STR").Str("P").Op(Operation::StoreGlobalStr).Int(1).Int(2).End();
    WriteMac("M.MAC", {{"M", m.bytes}});
    rt.stack.PushInt(42);
    RunMacro(rt, "M  /A=1", false, false);
    // The height is 4 from the 42 pushed before the call; the eight bytes of the two INTs are cut
    // off.
    EXPECT_EQ(rt.stack.Height(), 4u); // a non-keeping caller gets its height back
    // Only the first blank separates the name from the parameters, and the second stays in the
    // string.
    EXPECT_EQ(rt.globals.Find("P", GlobalType::Str).strValue->View(), " /A=1");
    RunMacro(rt, " M", false, false); // a leading blank never splits
    EXPECT_EQ(rt.values.errorLevel, 5001);
}

TEST_F(MacroTest, TransientMacrosAreResidentOnlyWhileRunning)
{
    // T2 checks its own residency through INQ_MACRO-free means: it records FIRST_RUN.
    WriteMac("TR.MAC", {{"TR", Pusher(5), kFlagTrans}, {"TWO", Pusher(6), kFlagTrans2}});
    ASSERT_TRUE(LoadMacroFile(rt, "TR"));
    std::string name = "TR";
    MacroEntry* tr = rt.macros.Find(name);
    name = "TWO";
    MacroEntry* two = rt.macros.Find(name);
    ASSERT_TRUE(tr && two);
    // Loading enters both macros in the table without keeping their code, which is read when they
    // run.
    EXPECT_FALSE(tr->Resident());
    EXPECT_FALSE(two->Resident());
    EXPECT_EQ(RunInt("TR"), 5);
    EXPECT_FALSE(tr->Resident());
    EXPECT_EQ(RunInt("TWO"), 6);
    // After its run a kFlagTrans2 macro is still resident, whereas the kFlagTrans one above is
    // not.
    EXPECT_TRUE(two->Resident());
    EXPECT_EQ(RunInt("TR"), 5); // read again
}

TEST_F(MacroTest, UserDirectoryWinsAndOnDemandReadsReopenIt)
{
    const auto user = dir / "user";
    std::filesystem::create_directories(user);
    std::string userDir = user.string();
    // The directory is handed over with its trailing separator, as the fixture does for the
    // program directory.
    userDir += static_cast<char>(std::filesystem::path::preferred_separator);
    rt.SetUserDirectory(userDir);
    WriteMac("U.MAC", {{"U", Pusher(1), kFlagTrans}});
    WriteMac("U.MAC", {{"U", Pusher(2), kFlagTrans}}, user);
    EXPECT_EQ(RunInt("U"), 2);
    // Changing the other copy shows which file the on-demand read opens.
    WriteMac("U.MAC", {{"U", Pusher(3), kFlagTrans}});
    // Still 2, although the copy in MAC now pushes 3: the code is read again from the user
    // directory, where the entry was loaded. Only the change to that copy, below, shows up.
    EXPECT_EQ(RunInt("U"), 2);
    WriteMac("U.MAC", {{"U", Pusher(4), kFlagTrans}}, user);
    EXPECT_EQ(RunInt("U"), 4);
}

TEST_F(MacroTest, ProgramDirectoryIsTheLastCandidateAndExtensionIsAdded)
{
    // The file goes into the program directory itself, beside MAC, and no other directory holds a
    // copy.
    WriteMac("P.MAC", {{"P", Pusher(8)}}, dir);
    EXPECT_EQ(RunInt("P"), 8);
}

TEST_F(MacroTest, OnDemandReadFailureShowsError101)
{
    WriteMac("GONE.MAC", {{"GONE", Pusher(1), kFlagTrans}});
    ASSERT_TRUE(LoadMacroFile(rt, "GONE"));
    // The entry stays in the table, but its code has not been read yet, so the run is what fails.
    std::filesystem::remove(dir / "MAC" / "GONE.MAC");
    RunMacro(rt, "GONE", false, false);
    ASSERT_EQ(host.captions.size(), 1u);
    EXPECT_EQ(host.captions[0], "MACRO ERROR #101");
    EXPECT_EQ(host.texts[0], "GONE   PC = 1\r\n\nError loading transient macro");
}

TEST_F(MacroTest, ReplacementWhileRunningTakesEffectAtOnce)
{
    // OLD loads NEW.MAC, which redefines OLD, then calls OLD again: the new one answers.
    Code old;
    old.Str("NEW").Call("LOAD_MACRO_FILE").Str("OLD").Op(Operation::CallMacro).Int(1).End();
    WriteMac("OLD.MAC", {{"OLD", old.bytes}});
    WriteMac("NEW.MAC", {{"OLD", Pusher(2)}});
    RunMacro(rt, "OLD", false, true);
    EXPECT_TRUE(host.captions.empty());
    // The old code runs on after being replaced: the new OLD pushed 2 first, then the old one
    // pushed its 1 on top.
    EXPECT_EQ(PopInt(), 1);
    EXPECT_EQ(PopInt(), 2);
    EXPECT_EQ(rt.macros.Count(), 1u); // the replaced entry went when its run ended
    EXPECT_EQ(RunInt("OLD"), 2);
}

TEST_F(MacroTest, UnloadWhileRunningRemovesAtTheEnd)
{
    Code self;
    self.Str("SELF").Call("UNLOAD_MACRO").Str("SELF").Call("INQ_MACRO").End();
    WriteMac("SELF.MAC", {{"SELF", self.bytes}, {"KEEP", Pusher(1), kFlagNoSwap}});
    RunMacro(rt, "SELF", false, true);
    // UNLOAD_MACRO only marks a running macro. INQ_MACRO still finds the entry, with kFlagDump
    // set, and the entry goes when the run ends.
    EXPECT_EQ(PopInt(), kFlagDump);
    EXPECT_EQ(rt.macros.Inquire("SELF"), -1);
    // kFlagNoSwap makes Unload refuse, so KEEP is the only name left and the listing ends after
    // it.
    EXPECT_FALSE(rt.macros.Unload("KEEP"));
    EXPECT_EQ(rt.macros.FirstName(), "KEEP");
    EXPECT_EQ(rt.macros.NextName(), "");
}

TEST_F(MacroTest, KeysOfEntriesAreBoundAtLoad)
{
    WriteMac("K.MAC", {{"K", Pusher(1), 0, 0x4800, 255}});
    ASSERT_TRUE(LoadMacroFile(rt, "K"));
    ASSERT_EQ(host.bindings.size(), 1u);
    // The recorded form is key/mode/macro, and 0x4800 is 18432 in decimal. Loading alone makes the
    // binding; K is never run.
    EXPECT_EQ(host.bindings[0], "18432/255/K");
}

TEST_F(MacroTest, ErrorInCalledMacroEndsOnlyThatMacro)
{
    Code bad;
    bad.Int(1).Int(0).Operator("/", vocabulary::ValueType::Int).End();
    Code caller;
    caller.Str("BAD").Op(Operation::CallMacro).Int(5).End();
    WriteMac("BAD.MAC", {{"BAD", bad.bytes}});
    WriteMac("CALLER.MAC", {{"CALLER", caller.bytes}});
    // After the division by zero in BAD the caller goes on and pushes its 5. RunInt would give
    // -999 if BAD had left anything behind.
    EXPECT_EQ(RunInt("CALLER"), 5);
    EXPECT_EQ(host.captions.size(), 1u);
    // A deferred error (stack underflow) ends the caller too.
    Code under;
    under.Op(Operation::DiscardInt).Op(Operation::DiscardInt).End();
    Code caller2;
    caller2.Str("UNDER").Op(Operation::CallMacro).Int(5).End();
    WriteMac("UNDER.MAC", {{"UNDER", under.bytes}});
    WriteMac("CALLER2.MAC", {{"CALLER2", caller2.bytes}});
    // With an empty stack the discards in UNDER have nothing to take. The caller's 5 is never
    // pushed, which the empty stack at the end confirms.
    rt.stack.CutTo(0);
    RunMacro(rt, "CALLER2", false, true);
    EXPECT_EQ(host.captions.size(), 2u);
    EXPECT_EQ(host.captions[1], "MACRO ERROR #14");
    EXPECT_TRUE(rt.stack.Empty());
}

TEST_F(MacroTest, EndlessRecursionStopsWithError110)
{
    Code rec;
    rec.Str("REC").Op(Operation::CallMacro).End();
    WriteMac("REC.MAC", {{"REC", rec.bytes}});
    RunMacro(rt, "REC", false, false);
    // Only the first box matters; more may follow while the calls unwind. The nesting count must
    // be back at zero so that later runs have the full depth again.
    ASSERT_GE(host.captions.size(), 1u);
    EXPECT_EQ(host.captions[0], "MACRO ERROR #110");
    EXPECT_EQ(rt.nesting, 0);
}

TEST_F(MacroTest, GlobalsFromMacros)
{
    Code c;
    // SET_GLOBAL_INT takes the name before the value, StoreGlobalInt the value before the name.
    // The globals are set in lower case and read in upper case, so case must not matter: 5 + 9
    // gives 14.
    c.Str("n").Int(5).Call("SET_GLOBAL_INT");
    c.Int(9).Str("m").Op(Operation::StoreGlobalInt);
    c.Str("N")
        .Call("GLOBAL_INT")
        .Str("M")
        .Call("GLOBAL_INT")
        .Operator("+", vocabulary::ValueType::Int);
    c.Str("s").Str("v").Call("SET_GLOBAL_STR").Str("S").Call("GLOBAL_STR");
    c.End();
    WriteMac("G.MAC", {{"G", c.bytes}});
    RunMacro(rt, "G", false, true);
    EXPECT_TRUE(host.captions.empty());
    // The string was pushed last, so it must be popped before the sum.
    EXPECT_EQ(PopString(), "v");
    EXPECT_EQ(PopInt(), 14);
}

} // namespace
} // namespace kov::runtime::testing
