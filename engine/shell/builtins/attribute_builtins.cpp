// Colour slots (SET_KOV_ATTR, GET_KOV_ATTR), the text font handles (FONTS_SET, FONTS_GET) and
// the CRC table (GET_CRC_ENTRY).
#include "engine/display/colours.h"
#include "engine/platform/surface.h"
#include "engine/shell/builtins/shell_families.h"
#include "engine/shell/crc_table.h"
#include "engine/shell/shell_state.h"
#include "engine/text/change_observer.h"
#include "engine/text/window_table.h"

namespace kov::shell {
namespace {

using runtime::PopArg;
using runtime::PushInt;
using runtime::Run;

// What a slot number outside the table reads as.
constexpr display::ColourSlot kMissingSlot{0, 0, static_cast<std::int16_t>(0x8000)};

// SET_KOV_ATTR(window, slot, foreground, background, flags): window 0 sets the engine-wide
// table; another window gets its own table, copied from the engine-wide one, on its first set.
// Slots of 32 and above are ignored. Always 1.
void BuiltinSetKovAttr(Run& run)
{
    const std::int32_t flags = PopArg(run);
    const std::int32_t background = PopArg(run);
    const std::int32_t foreground = PopArg(run);
    const std::int32_t slot = PopArg(run);
    const std::int32_t window = PopArg(run);
    if (run.rt.stop) {
        return;
    }
    PushInt(run, 1);
    if (slot < 0 || slot >= display::kSlotCount) {
        return;
    }
    const display::ColourSlot colours{static_cast<platform::Colour>(foreground),
                                      static_cast<platform::Colour>(background),
                                      static_cast<std::int16_t>(flags & 0xFFFF)};
    if (window == 0) {
        display::GlobalColours()[std::size_t(slot)] = colours;
        const text::WindowTable& table = text::Windows();
        for (int n = 1; n <= table.count; ++n) {
            text::Changes().FullRepaint(n);
        }
        return;
    }
    text::WindowRecord* w = text::Window(window);
    if (!w) {
        return;
    }
    display::SetWindowSlot(*w, slot, colours);
    text::Changes().FullRepaint(window);
}

// GET_KOV_ATTR(window, slot, var foreground, var background, var flags): from the window's own
// table when it has one, else the engine-wide table. Always 1.
void BuiltinGetKovAttr(Run& run)
{
    const std::int32_t flagsSlot = PopArg(run);
    const std::int32_t backgroundSlot = PopArg(run);
    const std::int32_t foregroundSlot = PopArg(run);
    const std::int32_t slot = PopArg(run);
    const std::int32_t window = PopArg(run);
    if (run.rt.stop) {
        return;
    }
    display::ColourSlot colours = kMissingSlot;
    if (slot >= 0 && slot < display::kSlotCount) {
        const text::WindowRecord* w = window == 0 ? nullptr : text::Window(window);
        colours = w ? display::SlotOf(*w, slot) : display::GlobalColours()[std::size_t(slot)];
    }
    if (StoreInt(run, foregroundSlot, static_cast<std::int32_t>(colours.foreground)) &&
        StoreInt(run, backgroundSlot, static_cast<std::int32_t>(colours.background)) &&
        StoreInt(run, flagsSlot, static_cast<std::uint16_t>(colours.flags))) {
        PushInt(run, 1);
    }
}

// FONTS_SET(0, normal, bold, italic): replaces the three text font handles; any other first
// argument does nothing.
void BuiltinFontsSet(Run& run)
{
    const std::int32_t italic = PopArg(run);
    const std::int32_t bold = PopArg(run);
    const std::int32_t normal = PopArg(run);
    const std::int32_t which = PopArg(run);
    if (!run.rt.stop && which == 0) {
        Shell().fonts = {normal, bold, italic};
    }
}

// FONTS_GET(0, var normal, var bold, var italic).
void BuiltinFontsGet(Run& run)
{
    const std::int32_t italicSlot = PopArg(run);
    const std::int32_t boldSlot = PopArg(run);
    const std::int32_t normalSlot = PopArg(run);
    const std::int32_t which = PopArg(run);
    if (run.rt.stop || which != 0) {
        return;
    }
    const TextFonts& f = Shell().fonts;
    (void)(StoreInt(run, normalSlot, f.normal) && StoreInt(run, boldSlot, f.bold) &&
           StoreInt(run, italicSlot, f.italic));
}

// GET_CRC_ENTRY(i): entry (i and 255), unsigned.
void BuiltinGetCrcEntry(Run& run)
{
    const std::int32_t i = PopArg(run);
    if (!run.rt.stop) {
        PushInt(run, CrcEntry(i));
    }
}

} // namespace

void RegisterAttributeBuiltins()
{
    Bind("SET_KOV_ATTR", &BuiltinSetKovAttr);
    Bind("GET_KOV_ATTR", &BuiltinGetKovAttr);
    Bind("FONTS_SET", &BuiltinFontsSet);
    Bind("FONTS_GET", &BuiltinFontsGet);
    Bind("GET_CRC_ENTRY", &BuiltinGetCrcEntry, true);
}

} // namespace kov::shell
