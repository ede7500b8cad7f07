// The file, directory and environment built-ins: raw file access, directory search, file system operations.
#include "engine/runtime/files/file_builtins.h"

namespace kov::runtime::files {

void RegisterFileBuiltins() {}

} // namespace kov::runtime::files
