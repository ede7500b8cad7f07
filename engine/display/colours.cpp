// The global colour table, window colour tables and attribute bytes.
#include "engine/display/colours.h"

#include <memory>

namespace kov::display {
namespace {

// Keeps one engine-wide colour table and lets a window split off its own copy the first time one
// of its slots is set. Lookups go through SlotOf, which prefers the window's table and falls back
// to the shared one. Window tables are stored as packed bytes, which ReadSlot and WriteSlot
// convert to and from ColourSlot.
constexpr std::int16_t kDisabled = std::int16_t(-0x8000);

// Colours as 0x00BBGGRR.
constexpr platform::Colour kBlack = 0x000000;
constexpr platform::Colour kWhite = 0xFFFFFF;
constexpr platform::Colour kBlue = 0xFF0000;
constexpr platform::Colour kCyan = 0xFFFF00;
constexpr platform::Colour kNavy = 0x800000;
constexpr platform::Colour kGrey = 0x808080;
constexpr platform::Colour kPurple = 0x800080;
constexpr platform::Colour kRed = 0x0000FF;
constexpr platform::Colour kGreen = 0x008000;

// Start colours of the engine-wide table: black on white text, white on blue blocks, found text
// on cyan, the syntax slots in their colours and styles, and the unused slots disabled.
ColourTable StartColours()
{
    ColourTable t;
    // Disables every slot first, so those not assigned below, such as 6 and 7, stay disabled.
    for (ColourSlot& s : t)
        s = {kWhite, kWhite, kDisabled};
    t[0] = {kBlack, kWhite, 0};
    t[1] = {kWhite, kBlue, 0};
    t[2] = {kBlack, kCyan, 0};
    t[3] = {kNavy, kWhite, 0};
    t[4] = {kBlack, kWhite, 0};
    t[5] = {kGrey, kWhite, 0};
    t[8] = {kPurple, kWhite, 0x0301};
    t[9] = {kPurple, kWhite, 0x0101};
    for (int s = 10; s <= 13; ++s)
        t[std::size_t(s)] = {kRed, kWhite, 0x0302};
    t[14] = {kGreen, kWhite, 0x0100};
    t[15] = {kGreen, kWhite, 0x0100};
    t[16] = {kWhite, kRed, 0};
    t[17] = {kBlack, kCyan, 0};
    t[18] = {kCyan, kCyan, 0};
    t[19] = {kCyan, kCyan, 0};
    return t;
}

ColourTable& Table()
{
    // Built on the first call, so the table is ready even for a caller that runs during static
    // initialisation.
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
    // Assigns in place, so references from GlobalColours stay valid. Windows with their own table
    // keep their colours.
    Table() = StartColours();
}

ColourSlot SlotOf(const text::WindowRecord& window, int slot)
{
    // Keeps the index within 0..31; slot 33 reads slot 1.
    slot &= 0x1F;
    if (window.colours)
        return ReadSlot(*window.colours, slot);
    return Table()[std::size_t(slot)];
}

void SetWindowSlot(text::WindowRecord& window, int slot, const ColourSlot& colours)
{
    if (!window.colours) {
        auto own = std::make_shared<std::array<std::uint8_t, text::kColourTableBytes>>();
        // Copies all the shared slots first, so the ones not being set keep their present look.
        // From here on, changes to the shared table no longer reach this window.
        for (int s = 0; s < kSlotCount; ++s)
            WriteSlot(*own, s, Table()[std::size_t(s)]);
        window.colours = std::move(own);
    }
    WriteSlot(*window.colours, slot, colours);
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
    // The two bytes are joined low byte first and then made signed, so 00 80 reads back as
    // -0x8000, the disabled mark.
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
