// Scripted keystrokes for the headless engine.
#include "engine/runtime/keys/key_script.h"

#include "engine/runtime/keys/key_names.h"

namespace kov::runtime::keys {

namespace {

// True when rest starts with the modifier and a "+" that a key name follows.
bool StartsWithModifier(std::string_view rest, std::string_view modifier)
{
    // At least one character must follow the "+": "Ctrl+" is no modifier, while "Ctrl++" is one
    // and leaves "+" as the key name.
    return rest.size() > modifier.size() + 1 && rest[modifier.size()] == '+' &&
           SameKeyName(rest.substr(0, modifier.size()), modifier);
}

// The characters of the punctuation keys of a US keyboard, unshifted and shifted.
struct Punctuation
{
    std::uint8_t vk;
    char plain;
    char shifted;
    char control; // with Ctrl, 0 for none
};
constexpr Punctuation kPunctuation[] = {
    {0xBA, ';', ':', 0},     {0xBB, '=', '+', 0},    {0xBC, ',', '<', 0},  {0xBD, '-', '_', 0x1F},
    {0xBE, '.', '>', 0},     {0xBF, '/', '?', 0},    {0xC0, '`', '~', 0},  {0xDB, '[', '{', 0x1B},
    {0xDC, '\\', '|', 0x1C}, {0xDD, ']', '}', 0x1D}, {0xDE, '\'', '"', 0}, {0xE2, '\\', '|', 0x1C},
};

// Indexed by the digit, starting at 0: Shift+2 gives '@'.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

// The character of a key-down, 0 for none; Alt is handled by the caller.
char CharacterOf(const KeyMessage& m)
{
    const std::uint8_t vk = m.code;
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl is tested before Shift, so Ctrl+Shift+C gives the same control character as Ctrl+C:
        // 67 - 65 + 1 = 3.
        if (m.ctrl) {
            return static_cast<char>(vk - 'A' + 1);
        }
        return static_cast<char>(m.shift ? vk : vk - 'A' + 'a');
    }
    if (vk >= '0' && vk <= '9') {
        if (m.ctrl) {
            return 0;
        }
        return m.shift ? kShiftedDigits[vk - '0'] : static_cast<char>(vk);
    }
    for (const Punctuation& p : kPunctuation) {
        if (p.vk == vk) {
            return m.ctrl ? p.control : (m.shift ? p.shifted : p.plain);
        }
    }
    if (vk >= kVkNumpad0 && vk <= kVkNumpad0 + 9) {
        return m.ctrl ? 0 : static_cast<char>('0' + (vk - kVkNumpad0));
    }
    switch (vk) {
    case kVkMultiply:
        return m.ctrl ? 0 : '*';
    case kVkAdd:
        return m.ctrl ? 0 : '+';
    case kVkSubtract:
        return m.ctrl ? 0 : '-';
    case kVkDecimal:
        return m.ctrl ? 0 : '.';
    case kVkDivide:
        return m.ctrl ? 0 : '/';
    case kVkSpace:
        return ' ';
    case kVkReturn:
        return m.ctrl ? '\n' : '\r';
    case kVkTab:
        return m.ctrl ? 0 : '\t';
    case kVkEscape:
        return m.ctrl ? 0 : '\x1B';
    case kVkBack:
        return m.ctrl ? '\x7F' : '\b';
    default:
        return 0;
    }
}

} // namespace

