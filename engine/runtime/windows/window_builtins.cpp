// The built-ins of document windows, buffers, file loading and saving, marks and blocks.
#include "engine/runtime/windows/window_builtins.h"

namespace kov::runtime::windows {

void RegisterWindowBuiltins() {}

} // namespace kov::runtime::windows
