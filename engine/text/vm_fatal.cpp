// Messages and the stop for fatal virtual-memory errors.
#include "engine/text/vm_fatal.h"

#include "engine/platform/platform.h"
#include "engine/text/vm.h"

#include <cstdio>
#include <cstdlib>

namespace kov::text {

const char* VmErrorMessage(int code)
{
    switch (code) {
    case kVmNoFrameForLock:
    case kVmNoFrameForAlloc:
    case kVmSlotMapFailed:
    case kVmPageTableFailed:
    case kVmStartFrameFailed:
        return "Virtual Memory: Insufficient Convention memory.";
    case kVmNoPageEntry:
        return "Virtual Memory: Out of virtual memory space.";
    case kVmAllocReadFailed:
    case kVmFreeReadFailed:
    case kVmLockReadFailed:
    case kVmEvictFailed:
        return "Virtual Memory: Fatal disk error.";
    case kVmHeapAllocFailed:
    case kVmPageDisagrees:
    case kVmHeapCorrupt:
        return "Virtual Memory Heap Error.";
    case kVmFreeNilPage:
    case kVmUnlockNotResident:
    case kVmUnlockNotLocked:
    case kVmFreeNilOffset:
        return "Virtual Memory: VM Handle is invalid.";
    default:
        return "Virtual Memory Error.";
    }
}

void VmFatal(int code)
{
    char text[160];
    std::snprintf(text, sizeof text, "ERROR #%4d.  %s", code, VmErrorMessage(code));
    // The engine stops here without its exit actions; the swap file must not stay behind.
    VmRemoveSwapFile();
    platform::MessageService& messages = platform::Messages();
    messages.Beep();
    messages.ShowFatalBox("VIRTUAL MEMORY ERROR", text);
    messages.Halt(1);
    std::abort(); // Halt never returns; this keeps the promise of [[noreturn]] visible.
}

} // namespace kov::text
