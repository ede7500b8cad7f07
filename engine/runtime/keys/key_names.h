// Key names: the text of a key code as the keyboard driver names it, with the Shift, Ctrl and
// Alt prefixes, and the reverse lookup that turns a written name back into a key-down.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/key_names.h"
#include "engine/runtime/keys/key_codes.h"

namespace kov::runtime::keys {

// The key names of a US keyboard, the platform's default.
using platform::UsKeyNames;

// KeyName: the driver's name of the key with "Shift+", then "Ctrl+", then "Alt+" put in front
// for flag bits 1, 2 and 3; a key the driver does not name is "Num /" for the keypad divide key
// (flags 129, code 111) and "Undefined" otherwise. The text is cut to capacity characters.
std::string KeyName(KeyCode key, std::size_t capacity = 254);

// True when two key names are the same text apart from case.
bool SameKeyName(std::string_view a, std::string_view b);

// The virtual key and extended bit that a US keyboard gives a written key name ("F5", "Up",
// "Num /", "A", plus "Enter", "Tab", "Esc" and "BS"); nothing for an unknown name. Names are
// compared without regard to case.
struct NamedKey
{
    std::uint8_t virtualKey = 0;
    bool extended = false;
};
std::optional<NamedKey> KeyFromName(std::string_view name);

// The scan code a US keyboard gives a virtual key (0 for none).
std::uint8_t UsScanCode(std::uint8_t virtualKey);

} // namespace kov::runtime::keys
