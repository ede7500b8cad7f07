// Building and reading compiled macro files.
#include "compiler/macro_file.h"

#include <algorithm>

namespace kov::compiler {

// Builds a compiled macro file in memory and parses one back into entries and code. Add keeps the
// directory and the code apart, because each new entry would otherwise push all earlier code
// along; Parts puts them in file order and Image joins those parts. ParseMacroFile checks the
// layout as it goes and stops at the first entry that does not fit.
void MacroFileBuilder::Add(MacroDirEntry entry, std::span<const std::uint8_t> code)
{
    // The offset is taken before codeSize_ grows, so macros of 100 and 50 bytes get offsets 0 and
    // 100.
    entry.codeOffset = static_cast<std::uint32_t>(codeSize_);
    entry.codeLength = static_cast<std::uint16_t>(code.size());
    const RawDirEntry raw = vocabulary::EncodeDirEntry(entry);
    head_.insert(head_.end(), raw.begin(), raw.end());
    ++count_;
    head_[0] = static_cast<std::uint8_t>(count_ & 0xFF);
    head_[1] = static_cast<std::uint8_t>(count_ >> 8);
    // A block is never filled past its reserved capacity, so its bytes are not moved and a macro
    // never straddles two blocks. Code larger than kCodeBlock gets a block of its own size.
    if (code_.empty() || code_.back().size() + code.size() > code_.back().capacity()) {
        code_.emplace_back().reserve(std::max(kCodeBlock, code.size()));
    }
    code_.back().insert(code_.back().end(), code.begin(), code.end());
    codeSize_ += code.size();
}

std::vector<std::uint8_t> MacroFileBuilder::Image() const
{
    std::vector<std::uint8_t> out;
    out.reserve(head_.size() + codeSize_);
    for (std::span<const std::uint8_t> part : Parts()) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The spans point into the builder's own buffers, so use them before the next Add and while the
// builder lives.
std::vector<std::span<const std::uint8_t>> MacroFileBuilder::Parts() const
{
    std::vector<std::span<const std::uint8_t>> parts;
    parts.reserve(1 + code_.size());
    parts.emplace_back(head_);
    for (const std::vector<std::uint8_t>& block : code_) {
        parts.emplace_back(block);
    }
    return parts;
}

bool ParseMacroFile(std::span<const std::uint8_t> image, ParsedMacroFile& out, std::string& error)
{
    out = ParsedMacroFile{};
    if (image.size() < 2) {
        error = "file shorter than its count";
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(image[0] | (image[1] << 8));
    out.codeArea = 2 + count * kDirEntrySize;
    if (image.size() < out.codeArea) {
        error = "directory runs past the end of the file";
        return false;
    }
    const std::size_t codeSize = image.size() - out.codeArea;
    for (std::size_t i = 0; i < count; ++i) {
        MacroDirEntry e = vocabulary::DecodeDirEntry(image.data() + 2 + i * kDirEntrySize);
        if (e.mark != kEntryMark) {
            error = "entry " + std::to_string(i) + " has a wrong mark";
            return false;
        }
        // The first test keeps the subtraction from going below zero. In a code area of 100 bytes,
        // offset 90 with length 10 passes and length 11 fails.
        if (e.codeOffset > codeSize || e.codeLength > codeSize - e.codeOffset) {
            error = "entry " + std::to_string(i) + " points outside the code area";
            return false;
        }
        auto begin = image.begin() + static_cast<std::ptrdiff_t>(out.codeArea + e.codeOffset);
        // The code is copied before the entry is moved from, and both lists grow together, so
        // codes[i] belongs to entries[i].
        out.codes.emplace_back(begin, begin + e.codeLength);
        out.entries.push_back(std::move(e));
    }
    return true;
}

} // namespace kov::compiler
