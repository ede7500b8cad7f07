// Decoding of compiled-file directory entries.
#include "engine/runtime/macro_file.h"

namespace kov::runtime {

namespace {

// Decodes a directory entry from fixed byte offsets, with names stored as a length byte and
// characters, and numbers low byte first. A length above its field is cut to the field size.
std::string ReadShortString(const std::uint8_t* p, std::size_t fieldSize)
{
    std::size_t n = p[0];
    if (n > fieldSize) {
        n = fieldSize;
    }
    return std::string(reinterpret_cast<const char*>(p + 1), n);
}

} // namespace

// Reads up to b[40], so the caller must supply at least 41 bytes.
MacroDirEntry DecodeDirEntry(const std::uint8_t* b)
{
    MacroDirEntry e;
    e.name = ReadShortString(b, kMaxMacroName);
    e.fileName = ReadShortString(b + 17, 12);
    // The top byte is widened to unsigned first, as 0x80 or more shifted by 24 would not fit an
    // int.
    e.codeOffset = b[30] | (b[31] << 8) | (b[32] << 16) | (static_cast<std::uint32_t>(b[33]) << 24);
    e.flags = b[34];
    e.codeLength = static_cast<std::uint16_t>(b[35] | (b[36] << 8));
    e.mark = b[37];
    e.keyMode = b[38];
    e.keyCode = static_cast<std::uint16_t>(b[39] | (b[40] << 8));
    return e;
}

} // namespace kov::runtime
