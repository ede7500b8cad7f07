// The 32 colour slots (global table and per-window tables) and the cell attribute bytes built
// from them.
#pragma once

#include "engine/platform/surface.h"
#include "engine/text/window_record.h"

#include <array>
#include <cstdint>

namespace kov::display {

inline constexpr int kSlotCount = 32;
inline constexpr int kSlotBytes = 10;

// Slots the painter uses.
enum Slot : std::uint8_t
{
    kSlotNormal = 0,
    kSlotBlock = 1,
    kSlotFound = 2,
    kSlotPageBreak = 3,
    kSlotChanged = 4,
    kSlotEof = 5,
    kSlotCursorLine = 6,
    kSlotCursorBlock = 7,
    kSlotKeyword = 8,
    kSlotSymbol = 9,
    kSlotLineComment = 10,
    kSlotBlockComment1 = 12,
    kSlotBlockComment2 = 13,
    kSlotNumber = 14,
    kSlotString = 15,
    kSlotChangedGutter = 18,
    kSlotRightMargin = 19,
};

// One colour slot: colours and flags; negative flags disable the slot, bits 0-1 are the style.
struct ColourSlot
{
    platform::Colour foreground = 0;
    platform::Colour background = 0xFFFFFF;
    std::int16_t flags = 0;

    bool Enabled() const { return flags >= 0; }
    std::uint8_t Style() const { return std::uint8_t(flags & 3); }
};

using ColourTable = std::array<ColourSlot, kSlotCount>;

// The engine's global table, used by windows without colours of their own.
ColourTable& GlobalColours();
// Puts the global table back to its start colours.
void ResetGlobalColours();

// Slot s of a window: from its own table when it has one, else from the global table.
ColourSlot SlotOf(const text::WindowRecord& window, int slot);
// Sets slot s of a window; a window without colours of its own first gets a copy of the global
// table.
void SetWindowSlot(text::WindowRecord& window, int slot, const ColourSlot& colours);
// True when slot s is enabled for the window.
bool SlotEnabled(const text::WindowRecord& window, int slot);

// A cell attribute byte: slot in bits 0-4, bold in bit 5, second style in bit 6.
constexpr std::uint8_t MakeAttribute(int slot, int style)
{
    return std::uint8_t((slot & 0x1F) | ((style & 3) << 5));
}
constexpr int AttributeSlot(std::uint8_t attribute)
{
    return attribute & 0x1F;
}
constexpr platform::FontStyle AttributeStyle(std::uint8_t attribute)
{
    const int bits = (attribute >> 5) & 3;
    return bits & 1   ? platform::FontStyle::Bold
           : bits & 2 ? platform::FontStyle::Second
                      : platform::FontStyle::Normal;
}
// The attribute of slot s with its own style, for the window.
std::uint8_t SlotAttribute(const text::WindowRecord& window, int slot);

// Reads and writes slot s in the byte layout of a window colour table (little-endian:
// foreground 4 bytes, background 4 bytes, flags 2 bytes).
ColourSlot ReadSlot(const std::array<std::uint8_t, text::kColourTableBytes>& table, int slot);
void WriteSlot(std::array<std::uint8_t, text::kColourTableBytes>& table, int slot,
               const ColourSlot& colours);

} // namespace kov::display
