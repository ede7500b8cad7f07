// Where key names come from: the window system's keyboard driver, or the built-in table of a
// US keyboard when there is none.
#pragma once

#include <cstdint>
#include <string>

namespace kov::platform {

// Name returns the driver's name of a virtual key (mapped to its scan code, with the
// extended-key bit as given), empty when the driver knows none.
class KeyNameSource
{
public:
    virtual ~KeyNameSource() = default;
    virtual std::string Name(std::uint8_t virtualKey, bool extended) = 0;
};

// The names a US keyboard gives on Windows, from a table: the default without a window system.
class UsKeyNames final : public KeyNameSource
{
public:
    std::string Name(std::uint8_t virtualKey, bool extended) override;
};

// The scan code a US keyboard gives a virtual key (0 for none).
std::uint8_t UsScanCode(std::uint8_t virtualKey);

// True for the keys a keyboard sends with the extended-key bit: the grey cursor block, the
// keypad divide key, Num Lock, the right-hand Ctrl and Alt, and the Windows keys.
bool NaturallyExtended(std::uint8_t virtualKey);

} // namespace kov::platform
