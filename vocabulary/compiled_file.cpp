// Encoding and decoding of compiled-file directory entries.
#include "vocabulary/compiled_file.h"

#include <algorithm>

namespace kov::vocabulary {
namespace {

// Converts directory entries between MacroDirEntry and their 41 raw bytes. Encoding and decoding
// share these offsets and the small put and get helpers, so a field moved here moves for both
// directions. Decoding copies the mark without checking it, which leaves validation to the caller.
// The raw accessors read or patch single fields without decoding the whole entry.
constexpr std::size_t kNameAt = 0;
constexpr std::size_t kFileNameAt = 17;
constexpr std::size_t kOffsetAt = 30;
constexpr std::size_t kFlagsAt = 34;
constexpr std::size_t kLengthAt = 35;
constexpr std::size_t kMarkAt = 37;
constexpr std::size_t kModeAt = 38;
constexpr std::size_t kKeyAt = 39;

// Cuts a longer string silently and stores the length after the cut: a 20-character macro name is
// stored with length 16. Bytes after the text are left as they were, which is zero in a new entry.
void PutString(RawDirEntry& raw, std::size_t at, std::size_t capacity, const std::string& s)
{
    const std::size_t n = std::min(s.size(), capacity);
    raw[at] = static_cast<std::uint8_t>(n);
    std::copy_n(s.begin(), n, raw.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

std::string GetString(const std::uint8_t* bytes, std::size_t at, std::size_t capacity)
{
    // The clamp keeps a damaged length byte from reading into the next fields: 200 in the
    // 12-character file name field gives 12 characters.
    const std::size_t n = std::min<std::size_t>(bytes[at], capacity);
    return std::string(reinterpret_cast<const char*>(bytes + at + 1), n);
}

void PutWord(RawDirEntry& raw, std::size_t at, std::uint16_t value)
{
    raw[at] = static_cast<std::uint8_t>(value & 0xFF);
    raw[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t GetWord(const std::uint8_t* bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t GetDword(const std::uint8_t* bytes, std::size_t at)
{
    // Each byte is widened before the shift; otherwise it would be promoted to int, and a top byte
    // of 0x80 or more would not fit there after shifting by 24.
    return static_cast<std::uint32_t>(bytes[at]) |
           (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

} // namespace

RawDirEntry EncodeDirEntry(const MacroDirEntry& e)
{
    RawDirEntry raw{};
    PutString(raw, kNameAt, kMaxMacroName, e.name);
    PutString(raw, kFileNameAt, kMaxEntryFileName, e.fileName);
    SetRawOffset(raw, e.codeOffset);
    raw[kFlagsAt] = e.flags;
    PutWord(raw, kLengthAt, e.codeLength);
    raw[kMarkAt] = e.mark;
    raw[kModeAt] = e.keyMode;
    PutWord(raw, kKeyAt, e.keyCode);
    return raw;
}

// The caller must supply at least kDirEntrySize readable bytes, as the pointer carries no length
// to check.
MacroDirEntry DecodeDirEntry(const std::uint8_t* bytes)
{
    MacroDirEntry e;
    e.name = GetString(bytes, kNameAt, kMaxMacroName);
    e.fileName = GetString(bytes, kFileNameAt, kMaxEntryFileName);
    e.codeOffset = GetDword(bytes, kOffsetAt);
    e.flags = bytes[kFlagsAt];
    e.codeLength = GetWord(bytes, kLengthAt);
    e.mark = bytes[kMarkAt];
    e.keyMode = bytes[kModeAt];
    e.keyCode = GetWord(bytes, kKeyAt);
    return e;
}

std::uint32_t RawOffset(const RawDirEntry& raw)
{
    return GetDword(raw.data(), kOffsetAt);
}

void SetRawOffset(RawDirEntry& raw, std::uint32_t offset)
{
    // Writes the low byte first, matching GetDword: 0x00010203 is stored as 03 02 01 00.
    for (std::size_t i = 0; i < 4; ++i) {
        raw[kOffsetAt + i] = static_cast<std::uint8_t>(offset >> (8 * i));
    }
}

std::string RawFileName(const RawDirEntry& raw)
{
    return GetString(raw.data(), kFileNameAt, kMaxEntryFileName);
}

} // namespace kov::vocabulary
