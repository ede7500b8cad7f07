// Builds the CRC-16 byte table once.
#include "engine/shell/crc_table.h"

namespace kov::shell {
namespace {

// Computes the CRC of each byte value on the first request and hands out that same array
// afterwards.
std::array<std::uint16_t, 256> BuildTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        }
        // Bits shifted past bit 15 stay in crc until this mask: entry 1 ends the loop as 0x11021
        // and is stored as 0x1021.
        table[i] = static_cast<std::uint16_t>(crc & 0xFFFF);
    }
    return table;
}

} // namespace

const std::array<std::uint16_t, 256>& CrcTable()
{
    static const std::array<std::uint16_t, 256> table = BuildTable();
    return table;
}

} // namespace kov::shell
