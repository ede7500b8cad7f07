// Tests of the in-page heap, the virtual memory's frames and pages, and the swap file.
#include "engine/text/page_heap.h"
#include "engine/text/vm.h"

#include "common/buffered_file.h"
#include "test_support.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kov::text {
namespace {

using testing::TextStoreTest;

// One page's memory, for driving the heap directly.
struct Page
{
    alignas(8) std::uint8_t bytes[kFrameBytes] = {};
    Page() { PageHeapInit(bytes); }
    std::uint16_t Largest() const { return PageHeapLargestFree(bytes); }
};

TEST(PageHeap, SizesRoundToEightAndAnEmptyPageHoldsOneLargeBlock)
{
    Page p;
    EXPECT_EQ(p.Largest(), 32756);
    EXPECT_EQ(PageHeapAlloc(p.bytes, 1), 0);
    EXPECT_EQ(PageHeapAlloc(p.bytes, 9), 8);
    EXPECT_EQ(p.Largest(), 32756 - 24);

    Page q;
    EXPECT_EQ(PageHeapAlloc(q.bytes, 32753), -1);
    EXPECT_EQ(PageHeapAlloc(q.bytes, 32752), 0);
    EXPECT_EQ(q.Largest(), 4);
    EXPECT_EQ(PageHeapAlloc(q.bytes, 8), -1);
    PageHeapRelease(q.bytes, 0, 32752);
    EXPECT_EQ(q.Largest(), 32756);
}

TEST(PageHeap, ExactFitUnlinksTheBlockAndLeavesNeighboursAlone)
{
    // The data area is not a multiple of 8, so the block at the top of the page always keeps
    // at least 4 bytes; a full page has exactly those left.
    Page p;
    const int a = PageHeapAlloc(p.bytes, 16000);
    const int b = PageHeapAlloc(p.bytes, 800);
    const int c = PageHeapAlloc(p.bytes, 32752 - 16800);
    ASSERT_EQ(p.Largest(), 4);
    std::memset(p.bytes + kPageDataStart + c, 0x5A, 32752 - 16800);
    PageHeapRelease(p.bytes, b, 800);
    EXPECT_EQ(p.Largest(), 800);
    ASSERT_EQ(PageHeapAlloc(p.bytes, 800), b);
    EXPECT_EQ(p.Largest(), 4);
    for (int i = 0; i < 32752 - 16800; ++i)
        ASSERT_EQ(p.bytes[kPageDataStart + c + i], 0x5A) << i;
    // Releasing everything, in an order that merges on both sides, leaves one empty heap.
    PageHeapRelease(p.bytes, a, 16000);
    PageHeapRelease(p.bytes, c, 32752 - 16800);
    EXPECT_EQ(p.Largest(), 16000);
    PageHeapRelease(p.bytes, b, 800);
    EXPECT_EQ(p.Largest(), 32756);
}

TEST(PageHeap, ReleaseMergesInAnyOrder)
{
    const int orders[][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}, {2, 0, 3, 1}};
    for (const auto& order : orders) {
        Page p;
        int offsets[4];
        for (int i = 0; i < 4; ++i)
            offsets[i] = PageHeapAlloc(p.bytes, 1000);
        for (int i : order)
            PageHeapRelease(p.bytes, offsets[i], 1000);
        EXPECT_EQ(p.Largest(), 32756);
        EXPECT_EQ(PageHeapAlloc(p.bytes, 32752), 0);
    }
}

TEST(PageHeapDeathTest, FreeListOutOfOrderIsFatal279)
{
    Page p;
    PageHeapAlloc(p.bytes, 64);
    PageHeapAlloc(p.bytes, 64);
    PageHeapAlloc(p.bytes, 64);
    PageHeapRelease(p.bytes, 64, 64); // list: 64 -> 192
    // Point the block at 192 back to 64.
    const std::uint16_t back = 64;
    std::memcpy(p.bytes + kPageDataStart + 64 + 2, &back, 2);
    std::memcpy(p.bytes + kPageDataStart + 192 + 2, &back, 2);
    EXPECT_EXIT(PageHeapAlloc(p.bytes, 8), ::testing::ExitedWithCode(1), "ERROR # 279");
}

