// The editing values outside the text store's records, and the settings looked up by name.
#include "engine/editing/editing_state.h"

#include "vocabulary/vocabulary.h"

#include <cassert>
#include <map>

namespace kov::text {

namespace {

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

// True when the setting the vocabulary calls name is on; numbers are looked up once.
bool On(std::string_view name)
{
    static std::map<std::string_view, Setting> numbers;
    auto it = numbers.find(name);
    if (it == numbers.end())
        it = numbers.emplace(name, SettingNamed(name)).first;
    return SettingOn(it->second);
}

} // namespace

Setting SettingNamed(std::string_view name)
{
    for (const vocabulary::Setting& s : vocabulary::Settings())
        if (s.name == name)
            return static_cast<Setting>(s.number);
    assert(!"setting missing from the vocabulary");
    return static_cast<Setting>(0);
}

bool ColumnMoveStyle()
{
    return On("COLUMN_MOVE_STYLE");
}
bool StreamBlockMode()
{
    return On("STREAM_BLOCK_MODE");
}
bool PersistentBlocks()
{
    return On("PERSISTENT_BLOCKS");
}
bool TypingOverwritesBlock()
{
    return On("TYPING_OVERWRITES_BLOCK");
}
bool WordWrapStyle()
{
    return On("WORD_WRAP_STYLE");
}
bool IgnoreCase()
{
    return On("IGNORE_CASE");
}

EditingState& Editing()
{
    return TheState().editing;
}

WindowEditing& EditingOf(const WindowRecord& w)
{
    return TheState().windows[w.windowId];
}

void ResetEditingState()
{
    TheState() = State{};
}

} // namespace kov::text
