// The editing values outside the text store's records, and the settings looked up by name.
#include "engine/text/editing/editing_state.h"

#include "compiler/vocabulary.h"

#include <cassert>
#include <map>

namespace kov::text {

namespace {

// Keeps one record of editing values, built on first use, with a further entry for each window id.
// Yes-or-no settings are found by vocabulary name, and each accessor keeps the number it found.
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

bool On(std::string_view name, Setting& cache)
{
    // Zero means not looked up yet, so the search through the vocabulary is skipped once a nonzero
    // number is cached.
    if (static_cast<int>(cache) == 0)
        cache = SettingNamed(name);
    return SettingOn(cache);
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
    static Setting s{};
    return On("COLUMN_MOVE_STYLE", s);
}
bool StreamBlockMode()
{
    static Setting s{};
    return On("STREAM_BLOCK_MODE", s);
}
bool PersistentBlocks()
{
    static Setting s{};
    return On("PERSISTENT_BLOCKS", s);
}
bool TypingOverwritesBlock()
{
    static Setting s{};
    return On("TYPING_OVERWRITES_BLOCK", s);
}
bool WordWrapStyle()
{
    static Setting s{};
    return On("WORD_WRAP_STYLE", s);
}
bool IgnoreCase()
{
    static Setting s{};
    return On("IGNORE_CASE", s);
}

EditingState& Editing()
{
    return TheState().editing;
}

WindowEditing& EditingOf(const WindowRecord& w)
{
    // An id not seen before gets a default entry here; adding entries leaves earlier references
    // valid.
    return TheState().windows[w.windowId];
}

void ResetEditingState()
{
    // Destroys the window entries, so references from EditingOf must not outlive this call.
    TheState() = State{};
}

} // namespace kov::text
