// The key built-ins: key codes, assignment lists, dispatch of typed keys, the pushed-key stack.
#pragma once

#include <cstdint>
#include <string_view>

namespace kov::runtime::keys {

// Binds these built-ins into the interpreter's dispatch tables; called once at start-up.
void RegisterKeyBuiltins();

// Keys from macro directory entries: bound in the global list as MACRO_TO_KEY binds them. The
// engine assembly makes this the runtime's key binding.
void BindMacroKey(std::uint16_t key, std::uint8_t mode, std::string_view macro);

} // namespace kov::runtime::keys
