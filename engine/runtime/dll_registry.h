// The engine's registry of dynamically loaded libraries: up to 100 named modules, each loaded
// once, shared by KOV_REGISTERDLL and the macros' library calls, freed together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/libraries.h"

namespace kov::runtime {

// Module handles and the library loader are the platform's.
using platform::IsModuleHandle;
using platform::kFirstModuleHandle;
using platform::LibraryLoader;
using platform::ModuleHandle;

class DllRegistry
{
public:
    static constexpr std::size_t kCapacity = 100;
    static constexpr std::size_t kNameMax = 9;

    struct Entry
    {
        std::string name;
        ModuleHandle handle = 0;
        bool loadedHere = false; // the registry loaded it and frees it
    };

    // A registry over the platform's loader in force, or over the loader given.
    DllRegistry() = default;
    explicit DllRegistry(LibraryLoader& loader) : loader_(&loader) {}
    ~DllRegistry() { FreeAll(); }
    DllRegistry(const DllRegistry&) = delete;
    DllRegistry& operator=(const DllRegistry&) = delete;

    // Finds the module registered under name (case-sensitive) and returns its handle. A new
    // name is taken from the modules already loaded when acceptLoaded is set, otherwise (or
    // when none is loaded) its file is loaded; the entry is added and the handle returned. A
    // load failure code is returned unchanged and nothing is added; an empty name, a name
    // longer than kNameMax characters or a full table is refused with 0.
    ModuleHandle Register(std::string_view name, bool acceptLoaded);
    // Frees every module the registry loaded itself and empties the table.
    void FreeAll();

    // The entry registered under name, null when none.
    const Entry* Find(std::string_view name) const;
    std::size_t Count() const { return entries_.size(); }
    LibraryLoader& Loader();

private:
    LibraryLoader* loader_ = nullptr;
    std::vector<Entry> entries_;
};

// The registry of the engine, shared by every runtime. It lives until the process ends; the
// engine frees its modules with FreeAll when it is unloaded or before a fatal error box.
DllRegistry& EngineDllRegistry();

// KOV_REGISTERDLL: registers the NUL-terminated module name in the engine's registry, loading
// it unless it is registered already; the handle, or a failure code below kFirstModuleHandle
// (0 for a null name).
ModuleHandle KovRegisterDll(const char* name);

} // namespace kov::runtime
