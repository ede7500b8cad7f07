// Loading compiled macro files into the macro table: the macro search path, whole-file loads
// and on-demand reads of macros whose code is not kept in memory.
#pragma once

#include <cstdint>
#include <string>

#include "common/buffered_file.h"
#include "engine/runtime/runtime.h"

namespace kov::runtime {

// The default macro library.
inline constexpr const char* kLibraryName = "KOV.MCL";

// Opens a compiled file by the macro search: an empty name is the default library (kept open
// once opened). On success name holds the path opened. searchMode is updated as the search
// goes (0 macro subdirectory, 1 user directory, 255 full search).
[[nodiscard]] bool OpenMacroFile(Runtime& rt, std::string& name, DosHandle& handle,
                                 bool& isSingleFile, std::uint8_t& searchMode);

// LOAD_MACRO_FILE: loads every macro of a file into the table (replacing unprotected macros of
// the same names). False with ERROR_LEVEL 5001 when not found, 5005 when an entry's mark is
// wrong (nothing of the file is added).
bool LoadMacroFile(Runtime& rt, std::string name);

// Reads the code of one macro again; returns 0, or the error number to show (101 or 102) with
// dosError the failing DOS error (1 when the file was not found).
int ReadMacroImage(Runtime& rt, MacroEntry& entry, int& dosError);

} // namespace kov::runtime
