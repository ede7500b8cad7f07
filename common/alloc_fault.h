// The allocation seam of the stores a macro can grow without end (global variables, timer
// events): each asks here before it takes memory for a new entry, so a test can make the
// store run out of memory after a chosen number of entries.
#pragma once

namespace kov {

// Throws std::bad_alloc when allocations are set to fail; otherwise does nothing.
void CheckAllocation();

// The next `allowed` checks pass and every one after throws, until the faults are cleared.
void FailAllocationsAfter(int allowed);
void ClearAllocationFaults();

// Sets allocations to fail after `allowed` checks for one scope and clears that at the end.
class AllocationFaultScope
{
public:
    explicit AllocationFaultScope(int allowed) { FailAllocationsAfter(allowed); }
    ~AllocationFaultScope() { ClearAllocationFaults(); }
    AllocationFaultScope(const AllocationFaultScope&) = delete;
    AllocationFaultScope& operator=(const AllocationFaultScope&) = delete;
};

} // namespace kov
