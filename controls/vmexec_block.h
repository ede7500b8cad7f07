// The request block that starts a DOS program in a DOS session: built from the caller's
// parameter record, in the layout the session device reads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kov::controls {

inline constexpr size_t kVmExecRecordSize = 536;
inline constexpr size_t kVmExecBlockSize = 174;

// Fills `block` from `record` (at least kVmExecRecordSize bytes): the first two settings values
// (the second with bit 0x10 set), the far addresses of the record's three strings at 128, 256
// and 384 (each a 32-bit offset, the record's address plus the string's place, and the 16-bit
// `selector`), the eight further settings, two zero words, and a copy of the string at 0 cut
// to 127 characters and terminated. All values are little-endian.
void BuildVmExecRequest(const uint8_t* record, uint32_t recordOffset, uint16_t selector,
                        uint8_t (&block)[kVmExecBlockSize]);

} // namespace kov::controls
