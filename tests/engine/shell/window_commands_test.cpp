// Option texts of window commands: finding an option among others and what its value means for
// the enabled test and the check mark.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/shell/window_commands.h"

namespace kov::shell {
namespace {

const std::string kDel(1, kOptionMark);

TEST(WindowCommandOptionsTest, FindsTheValueUpToTheNextOption)
{
    const std::string options =
        "text" + kDel + "HNDX=help topic" + kDel + "OFFID=X" + kDel + "CHECKED=";
    EXPECT_EQ(FindOption(options, kOptionHelpIndex).value_or("?"), "help topic");
    EXPECT_EQ(FindOption(options, kOptionOffId).value_or("?"), "X");
    EXPECT_EQ(FindOption(options, kOptionChecked).value_or("?"), "");
    EXPECT_FALSE(FindOption(options, "MISSING=").has_value());
    // An option name only counts right after the mark.
    EXPECT_FALSE(FindOption("OFFID=X", kOptionOffId).has_value());
}

TEST(WindowCommandOptionsTest, ValuesDecideTheCheckMarkAndTheEnabledState)
{
    const std::map<std::string, std::int32_t> globals = {
        {"ZERO", 0}, {"ONE", 1}, {"MINUS", -1}, {"BIG", 0x10000}, {"LOWMINUS", 0x2FFFF}};
    OptionEvaluator evaluator;
    evaluator.globalInt = [&](std::string_view name) -> std::optional<std::int32_t> {
        const auto it = globals.find(std::string(name));
        return it == globals.end() ? std::nullopt : std::optional<std::int32_t>(it->second);
    };
    evaluator.runMacro = [](std::string_view line) -> std::optional<std::int32_t> {
        if (line == "NOTHING") {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(line.size());
    };
    struct Case
    {
        std::string value; // empty: option absent
        CheckMark mark;
        bool enabled;
    };
    const Case cases[] = {
        {"ZERO", CheckMark::Clear, true},     {"ONE", CheckMark::Set, false},
        {"MINUS", CheckMark::Leave, true},    {"MISSING", CheckMark::Leave, true},
        {"BIG", CheckMark::Clear, true},      // only the low 16 bits count
        {"LOWMINUS", CheckMark::Leave, true}, // low 16 bits 0xFFFF are -1
        {"=FIVE", CheckMark::Set, false},     // the macro leaves 4
        {"=NOTHING", CheckMark::Leave, true}, // the macro leaves no integer
        {"", CheckMark::Leave, true},
    };
    for (const Case& c : cases) {
        WindowCommand record;
        if (!c.value.empty()) {
            record.options = kDel + "CHECKED=" + c.value + kDel + "OFFID=" + c.value;
        }
        EXPECT_EQ(CheckedState(record, evaluator), c.mark) << c.value;
        EXPECT_EQ(IsEnabled(record, true, evaluator), c.enabled) << c.value;
        record.flags = kWcmdNeedsDocument;
        EXPECT_FALSE(IsEnabled(record, false, evaluator)) << c.value;
    }
}

TEST(WindowCommandListTest, AddReplacesByIdAndKeysFindTheNewestRecord)
{
    CommandList list;
    list.Add({1, 0, 100, 0, "ONE", ""});
    list.Add({2, 0, 0, 100, "TWO", ""});
    list.Add({1, 0, 0, 0, "ONE AGAIN", ""});
    ASSERT_NE(list.FindId(1), nullptr);
    EXPECT_EQ(list.FindId(1)->command, "ONE AGAIN");
    ASSERT_NE(list.FindKey(100), nullptr);
    EXPECT_EQ(list.FindKey(100)->id, 2); // the replaced record's key went with it
    EXPECT_EQ(list.FindKey(0), nullptr);
    list.Delete(2);
    EXPECT_EQ(list.FindKey(100), nullptr);
}

} // namespace
} // namespace kov::shell
