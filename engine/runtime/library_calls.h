// Calls of functions in dynamic libraries (imported functions): the library registry and the
// resolved-function cache that the code image's reserved bytes index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kov::runtime {

class LibraryCalls
{
public:
    LibraryCalls() = default;
    ~LibraryCalls();
    LibraryCalls(const LibraryCalls&) = delete;
    LibraryCalls& operator=(const LibraryCalls&) = delete;

    // Registers a library by name (at most 9 characters), loading it when not yet registered;
    // returns its registry number (1..100) or 0 when it cannot be loaded.
    int Register(const std::string& name);
    // The address of a function of registered library number by ordinal, or by name when
    // ordinal is 65535; null when there is none.
    void* Lookup(int library, std::uint16_t ordinal, const std::string& name);

    // Function cache: 1-based numbers kept in the code image, so later runs skip the lookup.
    std::uint32_t Cache(void* function);
    void* Cached(std::uint32_t number) const;

    // Frees every library the registry loaded.
    void FreeAll();

private:
    struct Entry
    {
        std::string name;
        void* handle = nullptr;
        bool loadedHere = false;
    };
    std::vector<Entry> entries_;
    std::vector<void*> functions_;
};

// One argument of a library call: a 32-bit value, or a pointer into engine memory.
struct CallArgument
{
    std::uint32_t value = 0;
    void* pointer = nullptr;
    bool isPointer = false;
};

// Calls function with the arguments in declaration order and returns the low 32 bits of its
// result. The call is made safely for both callee-cleanup and caller-cleanup conventions.
std::uint32_t CallFunction(void* function, const std::vector<CallArgument>& args);

// The platform's library loading: open by file name, find an export by ordinal or name, close.
void* OpenLibrary(const std::string& fileName);
void* FindExport(void* library, std::uint16_t ordinal, const std::string& name);
void CloseLibrary(void* library);
// The file name a library name maps to ("NAME.DLL" on Windows, "NAME.so" elsewhere).
std::string LibraryFileName(const std::string& name);

} // namespace kov::runtime