class VmTest : public TextStoreTest
{
protected:
    // Allocates a block filled with a pattern derived from key.
    VmHandle Make(std::uint32_t size, int key, std::uint8_t tag = kTagText)
    {
        VmHandle h;
        auto* p = static_cast<std::uint8_t*>(VmAlloc(h, size, tag));
        EXPECT_NE(p, nullptr);
        for (std::uint32_t i = 0; i < size; ++i)
            p[i] = static_cast<std::uint8_t>(key * 31 + i);
        VmUnlock(h);
        return h;
    }
    bool Check(const VmHandle& h, std::uint32_t size, int key)
    {
        const auto* p = static_cast<const std::uint8_t*>(VmLock(h));
        bool ok = p != nullptr;
        for (std::uint32_t i = 0; ok && i < size; ++i)
            ok = p[i] == static_cast<std::uint8_t>(key * 31 + i);
        VmUnlock(h);
        return ok;
    }
    // Fills count pages and reads them all twice, so that every page has a copy in the swap
    // file and the resident ones are unchanged: later evictions then write nothing.
    std::vector<VmHandle> SettledPages(int count)
    {
        std::vector<VmHandle> handles = FillPages(count);
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < count; ++i)
                EXPECT_TRUE(Check(handles[i], 20000, i));
        return handles;
    }
    // One page-filling block per page, for count pages.
    std::vector<VmHandle> FillPages(int count)
    {
        std::vector<VmHandle> handles;
        for (int i = 0; i < count; ++i)
            handles.push_back(Make(20000, i));
        return handles;
    }
};

TEST_F(VmTest, BlocksSurviveSwappingOut)
{
    std::vector<VmHandle> handles = FillPages(40);
    const VmStatistics s = VmStats();
    EXPECT_EQ(s.frames, 10);
    EXPECT_TRUE(s.swapOpen);
    EXPECT_GE(s.swapWrites, 30u);
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(Check(handles[i], 20000, i)) << i;
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(handles[i].size, 20000u);
        EXPECT_EQ(handles[i].page, i + 1);
    }
}

TEST_F(VmTest, TagsNeverSharePages)
{
    VmHandle text = Make(100, 1, kTagText);
    VmHandle undo = Make(100, 2, kTagUndo);
    EXPECT_NE(text.page, undo.page);
    EXPECT_EQ(VmPageTag(undo.page), kTagUndo);
    VmHandle text2 = Make(100, 3, kTagText);
    EXPECT_EQ(text2.page, text.page);
}

TEST_F(VmTest, EmptiedPageBecomesVacantAndItsDynamicFrameGoes)
{
    VmShutdown();
    StartVm(std::uint64_t(4) << 20); // room for a few dynamic frames
    std::vector<VmHandle> handles = FillPages(12);
    VmStatistics s = VmStats();
    // A free frame is looked for everywhere but at the tail of the list, so nine permanent
    // frames take pages before dynamic ones are made.
    ASSERT_EQ(s.dynamicFrames, 3);
    ASSERT_EQ(s.swapWrites, 0u);
    // The newest pages sit in the dynamic frames.
    const int page = handles[11].page;
    VmFree(handles[11]);
    EXPECT_TRUE(VmIsNil(handles[11]));
    EXPECT_EQ(VmPageState(page), 0);
    EXPECT_EQ(VmStats().dynamicFrames, 2);
    EXPECT_EQ(VmStats().pageHighWater, 11);

    // A permanent frame stays in the list holding no page.
    const int first = handles[0].page;
    VmFree(handles[0]);
    EXPECT_EQ(VmPageState(first), 0);
    s = VmStats();
    EXPECT_EQ(s.frames, 12);
    EXPECT_EQ(s.residentPages, 10);
}

