// The virtual memory: page table, frame list in most-recently-used order, the memory rule for
// dynamic frames, eviction to the swap file and compaction.
#include "engine/text/vm.h"

#include "engine/platform/platform.h"
#include "engine/text/frame_memory.h"
#include "engine/text/page_heap.h"
#include "engine/text/swap_file.h"
#include "engine/text/vm_fatal.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace kov::text {
namespace {

enum PageState : std::uint8_t
{
    kVacant = 0,
    kResident = 1,
    kStored = 2
};
enum Origin : std::uint8_t
{
    kOriginNew = 0,
    kOriginNone = 1,
    kOriginSwap = 2
};

struct PageEntry
{
    std::uint8_t state = kVacant;
    std::uint16_t slot = 0;
    std::uint16_t largestFree = kPageUsable;
    std::uint8_t tag = 0;
};

struct PageFrame
{
    PageFrame* next = nullptr;
    PageFrame* previous = nullptr;
    std::uint8_t dirty = 0;
    std::uint16_t lockCount = 0;
    std::uint16_t page = 0;
    std::uint8_t origin = kOriginNew;
    std::uint8_t dynamic = 0;
    std::uint16_t largestFree = kPageUsable;
    std::uint8_t* memory = nullptr;
    int chunk = 0; // of the frame memory
};

// On a 32-bit process the address space, not the machine, is the limit.
constexpr std::uint64_t kHeapCeiling =
    sizeof(void*) == 4 ? (std::uint64_t(1) << 30) : (std::uint64_t(64) << 30);

struct Store
{
    bool initialised = false;
    // The page table and the frame holding each page (null when not resident), index 0 unused;
    // both grow as higher pages are made, up to pageCount. Entries beyond them are vacant.
    std::vector<PageEntry> pages;
    std::vector<PageFrame*> holder;
    std::vector<std::uint16_t> slotPage; // page stored in each slot, grown as slots are used
    int pageCount = 0;
    int highWater = 0;
    int lowestVacant = 1; // every page below it is in use
    // An upper bound of the largest free block of the stored pages of each tag, so that an
    // allocation need not look through the page table when none of them can take it.
    std::array<std::uint16_t, 256> storedFreeBound{};
    std::uint32_t frameBytes = kFrameBytes;
    std::uint16_t usable = kPageUsable;
    PageFrame* head = nullptr;
    PageFrame* tail = nullptr;
    int frames = 0;
    int dynamicFrames = 0;
    int emptyFrames = 0; // frames holding no page
    int vacantPages = 0; // page-table entries in state vacant
    bool framesAreDynamic = false;
    std::uint64_t startFree = 0;
    std::uint64_t taken = 0;
    int share = 20;
    SwapFile swap;
    FrameMemory frameMemory;
};

Store store;

PageEntry VacantEntry()
{
    return PageEntry{kVacant, 0, store.usable, 0};
}

// Makes room in the page table for page (which is at most pageCount).
void GrowTable(int page)
{
    if (static_cast<std::size_t>(page) < store.pages.size())
        return;
    const std::size_t size =
        std::clamp<std::size_t>(2 * store.pages.size(), static_cast<std::size_t>(page) + 1,
                                static_cast<std::size_t>(store.pageCount) + 1);
    store.pages.resize(size, VacantEntry());
    store.holder.resize(size, nullptr);
}

bool InTable(int page)
{
    return page >= 1 && static_cast<std::size_t>(page) < store.pages.size();
}

void LinkAtHead(PageFrame* f)
{
    f->previous = nullptr;
    f->next = store.head;
    if (store.head)
        store.head->previous = f;
    store.head = f;
    if (!store.tail)
        store.tail = f;
}

void Unlink(PageFrame* f)
{
    (f->previous ? f->previous->next : store.head) = f->next;
    (f->next ? f->next->previous : store.tail) = f->previous;
    f->next = f->previous = nullptr;
}

// Makes a frame with a fresh page heap at the head of the list; null when memory runs out.
PageFrame* NewFrame()
{
    auto* f = new (std::nothrow) PageFrame;
    if (!f)
        return nullptr;
    f->memory = store.frameMemory.Take(f->chunk);
    if (!f->memory) {
        delete f;
        return nullptr;
    }
    PageHeapInit(f->memory, store.usable);
    f->largestFree = store.usable;
    f->dynamic = store.framesAreDynamic ? 1 : 0;
    LinkAtHead(f);
    ++store.frames;
    ++store.emptyFrames;
    if (f->dynamic)
        ++store.dynamicFrames;
    store.taken += store.frameBytes;
    return f;
}

void DeleteFrame(PageFrame* f)
{
    Unlink(f);
    --store.frames;
    if (f->page == 0)
        --store.emptyFrames;
    if (f->dynamic)
        --store.dynamicFrames;
    store.taken -= store.frameBytes;
    store.frameMemory.Give(f->memory, f->chunk);
    delete f;
}

// The memory rule: a dynamic frame may be made while the free heap stays above the share of the
// start-up free heap that frames may not touch.
bool MemoryRuleAllows()
{
    const int share = std::min(store.share, 90);
    const std::uint64_t reserve =
        store.frameBytes + static_cast<std::uint64_t>(100 - share) * (store.startFree / 100);
    return VmFreeHeap() >= reserve;
}

PageFrame* LeastRecentlyUsedUnlocked()
{
    for (PageFrame* f = store.tail; f; f = f->previous)
        if (f->lockCount == 0)
            return f;
    return nullptr;
}

void ReleaseSlot(int slot)
{
    if (slot == 0)
        return;
    store.slotPage[slot] = 0;
    store.swap.Release(slot);
}

// Once a resident page changes, its disk copy is out of date and its slot is given up.
void MarkDirty(PageFrame* f)
{
    if (f->dirty)
        return;
    PageEntry& e = store.pages[f->page];
    if (e.slot != 0) {
        ReleaseSlot(e.slot);
        e.slot = 0;
    }
    f->origin = kOriginNone;
    f->dirty = 1;
}

// Writes the frame's page out (unless an unchanged copy is already on disk) and leaves the frame
// holding no page. False when the page could not be written.
bool Evict(PageFrame* f)
{
    PageEntry& e = store.pages[f->page];
    if (!f->dirty && f->origin == kOriginSwap && e.slot != 0) {
        e.state = kStored;
    } else {
        if (e.slot != 0) {
            ReleaseSlot(e.slot);
            e.slot = 0;
        }
        const int slot = store.swap.LowestFreeSlot();
        if (slot == 0 || !store.swap.Write(slot, f->memory))
            return false;
        e.slot = static_cast<std::uint16_t>(slot);
        e.largestFree = f->largestFree;
        e.state = kStored;
        if (static_cast<std::size_t>(slot) >= store.slotPage.size())
            store.slotPage.resize(std::max<std::size_t>(2 * store.slotPage.size(),
                                                        static_cast<std::size_t>(slot) + 1),
                                  0);
        store.slotPage[slot] = f->page;
    }
    std::uint16_t& bound = store.storedFreeBound[e.tag];
    bound = std::max(bound, e.largestFree);
    store.holder[f->page] = nullptr;
    f->page = 0;
    f->dirty = 0;
    ++store.emptyFrames;
    return true;
}

// Reads a stored page into a frame that holds none.
bool ReadInto(PageFrame* f, int page)
{
    PageEntry& e = store.pages[page];
    if (e.state != kStored || !store.swap.Read(e.slot, f->memory))
        return false;
    e.state = kResident;
    f->page = static_cast<std::uint16_t>(page);
    --store.emptyFrames;
    f->origin = kOriginSwap;
    f->dirty = 0;
    f->largestFree = PageHeapLargestFree(f->memory);
    store.holder[page] = f;
    return true;
}

// Makes a page resident for a lock or a free, failing with failCode when it cannot be read.
PageFrame* MakeResident(int page, int failCode)
{
    if (!InTable(page))
        VmFatal(failCode);
    if (PageFrame* f = store.holder[page])
        return f;
    PageFrame* f = LeastRecentlyUsedUnlocked();
    if (!f)
        f = NewFrame();
    if (!f)
        VmFatal(kVmNoFrameForLock);
    if (f->page != 0 && !Evict(f))
        VmFatal(kVmEvictFailed);
    if (!ReadInto(f, page))
        VmFatal(failCode);
    return f;
}

// Gives up a page that holds no block any more.
void ReleasePage(PageFrame* f)
{
    const int page = f->page;
    PageEntry& e = store.pages[page];
    ReleaseSlot(e.slot);
    e = VacantEntry();
    ++store.vacantPages;
    store.lowestVacant = std::min(store.lowestVacant, page);
    if (page == store.highWater)
        --store.highWater;
    store.holder[page] = nullptr;
    f->page = 0;
    ++store.emptyFrames;
    if (f->dynamic) {
        DeleteFrame(f);
    } else {
        f->dirty = 0;
        f->origin = kOriginNew;
        PageHeapInit(f->memory, store.usable);
        f->largestFree = store.usable;
    }
}

// The frames looked at, from the head of the list, for room for a new block. The list once
// held a dozen frames; on a machine with gigabytes it holds thousands, and walking all of them
// for every block made loading a large file quadratic. Pages that get room back by a free move
// to the head (see VmFree), so their room is still found.
constexpr int kFrameSearch = 64;

// Finds a frame for a new block; null when the frame that had to be emptied could not be
// written out.
PageFrame* FrameForAlloc(std::uint32_t size, std::uint8_t tag)
{
    int looked = 0;
    for (PageFrame* f = store.head; f && looked < kFrameSearch; f = f->next, ++looked)
        if (f->page != 0 && store.pages[f->page].tag == tag && f->largestFree >= size)
            return f;

    // The walk for an empty frame leaves out the tail, so an empty tail alone is no reason to
    // walk.
    PageFrame* f = nullptr;
    const int emptyTail = store.tail && store.tail->page == 0 ? 1 : 0;
    for (PageFrame* g = store.emptyFrames > emptyTail ? store.head : nullptr; g && g != store.tail;
         g = g->next)
        if (g->page == 0) {
            f = g;
            break;
        }
    if (!f && MemoryRuleAllows())
        f = NewFrame();
    if (!f)
        f = LeastRecentlyUsedUnlocked();
    if (!f)
        f = NewFrame();
    if (!f)
        VmFatal(kVmNoFrameForAlloc);
    if (f->page != 0 && !Evict(f))
        return nullptr;

    int best = 0;
    std::uint16_t& bound = store.storedFreeBound[tag];
    if (bound >= size) {
        for (int page = 1; page <= store.highWater; ++page) {
            const PageEntry& e = store.pages[page];
            if (e.state == kStored && e.tag == tag &&
                (best == 0 || e.largestFree > store.pages[best].largestFree))
                best = page;
        }
        bound = best == 0 ? 0 : store.pages[best].largestFree;
    }
    if (best != 0 && store.pages[best].largestFree >= size) {
        const std::uint16_t expected = store.pages[best].largestFree;
        if (!ReadInto(f, best))
            VmFatal(kVmAllocReadFailed);
        if (f->largestFree != expected)
            VmFatal(kVmPageDisagrees);
        return f;
    }
    // Pages above the high-water mark are all vacant.
    int page = store.lowestVacant;
    while (page <= store.highWater && store.pages[page].state != kVacant)
        ++page;
    if (page > store.pageCount)
        VmFatal(kVmNoPageEntry);
    GrowTable(page);
    store.lowestVacant = page + 1;
    PageEntry& e = store.pages[page];
    e = PageEntry{kResident, 0, store.usable, tag};
    --store.vacantPages;
    PageHeapInit(f->memory, store.usable);
    f->page = static_cast<std::uint16_t>(page);
    --store.emptyFrames;
    f->origin = kOriginNew;
    f->dirty = 1;
    f->largestFree = store.usable;
    store.holder[page] = f;
    store.highWater = std::max(store.highWater, page);
    return f;
}

void* Pointer(PageFrame* f, const VmHandle& h)
{
    return f->memory + kPageDataStart + h.offset;
}

bool AnyLocked()
{
    for (PageFrame* f = store.head; f; f = f->next)
        if (f->lockCount != 0)
            return true;
    return false;
}

} // namespace

