// Starts a DOS program in a DOS session through the system's session device, when there is one.
#include <windows.h>

#include <cstdint>

#include "controls/kovtools.h"
#include "controls/vmexec_block.h"

namespace kov::controls {
namespace {

// The session device's entry: a function number and a parameter block, a 32-bit result.
using SessionDevice = LONG (*)(int function, const void* block);

// The session device is reached through the DOS multiplex interrupt, which exists only under the
// 16-bit enhanced-mode Windows; a Win32 program (on Windows NT and later, or Wine) has no such
// device, so there is never an entry point.
SessionDevice FindSessionDevice()
{
    return nullptr;
}

constexpr LONG kLowestVersion = 0x030A;

} // namespace
} // namespace kov::controls

using namespace kov::controls;

// Starts the program the record describes: 0 without a session device of version 3.10 or later,
// else the device's result.
extern "C" LONG WINAPI VMEXEC(const void* record)
{
    SessionDevice device = FindSessionDevice();
    if (record == nullptr || device == nullptr || device(0, nullptr) < kLowestVersion) {
        return 0;
    }
    uint8_t block[kVmExecBlockSize];
    WORD selector = 0;
    __asm__("movw %%ds, %0" : "=r"(selector));
    BuildVmExecRequest(static_cast<const uint8_t*>(record),
                       static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record)), selector, block);
    return device(3, block);
}
