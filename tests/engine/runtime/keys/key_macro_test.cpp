// Keystroke macros: the pairing of recorded events, recording through the scripted keyboard
// and the storing macro, playback levels and what stops them, and the exclusion rules.
#include <optional>

#include "engine/platform/platform.h"
#include "engine/runtime/keys/key_assignments.h"
#include "engine/runtime/keys/key_macro.h"
#include "engine/runtime/keys/key_names.h"
#include "tests/engine/runtime/keys/keys_fixture.h"

namespace kov::runtime::testing {
namespace {

using keys::KeyEvent;

// Events written as text, one token each: "+" key-down, "-" key-up, "^" system key-down, "v"
// system key-up, then the key's name; "#hhhh" after the name replaces the second parameter.
// "?hhh" is an event of message hhh (hex) that is not a key message.
KeyEvent Event(std::string_view token)
{
    KeyEvent e;
    if (token[0] == '?') {
        e.message =
            static_cast<std::uint16_t>(std::stoi(std::string(token.substr(1)), nullptr, 16));
        return e;
    }
    const std::string_view signs = "+-^v";
    const std::uint16_t messages[] = {keys::kWmKeyDown, keys::kWmKeyUp, keys::kWmSysKeyDown,
                                      keys::kWmSysKeyUp};
    e.message = messages[signs.find(token[0])];
    std::string_view name = token.substr(1);
    std::optional<std::uint16_t> second;
    if (const std::size_t hash = name.find('#'); hash != std::string_view::npos) {
        second =
            static_cast<std::uint16_t>(std::stoi(std::string(name.substr(hash + 1)), nullptr, 16));
        name = name.substr(0, hash);
    }
    const std::optional<keys::NamedKey> key = keys::KeyFromName(name);
    EXPECT_TRUE(key.has_value()) << name;
    const std::uint8_t vk = key ? key->virtualKey : 0;
    e.paramL = static_cast<std::uint16_t>(keys::UsScanCode(vk) << 8 | vk);
    e.paramH = second.value_or(
        static_cast<std::uint16_t>(1 | (key && key->extended ? keys::kEventExtended : 0)));
    return e;
}

std::vector<KeyEvent> Events(std::string_view text)
{
    std::vector<KeyEvent> events;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        events.push_back(Event(text.substr(0, space)));
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    }
    return events;
}

std::string Bytes(std::string_view text)
{
    return keys::EventBytes(Events(text));
}

// The key events of stored bytes in the notation above (other messages as "?").
std::string Describe(std::string_view bytes)
{
    std::string out;
    keys::UsKeyNames names;
    for (std::size_t at = 0; at + keys::kEventBytes <= bytes.size(); at += keys::kEventBytes) {
        const KeyEvent e = keys::EventAt(bytes, at);
        const char* sign = e.message == keys::kWmKeyDown      ? "+"
                           : e.message == keys::kWmKeyUp      ? "-"
                           : e.message == keys::kWmSysKeyDown ? "^"
                           : e.message == keys::kWmSysKeyUp   ? "v"
                                                              : "?";
        out += out.empty() ? "" : " ";
        out += sign + names.Name(static_cast<std::uint8_t>(e.paramL & 0xFF),
                                 (e.paramH & keys::kEventExtended) != 0);
    }
    return out;
}

TEST(KeyMacroPairing, KeepsOnlyTheKeyEventsThatPairUp)
{
    struct Case
    {
        const char* what;
        const char* recorded;
        const char* kept;
    };
    const Case cases[] = {
        {"the record key's own up and the stop key's down go", "-F9 +A -A +B -B +C -C +F9",
         "+A -A +B -B +C -C"},
        {"an auto-repeated key keeps every down", "+A +A +A -A", "+A +A +A -A"},
        {"Alt combination: system and plain messages pair", "^Alt ^X vX -Alt", "^Alt ^X vX -Alt"},
        {"Shift held while typing", "+Shift +A -A -Shift", "+Shift +A -A -Shift"},
        {"a key still held when recording stopped", "+Shift +A -A", "+A -A"},
        {"a key-up before its down, a down as the last event", "-A +A", ""},
        {"bit 15 of the second parameter does not count", "+Up -Up#0001", "+Up -Num 8"},
        {"the other bits do", "+A -A#0002", ""},
        {"a different key does not pair", "+A -B", ""},
        {"messages that are not key messages go", "+A ?102 -A ?200", "+A -A"},
        {"a key pressed twice", "+A -A +A -A", "+A -A +A -A"},
    };
    for (const Case& c : cases) {
        const std::vector<KeyEvent> kept = keys::PairedEvents(Events(c.recorded));
        EXPECT_EQ(Describe(keys::EventBytes(kept)), c.kept) << c.what;
    }
}

// The storing macro of the tests: keeps the recording in @KM, counts its runs and binds F5
// (key 372) to the recording.
constexpr const char* kKeyMac = "MACRO_FILE KEYMAC;\n"
                                "MACRO MakeKeyMac\n"
                                "{\n"
                                "    SET_GLOBAL_STR('@KM', GET_RECORD_BUFFER);\n"
                                "    SET_GLOBAL_INT('@STORED', GLOBAL_INT('@STORED') + 1);\n"
                                "    GLOBAL_TO_KEY(372, '@KM', 0);\n"
                                "}\n";

class KeyMacroTest : public KeysTest
{
protected:
    KeyMacroTest()
    {
        EXPECT_TRUE(Compile("KEYMAC", kKeyMac));
        // F9 (key 376) records.
        RunSource("INT T() { CMD_TO_KEY(376, KEY_RECORD, 0); return(0); }");
        (void)PopInt();
    }

