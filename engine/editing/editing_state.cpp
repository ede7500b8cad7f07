// The editing values outside the text store's records, and the editing settings.
#include "engine/editing/editing_state.h"

#include <map>

namespace kov::text {

namespace {

// Keeps the editing values in one static object built on first use, with per-window bytes in a
// map; settings are read afresh at each call.
struct State
{
    EditingState editing;
    std::map<std::uint16_t, WindowEditing> windows;
};

State& TheState()
{
    static State state;
    return state;
}

} // namespace

bool ColumnMoveStyle()
{
    return SettingOn(Setting::COLUMN_MOVE_STYLE);
}
bool StreamBlockMode()
{
    return SettingOn(Setting::STREAM_BLOCK_MODE);
}
bool PersistentBlocks()
{
    return SettingOn(Setting::PERSISTENT_BLOCKS);
}
bool TypingOverwritesBlock()
{
    return SettingOn(Setting::TYPING_OVERWRITES_BLOCK);
}
bool WordWrapStyle()
{
    return SettingOn(Setting::WORD_WRAP_STYLE);
}
bool IgnoreCase()
{
    return SettingOn(Setting::IGNORE_CASE);
}

EditingState& Editing()
{
    return TheState().editing;
}

WindowEditing& EditingOf(const WindowRecord& w)
{
    // Map entries do not move, so the reference outlives later insertions.
    return TheState().windows[w.windowId];
}

void ResetEditingState()
{
    // Destroys the map entries too, so references from EditingOf end here.
    TheState() = State{};
}

} // namespace kov::text
