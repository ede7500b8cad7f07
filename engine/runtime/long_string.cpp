// Heap blocks for long strings.
#include "engine/runtime/long_string.h"

#include <new>

namespace kov::runtime {

// Allocates a long string as one raw block and frees it with the matching plain operator delete;
// failed allocation gives null, not an exception.
void TextStringDeleter::operator()(TextString* s) const
{
    ::operator delete(s);
}

TextStringPtr NewTextString(std::uint16_t capacity)
{
    // Capacity 10 takes 15 bytes: 4 of header, 10 characters, 1 spare.
    void* block = ::operator new(4u + capacity + 1u, std::nothrow);
    if (block == nullptr) {
        return nullptr;
    }
    return TextStringPtr(TextString::Place(block, capacity));
}

} // namespace kov::runtime
