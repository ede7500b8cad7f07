// With every part of the engine installed, each word of the vocabulary reaches a handler of its
// own, except the few the engine does not carry out, which stop the macro with error 7; and each
// editor command is bound once.
#include <algorithm>
#include <string>

#include "engine/runtime/dispatch.h"
#include "engine/runtime/editor/editor_builtins.h"
#include "tests/engine/engine_fixture.h"

namespace kov::runtime::testing {
namespace {

bool NotCarried(std::string_view name)
{
    const auto list = NotCarriedOut();
    return std::find(list.begin(), list.end(), name) != list.end();
}

TEST(VocabularyCoverageTest, EveryBuiltinSystemVariableAndEditorCommandHasAHandler)
{
    shell::BindEngineBuiltins();
    std::string missing;
    std::string bound;
    auto check = [&](std::string_view name, vocabulary::BuiltinNumber number, const char* what) {
        if (!NotCarried(name) && !HasHandler(number)) {
            missing += std::string(name) + " (" + what + ")\n";
        }
        if (NotCarried(name) && HasHandler(number)) {
            bound += std::string(name) + " (" + what + ")\n";
        }
    };
    for (const vocabulary::Procedure& p : vocabulary::Procedures()) {
        if (!p.isCommand) {
            check(p.name, p.number, "procedure");
        }
    }
    for (const vocabulary::Function& f : vocabulary::Functions()) {
        if (!f.isConstant) {
            check(f.name, f.number, "function");
        }
    }
    for (const vocabulary::SystemVariable& v : vocabulary::SystemVariables()) {
        check(v.name, v.Load(), "load");
        check(v.name, v.Store(), "store");
    }
    EXPECT_TRUE(missing.empty()) << "without a handler:\n" << missing;
    EXPECT_TRUE(bound.empty()) << "not carried out, yet bound:\n" << bound;
    std::string commands;
    for (const std::string& p : editor::EditorCommandProblems()) {
        commands += p + "\n";
    }
    EXPECT_TRUE(commands.empty()) << commands;
}

using NotCarriedOutTest = EngineTest;

// A built-in the engine does not carry out stops the macro with error 7 ("Corrupt macro code").
TEST_F(NotCarriedOutTest, StopsTheMacroWithErrorSeven)
{
    RunSource("INT T() { return(CPU); }");
    ASSERT_EQ(host.texts.size(), 1u);
    EXPECT_NE(host.texts[0].find("Corrupt macro code"), std::string::npos) << host.texts[0];
}

} // namespace
} // namespace kov::runtime::testing
