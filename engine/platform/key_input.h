// Keyboard messages as the engine's key path takes them from the window system's queue.
#pragma once

#include <cstdint>

namespace kov::platform {

// Windows virtual-key numbers the engine tests for or names.
namespace virtual_keys {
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
} // namespace virtual_keys
using namespace virtual_keys;

// The extended-key bit of a keyboard message's lParam.
inline constexpr std::int32_t kExtendedKeyBit = 1 << 24;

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

// The message queue as the key path sees it. Take removes the next message (false when the
// queue is empty); TranslateAndDispatch hands a message that is not a key to the window system,
// which translates a key-down into the character message it gives, if any. Without a window
// system the queue is always empty.
class KeyInput
{
public:
    virtual ~KeyInput() = default;
    virtual bool Take(KeyMessage& /*message*/) { return false; }
    virtual void TranslateAndDispatch(const KeyMessage& /*message*/) {}
    // Blocks until a message arrives; false when none ever will (a script at its end).
    virtual bool WaitForMessage() { return false; }
};

} // namespace kov::platform
