// Reading the directory of a compiled macro file: the entry count, the 41-byte entries and the
// start of the code area, each checked against the file's size.
#pragma once

#include <cstdint>
#include <string>

namespace kov::runtime {

constexpr std::size_t kDirEntrySize = 41;
constexpr std::uint8_t kEntryMark = 38;
constexpr std::size_t kMaxMacroName = 16;
constexpr std::uint8_t kCodeHeaderMark = 0xAA;
constexpr std::uint16_t kCodeHeaderSize = 5;

// Attribute flags of a directory entry.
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

// One directory entry as read from a compiled file.
struct MacroDirEntry
{
    std::string name;     // upper case, at most 16 characters
    std::string fileName; // at most 12 characters
    std::uint32_t codeOffset = 0;
    std::uint8_t flags = 0;
    std::uint16_t codeLength = 0;
    std::uint8_t mark = 0;
    std::uint8_t keyMode = 0;
    std::uint16_t keyCode = 0;
};

// Decodes 41 bytes; length bytes beyond their fields are clamped to the field size.
MacroDirEntry DecodeDirEntry(const std::uint8_t* bytes);

} // namespace kov::runtime
