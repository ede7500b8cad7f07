// Key codes: the 16-bit code (low byte the virtual key or character, high byte the flags) built
// from keyboard messages, and the virtual-key numbers the engine names.
#pragma once

#include <cstdint>

namespace kov::runtime::keys {

// Flag bits of the high byte.
inline constexpr std::uint8_t kFlagVirtual = 0x01;
inline constexpr std::uint8_t kFlagShift = 0x02;
inline constexpr std::uint8_t kFlagCtrl = 0x04;
inline constexpr std::uint8_t kFlagAlt = 0x08;
inline constexpr std::uint8_t kFlagExtended = 0x80;

// The extended-key bit of a keyboard message's lParam.
inline constexpr std::int32_t kExtendedKeyBit = 1 << 24;

// Windows virtual-key numbers the engine tests for or names.
enum VirtualKey : std::uint8_t
{
    kVkCancel = 0x03,
    kVkBack = 0x08,
    kVkTab = 0x09,
    kVkReturn = 0x0D,
    kVkShift = 0x10,
    kVkControl = 0x11,
    kVkMenu = 0x12,
    kVkCapital = 0x14,
    kVkEscape = 0x1B,
    kVkSpace = 0x20,
    kVkPrior = 0x21,
    kVkNext = 0x22,
    kVkEnd = 0x23,
    kVkHome = 0x24,
    kVkLeft = 0x25,
    kVkUp = 0x26,
    kVkRight = 0x27,
    kVkDown = 0x28,
    kVkInsert = 0x2D,
    kVkDelete = 0x2E,
    kVkNumpad0 = 0x60,
    kVkMultiply = 0x6A,
    kVkAdd = 0x6B,
    kVkSubtract = 0x6D,
    kVkDecimal = 0x6E,
    kVkDivide = 0x6F,
    kVkF1 = 0x70,
    kVkLeftShift = 0xA0,
    kVkRightShift = 0xA1,
    kVkLeftControl = 0xA2,
    kVkRightControl = 0xA3,
    kVkLeftMenu = 0xA4,
    kVkRightMenu = 0xA5,
};

// One keyboard message as the message loop sees it: the kind, the virtual key or character, the
// lParam (bit 24 the extended-key bit) and the state of Shift, Ctrl and Alt when it was sent.
struct KeyMessage
{
    enum class Kind : std::uint8_t
    {
        KeyDown,    // WM_KEYDOWN
        SysKeyDown, // WM_SYSKEYDOWN
        Char,       // WM_CHAR
        SysChar,    // WM_SYSCHAR
    };
    Kind kind = Kind::Char;
    std::uint8_t code = 0;
    std::int32_t lParam = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;

    bool IsKeyDown() const { return kind == Kind::KeyDown || kind == Kind::SysKeyDown; }
    bool Extended() const { return (lParam & kExtendedKeyBit) != 0; }
};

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
