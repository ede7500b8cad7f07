// Key codes: the 16-bit code (low byte the virtual key or character, high byte the flags) built
// from keyboard messages, and the virtual-key numbers the engine names.
#pragma once

#include <cstdint>

#include "engine/platform/key_input.h"

namespace kov::runtime::keys {

// Flag bits of the high byte.
inline constexpr std::uint8_t kFlagVirtual = 0x01;
inline constexpr std::uint8_t kFlagShift = 0x02;
inline constexpr std::uint8_t kFlagCtrl = 0x04;
inline constexpr std::uint8_t kFlagAlt = 0x08;
inline constexpr std::uint8_t kFlagExtended = 0x80;

// The virtual-key numbers and keyboard messages of the platform's key input.
using namespace platform::virtual_keys;
using platform::kExtendedKeyBit;
using platform::KeyMessage;

// The code and flags of one key.
struct KeyCode
{
    std::uint8_t code = 0;
    std::uint8_t flags = 0;

    std::uint16_t Word() const { return static_cast<std::uint16_t>(flags << 8 | code); }
    static KeyCode FromWord(std::uint16_t word)
    {
        return {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
    }
    friend bool operator==(KeyCode, KeyCode) = default;
};

// The key code of a key-down message: the virtual key with bit 0 set, Shift 2, Ctrl 4, Alt 8,
// and 128 for an extended key or one of the grey cursor-block keys.
KeyCode KeyDownCode(const KeyMessage& message);

// The key code of a character message: Ctrl adds 5, Alt 9, Shift 3 only after Ctrl or Alt, an
// extended key 128; a plain or shifted character has flags 0.
KeyCode CharCode(const KeyMessage& message);

// The key code of either kind of message.
KeyCode CodeOf(const KeyMessage& message);

} // namespace kov::runtime::keys