TEST_F(VmTest, MemoryRuleFollowsTheShare)
{
    VmShutdown();
    StartVm(std::uint64_t(4) << 20);
    VmSetMemoryPercentage(200);
    EXPECT_EQ(VmMemoryPercentage(), 90);
    FillPages(120);
    // 90 percent of 4 MiB is 115 frames' worth; the permanent ten count against it.
    EXPECT_EQ(VmStats().frames, 115);
    VmSetMemoryPercentage(0);
    EXPECT_EQ(VmMemoryPercentage(), 1);
}

TEST_F(VmTest, LockingNilHandleGivesNull)
{
    VmHandle nil;
    EXPECT_EQ(VmLock(nil), nullptr);
    EXPECT_EQ(VmLockForWrite(nil), nullptr);
}

TEST_F(VmTest, UnchangedPageIsNotWrittenAgain)
{
    std::vector<VmHandle> handles = FillPages(30);
    // Read everything twice: the first pass may write pages that were still dirty, the second
    // only reads.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(Check(handles[i], 20000, i));
    const std::uint64_t writes = VmStats().swapWrites;
    const std::uint64_t reads = VmStats().swapReads;
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(Check(handles[i], 20000, i));
    EXPECT_EQ(VmStats().swapWrites, writes);
    EXPECT_GT(VmStats().swapReads, reads);

    // A write lock makes the page dirty again: it is written once more.
    void* p = VmLockForWrite(handles[0]);
    ASSERT_NE(p, nullptr);
    VmUnlock(handles[0]);
    for (int i = 1; i < 30; ++i)
        ASSERT_TRUE(Check(handles[i], 20000, i));
    EXPECT_EQ(VmStats().swapWrites, writes + 1);
}

TEST_F(VmTest, ReleasingTheTopSlotTruncatesTheSwapFile)
{
    std::vector<VmHandle> handles = SettledPages(20);
    const VmStatistics s = VmStats();
    const int top = s.swapHighWater;
    const auto size = std::filesystem::file_size(s.swapName);
    ASSERT_GE(size, static_cast<std::uintmax_t>(top) * kFrameBytes);
    int topIndex = -1, lowIndex = -1;
    for (int i = 0; i < 20; ++i) {
        if (VmPageSlot(handles[i].page) == top)
            topIndex = i;
        if (VmPageSlot(handles[i].page) == 1)
            lowIndex = i;
    }
    ASSERT_GE(topIndex, 0);
    ASSERT_GE(lowIndex, 0);

    // Giving up a lower slot leaves the file as it is.
    VmFree(handles[lowIndex]);
    EXPECT_EQ(std::filesystem::file_size(s.swapName), size);
    EXPECT_EQ(VmStats().swapHighWater, top);
    // Giving up the topmost one shrinks it to high water + 1 records.
    VmFree(handles[topIndex]);
    const int lowered = VmStats().swapHighWater;
    EXPECT_LT(lowered, top);
    EXPECT_EQ(std::filesystem::file_size(s.swapName),
              static_cast<std::uintmax_t>(lowered + 1) * kFrameBytes);
    for (int i = 0; i < 20; ++i) {
        if (i != topIndex && i != lowIndex) {
            EXPECT_TRUE(Check(handles[i], 20000, i)) << i;
        }
    }
}

TEST_F(VmTest, CompactionCheckRunsAfterTenReleasesUnlessALockIsHeld)
{
    std::vector<VmHandle> handles = SettledPages(30);
    // Making stored pages dirty gives up their slots, one release each.
    std::vector<int> stored;
    for (int i = 0; i < 30; ++i)
        if (VmPageState(handles[i].page) == 2)
            stored.push_back(i);
    ASSERT_GE(stored.size(), 11u);
    ASSERT_EQ(VmStats().releasedSinceCheck, 0);
    for (int k = 0; k < 9; ++k) {
        void* p = VmLockForWrite(handles[stored[k]]);
        ASSERT_NE(p, nullptr);
        VmUnlock(handles[stored[k]]);
    }
    ASSERT_EQ(VmStats().releasedSinceCheck, 9);
    VmHandle held = handles[stored[10]];
    ASSERT_NE(VmLock(held), nullptr);
    void* p = VmLockForWrite(handles[stored[9]]);
    ASSERT_NE(p, nullptr);
    VmUnlock(handles[stored[9]]);
    // With a lock held the check does nothing.
    EXPECT_GE(VmStats().releasedSinceCheck, 10);
    VmUnlock(held);
    // The next unlock without locks ran it and started the count again.
    EXPECT_EQ(VmStats().releasedSinceCheck, 0);
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(Check(handles[i], 20000, i)) << i;
}

