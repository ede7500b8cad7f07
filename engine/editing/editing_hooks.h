// Connects the display's cursor moves to the editing state: pending cursor records and wraps
// before a move, the block following the cursor after it.
#pragma once

namespace kov::text {

// Installs the editing hooks into the display (until the display state is reset).
void InstallEditingHooks();

} // namespace kov::text
