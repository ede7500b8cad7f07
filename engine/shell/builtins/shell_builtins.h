// The built-ins of the shell's portable services: timers, command queue, menus, window commands, colours, fonts, labels, spelling.
#pragma once

namespace kov::shell {

// Binds these built-ins into the interpreter's dispatch tables; called once at start-up.
void RegisterShellBuiltins();

} // namespace kov::shell
