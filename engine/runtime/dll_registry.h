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

    // The exports of a module the engine provides itself: the address of a function by name,
    // null when it has none of that name.
    using ExportTable = void* (*)(const std::string& name);

    struct Entry
    {
        std::string name;
        ModuleHandle handle = 0;
        bool loadedHere = false;       // the registry loaded it and frees it
        ExportTable builtIn = nullptr; // set for a module the engine provides itself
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
    // Frees every module the registry loaded itself and empties the table of loaded modules.
    void FreeAll();

    // Adds (or replaces) a module the engine provides itself: its name is found before any
    // file is looked for, it answers with the fixed pseudo-handle given, its exports come from
    // the table, and it is neither loaded nor freed nor counted against the capacity.
    void AddBuiltIn(std::string_view name, ModuleHandle handle, ExportTable exports);
    // The address of an export of a registered module by ordinal, or by name when ordinal is
    // 65535: a built-in module answers from its table (by name only), any other through the
    // loader. Null when there is none.
    void* FindExport(ModuleHandle module, std::uint16_t ordinal, const std::string& name);

    // The entry registered under name (a built-in one first), null when none.
    const Entry* Find(std::string_view name) const;
    std::size_t Count() const { return entries_.size(); }
    LibraryLoader& Loader();

private:
    LibraryLoader* loader_ = nullptr;
    std::vector<Entry> entries_;
    std::vector<Entry> builtIns_;
};

// The registry of the engine, shared by every runtime. It lives until the process ends; the
// engine frees its modules with FreeAll when it is unloaded or before a fatal error box.
DllRegistry& EngineDllRegistry();

// KOV_REGISTERDLL: registers the NUL-terminated module name in the engine's registry, loading
// it unless it is registered already; the handle, or a failure code below kFirstModuleHandle
// (0 for a null name).
ModuleHandle KovRegisterDll(const char* name);

} // namespace kov::runtime
