// The engine-wide state of the display: the window host, deferred-paint switches, the caret
// styles and the settings it reads.
#pragma once

#include "engine/platform/views.h"
#include "engine/settings/engine_values.h"

#include <cstdint>
#include <string_view>

namespace kov::display {

// The settings the display honours, by their ids in the vocabulary.
using runtime::GetSetting;
using runtime::SetSetting;
using runtime::SettingOn;
using runtime::SettingScope;
using vocabulary::SettingId;

// Engine-wide display state.
struct DisplayState
{
    bool paintingSuspended = false;
    bool repaintAllPending = false; // NEW_SCREEN waiting for the next update cycle
    bool keyReleased = false;       // set by the main loop when a key was released
    int lightUpdates = 0;           // light updates in a row
    std::uint32_t paintCounter = 0; // raised by every full repaint
    std::uint32_t paintEpoch = 0;   // raised whenever pixels may no longer match a paint
    std::uint8_t insCursor = 0;     // INS_CURSOR
    std::uint8_t ovrCursor = 3;     // OVR_CURSOR
    int borderSize = 1;             // the system's border width in pixels
};

DisplayState& Display();
// Sets the display up over the platform record's views: from now on the display observes the
// text store's changes, so that edits and file loads alike are repainted, and it paints and
// scrolls for cursor motion.
void StartDisplay();
// Puts the display state back to its start values; the text store and cursor motion are no
// longer served.
void ResetDisplayState();

// True when painting is deferred: REFRESH off or painting suspended.
bool PaintingDeferred();

} // namespace kov::display
