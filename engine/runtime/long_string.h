// Heap-owned long strings for macro variables and registers: one block holding a TextString
// record (length, capacity, characters) and one spare byte for a terminating NUL.
#pragma once

#include <cstdint>
#include <memory>

#include "common/text_string.h"

namespace kov::runtime {

// The longest string a macro value can hold.
constexpr std::uint16_t kMaxString = kTextStringWorkingCapacity;

struct TextStringDeleter
{
    void operator()(TextString* s) const;
};
using TextStringPtr = std::unique_ptr<TextString, TextStringDeleter>;

// A new empty long string of the given capacity, or null when no memory can be had.
TextStringPtr NewTextString(std::uint16_t capacity);

// Size of a string's block as macros may address it: header and capacity.
inline std::uint32_t BlockSize(const TextString& s)
{
    return 4u + s.Capacity();
}

} // namespace kov::runtime
