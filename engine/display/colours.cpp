// The global colour table, window colour tables and attribute bytes.
#include "engine/display/colours.h"

namespace kov::display {
namespace {

constexpr std::int16_t kDisabled = -1;

// Start colours: black on white text, the marking slots in clear colours, syntax colours on,
// and the optional slots (page break, changed line, cursor line, gutter, margin) off.
ColourTable StartColours()
{
    ColourTable t;
    for (ColourSlot& s : t)
        s = {0x000000, 0xFFFFFF, kDisabled};
    t[kSlotNormal] = {0x000000, 0xFFFFFF, 0};
    t[kSlotBlock] = {0xFFFFFF, 0x800000, 0};
    t[kSlotFound] = {0x000000, 0x00FFFF, 0};
    t[kSlotEof] = {0x808080, 0xFFFFFF, 0};
    t[kSlotKeyword] = {0x800000, 0xFFFFFF, 1};
    t[kSlotSymbol] = {0x000080, 0xFFFFFF, 0};
    t[kSlotLineComment] = {0x008000, 0xFFFFFF, 2};
    t[11] = {0x008000, 0xFFFFFF, 2};
    t[kSlotBlockComment1] = {0x008000, 0xFFFFFF, 2};
    t[kSlotBlockComment2] = {0x008080, 0xFFFFFF, 2};
    t[kSlotNumber] = {0x808000, 0xFFFFFF, 0};
    t[kSlotString] = {0x800080, 0xFFFFFF, 0};
    return t;
}

ColourTable& Table()
{
    static ColourTable table = StartColours();
    return table;
}

std::uint32_t Read32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

void Write32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

} // namespace

ColourTable& GlobalColours()
{
    return Table();
}

void ResetGlobalColours()
{
    Table() = StartColours();
}

ColourSlot SlotOf(const text::WindowRecord& window, int slot)
{
    slot &= 0x1F;
    if (window.colours)
        return ReadSlot(*window.colours, slot);
    return Table()[std::size_t(slot)];
}

bool SlotEnabled(const text::WindowRecord& window, int slot)
{
    return SlotOf(window, slot).Enabled();
}

std::uint8_t SlotAttribute(const text::WindowRecord& window, int slot)
{
    return MakeAttribute(slot, SlotOf(window, slot).Style());
}

ColourSlot ReadSlot(const std::array<std::uint8_t, text::kColourTableBytes>& table, int slot)
{
    const std::uint8_t* p = table.data() + (slot & 0x1F) * kSlotBytes;
    ColourSlot s;
    s.foreground = Read32(p);
    s.background = Read32(p + 4);
    s.flags = std::int16_t(std::uint16_t(p[8] | p[9] << 8));
    return s;
}

void WriteSlot(std::array<std::uint8_t, text::kColourTableBytes>& table, int slot,
               const ColourSlot& colours)
{
    std::uint8_t* p = table.data() + (slot & 0x1F) * kSlotBytes;
    Write32(p, colours.foreground);
    Write32(p + 4, colours.background);
    p[8] = std::uint8_t(std::uint16_t(colours.flags));
    p[9] = std::uint8_t(std::uint16_t(colours.flags) >> 8);
}

} // namespace kov::display
