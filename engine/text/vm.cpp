// The virtual memory: page table, frame list in most-recently-used order, the memory rule for
// dynamic frames, eviction to the swap file and compaction.
#include "engine/text/vm.h"

#include "engine/platform/platform.h"
#include "engine/text/page_heap.h"
#include "engine/text/swap_file.h"
#include "engine/text/vm_fatal.h"

#include <algorithm>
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
    std::unique_ptr<std::uint8_t[]> memory;
};

// On a 32-bit process the address space, not the machine, is the limit.
constexpr std::uint64_t kHeapCeiling =
    sizeof(void*) == 4 ? (std::uint64_t(1) << 30) : (std::uint64_t(64) << 30);

struct Store
{
    bool initialised = false;
    std::vector<PageEntry> pages;   // index 0 unused
    std::vector<PageFrame*> holder; // frame holding each page, null when not resident
    std::vector<std::uint16_t> slotPage;
    int pageCount = 0;
    int highWater = 0;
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
};

Store store;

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
    f->memory.reset(new (std::nothrow) std::uint8_t[kFrameBytes]);
    if (!f->memory) {
        delete f;
        return nullptr;
    }
    PageHeapInit(f->memory.get());
    f->dynamic = store.framesAreDynamic ? 1 : 0;
    LinkAtHead(f);
    ++store.frames;
    ++store.emptyFrames;
    if (f->dynamic)
        ++store.dynamicFrames;
    store.taken += kFrameBytes;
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
    store.taken -= kFrameBytes;
    delete f;
}

// The memory rule: a dynamic frame may be made while the free heap stays above the share of the
// start-up free heap that frames may not touch.
bool MemoryRuleAllows()
{
    const int share = std::min(store.share, 90);
    const std::uint64_t reserve =
        kFrameBytes + static_cast<std::uint64_t>(100 - share) * (store.startFree / 100);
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
        if (slot == 0 || !store.swap.Write(slot, f->memory.get()))
            return false;
        e.slot = static_cast<std::uint16_t>(slot);
        e.largestFree = f->largestFree;
        e.state = kStored;
        store.slotPage[slot] = f->page;
    }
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
    if (e.state != kStored || !store.swap.Read(e.slot, f->memory.get()))
        return false;
    e.state = kResident;
    f->page = static_cast<std::uint16_t>(page);
    --store.emptyFrames;
    f->origin = kOriginSwap;
    f->dirty = 0;
    f->largestFree = PageHeapLargestFree(f->memory.get());
    store.holder[page] = f;
    return true;
}

// Makes a page resident for a lock or a free, failing with failCode when it cannot be read.
PageFrame* MakeResident(int page, int failCode)
{
    if (page < 1 || page > store.pageCount)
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
    e = PageEntry{};
    ++store.vacantPages;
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
        PageHeapInit(f->memory.get());
        f->largestFree = kPageUsable;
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
    for (int page = 1; page <= store.highWater; ++page) {
        const PageEntry& e = store.pages[page];
        if (e.state == kStored && e.tag == tag &&
            (best == 0 || e.largestFree > store.pages[best].largestFree))
            best = page;
    }
    if (best != 0 && store.pages[best].largestFree >= size) {
        const std::uint16_t expected = store.pages[best].largestFree;
        if (!ReadInto(f, best))
            VmFatal(kVmAllocReadFailed);
        if (f->largestFree != expected)
            VmFatal(kVmPageDisagrees);
        return f;
    }
    int page = 1;
    while (page <= store.pageCount && store.pages[page].state != kVacant)
        ++page;
    if (page > store.pageCount)
        VmFatal(kVmNoPageEntry);
    PageEntry& e = store.pages[page];
    e = PageEntry{kResident, 0, kPageUsable, tag};
    --store.vacantPages;
    PageHeapInit(f->memory.get());
    f->page = static_cast<std::uint16_t>(page);
    --store.emptyFrames;
    f->origin = kOriginNew;
    f->dirty = 1;
    f->largestFree = kPageUsable;
    store.holder[page] = f;
    store.highWater = std::max(store.highWater, page);
    return f;
}

void* Pointer(PageFrame* f, const VmHandle& h)
{
    return f->memory.get() + kPageDataStart + h.offset;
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
    store.pageCount = config.pages;
    store.pages.assign(static_cast<std::size_t>(config.pages) + 1, PageEntry{});
    store.holder.assign(static_cast<std::size_t>(config.pages) + 1, nullptr);
    store.slotPage.assign(static_cast<std::size_t>(config.pages) + 1, 0);
    store.highWater = 0;
    store.vacantPages = config.pages;
    store.swap.Reset(config.swapDirectory, config.pages);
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
    if (rounded > kPageUsable)
        VmFatal(kVmHeapAllocFailed);
    PageFrame* f = FrameForAlloc(rounded, tag);
    if (!f) {
        VmClearHandle(handle);
        return nullptr;
    }
    const int offset = PageHeapAlloc(f->memory.get(), rounded);
    if (offset < 0)
        VmFatal(kVmHeapAllocFailed);
    handle.page = f->page;
    handle.offset = static_cast<std::int16_t>(offset);
    handle.size = static_cast<std::uint16_t>(rounded);
    ++f->lockCount;
    MarkDirty(f);
    f->largestFree = PageHeapLargestFree(f->memory.get());
    store.pages[f->page].largestFree = f->largestFree;
    return Pointer(f, handle);
}

void VmFree(VmHandle& handle)
{
    if (handle.page == 0)
        VmFatal(kVmFreeNilPage);
    PageFrame* f = MakeResident(handle.page, kVmFreeReadFailed);
    if (handle.offset == -1)
        VmFatal(kVmFreeNilOffset);
    PageHeapRelease(f->memory.get(), handle.offset, handle.size);
    MarkDirty(f);
    f->largestFree = PageHeapLargestFree(f->memory.get());
    if (f->largestFree + 8 == kPageSize && f->lockCount == 0) {
        ReleasePage(f);
    } else {
        store.pages[f->page].largestFree = f->largestFree;
        if (f->lockCount == 0 && f != store.head) {
            Unlink(f);
            LinkAtHead(f);
        }
    }
    VmClearHandle(handle);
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
    PageFrame* f =
        handle.page != 0 && handle.page <= store.pageCount ? store.holder[handle.page] : nullptr;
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
    return page >= 1 && page <= store.pageCount ? store.pages[page].state : 0;
}

int VmPageSlot(int page)
{
    return page >= 1 && page <= store.pageCount ? store.pages[page].slot : 0;
}

int VmPageTag(int page)
{
    return page >= 1 && page <= store.pageCount ? store.pages[page].tag : 0;
}

} // namespace kov::text
