// The engine's own exports as a module the macros import by the name "KOVLIB" where no
// KOVLIB.DLL is loaded (the headless engine): a built-in module of the DLL registry whose
// exports are the functions the Windows library exports under the same names.
#pragma once

#include <string>

#include "engine/runtime/dll_registry.h"

namespace kov::shell {

// The module name macros import the engine's exports by.
inline constexpr const char* kEngineModuleName = "KOVLIB";
// The fixed pseudo-handle of the built-in module. KOV_GETHINSTANCE answers it too, as the
// instance handle of a Windows library is its module handle.
inline constexpr runtime::ModuleHandle kEngineModuleHandle = 0x4B4F0000;

// The function exported under name, null when the headless engine has no such export.
void* FindEngineExport(const std::string& name);

// Registers the built-in "KOVLIB" module in registry (safe to call again).
void RegisterEngineExports(runtime::DllRegistry& registry);

} // namespace kov::shell