TEST_F(VmTest, CompactionMovesPagesFromTheTopIntoHoles)
{
    std::vector<VmHandle> handles = SettledPages(24);
    const int before = VmStats().swapHighWater;
    // Free the pages in the six lowest slots: holes at the bottom of the file.
    std::vector<bool> freed(24, false);
    for (int slot = 1; slot <= 6; ++slot)
        for (int i = 0; i < 24; ++i)
            if (!freed[i] && VmPageSlot(handles[i].page) == slot) {
                VmFree(handles[i]);
                freed[i] = true;
            }
    ASSERT_EQ(VmStats().swapHighWater, before);
    VmCompact(100);
    EXPECT_LT(VmStats().swapHighWater, before);
    for (int i = 0; i < 24; ++i) {
        if (!freed[i]) {
            EXPECT_TRUE(Check(handles[i], 20000, i)) << i;
        }
    }
}

TEST_F(VmTest, NetworkSwapDirectoryFallsBackToTheFixedName)
{
    VmShutdown();
    VmConfig config;
    config.heapBytes = kSmallHeap;
#ifdef _WIN32
    config.swapDirectory = "\\\\server\\share";
#else
    config.swapDirectory = "//server/share";
#endif
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(scratch.Path());
    VmInit(config);
    FillPages(12);
    const VmStatistics s = VmStats();
    EXPECT_TRUE(s.swapOpen);
    EXPECT_EQ(std::filesystem::path(s.swapName).filename().string(), "~~KOSWAP.TMP");
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(s.swapName).parent_path(),
                                            scratch.Path()));
    VmShutdown();
    EXPECT_FALSE(std::filesystem::exists(scratch.File("~~KOSWAP.TMP")));
    std::filesystem::current_path(old);
}

TEST_F(VmTest, SwapFileGetsAUniqueNameInTheSwapDirectory)
{
    FillPages(11);
    const std::string name = VmStats().swapName;
    EXPECT_TRUE(
        std::filesystem::equivalent(std::filesystem::path(name).parent_path(), scratch.Path()));
    EXPECT_NE(std::filesystem::path(name).filename().string(), "~~KOSWAP.TMP");
    VmShutdown();
    EXPECT_FALSE(std::filesystem::exists(name));
}

// A directory's path in a form two names of the same directory share: resolved, without a
// trailing separator and, on Windows, in one case. The Windows runtime cannot compare
// directories by their identity (std::filesystem::equivalent answers false for equal ones).
std::string ComparablePath(const std::filesystem::path& directory)
{
    std::string text = std::filesystem::weakly_canonical(directory).generic_string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
#ifdef _WIN32
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
#endif
    return text;
}

TEST_F(VmTest, WithoutASwapDirectoryTheSwapFileGoesToTheTemporaryDirectory)
{
    VmShutdown();
    VmConfig config;
    config.heapBytes = kSmallHeap;
    // Not the directory the editor was started in.
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(scratch.Path());
    VmInit(config);
    FillPages(12);
    const std::string name = VmStats().swapName;
    std::filesystem::current_path(old);
    ASSERT_TRUE(VmStats().swapOpen);
    EXPECT_EQ(ComparablePath(std::filesystem::path(name).parent_path()),
              ComparablePath(std::filesystem::temp_directory_path()))
        << name;
    VmShutdown();
    EXPECT_FALSE(std::filesystem::exists(name));
}

