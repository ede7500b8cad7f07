// The file, directory and environment built-ins: raw file access, directory search, file system
// operations, the environment and starting programs.
#pragma once

#include <cstdint>

namespace kov::runtime::files {

// The longest file name or path a built-in takes from its argument (a short string).
inline constexpr std::uint16_t kNameArgumentMaximum = 255;

// Binds these built-ins into the interpreter's dispatch tables; called once at start-up.
void RegisterFileBuiltins();

} // namespace kov::runtime::files
