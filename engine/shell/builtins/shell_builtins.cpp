// Registers the shell's built-ins: timers, menus, window commands, colours, labels, spelling.
#include "engine/shell/builtins/shell_builtins.h"

#include <cassert>

#include "engine/runtime/dispatch.h"
#include "engine/runtime/keys/key_dispatch.h"
#include "engine/shell/builtins/shell_families.h"
#include "engine/shell/builtins/shell_loop.h"
#include "engine/shell/shell_state.h"

namespace kov::shell {

void Bind(std::string_view name, runtime::Handler handler, bool readsOnly)
{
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
    // The label sets macros pushed are all popped when the outermost run ends.
    runtime::Services().runEnded.push_back([] { Shell().labels.PopAll(); });
    // The key dispatcher looks keys up among the window commands before its assignment lists.
    runtime::keys::Hooks().windowCommand = &WindowCommandForKey;
}

} // namespace kov::shell
