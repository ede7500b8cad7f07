// Key names from the platform's keyboard driver, and written names back into keys.
#include "engine/runtime/keys/key_names.h"

#include <cctype>

#include "engine/platform/platform.h"

namespace kov::runtime::keys {

namespace {

// Converts key codes to readable names and names back to keys. KeyName asks the key names the
// platform currently provides, while KeyFromName searches this fixed US table, so written names
// mean the same key whatever keyboard is in use.
platform::UsKeyNames usNames;

} // namespace

bool SameKeyName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts are needed because std::tolower is undefined for negative values other than
        // EOF, which a plain char above 0x7F may be.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string KeyName(KeyCode key, std::size_t capacity)
{
    std::string name = platform::KeyNames().Name(key.code, (key.flags & kFlagExtended) != 0);
    if (name.empty()) {
        // These two fallback names get no modifier prefix.
        name = key.flags == (kFlagVirtual | kFlagExtended) && key.code == kVkDivide ? "Num /"
                                                                                    : "Undefined";
    } else {
        // Each prefix is put at the front, so the last one added is read first: F5 with all three
        // flags becomes "Alt+Ctrl+Shift+F5".
        if ((key.flags & kFlagShift) != 0) {
            name.insert(0, "Shift+");
        }
        if ((key.flags & kFlagCtrl) != 0) {
            name.insert(0, "Ctrl+");
        }
        if ((key.flags & kFlagAlt) != 0) {
            name.insert(0, "Alt+");
        }
    }
    // The limit counts the prefixes, and the cut falls at the end, on the key's own name.
    if (name.size() > capacity) {
        name.resize(capacity);
    }
    return name;
}

std::optional<NamedKey> KeyFromName(std::string_view name)
{
    if (name.empty()) {
        return std::nullopt;
    }
    struct Alias
    {
        const char* written;
        std::uint8_t vk;
    };
    static constexpr Alias kAliases[] = {
        {"Enter", kVkReturn}, {"Tab", kVkTab}, {"Esc", kVkEscape}, {"BS", kVkBack}};
    for (const Alias& alias : kAliases) {
        if (SameKeyName(name, alias.written)) {
            return NamedKey{alias.vk, false};
        }
    }
    // Each key as the keyboard sends it first, then with the extended bit flipped (which names
    // "Num Enter" and "Right Ctrl").
    for (const bool flipped : {false, true}) {
        // Virtual keys are tried from 1 to 254 and the first match wins, so the lowest number is
        // returned when several keys share a name.
        for (int vk = 1; vk < 255; ++vk) {
            const auto v = static_cast<std::uint8_t>(vk);
            const bool extended = platform::NaturallyExtended(v) != flipped;
            if (SameKeyName(usNames.Name(v, extended), name)) {
                return NamedKey{v, extended};
            }
        }
    }
    return std::nullopt;
}

std::uint8_t UsScanCode(std::uint8_t virtualKey)
{
    return platform::UsScanCode(virtualKey);
}

} // namespace kov::runtime::keys
