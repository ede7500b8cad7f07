// The allocation seam: a count of checks left before allocations fail, negative when none do.
#include "common/alloc_fault.h"

#include <new>

namespace kov {

namespace {

int remaining = -1;

} // namespace

void CheckAllocation()
{
    if (remaining < 0) {
        return;
    }
    if (remaining == 0) {
        throw std::bad_alloc();
    }
    --remaining;
}

void FailAllocationsAfter(int allowed)
{
    remaining = allowed < 0 ? 0 : allowed;
}

void ClearAllocationFaults()
{
    remaining = -1;
}

} // namespace kov
