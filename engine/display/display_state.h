// The engine-wide state of the display: the window host, deferred-paint switches, the caret
// styles, the found-text range, the settings it reads and the hooks into other parts.
#pragma once

#include "engine/platform/view_window.h"

#include <cstdint>
#include <string_view>

namespace kov::display {

// The settings the display honours, by their names in the settings table.
enum class DisplaySetting : std::uint8_t
{
    DISPLAY_TABS,
    REFRESH,
    MODE,
    KEYWORD_HIGHLIGHTING,
    KEYWORD_CLINE_OVERRIDE,
    CL_FOCUS_RECT,
    SHOW_MARKERS,
    PERSISTENT_BLOCKS,
    kCount
};

// The setting's value in the engine's settings array (numbers come from the vocabulary).
std::uint8_t GetDisplaySetting(DisplaySetting s);
bool DisplaySettingOn(DisplaySetting s);
void SetDisplaySetting(DisplaySetting s, std::uint8_t value);

// Block kinds (BLOCK_STAT, @LAST_BLOCK_TYPE).
inline constexpr int kLineBlock = 1;
inline constexpr int kColumnarBlock = 2;
inline constexpr int kStreamBlock = 3;

// The range of the last search result that the painter shows in slot 2 (columns inclusive).
// FIXME: the search fills this from its last-match record once search and display are joined.
struct FoundText
{
    std::int32_t bufferId = 0; // 0: nothing is shown
    std::int32_t firstLine = 0;
    int firstColumn = 0;
    std::int32_t lastLine = 0;
    int lastColumn = 0;
};

// What the cursor and mouse code asks of the other parts of the engine. The default does
// nothing, so that the display runs before those parts exist.
// FIXME: undo, word wrap, blocks and event macros install the real hooks when they exist.
class DisplayHooks
{
public:
    virtual ~DisplayHooks() = default;
    // Offers an event (1 line changed, 2 column changed, 128 vertical scroll) to the window's
    // event macro.
    virtual void OfferEvent(int /*window*/, int /*event*/) {}
    // Before a cursor move: completes a pending cursor undo record and a pending word wrap.
    virtual void FinishPendingEdits() {}
    // Records the cursor position as an undo item (TOF, EOF, GOTO_COL during an edit).
    virtual void RecordCursor() {}
    // After a cursor move: the block follows the cursor while marking, else it is switched off
    // unless blocks are persistent.
    virtual void FollowCursor() {}
};

// Engine-wide display state.
struct DisplayState
{
    platform::ViewHost* host = nullptr; // null: no window system, nothing is painted
    DisplayHooks* hooks = nullptr;      // null: the quiet default
    bool paintingSuspended = false;
    bool repaintAllPending = false; // NEW_SCREEN waiting for the next update cycle
    bool keyReleased = false;       // set by the main loop when a key was released
    int lightUpdates = 0;           // light updates in a row
    std::uint32_t paintCounter = 0; // raised by every full repaint
    std::uint32_t paintEpoch = 0;   // raised whenever pixels may no longer match a paint
    std::uint8_t insCursor = 0;     // INS_CURSOR
    std::uint8_t ovrCursor = 3;     // OVR_CURSOR
    int borderSize = 1;             // the system's border width in pixels
    FoundText found;
};

DisplayState& Display();
DisplayHooks& Hooks();
// Sets the display up over the window host (null: no window system): the display observes the
// text store's changes from now on, so that edits and file loads alike are repainted.
void StartDisplay(platform::ViewHost* host);
// Puts the display state back to its start values (host and hooks included) and stops observing
// the text store.
void ResetDisplayState();

// True when painting is deferred: REFRESH off or painting suspended.
bool PaintingDeferred();

} // namespace kov::display
