// Registers the shell's built-ins: timers, menus, window commands, colours, labels, spelling.
#include "engine/shell/builtins/shell_builtins.h"

#include <cassert>

#include "engine/runtime/dispatch.h"
#include "engine/shell/builtins/shell_families.h"

namespace kov::shell {

// Registers the shell's built-ins family by family; Bind is the shared helper that enters one name
// into the interpreter's table.
void Bind(std::string_view name, runtime::Handler handler, bool readsOnly)
{
    // Called outside the assert, so the binding still takes place when NDEBUG removes the check.
    const bool bound = runtime::RegisterBuiltin(name, handler, readsOnly);
    assert(bound && "a shell built-in the vocabulary does not name");
    (void)bound;
}

void RegisterShellBuiltins()
{
    RegisterTimerBuiltins();
    RegisterMenuBuiltins();
    RegisterWindowCommandBuiltins();
    RegisterAttributeBuiltins();
    RegisterStatusBuiltins();
    RegisterSpellBuiltins();
    RegisterWindowServiceBuiltins();
}

} // namespace kov::shell
