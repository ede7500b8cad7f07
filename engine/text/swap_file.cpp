// Swap-file creation, record I/O, slot bookkeeping and truncation from the top.
#include "engine/text/swap_file.h"

#include "common/file_system.h"
#include "common/paths.h"
#include "engine/text/page_heap.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace kov::text {
namespace {

// Paths here are not cut at the old 128-character limit: temporary directories on current
// systems are often deeper than that.
constexpr std::size_t kSwapPathMaximum = 1024;

// The system's temporary directory, empty when it has none.
std::string TemporaryDirectory()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::temp_directory_path(error);
    return error ? std::string() : path.string();
}

} // namespace

std::int64_t SwapFile::RecordOffset(int slot) const
{
    return static_cast<std::int64_t>(slot - 1) * recordBytes_;
}

void SwapFile::Reset(std::string directory, int capacity, std::uint32_t recordBytes)
{
    CloseAndDelete();
    directory_ = std::move(directory);
    capacity_ = capacity;
    recordBytes_ = recordBytes;
    slotMap_.clear();
    lowestFree_ = 1;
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
    // Without a swap directory the file goes where the system keeps temporary files, not into
    // whatever directory the editor was started in.
    const bool temporary = directory_.empty();
    std::string directory = temporary ? TemporaryDirectory() : directory_;
    if (!directory.empty() && !IsPathSeparator(directory.back()) &&
        !(kPathHasDrives && directory.back() == ':'))
        directory += kPathSeparator;
    // A uniquely named file in the swap directory; a network directory (two separators in a
    // row), or one where no file can be made, falls back to the fixed name in the current one
    // (in the temporary directory when no swap directory was given).
    std::string name;
    if (DirectoryUsable(directory, name) != 0 || name.empty())
        name =
            PathExpand(temporary ? directory + "~~KOSWAP.TMP" : "~~KOSWAP.TMP", kSwapPathMaximum);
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
    for (int slot = lowestFree_; slot <= capacity_; ++slot)
        if (!Used(slot))
            return slot;
    return 0;
}

bool SwapFile::Write(int slot, const std::uint8_t* record)
{
    // Record offsets are 32-bit in the file unit.
    if (slot < 1 || slot > capacity_ || RecordOffset(slot) > std::int64_t{INT32_MAX} - recordBytes_)
        return false;
    if (!open_ && !Create())
        return false;
    std::uint32_t written = 0;
    if (DosSeek(handle_, kSeekBegin, static_cast<std::int32_t>(RecordOffset(slot))) != 0 ||
        DosWrite(handle_, record, recordBytes_, written) != 0 || written != recordBytes_)
        return false;
    ++writes;
    if (slot > highWater_)
        highWater_ = slot;
    if (static_cast<std::size_t>(slot) >= slotMap_.size())
        slotMap_.resize(std::clamp<std::size_t>(2 * slotMap_.size(),
                                                static_cast<std::size_t>(slot) + 1,
                                                static_cast<std::size_t>(capacity_) + 1),
                        0);
    if (slotMap_[slot] == 0)
        ++used_;
    slotMap_[slot] = 1;
    while (Used(lowestFree_))
        ++lowestFree_;
    return true;
}

bool SwapFile::Read(int slot, std::uint8_t* record)
{
    if (!open_ || slot < 1 || slot > capacity_ || !Used(slot))
        return false;
    std::uint32_t got = 0;
    if (DosSeek(handle_, kSeekBegin, static_cast<std::int32_t>(RecordOffset(slot))) != 0 ||
        DosRead(handle_, record, recordBytes_, got) != 0 || got != recordBytes_)
        return false;
    ++reads;
    return true;
}

void SwapFile::Release(int slot)
{
    if (slot < 1 || slot > capacity_ || !Used(slot))
        return;
    slotMap_[slot] = 0;
    --used_;
    ++releasedSinceCheck;
    lowestFree_ = std::min(lowestFree_, slot);
    if (slot < highWater_)
        return;
    while (highWater_ > 0 && !Used(highWater_))
        --highWater_;
    // The file keeps high water + 1 records. A failed truncation only costs disk space.
    std::error_code error;
    const auto keep = static_cast<std::uintmax_t>(highWater_ + 1) * recordBytes_;
    if (std::filesystem::file_size(name_, error) > keep && !error)
        std::filesystem::resize_file(name_, keep, error);
}

} // namespace kov::text
