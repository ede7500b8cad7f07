// The engine-wide state record and its start values.
#include "engine/text/engine_state.h"

namespace kov::text {
namespace {

struct SettingDefault
{
    Setting setting;
    std::uint8_t value;
};

// Start values of the settings the text store reads; all others start at 0 here.
constexpr SettingDefault kSettingDefaults[] = {
    {Setting::BACKUPS, 1},
    {Setting::TAB_EXPAND, 1},
    {Setting::TRUNCATE_SPACES, 1},
    {Setting::REFRESH, 0},
    {Setting::UNDO_STAT, 1},
    {Setting::CTRL_Z, 0},
    {Setting::EOF_CR, 0},
    {Setting::FILE_LOCKING, 0},
    {Setting::KEYWORD_HIGHLIGHTING, 1},
    {Setting::SAVE_RESETS_CHANGED, 0},
};

EngineState MakeDefault()
{
    EngineState state;
    for (const SettingDefault& d : kSettingDefaults)
        state.settings[static_cast<int>(d.setting)] = d.value;
    return state;
}

EngineState engineState = MakeDefault();

} // namespace

EngineState& Engine()
{
    return engineState;
}

void ResetEngineState()
{
    engineState = MakeDefault();
}

} // namespace kov::text
