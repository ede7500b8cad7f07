// The key built-ins: key codes, assignment lists, dispatch of typed keys, the pushed-key stack.
#pragma once

namespace kov::runtime::keys {

// Binds these built-ins into the interpreter's dispatch tables; called once at start-up.
void RegisterKeyBuiltins();

} // namespace kov::runtime::keys