TEST_F(VmTest, FailedEvictionDuringAllocationReturnsNull)
{
    std::vector<VmHandle> handles = FillPages(10);
    DosFaultScope faults([](DosOperation op, DosHandle, std::uint32_t&) {
        return op == DosOperation::Write ? kDosWriteFault : 0;
    });
    VmHandle h;
    EXPECT_EQ(VmAlloc(h, 20000, kTagText), nullptr);
    EXPECT_TRUE(VmIsNil(h));
    DosClearFaults();
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(Check(handles[i], 20000, i));
    EXPECT_NE(VmAlloc(h, 20000, kTagText), nullptr);
    VmUnlock(h);
}

TEST_F(VmTest, RandomBlocksKeepTheirContents)
{
    std::mt19937 random(7);
    std::map<int, std::pair<VmHandle, std::uint32_t>> live;
    for (int step = 0; step < 4000; ++step) {
        if (live.empty() || random() % 3 != 0) {
            const std::uint32_t size = 1 + random() % (random() % 8 == 0 ? 6000 : 300);
            live[step] = {Make(size, step, random() % 4 == 0 ? kTagUndo : kTagText), size};
        } else {
            auto it = live.begin();
            std::advance(it, random() % live.size());
            ASSERT_TRUE(Check(it->second.first, it->second.second, it->first));
            VmFree(it->second.first);
            live.erase(it);
        }
    }
    for (auto& [key, block] : live)
        ASSERT_TRUE(Check(block.first, block.second, key)) << key;
    EXPECT_GT(VmStats().swapReads, 0u);
}

using VmDeathTest = VmTest;

TEST_F(VmDeathTest, FatalErrorsShowTheirCode)
{
    VmHandle h;
    EXPECT_EXIT((void)VmAlloc(h, 32757, kTagText), ::testing::ExitedWithCode(1),
                "VIRTUAL MEMORY ERROR: ERROR #2005.  Virtual Memory Heap Error.");
    VmHandle nil;
    EXPECT_EXIT(VmUnlock(nil), ::testing::ExitedWithCode(1), "ERROR #2011");
    EXPECT_EXIT(VmFree(nil), ::testing::ExitedWithCode(1), "ERROR #2006");
    VmHandle block = Make(10, 1);
    EXPECT_EXIT(VmUnlock(block), ::testing::ExitedWithCode(1), "ERROR #2012");
    VmHandle noOffset = block;
    noOffset.offset = -1;
    EXPECT_EXIT(VmFree(noOffset), ::testing::ExitedWithCode(1), "ERROR # 275");
}

} // namespace
} // namespace kov::text

namespace kov::text {
namespace {

// A fatal stop that ends the process at once, as a host without exit actions does.
class AbruptMessages final : public platform::MessageService
{
public:
    void Beep() override {}
    void ShowFatalBox(std::string_view, std::string_view text) override
    {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
    void ShowWarning(std::string_view, std::string_view) override {}
    void ShowStatus(std::string_view) override {}
    [[noreturn]] void Halt(int exitCode) override { std::_Exit(exitCode); }
};

// A fatal stop takes the swap file with it even when the process ends without its exit
// actions: a page table too small for the blocks asked for ends in 2003 after pages went to
// the swap file.
TEST_F(VmDeathTest, AFatalStopRemovesTheSwapFile)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    VmShutdown();
    StartVm(kSmallHeap, kVmStartFrames, 40);
    auto swapFiles = [this] {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.Path()))
            n += entry.is_regular_file() ? 1 : 0;
        return n;
    };
    EXPECT_EXIT(
        {
            AbruptMessages abrupt;
            platform::Install({&abrupt, nullptr, nullptr, nullptr, nullptr});
            for (int i = 0;; ++i) {
                VmHandle h;
                if (VmAlloc(h, 30000, kTagText))
                    VmUnlock(h);
                if (i == 20 && swapFiles() == 0)
                    std::exit(3); // no swap file to remove: the test would prove nothing
            }
        },
        ::testing::ExitedWithCode(1), "ERROR #2003");
    EXPECT_EQ(swapFiles(), 0);
}

} // namespace
} // namespace kov::text
