// The built-ins of document windows, buffers, file loading and saving, marks and blocks.
#pragma once

#include <cstdint>

namespace kov::runtime::windows {

// Binds these built-ins into the interpreter's dispatch tables; called once at start-up.
void RegisterWindowBuiltins();

// MODELESS_DIALOG: the window handle of the current modeless dialog (0 when none), which the
// message loop hands its messages to first.
std::uintptr_t& ModelessDialog();

} // namespace kov::runtime::windows
