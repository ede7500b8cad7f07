// The compiled macro file: the building of a whole file image and the reading of one back, over
// the directory layout the vocabulary defines.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vocabulary/compiled_file.h"

namespace kov::compiler {

using vocabulary::kDirEntrySize;
using vocabulary::kEntryMark;
using vocabulary::MacroDirEntry;
using vocabulary::RawDirEntry;
using vocabulary::RawFileName;
using vocabulary::RawOffset;
using vocabulary::SetRawOffset;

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
