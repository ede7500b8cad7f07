// The file, directory and environment built-ins: raw file access, directory search, file system
// operations, the environment and starting programs.
#pragma once

#include <cstdint>
#include <span>

#include "engine/runtime/builtin_args.h"
#include "engine/runtime/dispatch.h"

namespace kov::runtime::files {

// The longest file name or path a built-in takes from its argument (a short string).
inline constexpr std::uint16_t kNameArgumentMaximum = 255;
// A file name or path argument, for PopArgs.
using NameArg = StrArgOf<kNameArgumentMaximum>;

// Binds each handler of the list by its vocabulary name; a name the vocabulary does not know is
// a programming error.
void BindAll(std::span<const NamedHandler> handlers);

// Binds these built-ins into the interpreter's dispatch tables; called once at start-up.
void RegisterFileBuiltins();

} // namespace kov::runtime::files
