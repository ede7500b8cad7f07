// Test support: a settings array with only the text store's own start values set.
#pragma once

#include "engine/settings/engine_values.h"
#include "engine/text/engine_state.h"

namespace kov::text::testing {

// Puts the engine state back and clears every setting but the few the text store's tests take
// as given. Painting and editing tests set what else they depend on, so a change to the
// engine's start values cannot move their expectations.
inline void UseBareSettings()
{
    ResetEngineState();
    runtime::Values().settings.fill(0);
    for (Setting s : {Setting::BACKUPS, Setting::TAB_EXPAND, Setting::TRUNCATE_SPACES,
                      Setting::UNDO_STAT, Setting::KEYWORD_HIGHLIGHTING})
        SetSetting(s, 1);
}

} // namespace kov::text::testing