bool ParseKeyScript(std::string_view text, std::vector<KeyMessage>& messages, std::string& error)
{
    // Messages are appended as they are parsed. On an error the ones before it stay in the vector,
    // so the caller must look at the result before using them.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '<') {
            KeyMessage m;
            // Plain text becomes character messages directly, with no key-down before them.
            m.kind = KeyMessage::Kind::Char;
            m.code = static_cast<std::uint8_t>(text[i]);
            messages.push_back(m);
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '<') {
            KeyMessage m;
            m.kind = KeyMessage::Kind::Char;
            m.code = '<';
            messages.push_back(m);
            ++i;
            continue;
        }
        // The search begins one character after the name's start, so a '>' right after '<' belongs
        // to the name, and "<>" alone counts as unclosed.
        const std::size_t close = text.find('>', i + 2);
        if (close == std::string_view::npos) {
            // The reported position counts from 1.
            error = "unclosed key name at position " + std::to_string(i + 1);
            return false;
        }
        std::string_view rest = text.substr(i + 1, close - i - 1);
        KeyMessage m;
        // Takes modifiers off the front in whatever order they are written: "Ctrl+Shift+F5" loses
        // 5 characters, then 6, and "F5" is left for KeyFromName.
        for (bool more = true; more;) {
            more = false;
            if (StartsWithModifier(rest, "Ctrl")) {
                m.ctrl = more = true;
                rest.remove_prefix(5);
            } else if (StartsWithModifier(rest, "Shift")) {
                m.shift = more = true;
                rest.remove_prefix(6);
            } else if (StartsWithModifier(rest, "Alt")) {
                m.alt = more = true;
                rest.remove_prefix(4);
            }
        }
        const std::optional<NamedKey> key = KeyFromName(rest);
        if (!key) {
            error = "unknown key name <" + std::string(rest) + ">";
            return false;
        }
        // Alt turns a key-down into a system key-down; F10 is one as well.
        m.kind = m.alt || key->virtualKey == kVkF1 + 9 ? KeyMessage::Kind::SysKeyDown
                                                       : KeyMessage::Kind::KeyDown;
        m.code = key->virtualKey;
        m.lParam = key->extended ? kExtendedKeyBit : 0;
        messages.push_back(m);
        // The loop's own increment then steps past the '>'.
        i = close;
    }
    return true;
}

std::optional<KeyMessage> TranslateKeyDown(const KeyMessage& keyDown)
{
    if (!keyDown.IsKeyDown()) {
        return std::nullopt;
    }
    KeyMessage m = keyDown;
    // CharacterOf still decides the character here, so Alt+F gives 'f' as a SysChar message that
    // keeps its alt flag.
    if (keyDown.alt) {
        // Ctrl+Alt gives no character on a US keyboard; Alt+Tab and Alt+Esc switch tasks.
        if (keyDown.ctrl || keyDown.code == kVkTab || keyDown.code == kVkEscape) {
            return std::nullopt;
        }
        KeyMessage plain = keyDown;
        plain.alt = false;
        m.code = static_cast<std::uint8_t>(CharacterOf(plain));
        m.kind = KeyMessage::Kind::SysChar;
    } else {
        m.code = static_cast<std::uint8_t>(CharacterOf(keyDown));
        m.kind = KeyMessage::Kind::Char;
    }
    // Keys such as F5 type nothing, and CharacterOf reports that as 0.
    if (m.code == 0) {
        return std::nullopt;
    }
    return m;
}

namespace {

// The key of a US keyboard that types character c, with the Shift or Ctrl it needs.
std::optional<KeyMessage> KeyForCharacter(std::uint8_t c)
{
    // Tries no modifier first, then Shift, then Ctrl, and within each the lowest virtual key.
    // Character 8 therefore gives Backspace rather than Ctrl+H, and '*' the keypad multiply key
    // rather than Shift+8.
    for (int modifier = 0; modifier < 3; ++modifier) {
        for (int vk = 1; vk < 256; ++vk) {
            KeyMessage down;
            down.kind = KeyMessage::Kind::KeyDown;
            down.code = static_cast<std::uint8_t>(vk);
            down.shift = modifier == 1;
            down.ctrl = modifier == 2;
            const std::optional<KeyMessage> typed = TranslateKeyDown(down);
            if (typed && typed->code == c) {
                return down;
            }
        }
    }
    return std::nullopt;
}

// The repeat count is 1 for presses and releases alike, which lets PairedEvents match them. The
// time stays 0. For the A key with scan code 0x1E, paramL is 0x1E41.
KeyEvent EventOf(std::uint16_t message, std::uint8_t vk, bool extended)
{
    KeyEvent e;
    e.message = message;
    e.paramL = static_cast<std::uint16_t>(UsScanCode(vk) << 8 | vk);
    e.paramH = static_cast<std::uint16_t>(1 | (extended ? kEventExtended : 0));
    return e;
}

} // namespace

