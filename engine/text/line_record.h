// The line record: one virtual-memory block (tag 0) per line of a buffer, linked both ways.
#pragma once

#include "common/text_string.h"
#include "engine/text/vm.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kov::text {

// Line flag bits.
inline constexpr std::uint8_t kLineChanged = 0x01;    // changed since loaded or saved
inline constexpr std::uint8_t kLineInComment1 = 0x10; // ends inside a comment of kind 1
inline constexpr std::uint8_t kLineInComment2 = 0x20; // ends inside a comment of kind 2
inline constexpr std::uint8_t kLineCommentBits = 0x30;

// The fixed part of a line record, followed directly by the characters in stored form (tabs
// without filler). The block is 18 + length bytes rounded up to 8.
struct LineRecordHeader
{
    std::uint8_t flags;
    std::uint8_t attribute; // LINE_ATTR, kept when the text is replaced
    VmHandle previous;      // nil for the first line
    VmHandle next;          // nil for the last line
    std::uint16_t length;   // text length
    std::uint16_t capacity; // equal to the length

    char* Text() { return reinterpret_cast<char*>(this) + sizeof(LineRecordHeader); }
    const char* Text() const
    {
        return reinterpret_cast<const char*>(this) + sizeof(LineRecordHeader);
    }
};
static_assert(sizeof(LineRecordHeader) == 18);
static_assert(offsetof(LineRecordHeader, previous) == 2 &&
              offsetof(LineRecordHeader, length) == 14);

inline constexpr std::uint32_t kLineHeaderBytes = sizeof(LineRecordHeader);

// The allocated size of a line record holding length characters.
constexpr std::uint32_t LineBlockSize(std::uint32_t length)
{
    return (kLineHeaderBytes + length + 7) & ~std::uint32_t(7);
}

} // namespace kov::text

namespace kov::text {

// Allocates a line record holding text (stored form) with the given flags, attribute and links;
// the neighbours are not touched. Nil when the block could not be placed.
VmHandle NewLineRecord(std::string_view text, std::uint8_t flags, std::uint8_t attribute,
                       const VmHandle& previous, const VmHandle& next);
// As NewLineRecord, and the record stays locked for writing: the caller unlocks handle.
LineRecordHeader* NewLineRecordLocked(std::string_view text, std::uint8_t flags,
                                      std::uint8_t attribute, const VmHandle& previous,
                                      const VmHandle& next, VmHandle& handle);
// As NewLineRecordLocked, on the page of the record beside, which the caller holds locked, and
// under that lock; null when that page has no room.
LineRecordHeader* NewLineRecordBeside(std::string_view text, std::uint8_t flags,
                                      std::uint8_t attribute, const VmHandle& previous,
                                      const VmHandle& next, const VmHandle& beside,
                                      VmHandle& handle);
// The links of a line record.
VmHandle NextLine(const VmHandle& line);
VmHandle PreviousLine(const VmHandle& line);
// Follows up to `steps` links from a line, forward or backward, locking each page once for all
// the lines on it; stops early at the first or last line. The line reached; `walked` is how
// many links were followed.
VmHandle WalkLines(const VmHandle& from, std::int32_t steps, bool forward, std::int32_t& walked);
// Sets one link of a line record.
void SetNextLine(const VmHandle& line, const VmHandle& next);
void SetPreviousLine(const VmHandle& line, const VmHandle& previous);
// Copies the line's text (stored form) into out, cut at its capacity, and returns the flags.
std::uint8_t ReadLineRecord(const VmHandle& line, TextString& out);
// True when the line's text contains needle (not empty).
bool LineContains(const VmHandle& line, std::string_view needle);

} // namespace kov::text
