// The macro error box on screen, and the break key the interpreter polls.
#pragma once

#include <string_view>

#include "engine/platform/break_key.h"

namespace kov::shell::win32 {

// Shows the macro error box: a message box owned by the frame with the stop icon (with Yes and
// No for a question), then gives the focus back to the window that had it. True for Yes.
bool ShowMacroErrorBox(std::string_view caption, std::string_view text, bool yesNo);

// Ctrl-Break, the cancel key: pressed once for each time it went down.
platform::BreakKey& WindowsBreakKey();

} // namespace kov::shell::win32
