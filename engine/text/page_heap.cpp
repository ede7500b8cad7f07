// The in-page heap: first-fit allocation from an offset-ordered free list with merging.
#include "engine/text/page_heap.h"

#include "engine/text/vm_fatal.h"

#include <cstring>

namespace kov::text {
namespace {

// The offset of the zero-size block header that stands for "no free space left" is the usable
// size: the 4 bytes at the end of the data area that no block ever covers.

std::uint16_t Word(const std::uint8_t* p, int at)
{
    std::uint16_t w;
    std::memcpy(&w, p + at, 2);
    return w;
}

void SetWord(std::uint8_t* p, int at, std::uint16_t w)
{
    std::memcpy(p + at, &w, 2);
}

// Free block fields, by offset in the data area.
std::uint16_t BlockSize(const std::uint8_t* page, int offset)
{
    return Word(page, kPageDataStart + offset);
}
std::uint16_t BlockNext(const std::uint8_t* page, int offset)
{
    return Word(page, kPageDataStart + offset + 2);
}
void SetBlock(std::uint8_t* page, int offset, std::uint16_t size, std::uint16_t next)
{
    SetWord(page, kPageDataStart + offset, size);
    SetWord(page, kPageDataStart + offset + 2, next);
}

// Walks the free list, checks that it ascends, and stores the largest free block in word 1.
void UpdateLargest(std::uint8_t* page, std::uint16_t usable)
{
    const int endHeader = usable;
    std::uint16_t largest = 0;
    int offset = Word(page, 0);
    for (int steps = 0;; ++steps) {
        if (offset > endHeader || steps > usable / 8 + 1)
            VmFatal(kVmHeapCorrupt);
        const std::uint16_t size = BlockSize(page, offset);
        if (size > largest)
            largest = size;
        const std::uint16_t next = BlockNext(page, offset);
        if (next == 0)
            break;
        if (next <= offset)
            VmFatal(kVmHeapCorrupt);
        offset = next;
    }
    SetWord(page, 2, largest);
}

} // namespace

void PageHeapInit(std::uint8_t* page, std::uint16_t usable)
{
    SetWord(page, 0, 0);
    SetWord(page, 2, usable);
    SetBlock(page, 0, usable, 0);
    SetBlock(page, usable, 0, 0);
}

int PageHeapAlloc(std::uint8_t* page, std::uint32_t size, std::uint16_t usable)
{
    size = RoundBlock(size == 0 ? 1 : size);
    if (size > usable)
        return -1;
    int previous = -1;
    int offset = Word(page, 0);
    for (;;) {
        const std::uint16_t blockSize = BlockSize(page, offset);
        const std::uint16_t next = BlockNext(page, offset);
        if (blockSize >= size) {
            std::uint16_t replacement;
            if (blockSize > size) {
                replacement = static_cast<std::uint16_t>(offset + size);
                SetBlock(page, replacement, static_cast<std::uint16_t>(blockSize - size), next);
            } else if (next != 0 || previous >= 0) {
                replacement = next;
            } else {
                // The only free block is used up: the list head moves to the end header,
                // which lies outside every block (writing it after the block could land in
                // the middle of a neighbour that is in use).
                replacement = usable;
                SetBlock(page, usable, 0, 0);
            }
            if (previous < 0)
                SetWord(page, 0, replacement);
            else
                SetBlock(page, previous, BlockSize(page, previous), replacement);
            UpdateLargest(page, usable);
            return offset;
        }
        if (next == 0)
            return -1;
        if (next <= offset)
            VmFatal(kVmHeapCorrupt);
        previous = offset;
        offset = next;
    }
}

namespace {

// Links a released block into the free list, merging it with the free blocks it touches.
void Release(std::uint8_t* page, int offset, std::uint32_t size, std::uint16_t usable)
{
    size = RoundBlock(size == 0 ? 1 : size);
    // Find the free blocks before and after the released one.
    int previous = -1;
    int next = Word(page, 0);
    for (int steps = 0; next < offset; ++steps) {
        const std::uint16_t after = BlockNext(page, next);
        if (after == 0 || steps > usable / 8 + 1) {
            previous = next;
            next = -1;
            break;
        }
        if (after <= next)
            VmFatal(kVmHeapCorrupt);
        previous = next;
        next = after;
    }
    std::uint32_t mergedSize = size;
    std::uint16_t mergedNext = next < 0 ? 0 : static_cast<std::uint16_t>(next);
    if (next >= 0 && offset + static_cast<int>(size) == next) {
        mergedSize += BlockSize(page, next);
        mergedNext = BlockNext(page, next);
    }
    if (previous >= 0 && previous + BlockSize(page, previous) == offset) {
        SetBlock(page, previous, static_cast<std::uint16_t>(BlockSize(page, previous) + mergedSize),
                 mergedNext);
    } else {
        SetBlock(page, offset, static_cast<std::uint16_t>(mergedSize), mergedNext);
        if (previous < 0)
            SetWord(page, 0, static_cast<std::uint16_t>(offset));
        else
            SetBlock(page, previous, BlockSize(page, previous), static_cast<std::uint16_t>(offset));
    }
}

} // namespace

void PageHeapRelease(std::uint8_t* page, int offset, std::uint32_t size, std::uint16_t usable)
{
    Release(page, offset, size, usable);
    UpdateLargest(page, usable);
}

void PageHeapReleaseMany(std::uint8_t* page, const int* offsets, const std::uint32_t* sizes,
                         int count, std::uint16_t usable)
{
    for (int i = 0; i < count; ++i)
        Release(page, offsets[i], sizes[i], usable);
    UpdateLargest(page, usable);
}

std::uint16_t PageHeapLargestFree(const std::uint8_t* page)
{
    return Word(page, 2);
}

} // namespace kov::text
