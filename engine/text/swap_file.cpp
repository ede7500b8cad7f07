// Swap-file creation, record I/O, slot bookkeeping and truncation from the top.
#include "engine/text/swap_file.h"

#include "common/file_system.h"
#include "common/paths.h"
#include "engine/text/page_heap.h"

#include <filesystem>
#include <system_error>

namespace kov::text {
namespace {

// Paths here are not cut at the old 128-character limit: temporary directories on current
// systems are often deeper than that.
constexpr std::size_t kSwapPathMaximum = 1024;

std::int32_t RecordOffset(int slot)
{
    return static_cast<std::int32_t>(slot - 1) * kFrameBytes;
}

} // namespace

void SwapFile::Reset(std::string directory, int capacity)
{
    CloseAndDelete();
    directory_ = std::move(directory);
    capacity_ = capacity;
    slotMap_.assign(static_cast<std::size_t>(capacity) + 1, 0);
    highWater_ = 0;
    used_ = 0;
    releasedSinceCheck = 0;
    writes = 0;
    reads = 0;
}

void SwapFile::CloseAndDelete()
{
    if (!open_)
        return;
    (void)DosClose(handle_);
    (void)FileDelete(name_);
    handle_ = kNoHandle;
    open_ = false;
}

bool SwapFile::Create()
{
    std::string directory = directory_;
    if (!directory.empty() && !IsPathSeparator(directory.back()) &&
        !(kPathHasDrives && directory.back() == ':'))
        directory += kPathSeparator;
    // A uniquely named file in the swap directory; a network directory (two separators in a
    // row), or one where no file can be made, falls back to the fixed name in the current one.
    std::string name;
    if (DirectoryUsable(directory, name) != 0 || name.empty())
        name = PathExpand("~~KOSWAP.TMP", kSwapPathMaximum);
    DosHandle handle = kNoHandle;
    if (DosCreate(name, handle) != 0)
        return false;
    name_ = name;
    handle_ = handle;
    open_ = true;
    return true;
}

int SwapFile::LowestFreeSlot() const
{
    for (int slot = 1; slot <= capacity_; ++slot)
        if (slotMap_[slot] == 0)
            return slot;
    return 0;
}

bool SwapFile::Write(int slot, const std::uint8_t* record)
{
    if (slot < 1 || slot > capacity_)
        return false;
    if (!open_ && !Create())
        return false;
    std::uint32_t written = 0;
    if (DosSeek(handle_, kSeekBegin, RecordOffset(slot)) != 0 ||
        DosWrite(handle_, record, kFrameBytes, written) != 0 || written != kFrameBytes)
        return false;
    ++writes;
    if (slot > highWater_)
        highWater_ = slot;
    if (slotMap_[slot] == 0)
        ++used_;
    slotMap_[slot] = 1;
    return true;
}

bool SwapFile::Read(int slot, std::uint8_t* record)
{
    if (!open_ || slot < 1 || slot > capacity_ || slotMap_[slot] == 0)
        return false;
    std::uint32_t got = 0;
    if (DosSeek(handle_, kSeekBegin, RecordOffset(slot)) != 0 ||
        DosRead(handle_, record, kFrameBytes, got) != 0 || got != kFrameBytes)
        return false;
    ++reads;
    return true;
}

void SwapFile::Release(int slot)
{
    if (slot < 1 || slot > capacity_ || slotMap_[slot] == 0)
        return;
    slotMap_[slot] = 0;
    --used_;
    ++releasedSinceCheck;
    if (slot < highWater_)
        return;
    while (highWater_ > 0 && slotMap_[highWater_] == 0)
        --highWater_;
    // The file keeps high water + 1 records. A failed truncation only costs disk space.
    std::error_code error;
    const auto keep = static_cast<std::uintmax_t>(highWater_ + 1) * kFrameBytes;
    if (std::filesystem::file_size(name_, error) > keep && !error)
        std::filesystem::resize_file(name_, keep, error);
}

int SwapFile::FreeBelowHighWater() const
{
    int free = 0;
    for (int slot = 1; slot <= highWater_; ++slot)
        if (slotMap_[slot] == 0)
            ++free;
    return free;
}

} // namespace kov::text
