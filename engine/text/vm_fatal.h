// The fatal stop of the virtual memory: the error box and the end of the engine.
#pragma once

namespace kov::text {

// Fatal virtual-memory error codes.
enum VmError : int
{
    kVmNoFrameForLock = 2000,
    kVmNoFrameForAlloc = 2001,
    kVmNoPageEntry = 2003,
    kVmAllocReadFailed = 2004,
    kVmHeapAllocFailed = 2005,
    kVmFreeNilPage = 2006,
    kVmFreeReadFailed = 2007,
    kVmLockReadFailed = 2010,
    kVmUnlockNotResident = 2011,
    kVmUnlockNotLocked = 2012,
    kVmEvictFailed = 2013,
    kVmPageDisagrees = 2020,
    kVmSlotMapFailed = 2101,
    kVmPageTableFailed = 2102,
    kVmStartFrameFailed = 2591,
    kVmFreeNilOffset = 275,
    kVmHeapCorrupt = 279,
};

// The message shown for a fatal code.
const char* VmErrorMessage(int code);

// Beeps, shows "VIRTUAL MEMORY ERROR" with "ERROR #" code ".  " message, and halts the engine
// with exit code 1.
[[noreturn]] void VmFatal(int code);

} // namespace kov::text
