// The engine's table of CRC-16 values of single bytes (polynomial 0x1021, most significant bit
// first, initial value 0).
#pragma once

#include <array>
#include <cstdint>

namespace kov::shell {

// Entry i is the CRC of the one byte i.
const std::array<std::uint16_t, 256>& CrcTable();

// Entry (i and 255), the value GET_CRC_ENTRY gives.
inline std::uint16_t CrcEntry(std::int32_t i)
{
    return CrcTable()[std::size_t(i & 0xFF)];
}

} // namespace kov::shell