void KeyEventsOf(const KeyMessage& message, std::vector<KeyEvent>& presses,
                 std::vector<KeyEvent>& releases)
{
    presses.clear();
    releases.clear();
    KeyMessage key = message;
    if (!message.IsKeyDown()) {
        const std::optional<KeyMessage> found = KeyForCharacter(message.code);
        // A character that no US key types leaves both lists empty, so it is delivered but not
        // recorded.
        if (!found) {
            return;
        }
        key = *found;
    }
    // With Alt held every key message is a system one; F10 is one on its own.
    const bool system = key.alt || key.kind == KeyMessage::Kind::SysKeyDown;
    const struct
    {
        bool held;
        std::uint8_t vk;
    } modifiers[] = {{key.shift, kVkShift}, {key.ctrl, kVkControl}, {key.alt, kVkMenu}};
    bool altDown = false;
    for (const auto& m : modifiers) {
        // When the key is itself the modifier, it is pressed below and must not be pressed twice.
        if (m.held && m.vk != key.code) {
            altDown = altDown || m.vk == kVkMenu;
            // Alt comes last in the table, so a held Shift or Ctrl still goes down with an
            // ordinary message, and Alt itself with a system one.
            presses.push_back(EventOf(altDown ? kWmSysKeyDown : kWmKeyDown, m.vk, false));
        }
    }
    presses.push_back(EventOf(system ? kWmSysKeyDown : kWmKeyDown, key.code, key.Extended()));
    releases.push_back(EventOf(system ? kWmSysKeyUp : kWmKeyUp, key.code, key.Extended()));
    // Releases run in reverse order. For Shift+Alt+F the F goes up first, then Alt, both as system
    // messages, and then Shift as an ordinary one because Alt is no longer down.
    for (auto m = std::rbegin(modifiers); m != std::rend(modifiers); ++m) {
        if (m->held && m->vk != key.code) {
            releases.push_back(EventOf(altDown ? kWmSysKeyUp : kWmKeyUp, m->vk, false));
            altDown = altDown && m->vk != kVkMenu;
        }
    }
}

void ScriptedKeyInput::Append(const std::vector<KeyMessage>& messages)
{
    queue_.insert(queue_.end(), messages.begin(), messages.end());
}

bool ScriptedKeyInput::Take(KeyMessage& message)
{
    // A translated character comes before everything else, so it directly follows its key-down.
    // Its key press was recorded when the key was taken, so nothing is recorded here.
    if (!translated_.empty()) {
        message = translated_.front();
        translated_.pop_front();
        return true;
    }
    // The key taken last is released now that the engine has handled it.
    for (const KeyEvent& e : releases_) {
        RecordEvent(e);
    }
    releases_.clear();
    KeyEvent played;
    // Playback goes ahead of the script: the next scripted key waits until the levels are used up.
    // Events that deliver no message, such as key-ups, are passed over here, after updating the
    // modifier state.
    while (NextPlayedEvent(played)) {
        RecordEvent(played);
        if (PlayedMessage(played, message)) {
            return true;
        }
    }
    if (queue_.empty()) {
        return false;
    }
    message = queue_.front();
    queue_.pop_front();
    std::vector<KeyEvent> presses;
    // The presses are recorded before the engine sees the key and the releases on a later call.
    // The key that stops a recording thus leaves a key-down without a key-up, and the one that
    // starts it a key-up without a key-down; PairedEvents removes both.
    KeyEventsOf(message, presses, releases_);
    for (const KeyEvent& e : presses) {
        RecordEvent(e);
    }
    return true;
}

void ScriptedKeyInput::TranslateAndDispatch(const KeyMessage& message)
{
    if (const std::optional<KeyMessage> character = TranslateKeyDown(message)) {
        translated_.push_back(*character);
    }
}

// Runs until translated characters, playback and script are all used up. The final Take, which
// returns false, still records the release of the last key.
void FeedKeys(Runtime& rt, KeyInput& input)
{
    KeyMessage message;
    while (input.Take(message)) {
        if (message.IsKeyDown()) {
            // A key-down that nothing handled is translated, and its character comes back from the
            // next Take and goes to HandleCharacter.
            if (!HandleKeyDown(rt, message)) {
                input.TranslateAndDispatch(message);
            }
        } else {
            HandleCharacter(rt, message);
        }
    }
}

} // namespace kov::runtime::keys
