// Scripted keystrokes for the headless engine: a written key sequence turned into the keyboard
// messages Windows would send, a message queue over them, and the loop that feeds them to the
// engine as if typed.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/keys/key_codes.h"
#include "engine/runtime/keys/key_dispatch.h"
#include "engine/runtime/keys/key_macro.h"

namespace kov::runtime::keys {

// Parses a key sequence: a plain character is a character message; "<Name>" or
// "<Ctrl+Shift+Alt+Name>" (modifiers in any order, names as KeyName gives them, plus "Enter",
// "Tab", "Esc" and "BS") is a key-down; "<<" is the character "<". False with a message naming
// the problem for an unknown name or an unclosed "<".
bool ParseKeyScript(std::string_view text, std::vector<KeyMessage>& messages, std::string& error);

// The character message Windows makes of a key-down when it is translated (US keyboard, Num
// Lock on), if it makes one: letters, digits and punctuation with Shift, Ctrl+letter as the
// control character, Alt+key as a system character, Enter, Tab, Esc, Backspace and the keypad.
std::optional<KeyMessage> TranslateKeyDown(const KeyMessage& keyDown);

// The keyboard events a US keyboard sends for a scripted message: the presses (modifiers first,
// then the key) into presses and the releases that follow (the key, then the modifiers) into
// releases. A character no key of a US keyboard gives sends nothing. Events carry no time.
void KeyEventsOf(const KeyMessage& message, std::vector<KeyEvent>& presses,
                 std::vector<KeyEvent>& releases);

// A message queue over scripted messages, and the keyboard under it for keystroke macros: each
// scripted key is pressed when it is taken and released when the next message is taken, and
// the presses and releases are the events a recording gets. While a recording plays, its events
// come before the script. Translating a key-down puts its character message first in line,
// where Windows would post it; a waiting read at the end of the script ends.
class ScriptedKeyInput final : public KeyInput
{
public:
    void Append(const std::vector<KeyMessage>& messages);
    bool Take(KeyMessage& message) override;
    void TranslateAndDispatch(const KeyMessage& message) override;
    bool WaitForMessage() override { return false; }
    bool Empty() const { return queue_.empty() && translated_.empty(); }

private:
    std::deque<KeyMessage> queue_;
    std::deque<KeyMessage> translated_;
    std::vector<KeyEvent> releases_; // of the scripted key taken last
};

// The message loop over the queue until it is empty: each key-down goes to the key dispatcher
// and, when nothing handled it, is translated; each character message is typed.
void FeedKeys(Runtime& rt, KeyInput& input);

} // namespace kov::runtime::keys
