// The text store's setting numbers agree with the vocabulary, and its settings are the shared ones.
#include <gtest/gtest.h>

#include "engine/settings/engine_values.h"
#include "engine/text/engine_state.h"

namespace kov::text {
namespace {

TEST(EngineStateTest, SettingNumbersMatchTheVocabulary)
{
    const struct
    {
        Setting setting;
        const char* name;
    } settings[] = {
        {Setting::BACKUPS, "BACKUPS"},
        {Setting::TAB_EXPAND, "TAB_EXPAND"},
        {Setting::TRUNCATE_SPACES, "TRUNCATE_SPACES"},
        {Setting::REFRESH, "REFRESH"},
        {Setting::UNDO_STAT, "UNDO_STAT"},
        {Setting::CTRL_Z, "CTRL_Z"},
        {Setting::EOF_CR, "EOF_CR"},
        {Setting::FILE_LOCKING, "FILE_LOCKING"},
        {Setting::KEYWORD_HIGHLIGHTING, "KEYWORD_HIGHLIGHTING"},
        {Setting::SAVE_RESETS_CHANGED, "SAVE_RESETS_CHANGED"},
    };
    for (const auto& s : settings)
        EXPECT_EQ(static_cast<int>(s.setting), runtime::SettingNumber(s.name)) << s.name;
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
