// How much memory the engine may still take, for the virtual memory's frame budget.
#pragma once

#include <cstdint>

namespace kov::platform {

// Reports the memory available to the process.
class MemoryStatus
{
public:
    virtual ~MemoryStatus() = default;
    // Bytes the process could allocate now without pushing the machine into paging.
    virtual std::uint64_t AvailableBytes() = 0;
};

} // namespace kov::platform