void VmInit(const VmConfig& config)
{
    static bool registered = false;
    if (store.initialised)
        VmShutdown();
    const std::uint64_t measured =
        config.heapBytes != 0 ? config.heapBytes : platform::Memory().AvailableBytes();
    store.startFree = std::min(measured, kHeapCeiling);
    store.taken = 0;
    store.frameBytes = std::clamp(config.frameBytes & ~std::uint32_t(7), kVmSmallestFrame,
                                  std::uint32_t(kFrameBytes));
    store.usable = PageUsable(store.frameBytes);
    store.frameMemory.Reset(store.frameBytes);
    store.pageCount = std::clamp(config.pages, 1, kVmPages);
    store.pages.clear();
    store.holder.clear();
    store.slotPage.clear();
    GrowTable(std::min(store.pageCount, 64));
    store.highWater = 0;
    store.lowestVacant = 1;
    store.storedFreeBound.fill(0);
    store.vacantPages = store.pageCount;
    store.swap.Reset(config.swapDirectory, store.pageCount, store.frameBytes);
    store.framesAreDynamic = false;
    for (int i = 0; i < config.frames; ++i)
        if (!NewFrame()) {
            platform::Messages().ShowFatalBox("ERROR", "Run-time error 2591");
            platform::Messages().Halt(1);
        }
    store.framesAreDynamic = true;
    store.initialised = true;
    if (!registered) {
        registered = true;
        std::atexit(VmShutdown);
    }
}

