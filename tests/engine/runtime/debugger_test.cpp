// The debugger interface: debug runs call KODEBUG at start and end, breakpoints call it and
// either stop the run or continue after the debugger restored the byte.
#include "tests/engine/runtime/runtime_fixture.h"

namespace kov::runtime::testing {
namespace {

using vocabulary::Operation;
using vocabulary::ValueType;

class DebuggerTest : public RuntimeTest
{};

TEST_F(DebuggerTest, DebugRunCallsTheDebuggerAtStartAndEnd)
{
    // KODEBUG appends its parameter string to the global LOG.
    Code debugger;
    debugger.Str("LOG")
        .Str("LOG")
        .Call("GLOBAL_STR")
        .Call("MPARM_STR")
        .Operator("+", ValueType::Str);
    debugger.Call("SET_GLOBAL_STR").End();
    Code t;
    t.Int(1).Op(Operation::DiscardInt).Int(2).Op(Operation::DiscardInt).End();
    WriteMac("KODEBUG.MAC", {{"KODEBUG", debugger.bytes}});
    WriteMac("T.MAC", {{"T", t.bytes}});
    RunMacro(rt, "T", true, false);
    EXPECT_TRUE(host.captions.empty());
    EXPECT_EQ(rt.globals.Find("LOG", GlobalType::Str).strValue->View(), "/B=0/N=T/FN=T.MAC/B=3");
    // Single-stepping runs it before every instruction.
    rt.globals.SetStr("LOG", "");
    rt.values[SettingId::SINGLE_STEP] = 1;
    RunMacro(rt, "T", true, false);
    rt.values[SettingId::SINGLE_STEP] = 0;
    EXPECT_EQ(rt.globals.Find("LOG", GlobalType::Str).strValue->View(),
              "/B=0/N=T/FN=T.MAC/B=2/B=2/B=2/B=2/B=2/B=3");
}

TEST_F(DebuggerTest, BreakpointsStopOrContinueAfterTheByteIsRestored)
{
    Code t;
    t.Int(5).B(255).B(7).End(); // the breakpoint replaced an operation 61 (push byte)
    WriteMac("T.MAC", {{"T", t.bytes}});
    // A debugger that puts the replaced byte back: MEMB(MACRO_ADDR + CURRENT_ADDR) = 61.
    Code restore;
    restore.Call("MACRO_ADDR").Call("CURRENT_ADDR").Operator("+", ValueType::Int);
    restore.Int(61).Op(Operation::MemByteWrite).End();
    WriteMac("KODEBUG.MAC", {{"KODEBUG", restore.bytes}});
    RunMacro(rt, "T", false, true);
    EXPECT_TRUE(host.captions.empty()) << host.texts[0];
    EXPECT_EQ(PopInt(), 7);
    EXPECT_EQ(PopInt(), 5);
    // A debugger that aborts: ABORT_MACRO (setting 58) = 1.
    Code abort;
    abort.Int(1).Op(Operation::StoreSetting).B(58).End();
    WriteMac("KODEBUG.MAC", {{"KODEBUG", abort.bytes}});
    ASSERT_TRUE(rt.macros.Unload("T") && rt.macros.Unload("KODEBUG"));
    RunMacro(rt, "T", false, true);
    EXPECT_TRUE(host.captions.empty());
    EXPECT_EQ(PopInt(), 5);
    EXPECT_TRUE(rt.stack.Empty());
}

TEST_F(DebuggerTest, BreakpointWithoutDebuggerStops)
{
    Code t;
    t.Int(5).B(255).B(7).End();
    WriteMac("T.MAC", {{"T", t.bytes}});
    RunMacro(rt, "T", false, false);
    ASSERT_EQ(host.captions.size(), 1u);
    EXPECT_EQ(host.captions[0], "MACRO ERROR #7");
}

} // namespace
} // namespace kov::runtime::testing
