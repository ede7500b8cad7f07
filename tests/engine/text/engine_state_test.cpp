// The settings' start values and numbers, and the text store's view of the shared engine values.
#include <gtest/gtest.h>

#include "engine/settings/engine_values.h"
#include "engine/text/engine_state.h"
#include "vocabulary/vocabulary.h"

namespace kov::text {
namespace {

// Every setting starts at the value the vocabulary lists, names that share a number are one byte,
// and the ids address the bytes compiled code reaches by number.
TEST(EngineStateTest, SettingsStartAtTheirListedValues)
{
    runtime::Values().settings.fill(99);
    ResetEngineState();
    for (const vocabulary::Setting& s : vocabulary::Settings())
        EXPECT_EQ(runtime::Values().settings[s.number], s.start) << s.name;
    EXPECT_EQ(GetSetting(Setting::FKEY_COLOR), 112);
    EXPECT_EQ(GetSetting(Setting::TEXT_COLOR), 7);
    SetSetting(Setting::TEXT_COLOR, 30);
    EXPECT_EQ(GetSetting(Setting::W_T_COLOR), 30);
    SetSetting(Setting::REFRESH, 5);
    SetSetting(Setting::SINGLE_STEP, 6);
    EXPECT_EQ(runtime::Values().settings[44], 5);
    EXPECT_EQ(runtime::Values().settings[57], 6);
    ResetEngineState();
}

TEST(EngineStateTest, SettingsAndErrorLevelAreTheEngineValues)
{
    ResetEngineState();
    EXPECT_EQ(GetSetting(Setting::TAB_EXPAND), 1);
    SetSetting(Setting::EOF_CR, 1);
    EXPECT_EQ(runtime::Values().settings[static_cast<int>(Setting::EOF_CR)], 1);
    runtime::Values().errorLevel = 1012;
    EXPECT_EQ(ErrorLevel(), 1012);
    SetErrorLevel(3002);
    EXPECT_EQ(runtime::Values().errorLevel, 3002);
    ResetEngineState();
    EXPECT_EQ(ErrorLevel(), 0);
    EXPECT_FALSE(SettingOn(Setting::EOF_CR));
}

} // namespace
} // namespace kov::text
