// The built-ins of the shell's portable services: timers, command queue, menus, window commands, colours, fonts, labels, spelling.
#include "engine/shell/builtins/shell_builtins.h"

namespace kov::shell {

void RegisterShellBuiltins() {}

} // namespace kov::shell
