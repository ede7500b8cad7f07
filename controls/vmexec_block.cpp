// Builds the DOS session request block from the caller's parameter record.
#include "controls/vmexec_block.h"

#include <cstring>

namespace kov::controls {
namespace {

// Turns the caller's fixed-offset record into a packed request block, moving numbers byte by byte
// so that neither alignment nor host byte order matters.
void Put16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value)
{
    Put16(at, value);
    Put16(at + 2, value >> 16);
}

uint32_t Get32(const uint8_t* at)
{
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

} // namespace

void BuildVmExecRequest(const uint8_t* record, uint32_t recordOffset, uint16_t selector,
                        uint8_t (&block)[kVmExecBlockSize])
{
    memset(block, 0, sizeof block);
    Put32(block + 0, Get32(record + 512));
    Put32(block + 4, Get32(record + 516) | 0x10);
    for (int i = 0; i < 3; ++i) {
        uint8_t* address = block + 8 + 6 * i;
        // With recordOffset 0x1000 the passes store 0x1080, 0x1100 and 0x1180 at block offsets 8,
        // 14 and 20.
        Put32(address, recordOffset + 128 * (i + 1));
        Put16(address + 4, selector);
    }
    memcpy(block + 26, record + 520, 16);
    // Offsets 42 and 44 stay zero.
    size_t length = 0;
    // Stopping at 127 leaves block byte 173, the last one, zero from the memset, so the copy is
    // terminated.
    while (length < 127 && record[length] != 0) {
        ++length;
    }
    memcpy(block + 46, record, length);
}

} // namespace kov::controls
