// The far addresses that macros see: every block the engine hands to macros is registered here
// with its size, and every access through a far address is checked against those blocks.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace kov::runtime {

// A 32-bit far address as macros hold it in an INT. 0 is the null address.
using FarAddress = std::uint32_t;

// What a registered block holds; accesses that need a particular kind check it.
enum class RegionKind : std::uint8_t
{
    Raw,        // bytes without further structure
    LongString, // u16 length, u16 capacity, characters
    Structure,  // u16 size, then the structure's bytes
    Code,       // a macro's code image
    Variables,  // a run's INT, REAL or CHAR area
    ParamList,  // a typed parameter list
};

// One registered block as Resolve reports it.
struct Region
{
    std::uint8_t* base = nullptr;
    std::uint32_t size = 0;
    RegionKind kind = RegionKind::Raw;
    FarAddress start = 0;
};

// On 32-bit builds a far address is the real pointer, so macros can hand it to the operating
// system; on 64-bit builds it is a 16-bit selector (the block) and a 16-bit offset.
class AddressSpace
{
public:
    static constexpr bool kRealPointers = sizeof(void*) == 4;
    // The largest block a selector can describe on 64-bit builds.
    static constexpr std::uint32_t kMaxRegion = 65536;

    AddressSpace();

    // Registers size bytes at base; returns the block's far address, or 0 when it cannot be
    // registered (too large, or no selector left).
    [[nodiscard]] FarAddress Register(void* base, std::uint32_t size, RegionKind kind);

    // Forgets the block registered at start; later accesses through it fail.
    void Unregister(FarAddress start);

    // The block that holds the byte at address, or nullptr.
    const Region* Find(FarAddress address) const;

    // A pointer to count bytes at address when they lie wholly inside one registered block,
    // else nullptr.
    std::uint8_t* Resolve(FarAddress address, std::uint32_t count) const;

    // The block that starts exactly at address and has the given kind, or nullptr.
    const Region* FindStart(FarAddress address, RegionKind kind) const;

    std::size_t RegionCount() const;

private:
    // 64-bit builds: regions by selector (index 0 unused) and the free selectors.
    std::vector<Region> selectors_;
    std::vector<std::uint16_t> freeSelectors_;
    // 32-bit builds: regions by start address.
    std::map<std::uint32_t, Region> byStart_;
    std::size_t count_ = 0;
};

inline std::uint16_t SegmentOf(FarAddress a)
{
    return static_cast<std::uint16_t>(a >> 16);
}
inline std::uint16_t OffsetOf(FarAddress a)
{
    return static_cast<std::uint16_t>(a & 0xFFFF);
}

} // namespace kov::runtime