    void Feed(const std::string& script)
    {
        Script(script);
        keys::FeedKeys(rt, input);
    }

    std::string Stored()
    {
        return std::string(rt.globals.Find("@KM", GlobalType::Str).strValue->View());
    }
    int TimesStored() { return rt.globals.Find("@STORED", GlobalType::Int).intValue; }

    // Binds F5 to a recording made by hand.
    void Bind(std::string_view bytes)
    {
        rt.globals.SetStr("@KM", bytes);
        keys::AssignName(keys::GlobalKeys(), "@KM", 372, 0, keys::KeyKind::KeyMacro);
    }

    int Shown() { return keys::CurrentKeyMacroPort().shownState; }
};

TEST_F(KeyMacroTest, TheScriptedKeyboardRecordsPressesAndReleases)
{
    struct Case
    {
        const char* typed;
        const char* recorded;
    };
    const Case cases[] = {
        {"ab", "+A -A +B -B"},
        {"<Shift+C>", "+Shift +C -C -Shift"},
        {"A", "+Shift +A -A -Shift"},
        {"<Alt+X>", "^Alt ^X vX vAlt"},
        {"<Ctrl+Alt+Home>", "+Ctrl ^Alt ^Home vHome vAlt -Ctrl"},
        {"<Up><Enter>", "+Up -Up +Enter -Enter"},
        {"<Shift>", "+Shift -Shift"},
    };
    for (const Case& c : cases) {
        Feed(std::string("<F9>") + c.typed + "<F9>");
        EXPECT_FALSE(keys::Recording()) << c.typed;
        EXPECT_EQ(Describe(Stored()), c.recorded) << c.typed;
    }
    EXPECT_EQ(TimesStored(), 7);
    EXPECT_EQ(Boxes(), "");
    // Nothing that pairs up: the storing macro does not run and the last recording stays.
    Feed("<F9><F9>");
    EXPECT_EQ(TimesStored(), 7);
    EXPECT_EQ(Describe(Stored()), "+Shift -Shift");
}

// Record, then play on other lines: the played keys travel the typed keys' path (the Enter
// key-down runs CR, the letters are translated and typed).
TEST_F(KeyMacroTest, ARecordingPlaysBackAsTypedKeys)
{
    RunSource("INT T() { CMD_TO_KEY(269, CR, 0); return(0); }");
    (void)PopInt();
    Calls().executeCommand = savedCommand; // CR is carried out
    Feed("<F9>x<Shift+Y><Enter><F9><F5><F5>");
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(Line(1), "xY");
    EXPECT_EQ(Line(2), "xY");
    EXPECT_EQ(Line(3), "xY");
    EXPECT_EQ(Line(4), "");
    EXPECT_FALSE(keys::Playing());
    EXPECT_EQ(Shown(), 0);
    // PLAY_KEY_MACRO plays it too: its events come before the keys typed after it.
    RunSource("INT T() { PLAY_KEY_MACRO(116, 1, 0); return(0); }");
    (void)PopInt();
    EXPECT_TRUE(keys::Playing());
    EXPECT_EQ(Shown(), 2);
    Feed("z");
    EXPECT_EQ(Line(4), "xY");
    EXPECT_EQ(Line(5), "z");
}

TEST_F(KeyMacroTest, PlaybackOfStoredRecordings)
{
    struct Case
    {
        const char* what;
        std::string recording;
        const char* typed;
        const char* line;
    };
    const Case cases[] = {
        {"plain", Bytes("+A -A +B -B"), "<F5>", "ab"},
        {"the record key inside a recording does nothing", Bytes("+F9 -F9 +A -A +F9 -F9"), "<F5>c",
         "ac"},
        {"a recording that plays itself plays once", Bytes("+A -A +F5 -F5"), "<F5>", "a"},
        {"even when its own key is its last event", Bytes("+A -A +F5"), "<F5>", "a"},
        {"a modifier never released is not left down", Bytes("+Shift +A"), "<F5>b", "Ab"},
        {"a part event at the end is ignored", Bytes("+A -A") + "12345", "<F5>", "a"},
        {"events that are not key messages", Bytes("?102 +B ?200 -B"), "<F5>", "b"},
        {"less than one event plays nothing", "123456789", "<F5>c", "c"},
    };
    for (const Case& c : cases) {
        text::ResetBuffer(1);
        Bind(c.recording);
        Feed(c.typed);
        EXPECT_EQ(Line(1), c.line) << c.what;
        EXPECT_FALSE(keys::Playing()) << c.what;
        EXPECT_FALSE(keys::Recording()) << c.what;
        EXPECT_EQ(Shown(), 0) << c.what;
        EXPECT_FALSE(keys::PlayedModifiers().shift) << c.what;
    }
    EXPECT_EQ(TimesStored(), 0);
    EXPECT_EQ(Boxes(), "");
    // Shift held by the keys that started playing does not reach the played keys.
    text::ResetBuffer(1);
    Bind(Bytes("+A -A"));
    keys::PlayedModifiers().shift = true;
    Feed("<F5>");
    EXPECT_EQ(Line(1), "a");
}

TEST_F(KeyMacroTest, NestedLevelsPlayInnermostFirst)
{
    const std::string outer = Bytes("+A -A +B");
    keys::StartPlayback(rt, outer);
    KeyEvent e;
    ASSERT_TRUE(keys::NextPlayedEvent(e));
    EXPECT_EQ(Describe(keys::EventBytes({&e, 1})), "+A");
    keys::StartPlayback(rt, Bytes("+X -X"));
    ASSERT_EQ(keys::KeyMacros().levels.size(), 2u);
    EXPECT_EQ(keys::KeyMacros().levels[0].position, 10u);
    EXPECT_EQ(keys::KeyMacros().levels[0].records.size(), 30u);
    std::string order;
    while (keys::NextPlayedEvent(e)) {
        order += Describe(keys::EventBytes({&e, 1})) + " ";
    }
    EXPECT_EQ(order, "+X -X -A +B ");
    EXPECT_FALSE(keys::Playing());
    EXPECT_TRUE(keys::KeyMacros().levels.empty());
    // At most ten levels are open at once.
    for (int i = 0; i < 12; ++i) {
        keys::StartPlayback(rt, outer);
    }
    EXPECT_EQ(keys::KeyMacros().levels.size(), keys::kMaxPlaybackLevels);
    keys::DropPlayback();
    EXPECT_FALSE(keys::Playing());
}

TEST_F(KeyMacroTest, TheBreakKeyDropsEveryLevel)
{
    // Each played event asks for the break key: +A, -A, then the break comes instead of +B.
    Bind(Bytes("+A -A +B -B +C -C"));
    host.polls = 0;
    host.breakAfterPolls = 3;
    Feed("<F5>d");
    EXPECT_EQ(Line(1), "ad");
    EXPECT_FALSE(keys::Playing());
    EXPECT_EQ(Shown(), 0);
    // Nested levels all go at once.
    keys::StartPlayback(rt, Bytes("+A -A"));
    keys::StartPlayback(rt, Bytes("+B -B"));
    host.polls = 0;
    host.breakAfterPolls = 1;
    Feed("e");
    EXPECT_EQ(Line(1), "ade");
    EXPECT_TRUE(keys::KeyMacros().levels.empty());
    EXPECT_FALSE(keys::Playing());
    // READ_KEY with the break flag set drops them as well.
    host.breakAfterPolls = -1;
    keys::StartPlayback(rt, Bytes("+A -A"));
    rt.ctrlBreak = 1;
    EXPECT_FALSE(keys::ReadKey(rt, false));
    rt.ctrlBreak = 0;
    EXPECT_FALSE(keys::Playing());
}

TEST_F(KeyMacroTest, KeyRecordFromAMacroAndWhilePlaying)
{
    keys::SetCurrentKey({120, 1});
    RunSource("INT T() { KEY_RECORD; return(0); }");
    (void)PopInt();
    EXPECT_TRUE(keys::Recording());
    EXPECT_EQ(keys::KeyMacros().recordingKey.Word(), 376);
    EXPECT_EQ(Shown(), 1);
    Feed("q");
    RunSource("INT T() { KEY_RECORD; return(0); }");
    (void)PopInt();
    EXPECT_FALSE(keys::Recording());
    EXPECT_EQ(Describe(Stored()), "+Q -Q");
    // While a recording plays, KEY_RECORD does nothing.
    keys::StartPlayback(rt, Bytes("+A -A"));
    RunSource("INT T() { KEY_RECORD; return(0); }");
    (void)PopInt();
    EXPECT_FALSE(keys::Recording());
    EXPECT_EQ(Shown(), 2);
    keys::DropPlayback();
    EXPECT_EQ(Boxes(), "");
}

TEST_F(KeyMacroTest, RecordingStopsByItselfAtTheLimit)
{
    keys::StartRecording(rt, {120, 1});
    const std::vector<KeyEvent> press = Events("+A -A");
    for (std::size_t i = 0; i < keys::kMaxRecordedEvents; ++i) {
        keys::RecordEvent(press[i % 2]);
    }
    EXPECT_TRUE(keys::Recording());
    EXPECT_EQ(TimesStored(), 0);
    keys::RecordEvent(press[1]);
    EXPECT_FALSE(keys::Recording());
    EXPECT_EQ(TimesStored(), 1);
    // 499 pairs were kept; the storing macro reads as many as a string holds.
    EXPECT_EQ(Stored().size(), keys::kHandedOverEvents * keys::kEventBytes);
    keys::RecordEvent(press[0]);
    EXPECT_EQ(TimesStored(), 1);
    // Typing past the limit goes on typing.
    text::ResetBuffer(1);
    Feed("<F9>" + std::string(600, 'a'));
    EXPECT_FALSE(keys::Recording());
    EXPECT_EQ(TimesStored(), 2);
    EXPECT_EQ(Line(1), std::string(600, 'a'));
    EXPECT_EQ(Boxes(), "");
}

class RefusingPort final : public keys::KeyMacroPort
{
public:
    bool StopRecordSource() override { return false; }
    bool StopPlaybackSource() override { return false; }
};

class WarningsSeen final : public platform::MessageService
{
public:
    void Beep() override {}
    void ShowFatalBox(std::string_view, std::string_view) override {}
    void ShowWarning(std::string_view title, std::string_view text) override
    {
        seen += std::string(title) + ": " + std::string(text) + "\n";
    }
    void ShowStatus(std::string_view) override {}
    [[noreturn]] void Halt(int) override { std::abort(); }
    std::string seen;
};

TEST_F(KeyMacroTest, ASourceThatCannotBeStoppedIsReported)
{
    RefusingPort port;
    WarningsSeen warnings;
    const platform::Platform saved = platform::Current();
    platform::Platform services = saved;
    services.messages = &warnings;
    platform::Install(services);
    keys::SetKeyMacroPort(&port);
    Feed("<F9>a<F9>");
    Feed("<F5>");
    keys::SetKeyMacroPort(nullptr);
    platform::Install(saved);
    EXPECT_EQ(warnings.seen, "WARNING: Record Hook not Freed\nWARNING: Playback Hook not Freed\n");
    EXPECT_EQ(Line(1), "aa") << "the state is reset all the same";
    EXPECT_FALSE(keys::Recording());
    EXPECT_FALSE(keys::Playing());
}

} // namespace
} // namespace kov::runtime::testing
