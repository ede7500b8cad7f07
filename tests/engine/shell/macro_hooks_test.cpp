// The hook list and hook macro calls: what a macro receives for a message, the answer taken
// from what it leaves, and macros that are missing or fail.
#include <string>

#include "engine/shell/builtins/macro_hooks.h"
#include "tests/engine/engine_fixture.h"

namespace kov::runtime::testing {
namespace {

class MacroHooksTest : public EngineTest
{
protected:
    MacroHooksTest() { shell::Hooks().Clear(); }
    ~MacroHooksTest() override { shell::Hooks().Clear(); }

    std::string Global(const std::string& name)
    {
        const GlobalRecord& g = rt.globals.Find(name, GlobalType::Str);
        return g.strValue ? std::string(g.strValue->View()) : std::string();
    }
};

TEST_F(MacroHooksTest, TheNewestNodeOfAWindowIsFoundAndRemovedFirst)
{
    shell::HookList list;
    for (std::uint32_t target : {1u, 2u, 3u}) {
        shell::HookNode node;
        node.window = target == 3 ? 7 : 5;
        node.target = target;
        node.dialog = target != 1;
        list.Add(node);
    }
    ASSERT_NE(list.Find(5), nullptr);
    EXPECT_EQ(list.Find(5)->target, 2u);
    EXPECT_EQ(list.Find(9), nullptr);
    EXPECT_TRUE(list.Remove(5));
    EXPECT_EQ(list.Find(5)->target, 1u);
    // Removing a dialog's nodes by its record leaves subclassed windows alone.
    list.RemoveDialogs(3);
    list.RemoveDialogs(1);
    EXPECT_EQ(list.Find(7), nullptr);
    EXPECT_EQ(list.Count(), 1u);
}

TEST_F(MacroHooksTest, TheMacroGetsTheValuesInOrderAndItsIntIsTheAnswer)
{
    RunSource("INT HOOK(INT a, INT b, STR s) { SET_GLOBAL_STR('GOT', STR(a) + ',' + STR(b) + ','"
              " + s); return(a * 10 + b); }\n"
              "VOID QUIET(INT a, INT b, STR s) { }\n"
              "INT NOPARAMS { return(5); }\n"
              "MACRO T { }");
    shell::HookNode& node = shell::Hooks().Add({});
    const std::uint32_t height = rt.stack.Height();
    const std::string data = "the data";
    EXPECT_EQ(shell::RunHookMacro(rt, node, "HOOK", {3, 4}, &data), 34);
    EXPECT_EQ(Global("GOT"), "3,4,the data");
    // A macro that answers nothing, or leaves the values it did not take: 0.
    EXPECT_EQ(shell::RunHookMacro(rt, node, "QUIET", {3, 4}, &data), 0);
    EXPECT_EQ(shell::RunHookMacro(rt, node, "NOPARAMS", {3, 4}, &data), 0);
    EXPECT_EQ(rt.stack.Height(), height);
    EXPECT_FALSE(node.failed);
    EXPECT_EQ(Boxes(), "");
}

TEST_F(MacroHooksTest, AMissingOrFailingMacroIsNotCalledAgain)
{
    RunSource("INT FAILS(INT a) { SET_GLOBAL_INT('CALLS', GLOBAL_INT('CALLS') + 1); "
              "return(a / 0); }\nMACRO T { }");
    shell::HookNode missing;
    missing.window = 1;
    shell::HookNode failing;
    failing.window = 2;
    shell::Hooks().Add(missing);
    shell::Hooks().Add(failing);
    EXPECT_EQ(shell::RunHookMacro(rt, *shell::Hooks().Find(1), "NOSUCH^HOOK", {1}), 0);
    EXPECT_TRUE(shell::Hooks().Find(1)->failed);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shell::RunHookMacro(rt, *shell::Hooks().Find(2), "FAILS", {1}), 0);
    }
    EXPECT_TRUE(shell::Hooks().Find(2)->failed);
    EXPECT_EQ(rt.globals.Find("CALLS", GlobalType::Int).intValue, 1);
    ASSERT_EQ(host.captions.size(), 1u);
    EXPECT_EQ(host.captions[0], "MACRO ERROR #3");
    EXPECT_TRUE(rt.stack.Empty());
}

// Without a window system there is no window to subclass: the built-in answers 0 and the macro
// goes on.
TEST_F(MacroHooksTest, SubclassingWithoutWindowsAnswersZero)
{
    EXPECT_EQ(RunInt("INT T() { return(SUBCLASS_WITH_MACRO(1234, 'DLG^HOOK', 'data') + 5); }"), 5);
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(shell::Hooks().Count(), 0u);
}

} // namespace
} // namespace kov::runtime::testing
