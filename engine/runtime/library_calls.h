// Calls of functions in dynamic libraries (imported functions): finding them through the DLL
// registry, and the resolved-function cache that the code image's reserved bytes index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime/dll_registry.h"

namespace kov::runtime {

using platform::CallArgument;

class LibraryCalls
{
public:
    explicit LibraryCalls(DllRegistry& registry = EngineDllRegistry()) : registry_(&registry) {}
    LibraryCalls(const LibraryCalls&) = delete;
    LibraryCalls& operator=(const LibraryCalls&) = delete;

    // The address of a function of library by ordinal, or by name when ordinal is 65535. The
    // library is found in the registry or loaded into it as KOV_REGISTERDLL does; null when it
    // cannot be loaded or has no such export.
    void* Resolve(const std::string& library, std::uint16_t ordinal, const std::string& function);
    // Calls a resolved function through the loader the registry found it with, so that the
    // module's handle, its export and the call all come from the same loader.
    std::uint32_t Call(void* function, const std::vector<CallArgument>& args);

    // Function cache: 1-based numbers kept in the code image, so later runs skip the lookup.
    std::uint32_t Cache(void* function);
    void* Cached(std::uint32_t number) const;

private:
    DllRegistry* registry_;
    std::vector<void*> functions_;
};

} // namespace kov::runtime
