// The engine's registry of dynamically loaded libraries: up to 100 named modules, each loaded
// once, shared by KOV_REGISTERDLL and the macros' library calls, freed together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kov::runtime {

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

// The operating system's library loading, behind the registry so that its rules can be tested
// without real libraries.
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
};

// The loader of the platform the engine runs on.
LibraryLoader& NativeLibraryLoader();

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

    explicit DllRegistry(LibraryLoader& loader = NativeLibraryLoader()) : loader_(&loader) {}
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
    LibraryLoader& Loader() { return *loader_; }

private:
    LibraryLoader* loader_;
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
