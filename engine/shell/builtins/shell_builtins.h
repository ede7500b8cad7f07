// Registers the shell's built-ins: timers, menus, window commands, colours, labels, spelling.
#pragma once

namespace kov::shell {

// Binds these built-ins into the interpreter's dispatch tables; called once at start-up.
void RegisterShellBuiltins();

} // namespace kov::shell
