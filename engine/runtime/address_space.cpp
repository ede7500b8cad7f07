// Registered blocks and checked far-address access.
#include "engine/runtime/address_space.h"

namespace kov::runtime {

// Keeps the table of memory blocks that macros may address and turns far addresses back into
// pointers after checking them. Register enters a block and returns its start address, Find
// locates the block around an address, and Resolve and FindStart add their own checks to what Find
// returns. With real pointers the blocks lie in a map ordered by start; otherwise the upper half
// of an address indexes selectors_. Slot 0 is reserved here so that no block ever gets the null
// address.
AddressSpace::AddressSpace()
{
    selectors_.resize(1);
}

FarAddress AddressSpace::Register(void* base, std::uint32_t size, RegionKind kind)
{
    if (base == nullptr) {
        return 0;
    }
    Region region{static_cast<std::uint8_t*>(base), size, kind, 0};
    if constexpr (kRealPointers) {
        region.start = static_cast<FarAddress>(reinterpret_cast<std::uintptr_t>(base));
        byStart_[region.start] = region;
    } else {
        if (size > kMaxRegion) {
            return 0;
        }
        std::uint16_t selector = 0;
        if (!freeSelectors_.empty()) {
            // Freed selectors are used again before the table grows, since there are only 65536
            // values.
            selector = freeSelectors_.back();
            freeSelectors_.pop_back();
        } else if (selectors_.size() < 65536) {
            selector = static_cast<std::uint16_t>(selectors_.size());
            selectors_.push_back({});
        } else {
            return 0;
        }
        // The block starts at offset 0 of its selector: selector 3 gives 0x00030000.
        region.start = static_cast<FarAddress>(selector) << 16;
        selectors_[selector] = region;
    }
    ++count_;
    return region.start;
}

void AddressSpace::Unregister(FarAddress start)
{
    if (start == 0) {
        return;
    }
    if constexpr (kRealPointers) {
        auto it = byStart_.find(start);
        if (it == byStart_.end()) {
            return;
        }
        byStart_.erase(it);
        --count_;
    } else {
        const std::uint16_t selector = SegmentOf(start);
        // Only the exact start of a live block counts. The test for a null base keeps a repeated
        // call from putting the same selector on the free list twice.
        if (selector == 0 || selector >= selectors_.size() || OffsetOf(start) != 0 ||
            selectors_[selector].base == nullptr) {
            return;
        }
        selectors_[selector] = Region{};
        freeSelectors_.push_back(selector);
        --count_;
    }
}

const Region* AddressSpace::Find(FarAddress address) const
{
    if constexpr (kRealPointers) {
        // Finds the first block that starts beyond address, so the one before it is the only
        // candidate to hold the address.
        auto it = byStart_.upper_bound(address);
        if (it == byStart_.begin()) {
            return nullptr;
        }
        --it;
        const Region& r = it->second;
        if (address - r.start < r.size) {
            return &r;
        }
        return nullptr;
    } else {
        const std::uint16_t selector = SegmentOf(address);
        if (selector == 0 || selector >= selectors_.size()) {
            return nullptr;
        }
        const Region& r = selectors_[selector];
        if (r.base == nullptr || OffsetOf(address) >= r.size) {
            return nullptr;
        }
        return &r;
    }
}

std::uint8_t* AddressSpace::Resolve(FarAddress address, std::uint32_t count) const
{
    const Region* r = Find(address);
    if (r == nullptr) {
        return nullptr;
    }
    const std::uint32_t offset = address - r->start;
    // Compared by subtraction because offset + count could wrap around. With size 16 and offset
    // 10, any count above 6 is refused. Find has ensured that offset is below size.
    if (count > r->size - offset) {
        return nullptr;
    }
    return r->base + offset;
}

const Region* AddressSpace::FindStart(FarAddress address, RegionKind kind) const
{
    const Region* r = Find(address);
    if (r == nullptr || r->start != address || r->kind != kind) {
        return nullptr;
    }
    return r;
}

std::size_t AddressSpace::RegionCount() const
{
    return count_;
}

} // namespace kov::runtime