void VmRemoveSwapFile()
{
    store.swap.CloseAndDelete();
}

void VmShutdown()
{
    if (!store.initialised)
        return;
    store.swap.CloseAndDelete();
    while (store.head)
        DeleteFrame(store.head);
    store.pages.clear();
    store.holder.clear();
    store.slotPage.clear();
    store.frames = 0;
    store.dynamicFrames = 0;
    store.emptyFrames = 0;
    store.highWater = 0;
    store.initialised = false;
}

void* VmAlloc(VmHandle& handle, std::uint32_t size, std::uint8_t tag)
{
    const std::uint32_t rounded = RoundBlock(std::max<std::uint32_t>(size, 1));
    if (rounded > store.usable)
        VmFatal(kVmHeapAllocFailed);
    PageFrame* f = FrameForAlloc(rounded, tag);
    if (!f) {
        VmClearHandle(handle);
        return nullptr;
    }
    const int offset = PageHeapAlloc(f->memory, rounded, store.usable);
    if (offset < 0)
        VmFatal(kVmHeapAllocFailed);
    handle.page = f->page;
    handle.offset = static_cast<std::int16_t>(offset);
    handle.size = static_cast<std::uint16_t>(rounded);
    ++f->lockCount;
    MarkDirty(f);
    f->largestFree = PageHeapLargestFree(f->memory);
    store.pages[f->page].largestFree = f->largestFree;
    return Pointer(f, handle);
}

