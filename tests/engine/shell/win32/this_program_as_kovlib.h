// A library loader for tests whose compiled macros import from "KOVLIB": that module is the test
// program itself, which links the engine and exports the same services as KOVLIB.DLL; every
// other library is the system's.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/libraries.h"

namespace kov::test {

class ThisProgramAsKovlib final : public platform::LibraryLoader
{
public:
    explicit ThisProgramAsKovlib(platform::LibraryLoader& system) : system_(system) {}
    std::string FileName(std::string_view name) override { return system_.FileName(name); }
    platform::ModuleHandle Load(const std::string& fileName) override
    {
        return lstrcmpiA(fileName.c_str(), "KOVLIB.DLL") == 0 ? Self() : system_.Load(fileName);
    }
    platform::ModuleHandle FindLoaded(std::string_view name) override
    {
        return name == "KOVLIB" ? Self() : system_.FindLoaded(name);
    }
    void Free(platform::ModuleHandle module) override
    {
        if (module != Self()) {
            system_.Free(module);
        }
    }
    void* FindExport(platform::ModuleHandle module, std::uint16_t ordinal,
                     const std::string& name) override
    {
        return system_.FindExport(module, ordinal, name);
    }
    std::uint32_t Call(void* function, const std::vector<platform::CallArgument>& args) override
    {
        return system_.Call(function, args);
    }

private:
    static platform::ModuleHandle Self()
    {
        return reinterpret_cast<platform::ModuleHandle>(GetModuleHandleA(nullptr));
    }
    platform::LibraryLoader& system_;
};

} // namespace kov::test
