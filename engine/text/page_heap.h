// The heap inside one virtual-memory page: an ordered free list of 8-byte-granular blocks.
#pragma once

#include <cstdint>

namespace kov::text {

// Bytes of one page's heap, its two header words included.
inline constexpr std::uint16_t kPageSize = 32764;
// Bytes allocated per frame and per swap-file record.
inline constexpr std::uint16_t kFrameBytes = 32768;
// Largest free block of an empty page.
inline constexpr std::uint16_t kPageUsable = kPageSize - 8;
// Offset of the data area inside a page.
inline constexpr int kPageDataStart = 4;

// Rounds a block size up to the heap's granularity of 8 bytes.
constexpr std::uint32_t RoundBlock(std::uint32_t size)
{
    return (size + 7) & ~std::uint32_t(7);
}

// The usable bytes of an empty page whose frame is frameBytes long (tests use pages smaller than
// the standard one, so that many pages cost little).
constexpr std::uint16_t PageUsable(std::uint32_t frameBytes)
{
    return static_cast<std::uint16_t>(frameBytes - (kFrameBytes - kPageUsable));
}

// Makes `page` an empty heap: one free block at offset 0 of `usable` bytes.
void PageHeapInit(std::uint8_t* page, std::uint16_t usable = kPageUsable);

// Allocates `size` bytes (rounded up to 8) and returns the block's offset in the data area,
// or -1 when no free block is large enough. A corrupted free list is a fatal error.
int PageHeapAlloc(std::uint8_t* page, std::uint32_t size, std::uint16_t usable = kPageUsable);

// Returns the block at `offset` of `size` bytes (rounded up to 8) to the free list, merging it
// with the free blocks it touches.
void PageHeapRelease(std::uint8_t* page, int offset, std::uint32_t size,
                     std::uint16_t usable = kPageUsable);
// As PageHeapRelease for several blocks at once; the largest free block is found (and the list
// checked) once at the end.
void PageHeapReleaseMany(std::uint8_t* page, const int* offsets, const std::uint32_t* sizes,
                         int count, std::uint16_t usable = kPageUsable);

// The size of the largest free block, as kept in the page header.
std::uint16_t PageHeapLargestFree(const std::uint8_t* page);

} // namespace kov::text
