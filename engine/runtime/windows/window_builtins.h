// The built-ins of document windows, buffers, file loading and saving, marks and blocks.
#pragma once

namespace kov::runtime::windows {

// Binds these built-ins into the interpreter's dispatch tables; called once at start-up.
void RegisterWindowBuiltins();

} // namespace kov::runtime::windows