void* VmAllocBeside(VmHandle& handle, std::uint32_t size, const VmHandle& beside)
{
    const std::uint32_t rounded = RoundBlock(std::max<std::uint32_t>(size, 1));
    PageFrame* f = InTable(beside.page) ? store.holder[beside.page] : nullptr;
    if (!f || f->lockCount == 0)
        VmFatal(kVmUnlockNotLocked);
    const int offset =
        f->largestFree >= rounded ? PageHeapAlloc(f->memory, rounded, store.usable) : -1;
    if (offset < 0) {
        VmClearHandle(handle);
        return nullptr;
    }
    handle.page = f->page;
    handle.offset = static_cast<std::int16_t>(offset);
    handle.size = static_cast<std::uint16_t>(rounded);
    MarkDirty(f);
    f->largestFree = PageHeapLargestFree(f->memory);
    store.pages[f->page].largestFree = f->largestFree;
    return Pointer(f, handle);
}

void VmFreeMany(VmHandle* handles, int count)
{
    if (count <= 0)
        return;
    const int page = handles[0].page;
    if (page == 0)
        VmFatal(kVmFreeNilPage);
    PageFrame* f = MakeResident(page, kVmFreeReadFailed);
    constexpr int kBatch = 256;
    int offsets[kBatch];
    std::uint32_t sizes[kBatch];
    for (int done = 0; done < count;) {
        const int n = std::min(count - done, kBatch);
        for (int i = 0; i < n; ++i) {
            const VmHandle& h = handles[done + i];
            if (h.page != page)
                VmFatal(kVmFreeNilPage);
            if (h.offset == -1)
                VmFatal(kVmFreeNilOffset);
            offsets[i] = h.offset;
            sizes[i] = h.size;
        }
        PageHeapReleaseMany(f->memory, offsets, sizes, n, store.usable);
        done += n;
    }
    MarkDirty(f);
    f->largestFree = PageHeapLargestFree(f->memory);
    if (f->largestFree == store.usable && f->lockCount == 0) {
        ReleasePage(f);
    } else {
        store.pages[f->page].largestFree = f->largestFree;
        if (f->lockCount == 0 && f != store.head) {
            Unlink(f);
            LinkAtHead(f);
        }
    }
    for (int i = 0; i < count; ++i)
        VmClearHandle(handles[i]);
}

