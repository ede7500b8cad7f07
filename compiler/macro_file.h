// The compiled macro file layout: a count, 41-byte directory entries and the code area, with
// encoding, decoding and the building of a whole file image.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kov::compiler {

inline constexpr std::size_t kDirEntrySize = 41;
inline constexpr std::uint8_t kEntryMark = 38;
using RawDirEntry = std::array<std::uint8_t, kDirEntrySize>;

// One directory entry. Offset counts from the start of the code area.
struct MacroDirEntry
{
    std::string name;     // at most 16 characters
    std::string fileName; // name and extension of the compiled file, at most 12 characters
    std::uint32_t offset = 0;
    std::uint8_t flags = 0;
    std::uint16_t length = 0;
    std::uint8_t mark = kEntryMark;
    std::uint8_t mode = 0;
    std::uint16_t key = 0;
};

RawDirEntry EncodeEntry(const MacroDirEntry& entry);
MacroDirEntry DecodeEntry(const RawDirEntry& raw);

// Offset field access on a raw entry (little-endian u32 at byte 30).
std::uint32_t RawOffset(const RawDirEntry& raw);
void SetRawOffset(RawDirEntry& raw, std::uint32_t offset);
// The file-name field of a raw entry as a string.
std::string RawFileName(const RawDirEntry& raw);

// Collects the macros of one compiled file and produces its bytes. The code is kept in large
// blocks, so a big file is never copied as it grows and can be written without an image.
class MacroFileBuilder
{
public:
    MacroFileBuilder() : head_(2, 0) {}
    // Appends a macro; its entry's offset is set to the current code size.
    void Add(MacroDirEntry entry, std::span<const std::uint8_t> code);
    std::size_t Count() const { return count_; }
    std::vector<std::uint8_t> Image() const;
    // The bytes of the image in order: the count with the directory, then the code blocks.
    std::vector<std::span<const std::uint8_t>> Parts() const;

private:
    static constexpr std::size_t kCodeBlock = std::size_t{1} << 20;
    std::vector<std::uint8_t> head_; // the macro count and the directory entries
    std::vector<std::vector<std::uint8_t>> code_;
    std::size_t codeSize_ = 0;
    std::size_t count_ = 0;
};

// A compiled file read back: its entries and the code of each macro.
struct ParsedMacroFile
{
    std::vector<MacroDirEntry> entries;
    std::vector<std::vector<std::uint8_t>> codes;
    std::size_t codeArea = 0;
};

// Parses a compiled file image, checking every count, mark, offset and length against the
// image size; false with a reason in error when it is not a valid file.
bool ParseMacroFile(std::span<const std::uint8_t> image, ParsedMacroFile& out, std::string& error);

} // namespace kov::compiler
