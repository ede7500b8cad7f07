// The shell's engine-wide state that is not tied to a window system: the timer list, the
// command-line queue, the macro menus, the window commands, the key labels, the text fonts and
// the times that macros read.
#pragma once

#include <cstdint>

#include "engine/shell/command_queue.h"
#include "engine/shell/key_labels.h"
#include "engine/shell/menu_store.h"
#include "engine/shell/timer_list.h"
#include "engine/shell/window_commands.h"

namespace kov::shell {

// The three text font handles (normal, bold, italic); 0 while none is made.
struct TextFonts
{
    std::int32_t normal = 0;
    std::int32_t bold = 0;
    std::int32_t italic = 0;
};

struct ShellState
{
    TimerList timers;
    CommandQueue commandLines;
    MenuStore menus;
    WindowCommandTable commands;
    KeyLabels labels;
    TextFonts fonts;

    // Tick counts: the last key-down taken from the queue, the last message of any kind, and
    // the last display update.
    std::int32_t lastKeyPress = 0;
    std::int32_t lastEvent = 0;
    std::int32_t lastUpdate = 0;
    // The lParam of the window command being executed; 0 when none runs.
    std::int32_t commandLParam = 0;
    // Set by a window command that did not come from an auto-repeated key: the next display
    // update is complete.
    bool keyReleased = false;
};

// The one record.
ShellState& Shell();

// Empties every table and clears the times (engine start, and between tests).
void ResetShell();

} // namespace kov::shell