void VmFree(VmHandle& handle)
{
    VmFreeMany(&handle, 1);
}

const void* VmLock(const VmHandle& handle)
{
    if (handle.page == 0 || handle.offset == -1)
        return nullptr;
    PageFrame* f = MakeResident(handle.page, kVmLockReadFailed);
    ++f->lockCount;
    return Pointer(f, handle);
}

void* VmLockForWrite(const VmHandle& handle)
{
    if (handle.page == 0 || handle.offset == -1)
        return nullptr;
    PageFrame* f = MakeResident(handle.page, kVmLockReadFailed);
    ++f->lockCount;
    MarkDirty(f);
    return Pointer(f, handle);
}

void VmUnlock(const VmHandle& handle)
{
    PageFrame* f = InTable(handle.page) ? store.holder[handle.page] : nullptr;
    if (!f)
        VmFatal(kVmUnlockNotResident);
    if (f->lockCount == 0)
        VmFatal(kVmUnlockNotLocked);
    if (--f->lockCount == 0 && f != store.head) {
        Unlink(f);
        LinkAtHead(f);
    }
    if (store.swap.releasedSinceCheck >= 10)
        VmCompact(50);
}

void VmCompact(int threshold)
{
    if (!store.initialised || AnyLocked())
        return;
    if (threshold < 100) {
        if (threshold <= 0)
            threshold = 15;
        store.swap.releasedSinceCheck = 0;
        if (!store.swap.IsOpen())
            return;
        const int free = store.swap.FreeBelowHighWater();
        const int share = free == 0 ? 0 : 100 / (store.swap.HighWater() / free);
        if (share < threshold)
            return;
    }
    const int top = store.swap.HighWater();
    const int bottom = std::max(1, top - store.swap.FreeBelowHighWater());
    for (int slot = top; slot >= bottom; --slot) {
        // A resident page that still has its copy here counts as stored here too.
        const int page = store.slotPage[slot];
        if (page != 0)
            MarkDirty(MakeResident(page, kVmLockReadFailed));
    }
    store.swap.releasedSinceCheck = 0;
}

void VmSetMemoryPercentage(int percent)
{
    store.share = std::clamp(percent, 1, 90);
}

int VmMemoryPercentage()
{
    return store.share;
}

std::uint64_t VmFreeHeap()
{
    return store.startFree > store.taken ? store.startFree - store.taken : 0;
}

std::uint16_t VmPageUsable()
{
    return store.usable;
}

int VmVacantPages()
{
    return store.vacantPages;
}

VmStatistics VmStats()
{
    VmStatistics s;
    s.frames = store.frames;
    s.dynamicFrames = store.dynamicFrames;
    for (PageFrame* f = store.head; f; f = f->next)
        if (f->page != 0)
            ++s.residentPages;
    s.pageHighWater = store.highWater;
    s.swapHighWater = store.swap.HighWater();
    s.swapUsedSlots = store.swap.UsedSlots();
    s.swapWrites = store.swap.writes;
    s.swapReads = store.swap.reads;
    s.swapOpen = store.swap.IsOpen();
    s.swapName = store.swap.Name();
    s.releasedSinceCheck = store.swap.releasedSinceCheck;
    return s;
}

int VmPageState(int page)
{
    return InTable(page) ? store.pages[page].state : 0;
}

int VmPageSlot(int page)
{
    return InTable(page) ? store.pages[page].slot : 0;
}

int VmPageTag(int page)
{
    return InTable(page) ? store.pages[page].tag : 0;
}

} // namespace kov::text
