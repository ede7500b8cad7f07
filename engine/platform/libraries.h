// The operating system's dynamic libraries as the engine's DLL registry and the macros' library
// calls use them: loading by file name, finding loaded modules and exports, and calling.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kov::platform {

// A module handle as the registry hands it out. Values below kFirstModuleHandle are not
// handles but failure codes of loading (0 no memory or refused, 2 file not found, 3 path not
// found, 5 access denied, 8 not enough memory, 11 not a valid library, 20 library start-up
// failed).
using ModuleHandle = std::uintptr_t;
inline constexpr ModuleHandle kFirstModuleHandle = 32;

inline bool IsModuleHandle(ModuleHandle h)
{
    return h >= kFirstModuleHandle;
}

// One argument of a library call: a 32-bit value, or a pointer into engine memory.
struct CallArgument
{
    std::uint32_t value = 0;
    void* pointer = nullptr;
    bool isPointer = false;
};

class LibraryLoader
{
public:
    virtual ~LibraryLoader() = default;
    // The file a module name is loaded from ("NAME.DLL" on Windows, "NAME.so" elsewhere).
    virtual std::string FileName(std::string_view name) = 0;
    // Loads a library file, raising the system's load count; the handle or a failure code.
    virtual ModuleHandle Load(const std::string& fileName) = 0;
    // The handle of a module of that name that the process has already loaded, without
    // loading or counting it; 0 when there is none.
    virtual ModuleHandle FindLoaded(std::string_view name) = 0;
    // Undoes one Load.
    virtual void Free(ModuleHandle module) = 0;
    // The address of an export by ordinal, or by name when ordinal is 65535; null when none.
    virtual void* FindExport(ModuleHandle module, std::uint16_t ordinal,
                             const std::string& name) = 0;
    // Calls function with the arguments in declaration order and returns the low 32 bits of its
    // result, safely for both callee-cleanup and caller-cleanup conventions.
    virtual std::uint32_t Call(void* function, const std::vector<CallArgument>& args) = 0;
};

// The loader of the system the engine runs on (dlopen and libffi, or LoadLibrary and a call
// thunk): the default of the platform record.
LibraryLoader& NativeLibraries();

} // namespace kov::platform
