// The raw file built-ins S_OPEN_FILE ... S_MOVE_FILE_PTR over the DOS handle calls, limited to
// the handles the macros opened themselves.
#pragma once

#include <cstddef>

namespace kov::runtime::files {

// Closes every handle the macros left open (at the end of the engine, and between tests).
void CloseMacroFiles();

// The number of handles the macros hold open.
std::size_t OpenMacroFileCount();

// Binds S_OPEN_FILE, S_CREATE_FILE, S_CLOSE_FILE, S_READ_BYTES, S_WRITE_BYTES, S_GET_FILE_PTR
// and S_MOVE_FILE_PTR.
void RegisterRawFileBuiltins();

} // namespace kov::runtime::files
