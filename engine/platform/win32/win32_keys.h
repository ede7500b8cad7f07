// Key names from the Windows keyboard driver and keyboard messages from the thread's message
// queue, for the key path of the windowed engine.
#pragma once

#include <cstdint>
#include <string>

#include "engine/platform/key_input.h"
#include "engine/platform/key_names.h"

namespace kov::platform::win32 {

// Names through MapVirtualKey (virtual key to scan code) and GetKeyNameText.
class WindowsKeyNames final : public KeyNameSource
{
public:
    std::string Name(std::uint8_t virtualKey, bool extended) override;
};

// The thread's message queue: keyboard messages are handed out as keys, every other message
// is translated and dispatched on the way, so that other windows keep working while a macro
// waits for a key. The state of Shift, Ctrl and Alt is read when a message is taken.
class MessageQueueKeyInput final : public KeyInput
{
public:
    bool Take(KeyMessage& message) override;
    void TranslateAndDispatch(const KeyMessage& message) override;
    // Waits for the next message; false once the quit message was seen.
    bool WaitForMessage() override;

private:
    // The last keyboard message taken, kept for TranslateAndDispatch.
    unsigned message_ = 0;
    std::uintptr_t window_ = 0;
    std::uintptr_t wParam_ = 0;
    std::intptr_t lParam_ = 0;
    unsigned long time_ = 0;
    bool quit_ = false;
};

} // namespace kov::platform::win32
