// The DLL registry: registration by name, the engine's one registry and KOV_REGISTERDLL.
#include "engine/runtime/dll_registry.h"

#include <cassert>

#include "engine/platform/platform.h"

namespace kov::runtime {

// Two lists back every lookup: entries_ for modules that came through the loader, builtIns_ for
// those the engine supplies with a function table. Register fills the first and hands out handles,
// which FindExport resolves by checking the built-in handles before it asks the loader. FreeAll
// clears only the first list, so built-in modules can still be found afterwards.
ModuleHandle DllRegistry::Register(std::string_view name, bool acceptLoaded)
{
    if (const Entry* e = Find(name)) {
        return e->handle;
    }
    // The lookup above comes first, so with 100 entries a known name still gets its handle, while
    // a new one gets 0.
    if (name.empty() || name.size() > kNameMax || entries_.size() >= kCapacity) {
        return 0;
    }
    ModuleHandle handle = acceptLoaded ? Loader().FindLoaded(name) : 0;
    bool loadedHere = false;
    if (!IsModuleHandle(handle)) {
        handle = Loader().Load(Loader().FileName(name));
        loadedHere = true;
    }
    if (!IsModuleHandle(handle)) {
        return handle;
    }
    entries_.push_back({std::string(name), handle, loadedHere});
    return handle;
}

LibraryLoader& DllRegistry::Loader()
{
    return loader_ != nullptr ? *loader_ : platform::Libraries();
}

void DllRegistry::FreeAll()
{
    for (const Entry& e : entries_) {
        // A module that was found already loaded is only forgotten here, not unloaded, because the
        // registry did not load it.
        if (e.loadedHere) {
            Loader().Free(e.handle);
        }
    }
    entries_.clear();
}

void DllRegistry::AddBuiltIn(std::string_view name, ModuleHandle handle, ExportTable exports)
{
    assert(IsModuleHandle(handle) && exports != nullptr);
    for (Entry& e : builtIns_) {
        if (e.name == name) {
            e.handle = handle;
            e.builtIn = exports;
            return;
        }
    }
    builtIns_.push_back({std::string(name), handle, false, exports});
}

void* DllRegistry::FindExport(ModuleHandle module, std::uint16_t ordinal, const std::string& name)
{
    for (const Entry& e : builtIns_) {
        if (e.handle == module) {
            // Any ordinal but 65535 yields null at once; the pseudo-handle never reaches the
            // loader.
            return ordinal == 65535 ? e.builtIn(name) : nullptr;
        }
    }
    return Loader().FindExport(module, ordinal, name);
}

// The pointer refers into a vector, so use it before the next Register, AddBuiltIn or FreeAll.
const DllRegistry::Entry* DllRegistry::Find(std::string_view name) const
{
    for (const Entry& e : builtIns_) {
        if (e.name == name) {
            return &e;
        }
    }
    for (const Entry& e : entries_) {
        if (e.name == name) {
            return &e;
        }
    }
    return nullptr;
}

DllRegistry& EngineDllRegistry()
{
    // Never destroyed: modules are freed by the engine's own unload step, not by the order in
    // which static objects happen to go at process exit.
    static DllRegistry* registry = new DllRegistry;
    return *registry;
}

ModuleHandle KovRegisterDll(const char* name)
{
    if (name == nullptr) {
        return 0;
    }
    return EngineDllRegistry().Register(name, false);
}

} // namespace kov::runtime
