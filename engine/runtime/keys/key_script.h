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

// A message queue over scripted messages. Translating a key-down puts its character message
// at the front, where Windows would post it; a waiting read at the end of the script ends.
class ScriptedKeyInput final : public KeyInput
{
public:
    void Append(const std::vector<KeyMessage>& messages);
    bool Take(KeyMessage& message) override;
    void TranslateAndDispatch(const KeyMessage& message) override;
    bool WaitForMessage() override { return false; }
    bool Empty() const { return queue_.empty(); }

private:
    std::deque<KeyMessage> queue_;
};

// The message loop over the queue until it is empty: each key-down goes to the key dispatcher
// and, when nothing handled it, is translated; each character message is typed.
void FeedKeys(Runtime& rt, KeyInput& input);

} // namespace kov::runtime::keys
