// The layout of a compiled macro file's directory, which the compiler writes and the engine's
// loader reads: a 16-bit entry count, then one 41-byte entry per macro, then the code area.
// Each side keeps its own checks of a file it reads; the layout is defined here alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kov::vocabulary {

inline constexpr std::size_t kDirEntrySize = 41;
// The byte every valid entry holds at offset 37.
inline constexpr std::uint8_t kEntryMark = 38;
// The longest macro name and the longest file name an entry holds.
inline constexpr std::size_t kMaxMacroName = 16;
inline constexpr std::size_t kMaxEntryFileName = 12;
// A macro's code starts with four variable counts (STR, INT, REAL, CHAR) and this mark.
inline constexpr std::uint8_t kCodeHeaderMark = 0xAA;
inline constexpr std::uint16_t kCodeHeaderSize = 5;

// Attribute flags of a directory entry. The engine sets HasRun in its own copy of an entry
// once the macro has run; a compiled file never holds it.
enum MacroFlag : std::uint8_t
{
    kFlagHasRun = 0x01,
    kFlagNoSwap = 0x02,
    kFlagNoBreak = 0x08,
    kFlagTrans2 = 0x10,
    kFlagDump = 0x20,
    kFlagParams = 0x40,
    kFlagTrans = 0x80,
};

// One directory entry.
struct MacroDirEntry
{
    std::string name;     // at most 16 characters
    std::string fileName; // name and extension of the compiled file, at most 12 characters
    // Where the macro's code starts, counted from the start of the code area.
    std::uint32_t codeOffset = 0;
    std::uint8_t flags = 0;
    std::uint16_t codeLength = 0;
    std::uint8_t mark = kEntryMark;
    std::uint8_t keyMode = 0;  // the key mode of the key bound to the macro
    std::uint16_t keyCode = 0; // the key bound to the macro, 0 for none
};

// An entry's bytes: name (length byte and 16 characters) at 0, file name (length byte and 12
// characters) at 17, code offset (u32) at 30, flags at 34, code length (u16) at 35, mark at
// 37, key mode at 38, key code (u16) at 39; numbers little-endian.
using RawDirEntry = std::array<std::uint8_t, kDirEntrySize>;

RawDirEntry EncodeDirEntry(const MacroDirEntry& entry);
// Decodes the 41 bytes at bytes; a length byte beyond its field counts as the field's size.
MacroDirEntry DecodeDirEntry(const std::uint8_t* bytes);

// The code offset and the file name of a raw entry.
std::uint32_t RawOffset(const RawDirEntry& raw);
void SetRawOffset(RawDirEntry& raw, std::uint32_t offset);
std::string RawFileName(const RawDirEntry& raw);

} // namespace kov::vocabulary
