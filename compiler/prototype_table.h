// The prototypes of user macros and imports declared in one source file, looked up by name.
#pragma once

#include "compiler/symbols.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace kov::compiler {

// Prototypes by exact name. A large file adds one per macro between the compiles of macro
// bodies, which push the table out of the caches each time; so the index is a flat array of
// hash codes probed in place: adding a new name usually reads one cache line, where a node
// per name in a standard hash map took several misses to walk a bucket.
class PrototypeTable
{
public:
    // The prototype of this name, or nullptr.
    const Prototype* Find(std::string_view name) const;
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }

    // Adds the prototype, or replaces the one the name had.
    void Set(const std::string& name, Prototype proto);

private:
    struct Entry
    {
        std::string name;
        Prototype proto;
    };
    // One place of the index: the name's hash code and 1 + its entry's position; 0 when free.
    struct Slot
    {
        std::uint32_t hash = 0;
        std::uint32_t entry = 0;
    };

    // The slot holding this name, or the free slot where it belongs.
    std::size_t Probe(std::string_view name, std::uint32_t hash) const;
    // Doubles the index, placing the names again by their kept hash codes.
    void Grow();

    std::vector<Slot> slots_;   // a power of two in size, at most half used
    std::deque<Entry> entries_; // a deque: growing never moves the entries
};

} // namespace kov::compiler
