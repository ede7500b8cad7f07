// The swap file of the virtual memory: fixed 32768-byte records in numbered slots.
#pragma once

#include "common/buffered_file.h"
#include "engine/text/page_heap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kov::text {

// One swap file. Slots are 1-based; slot s is record s - 1 of the file. The slot map grows as
// slots are used, up to the capacity.
class SwapFile
{
public:
    // Forgets any previous file and starts with all slots free; records are recordBytes long.
    // An empty directory means the system's temporary directory.
    void Reset(std::string directory, int capacity, std::uint32_t recordBytes = kFrameBytes);
    // Closes and deletes the file when it was created.
    void CloseAndDelete();

    // The lowest free slot, 0 when every slot is used.
    int LowestFreeSlot() const;
    // Writes one record into slot (creating the file first when needed) and marks it used.
    bool Write(int slot, const std::uint8_t* record);
    // Reads the record of slot.
    bool Read(int slot, std::uint8_t* record);
    // Marks slot free; releasing the topmost used slot shrinks the file.
    void Release(int slot);
    // Free slots among 1..high water.
    int FreeBelowHighWater() const { return highWater_ - used_; }

    bool IsOpen() const { return open_; }
    int HighWater() const { return highWater_; }
    int UsedSlots() const { return used_; }
    const std::string& Name() const { return name_; }
    // Releases counted since the last compaction check.
    int releasedSinceCheck = 0;
    std::uint64_t writes = 0;
    std::uint64_t reads = 0;

private:
    bool Create();

    std::string directory_;
    std::string name_;
    std::int64_t RecordOffset(int slot) const;
    bool Used(int slot) const
    {
        return static_cast<std::size_t>(slot) < slotMap_.size() && slotMap_[slot] != 0;
    }

    std::vector<std::uint8_t> slotMap_;
    int capacity_ = 0;
    std::uint32_t recordBytes_ = kFrameBytes;
    int lowestFree_ = 1; // every slot below it is used
    int highWater_ = 0;
    int used_ = 0;
    bool open_ = false;
    DosHandle handle_ = kNoHandle;
};

} // namespace kov::text
