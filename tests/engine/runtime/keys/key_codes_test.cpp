// Key codes from keyboard messages, the assignment lists' mode rules, key names and the
// translation of scripted keys.
#include <gtest/gtest.h>

#include "engine/platform/platform.h"
#include "engine/runtime/keys/key_assignments.h"
#include "engine/runtime/keys/key_codes.h"
#include "engine/runtime/keys/key_names.h"
#include "engine/runtime/keys/key_script.h"

namespace kov::runtime::keys {
namespace {

using Kind = KeyMessage::Kind;

// The kind is not derived from the modifiers: a case with Alt has to ask for SysKeyDown or SysChar
// itself. The extended bit is the only part of lParam that is ever set.
KeyMessage Message(Kind kind, std::uint8_t code, bool shift = false, bool ctrl = false,
                   bool alt = false, bool extended = false)
{
    KeyMessage m;
    m.kind = kind;
    m.code = code;
    m.shift = shift;
    m.ctrl = ctrl;
    m.alt = alt;
    m.lParam = extended ? kExtendedKeyBit : 0;
    return m;
}

TEST(KeyCodes, FromKeyDownAndCharacterMessages)
{
    struct Case
    {
        const char* what;
        KeyMessage message;
        std::uint8_t flags;
        std::uint8_t code;
    };
    // The flags add up from 1 for a key-down, 2 for Shift, 4 for Ctrl, 8 for Alt and 128 for an
    // extended key, so Alt+Shift+F1 is 1 + 2 + 8 = 11. A plain character has none of the first
    // four, since Shift already shows in the character. With Ctrl or Alt held, a character carries
    // the 1 too, as in 5 for Ctrl+a. Up and Delete get the 128 even when the message lacks the
    // extended bit.
    const Case cases[] = {
        {"F1", Message(Kind::KeyDown, 112), 1, 112},
        {"Ctrl+F1", Message(Kind::KeyDown, 112, false, true), 5, 112},
        {"Alt+Shift+F1", Message(Kind::SysKeyDown, 112, true, false, true), 11, 112},
        {"Up arrow", Message(Kind::KeyDown, 38, false, false, false, true), 129, 38},
        {"keypad Up without the extended bit", Message(Kind::KeyDown, 38), 129, 38},
        {"keypad Delete", Message(Kind::KeyDown, 46), 129, 46},
        {"Num Enter", Message(Kind::KeyDown, 13, false, false, false, true), 129, 13},
        {"letter a", Message(Kind::Char, 'a'), 0, 'a'},
        {"shifted A", Message(Kind::Char, 'A', true), 0, 'A'},
        {"Alt+x", Message(Kind::SysChar, 'x', false, false, true), 9, 'x'},
        {"Ctrl+a", Message(Kind::Char, 1, false, true), 5, 1},
        {"Ctrl+Shift+a", Message(Kind::Char, 1, true, true), 7, 1},
        {"Ctrl+Alt", Message(Kind::Char, 'q', false, true, true), 13, 'q'},
        {"Num / character", Message(Kind::Char, '/', false, false, false, true), 128, '/'},
    };
    for (const Case& c : cases) {
        const KeyCode key = CodeOf(c.message);
        EXPECT_EQ(key.flags, c.flags) << c.what;
        EXPECT_EQ(key.code, c.code) << c.what;
    }
}

TEST(KeyLists, FindKeyModeRules)
{
    struct Case
    {
        std::uint8_t assigned;
        std::uint8_t asked;
        bool found;
    };
    // In these rows an assigned mode with bit 0x80 is found whatever mode is asked for, as 0x81 is
    // for 0x82, and 255 is one of these. Without that bit the two must be equal. The bit counts
    // only on the assigned side: 1 is not found when 0x81 is asked for.
    const Case cases[] = {
        {255, 0, true},     {255, 1, true},   {255, 130, true}, {0, 0, true},
        {0, 1, false},      {3, 3, true},     {3, 1, false},    {0x81, 1, true},
        {0x81, 0x82, true}, {1, 0x81, false}, {0x80, 0, true},  {0x83, 0x81, true},
    };
    for (const Case& c : cases) {
        KeyList list;
        AssignName(list, "M", 0x170, c.assigned, KeyKind::Macro);
        EXPECT_EQ(FindKey(list, 0x170, c.asked) != nullptr, c.found)
            << int(c.assigned) << " asked " << int(c.asked);
        // The neighbouring key must stay unfound even in the rows with mode 255, which widens the
        // mode but not the key.
        EXPECT_EQ(FindKey(list, 0x171, c.asked), nullptr);
    }
}

TEST(KeyLists, ReplaceAndRemoveFollowTheExactMode)
{
    KeyList list;
    AssignName(list, "EVERY", 0x170, 255, KeyKind::Macro);
    // Lookup would match the 255 entry for mode 0, but removal compares the stored mode itself, so
    // the entry survives.
    RemoveKey(list, 0x170, 0);
    ASSERT_NE(FindKey(list, 0x170, 0), nullptr);
    EXPECT_EQ(FindKey(list, 0x170, 0)->name, "EVERY");

    AssignName(list, "OLD", 0x170, 0, KeyKind::Macro);
    // A key and mode pair holds one assignment, whatever its kind, so the command takes the place
    // of OLD and is not added beside it.
    AssignCommand(list, 24, 0x170, 0);
    EXPECT_EQ(std::distance(list.begin(), list.end()), 2); // EVERY and the command
    // Both entries now match mode 0, and the newer one wins.
    const KeyAssignment* found = FindKey(list, 0x170, 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->kind, KeyKind::Command);
    EXPECT_EQ(found->command, 24);

    RemoveKey(list, 0x170, 0);
    // EVERY was only hidden by the command and answers again once that is gone.
    EXPECT_EQ(FindKey(list, 0x170, 0)->name, "EVERY");
    RemoveKey(list, 0x170, 255);
    EXPECT_EQ(FindKey(list, 0x170, 0), nullptr);
    RemoveKey(list, 0x170, 255); // nothing assigned: nothing happens
    EXPECT_TRUE(list.empty());
}

TEST(KeyNames, UsKeyboardNamesWithPrefixes)
{
    struct Case
    {
        std::uint8_t flags;
        std::uint8_t code;
        const char* name;
    };
    // Prefixes come in the fixed order Alt, Ctrl, Shift. The 128 flag is no prefix but picks
    // between two keys sharing a code: 13 is "Enter" with flags 1 and "Num Enter" with flags 129.
    // A code without a name gives "Undefined".
    const Case cases[] = {
        {1, 116, "F5"},
        {7, 116, "Ctrl+Shift+F5"},
        {15, 112, "Alt+Ctrl+Shift+F1"},
        {129, 111, "Num /"},
        {1, 111, "/"},
        {129, 38, "Up"},
        {131, 36, "Shift+Home"},
        {129, 46, "Delete"},
        {1, 110, "Num Del"},
        {1, 17, "Ctrl"},
        {129, 17, "Right Ctrl"},
        {1, 13, "Enter"},
        {129, 13, "Num Enter"},
        {1, 8, "Backspace"},
        {5, 'A', "Ctrl+A"},
        {1, 0xBA, ";"},
        {1, 0x90, "Pause"},
        {129, 0x90, "Num Lock"},
        {0, 'a', "Num 1"}, // a character code is named as the virtual key of that number
        {1, 0, "Undefined"},
        {1, 0xFF, "Undefined"},
    };
    for (const Case& c : cases) {
        // KeyCode is initialised with the code first and the flags second, the reverse of the
        // order in the table.
        EXPECT_EQ(KeyName({c.code, c.flags}), c.name) << int(c.flags) << "/" << int(c.code);
    }
    // The second argument limits the length of the whole name, prefixes included, so
    // "Alt+Ctrl+Shift+F5" is cut to six characters in the middle of "Ctrl".
    EXPECT_EQ(KeyName({116, 15}, 6), "Alt+Ct");
}

// A driver that knows no names: every key but the keypad divide key is "Undefined".
class NoNames final : public platform::KeyNameSource
{
public:
    // An empty string is how a source says that it has no name for a key.
    std::string Name(std::uint8_t, bool) override { return {}; }
};

TEST(KeyNames, KeysTheDriverDoesNotName)
{
    NoNames none;
    platform::Platform record;
    // The record holds only a pointer to the local object, so the plain platform must be installed
    // again before the test returns.
    record.keyNames = &none;
    platform::Install(record);
    EXPECT_EQ(KeyName({111, 129}), "Num /");
    // Flags 133 are 128 + 4 + 1, the divide key with Ctrl. The divide key's own name is not used
    // here, and no "Ctrl+" is put before "Undefined".
    EXPECT_EQ(KeyName({111, 133}), "Undefined");
    EXPECT_EQ(KeyName({116, 1}), "Undefined");
    platform::Install({});
    // With no name source in the record, names come from the built-in US keyboard again.
    EXPECT_EQ(KeyName({116, 1}), "F5");
}

TEST(KeyScript, WrittenKeysBecomeMessages)
{
    std::vector<KeyMessage> messages;
    std::string error;
    // After "a" come three "<": the first two together write one literal "<", and the third opens
    // Ctrl+Shift+F5. Key names are matched without regard to case, as "num enter" shows.
    ASSERT_TRUE(
        ParseKeyScript("a<<<Ctrl+Shift+F5><Up><num enter><Alt+X><BS><Num +>", messages, error))
        << error;
    ASSERT_EQ(messages.size(), 8u);
    EXPECT_EQ(messages[0].kind, Kind::Char);
    EXPECT_EQ(messages[0].code, 'a');
    EXPECT_EQ(messages[1].code, '<');
    // The high byte holds the flags and the low byte the code: 07 is key-down, Shift and Ctrl, and
    // 74 hex is 116, F5.
    EXPECT_EQ(CodeOf(messages[2]).Word(), 0x0774);
    EXPECT_EQ(CodeOf(messages[3]).Word(), 0x8126);
    EXPECT_EQ(CodeOf(messages[4]).Word(), 0x810D);
    EXPECT_EQ(messages[5].kind, Kind::SysKeyDown);
    EXPECT_EQ(CodeOf(messages[5]).Word(), 0x0958);
    EXPECT_EQ(CodeOf(messages[6]).Word(), 0x0108);
    // The "+" in "Num +" belongs to the name and does not split off a modifier. The key has no
    // extended flag, so its flags are just 1.
    EXPECT_EQ(CodeOf(messages[7]).Word(), 0x016B);

    // The three fail for different reasons: an unknown name, a missing closing bracket, and a
    // modifier with no key after it.
    for (const char* bad : {"<Nonsense>", "<F5", "<Ctrl+>"}) {
        messages.clear();
        // Text left by the previous round would make the check for an error message pass by
        // itself.
        error.clear();
        EXPECT_FALSE(ParseKeyScript(bad, messages, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(KeyScript, TranslationGivesTheCharactersWindowsGives)
{
    struct Case
    {
        const char* written;
        int character; // -1: no character message
        Kind kind;
    };
    // Ctrl with a letter gives the letter's place in the alphabet, with or without Shift, so Z is
    // 26. Ctrl+1, Ctrl+Alt+A and Alt+Tab give no character, like the keys that have none of their
    // own. The kind in the rows with -1 is not looked at.
    const Case cases[] = {
        {"<A>", 'a', Kind::Char},         {"<Shift+A>", 'A', Kind::Char},
        {"<Ctrl+A>", 1, Kind::Char},      {"<Ctrl+Shift+Z>", 26, Kind::Char},
        {"<Alt+X>", 'x', Kind::SysChar},  {"<Shift+1>", '!', Kind::Char},
        {"<Enter>", 13, Kind::Char},      {"<Ctrl+Enter>", 10, Kind::Char},
        {"<Tab>", 9, Kind::Char},         {"<Esc>", 27, Kind::Char},
        {"<BS>", 8, Kind::Char},          {"<Space>", ' ', Kind::Char},
        {"<Shift+;>", ':', Kind::Char},   {"<Ctrl+[>", 27, Kind::Char},
        {"<Num 7>", '7', Kind::Char},     {"<Num />", '/', Kind::Char},
        {"<F5>", -1, Kind::Char},         {"<Up>", -1, Kind::Char},
        {"<Delete>", -1, Kind::Char},     {"<Ctrl+1>", -1, Kind::Char},
        {"<Ctrl+Alt+A>", -1, Kind::Char}, {"<Alt+Tab>", -1, Kind::Char},
        {"<Shift>", -1, Kind::Char},
    };
    for (const Case& c : cases) {
        std::vector<KeyMessage> messages;
        std::string error;
        ASSERT_TRUE(ParseKeyScript(c.written, messages, error)) << c.written << error;
        // Modifiers are folded into the key's own message, so even "<Ctrl+Shift+Z>" is a single
        // key-down, and the parser adds no character message itself.
        ASSERT_EQ(messages.size(), 1u);
        const std::optional<KeyMessage> character = TranslateKeyDown(messages[0]);
        if (c.character < 0) {
            EXPECT_FALSE(character.has_value()) << c.written;
            // There is no message to look into in these rows, so the checks below must be skipped.
            continue;
        }
        ASSERT_TRUE(character.has_value()) << c.written;
        EXPECT_EQ(character->code, c.character) << c.written;
        EXPECT_EQ(character->kind, c.kind) << c.written;
    }
}

} // namespace
} // namespace kov::runtime::keys
