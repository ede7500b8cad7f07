// Paged virtual memory for text lines and undo records: blocks in 32764-byte pages that live in
// memory frames and go to a swap file when frames run short.
#pragma once

#include "engine/text/page_heap.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kov::text {

// A client's name for one block: page 1..65535 (0 = no block), offset in the page's data area
// (-1 = no block) and the allocated size (a multiple of 8).
struct VmHandle
{
    std::uint16_t page = 0;
    std::int16_t offset = -1;
    std::uint16_t size = 0;

    friend bool operator==(const VmHandle&, const VmHandle&) = default;
};
static_assert(sizeof(VmHandle) == 6);

// Pool tags: blocks of different tags never share a page.
inline constexpr std::uint8_t kTagText = 0;
inline constexpr std::uint8_t kTagUndo = 255;

inline constexpr int kVmStartFrames = 10;
// The highest page number a handle can name, and as many swap-file slots.
inline constexpr int kVmPages = 65535;
// The smallest frame a store may be set up with: a page must hold the longest line record.
inline constexpr std::uint32_t kVmSmallestFrame = 4096;

// How the store is set up. The free heap is the memory the platform reports as available at
// start-up, less what the store has taken for frames since; heapBytes replaces the platform's
// figure (tests use a small one so that the store really swaps). frameBytes is the size of a
// frame and of a swap-file record, kFrameBytes unless a test asks for smaller pages (a multiple
// of 8 from kVmSmallestFrame up), so that many pages cost little. An empty swap directory means
// the system's temporary directory.
struct VmConfig
{
    int frames = kVmStartFrames;
    int pages = kVmPages;
    std::string swapDirectory;
    std::uint64_t heapBytes = 0;
    std::uint32_t frameBytes = kFrameBytes;
};

// Sets the store up once: permanent frames, swap file record (the file itself is created on
// first need); the page table grows as pages are made. Calling it again after VmShutdown starts
// afresh.
void VmInit(const VmConfig& config = {});
// Closes and deletes the swap file and frees every frame; all handles become invalid.
void VmShutdown();
// Closes and deletes the swap file at once, touching nothing else: the fatal stop calls it,
// since the process then ends without running its exit actions.
void VmRemoveSwapFile();

// Allocates a block of at least size bytes with the given tag, locked once and dirty; the handle
// names it. Null (and a nil handle) when the frame needed could not be freed.
[[nodiscard]] void* VmAlloc(VmHandle& handle, std::uint32_t size, std::uint8_t tag);
// As VmAlloc, on the page of the block beside, which the caller holds locked, when that page has
// room: the new block then shares that lock (it is not locked again) and its page's tag. Null,
// with the handle nil, when the page has no room. Filling one page with blocks in a row this
// way costs no search for a frame and no lock for each.
[[nodiscard]] void* VmAllocBeside(VmHandle& handle, std::uint32_t size, const VmHandle& beside);
// Frees the block and clears the handle.
void VmFree(VmHandle& handle);
// As VmFree for each of count blocks that all lie on one page, at the cost of one.
void VmFreeMany(VmHandle* handles, int count);
// Makes the block resident and locks it; null for a nil handle. The pointer is valid until the
// matching VmUnlock.
[[nodiscard]] const void* VmLock(const VmHandle& handle);
// As VmLock, and marks the page changed.
[[nodiscard]] void* VmLockForWrite(const VmHandle& handle);
// Releases one lock.
void VmUnlock(const VmHandle& handle);

inline bool VmIsNil(const VmHandle& handle)
{
    return handle.page == 0;
}
inline void VmClearHandle(VmHandle& handle)
{
    handle = VmHandle{};
}

// Moves pages from the top of the swap file into free slots lower down when the file's free
// share reaches threshold percent (0 or less means 15); 100 or more forces it.
void VmCompact(int threshold);

// MEMORY_PERCENTAGE: the share of the start-up free heap that dynamic frames may take, 1..90.
void VmSetMemoryPercentage(int percent);
int VmMemoryPercentage();

// The free heap as the memory rule measures it, in bytes.
std::uint64_t VmFreeHeap();
// The bytes of a page's data area that blocks can take.
std::uint16_t VmPageUsable();
// Page-table entries still vacant: how many more pages the store can make.
int VmVacantPages();

// What the store looks like, for tests and diagnostics.
struct VmStatistics
{
    int frames = 0;
    int dynamicFrames = 0;
    int residentPages = 0;
    int pageHighWater = 0;
    int swapHighWater = 0;
    int swapUsedSlots = 0;
    std::uint64_t swapWrites = 0;
    std::uint64_t swapReads = 0;
    bool swapOpen = false;
    std::string swapName;
    int releasedSinceCheck = 0;
};
VmStatistics VmStats();
// State of a page-table entry: 0 vacant, 1 resident, 2 in the swap file; and its slot.
int VmPageState(int page);
int VmPageSlot(int page);
int VmPageTag(int page);

} // namespace kov::text
