// The path of a key through the engine: the current and previous key settings, the pushed-key
// stack, the lookup and action of DispatchKey, typing through ProcessTypedKey, and ReadKey over
// the window system's message queue.
#pragma once

#include <array>
#include <cstdint>

#include "engine/runtime/keys/key_codes.h"
#include "engine/runtime/runtime.h"

namespace kov::runtime::keys {

// The message queue ReadKey takes keys from: the platform's key input.
using platform::KeyInput;

// What DispatchKey calls in the shell, set by the engine assembly; an empty entry does nothing.
struct KeyDispatchCalls
{
    // Looks the key up in the window-command table (current window first, then the global
    // one); when found it posts the command with lParam to the frame and returns true.
    bool (*windowCommand)(std::uint16_t key, std::int32_t lParam) = nullptr;
};
KeyDispatchCalls& DispatchCalls();

inline constexpr std::size_t kPushedKeyCapacity = 16;

// The key state the engine keeps besides the settings.
struct KeyState
{
    // Key handling as a whole; while false DispatchKey handles nothing.
    bool enabled = true;
    std::array<std::uint16_t, kPushedKeyCapacity> pushed{};
    std::size_t pushedCount = 0;
    // Set while the current window's event macro runs, so that it is not re-entered.
    bool eventMacroRunning = false;
};
KeyState& Keys();

// Clears the pushed keys and the assignment lists, ends any keystroke recording or playback
// without storing anything, and switches key handling on.
void ResetKeys();

// KEY1/KEY2, PREV_KEY1/PREV_KEY2 and MODE, read from and written to the settings.
KeyCode CurrentKey();
void SetCurrentKey(KeyCode key);
// Copies KEY1/KEY2 to PREV_KEY1/PREV_KEY2.
void SavePreviousKey();
std::uint8_t CurrentMode();

// PUSH_KEY: pushes a key word; dropped when 16 are waiting.
void PushKey(std::uint16_t key);

// DispatchKey: window commands, then the current window's list (mode 0 only), then the global
// list; a found assignment runs its macro or editor command. True when the key was handled.
bool DispatchKey(Runtime& rt, std::uint8_t mode, KeyCode key, std::int32_t lParam);

// ProcessTypedKey: the key in KEY1/KEY2 as typed: the window's event macro, DispatchKey with
// MODE, then, in mode 0, the character typed into the text.
void ProcessTypedKey(Runtime& rt);

// ReadKey: the next key into KEY1/KEY2, from the pushed keys or the message queue; with wait it
// waits until one comes. False when none was taken: no key was waiting, the break key was
// pressed, or a waiting read found that no key will come (a key script at its end), which
// breaks the running macro off as the break key does.
bool ReadKey(Runtime& rt, bool wait);

// The message loop's handling of a key-down: false when the message must be translated and
// dispatched (nothing was assigned to the key). A VK_CANCEL key-down is never handled here.
bool HandleKeyDown(Runtime& rt, const KeyMessage& message);
// A character message reaching the current document window.
void HandleCharacter(Runtime& rt, const KeyMessage& message);

} // namespace kov::runtime::keys
