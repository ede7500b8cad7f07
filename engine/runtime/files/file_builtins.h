// The file, directory and environment built-ins: raw file access, directory search, file system operations.
#pragma once

namespace kov::runtime::files {

// Binds these built-ins into the interpreter's dispatch tables; called once at start-up.
void RegisterFileBuiltins();

} // namespace kov::runtime::files
