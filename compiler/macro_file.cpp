// Encoding and decoding of compiled macro files.
#include "compiler/macro_file.h"

#include <algorithm>

namespace kov::compiler {
namespace {

void PutString(RawDirEntry& raw, std::size_t at, std::size_t capacity, const std::string& s)
{
    const std::size_t n = std::min(s.size(), capacity);
    raw[at] = static_cast<std::uint8_t>(n);
    std::copy_n(s.begin(), n, raw.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

std::string GetString(const RawDirEntry& raw, std::size_t at, std::size_t capacity)
{
    const std::size_t n = std::min<std::size_t>(raw[at], capacity);
    return std::string(raw.begin() + static_cast<std::ptrdiff_t>(at + 1),
                       raw.begin() + static_cast<std::ptrdiff_t>(at + 1 + n));
}

std::uint16_t Word(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

std::uint32_t RawOffset(const RawDirEntry& raw)
{
    return static_cast<std::uint32_t>(raw[30]) | (static_cast<std::uint32_t>(raw[31]) << 8) |
           (static_cast<std::uint32_t>(raw[32]) << 16) |
           (static_cast<std::uint32_t>(raw[33]) << 24);
}

void SetRawOffset(RawDirEntry& raw, std::uint32_t offset)
{
    for (int i = 0; i < 4; ++i) {
        raw[30 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
    }
}

std::string RawFileName(const RawDirEntry& raw)
{
    return GetString(raw, 17, 12);
}

RawDirEntry EncodeEntry(const MacroDirEntry& e)
{
    RawDirEntry raw{};
    PutString(raw, 0, 16, e.name);
    PutString(raw, 17, 12, e.fileName);
    SetRawOffset(raw, e.offset);
    raw[34] = e.flags;
    raw[35] = static_cast<std::uint8_t>(e.length & 0xFF);
    raw[36] = static_cast<std::uint8_t>(e.length >> 8);
    raw[37] = e.mark;
    raw[38] = e.mode;
    raw[39] = static_cast<std::uint8_t>(e.key & 0xFF);
    raw[40] = static_cast<std::uint8_t>(e.key >> 8);
    return raw;
}

MacroDirEntry DecodeEntry(const RawDirEntry& raw)
{
    MacroDirEntry e;
    e.name = GetString(raw, 0, 16);
    e.fileName = GetString(raw, 17, 12);
    e.offset = RawOffset(raw);
    e.flags = raw[34];
    e.length = Word(&raw[35]);
    e.mark = raw[37];
    e.mode = raw[38];
    e.key = Word(&raw[39]);
    return e;
}

void MacroFileBuilder::Add(MacroDirEntry entry, std::span<const std::uint8_t> code)
{
    entry.offset = static_cast<std::uint32_t>(codeSize_);
    entry.length = static_cast<std::uint16_t>(code.size());
    const RawDirEntry raw = EncodeEntry(entry);
    head_.insert(head_.end(), raw.begin(), raw.end());
    ++count_;
    head_[0] = static_cast<std::uint8_t>(count_ & 0xFF);
    head_[1] = static_cast<std::uint8_t>(count_ >> 8);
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
    const std::size_t count = Word(image.data());
    out.codeArea = 2 + count * kDirEntrySize;
    if (image.size() < out.codeArea) {
        error = "directory runs past the end of the file";
        return false;
    }
    const std::size_t codeSize = image.size() - out.codeArea;
    for (std::size_t i = 0; i < count; ++i) {
        RawDirEntry raw;
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(2 + i * kDirEntrySize),
                    kDirEntrySize, raw.begin());
        MacroDirEntry e = DecodeEntry(raw);
        if (e.mark != kEntryMark) {
            error = "entry " + std::to_string(i) + " has a wrong mark";
            return false;
        }
        if (e.offset > codeSize || e.length > codeSize - e.offset) {
            error = "entry " + std::to_string(i) + " points outside the code area";
            return false;
        }
        auto begin = image.begin() + static_cast<std::ptrdiff_t>(out.codeArea + e.offset);
        out.codes.emplace_back(begin, begin + e.length);
        out.entries.push_back(std::move(e));
    }
    return true;
}

} // namespace kov::compiler
