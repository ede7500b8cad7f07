// Key codes from keyboard messages.
#include "engine/runtime/keys/key_codes.h"

namespace kov::runtime::keys {

namespace {

// The keys of the cursor block, which the keypad also gives: they count as extended so that
// both give one code.
bool IsCursorBlockKey(std::uint8_t vk)
{
    switch (vk) {
    case kVkUp:
    case kVkDown:
    case kVkLeft:
    case kVkRight:
    case kVkHome:
    case kVkEnd:
    case kVkPrior:
    case kVkNext:
    case kVkInsert:
    case kVkDelete:
        return true;
    default:
        return false;
    }
}

} // namespace

KeyCode KeyDownCode(const KeyMessage& message)
{
    std::uint8_t flags = kFlagVirtual;
    if (message.shift) {
        flags |= kFlagShift;
    }
    if (message.ctrl) {
        flags |= kFlagCtrl;
    }
    if (message.alt) {
        flags |= kFlagAlt;
    }
    if (message.Extended() || IsCursorBlockKey(message.code)) {
        flags |= kFlagExtended;
    }
    return {message.code, flags};
}

KeyCode CharCode(const KeyMessage& message)
{
    std::uint8_t flags = 0;
    if (message.ctrl) {
        flags |= kFlagVirtual | kFlagCtrl;
    }
    if (message.alt) {
        flags |= kFlagVirtual | kFlagAlt;
    }
    if (message.shift && flags != 0) {
        flags |= kFlagVirtual | kFlagShift;
    }
    if (message.Extended()) {
        flags |= kFlagExtended;
    }
    return {message.code, flags};
}

KeyCode CodeOf(const KeyMessage& message)
{
    return message.IsKeyDown() ? KeyDownCode(message) : CharCode(message);
}

} // namespace kov::runtime::keys
