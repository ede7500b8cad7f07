// The dispatch tables come from the vocabulary: every record has a handler or is listed as
// carried out elsewhere or not at all, and no number holds two different handlers.
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/runtime/dispatch.h"

namespace kov::runtime {
namespace {

TEST(DispatchTest, EveryVocabularyRecordHasAHandlerOrIsListed)
{
    const DispatchTables& t = Dispatch();
    std::string problems;
    for (const std::string& p : t.problems) {
        problems += p + "\n";
    }
    EXPECT_TRUE(t.problems.empty()) << problems;
}

TEST(DispatchTest, ListedNamesAreVocabularyWordsWithoutHandlers)
{
    auto inVocabulary = [](std::string_view name) {
        for (const auto& p : vocabulary::Procedures()) {
            if (p.name == name) {
                return true;
            }
        }
        for (const auto& f : vocabulary::Functions()) {
            if (f.name == name) {
                return true;
            }
        }
        for (const auto& v : vocabulary::SystemVariables()) {
            if (v.name == name) {
                return true;
            }
        }
        for (const auto& o : vocabulary::Operations()) {
            if (o.name == name) {
                return true;
            }
        }
        return false;
    };
    for (auto list : {NotCarriedOut(), ProvidedElsewhere()}) {
        for (std::string_view name : list) {
            EXPECT_TRUE(inVocabulary(name)) << name;
            for (auto family : {StringBuiltins(), MacroBuiltins(), SystemBuiltins(), RealBuiltins(),
                                LanguageBuiltins(), MemoryBuiltins()}) {
                for (const NamedHandler& h : family) {
                    EXPECT_NE(h.name, name) << "listed and bound: " << name;
                }
            }
        }
    }
}

// An operation with a page of its own is rebound on that page; page 0's slot of the same code
// keeps its handler.
TEST(DispatchTest, RebindingAnOperationUsesItsOwnPage)
{
    const vocabulary::BuiltinNumber number =
        vocabulary::NumberOf(vocabulary::Operation::KeyToWindow);
    ASSERT_EQ(number.page, 4);
    DispatchTables& t = Dispatch();
    const Handler page0Before = t.page0[number.code];
    const Handler before = *t.Slot(number);
    const Handler replacement = [](runtime::Run&) {};
    RegisterOperation(vocabulary::Operation::KeyToWindow, replacement);
    EXPECT_EQ(*t.Slot(number), replacement);
    EXPECT_EQ(t.page0[number.code], page0Before);
    RegisterOperation(vocabulary::Operation::KeyToWindow, before);
}

TEST(DispatchTest, PageBytesDispatchIntoTheirPages)
{
    const DispatchTables& t = Dispatch();
    for (std::uint8_t page : kPageBytes) {
        EXPECT_NE(t.page0[page], nullptr);
    }
    for (const Handler h : t.page0) {
        EXPECT_NE(h, nullptr);
    }
}

} // namespace
} // namespace kov::runtime
