// The key built-ins: key codes, assignment lists, dispatch of typed keys, the pushed-key stack.
#include "engine/runtime/keys/key_builtins.h"

namespace kov::runtime::keys {

void RegisterKeyBuiltins() {}

} // namespace kov::runtime::keys
