// Keystroke macros: recording, the hand-over to the storing macro, and playback levels.
#include "engine/runtime/keys/key_macro.h"

#include "engine/platform/platform.h"
#include "engine/runtime/keys/key_dispatch.h"

namespace kov::runtime::keys {

namespace {

// Turns live key events into stored recordings and back into input. RecordEvent fills a buffer
// between StartRecording and StopRecording, which keeps the paired events, packs them into 10-byte
// records and runs the storing macro on that text. StartPlayback pushes such a text as a level,
// and NextPlayedEvent unpacks it one event per call until the levels run out. All steps share one
// state object and one port, so a source must be started and stopped through the same port.
KeyMacroPort headlessPort;
KeyMacroPort* port = &headlessPort;
KeyMacroState state;
Modifiers played;

// The low byte goes first, whatever the byte order of the machine: 0x0104 in two bytes becomes 04
// 01.
void PutWord(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    }
}

// Reads from the highest byte down, so 04 01 gives 0x01 and then 0x0104. The cast to unsigned
// keeps bytes above 0x7F from being sign-extended. The caller must make sure that offset + count
// lies within bytes.
std::uint32_t GetWord(std::string_view bytes, std::size_t offset, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | static_cast<std::uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    return value;
}

void Warn(std::string_view text)
{
    platform::Messages().ShowWarning("WARNING", text);
}

// Ends playback: the record field goes back to idle, the source is stopped and the modifier
// state is taken from the keys really held.
void StopPlayback()
{
    state.playing = false;
    port->ShowRecordState(0);
    // A refused stop only warns; playback counts as ended and the modifiers are restored either
    // way.
    if (!port->StopPlaybackSource()) {
        Warn("Playback Hook not Freed");
    }
    port->RestoreModifiers();
}

// Until a recording or playback has set the runtime there is nothing to ask, and the answer is
// false.
bool BreakPressed()
{
    Runtime* rt = state.runtime;
    return rt != nullptr && (rt->ctrlBreak != 0 || rt->Host().BreakPressed());
}

} // namespace

std::string EventBytes(std::span<const KeyEvent> events)
{
    std::string out;
    out.reserve(events.size() * kEventBytes);
    for (const KeyEvent& e : events) {
        PutWord(out, e.message, 2);
        PutWord(out, e.paramL, 2);
        PutWord(out, e.paramH, 2);
        PutWord(out, e.time, 4);
    }
    return out;
}

KeyEvent EventAt(std::string_view bytes, std::size_t offset)
{
    KeyEvent e;
    e.message = static_cast<std::uint16_t>(GetWord(bytes, offset, 2));
    e.paramL = static_cast<std::uint16_t>(GetWord(bytes, offset + 2, 2));
    e.paramH = static_cast<std::uint16_t>(GetWord(bytes, offset + 4, 2));
    e.time = GetWord(bytes, offset + 6, 4);
    return e;
}

std::vector<KeyEvent> PairedEvents(std::span<const KeyEvent> events)
{
    std::vector<bool> kept(events.size(), false);
    // Written as down + 1 < size so that an empty recording does not wrap around below zero.
    for (std::size_t down = 0; down + 1 < events.size(); ++down) {
        if (!events[down].IsKeyDown()) {
            continue;
        }
        for (std::size_t up = down + 1; up < events.size(); ++up) {
            // The mask leaves out the extended bit: second parameters 0x8001 and 0x0001 still
            // pair, while a different repeat count does not. The inner loop runs on after a match,
            // so for an auto-repeated key (down, down, up) both downs find the same up and are
            // kept.
            if (events[up].IsKeyUp() && events[up].paramL == events[down].paramL &&
                ((events[up].paramH ^ events[down].paramH) & 0x7FFF) == 0) {
                kept[down] = kept[up] = true;
            }
        }
    }
    std::vector<KeyEvent> out;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (kept[i]) {
            out.push_back(events[i]);
        }
    }
    return out;
}

// Only modifier events in the recording count from here on, so a modifier left over from earlier
// keys does not change the first played one.
void KeyMacroPort::ClearModifiers()
{
    played = {};
}

void KeyMacroPort::RestoreModifiers()
{
    // Headless no key is held between scripted keys.
    played = {};
}

// The port is kept by pointer and not owned, so it must outlive its use here. Swapping it during
// recording or playback would send the stop call to a port that never got the start.
void SetKeyMacroPort(KeyMacroPort* newPort)
{
    port = newPort != nullptr ? newPort : &headlessPort;
}

KeyMacroPort& CurrentKeyMacroPort()
{
    return *port;
}

Modifiers& PlayedModifiers()
{
    return played;
}

KeyMacroState& KeyMacros()
{
    return state;
}

// The sources are stopped before the state is replaced, because the two flags are what tells which
// of them is running.
void ResetKeyMacros()
{
    if (state.recording) {
        (void)port->StopRecordSource();
    }
    if (state.playing) {
        (void)port->StopPlaybackSource();
    }
    state = KeyMacroState{};
    played = {};
    headlessPort.shownState = 0;
}

void KeyRecord(Runtime& rt)
{
    if (state.playing) {
        return;
    }
    if (!state.recording) {
        StartRecording(rt, CurrentKey());
    } else {
        StopRecording();
    }
}

void StartRecording(Runtime& rt, KeyCode key)
{
    state.recordingKey = key;
    // Set before the source starts, since RecordEvent drops whatever arrives while this is false.
    state.recording = true;
    state.buffer.clear();
    state.buffer.reserve(kRecordBufferEvents);
    state.recordingMode = CurrentMode();
    state.paused = false;
    state.runtime = &rt;
    port->ShowRecordState(1);
    if (!port->StartRecordSource()) {
        // Nothing can be recorded: back to idle at once.
        state.recording = false;
        state.buffer = {};
        port->ShowRecordState(0);
    }
}

void StopRecording()
{
    if (!state.recording) {
        return;
    }
    // Cleared before the source is stopped, so a late event is dropped and a nested call returns
    // at once.
    state.recording = false;
    if (!port->StopRecordSource()) {
        Warn("Record Hook not Freed");
    }
    const std::vector<KeyEvent> paired = PairedEvents(state.buffer);
    state.buffer = {};
    port->ShowRecordState(0);
    // With no complete key press the storing macro does not run, and the text handed over earlier
    // stays in place.
    if (paired.empty() || state.runtime == nullptr) {
        return;
    }
    // The storing macro may itself record (and hand over) again: the text it reads is put
    // back when it ends.
    std::string previous = std::move(state.handedOver);
    state.handedOver = EventBytes(paired);
    RunMacro(*state.runtime, kStoringMacro, false, false);
    state.handedOver = std::move(previous);
}

void RecordEvent(const KeyEvent& event)
{
    if (!state.recording || event.IsMouse()) {
        return;
    }
    // The buffer holds at most 999 events; the next one ends the recording and is itself dropped.
    // StopRecording runs the storing macro before it returns, so a macro can run inside this call.
    if (state.buffer.size() >= kMaxRecordedEvents) {
        StopRecording();
        return;
    }
    state.buffer.push_back(event);
}

void SystemModal(bool on)
{
    if (on) {
        state.paused = true;
        return;
    }
    state.paused = false;
    // Runs before the playback check, so a playback started by the storing macro is dropped as
    // well.
    StopRecording();
    if (state.playing) {
        DropPlayback();
    }
}

void StartPlayback(Runtime& rt, std::string_view records)
{
    if (records.size() < kEventBytes || state.levels.size() >= kMaxPlaybackLevels) {
        return;
    }
    // A level pushed during playback plays first; the one below then resumes at its own position.
    state.levels.push_back({std::string(records), 0});
    state.runtime = &rt;
    port->ClearModifiers();
    port->ShowRecordState(2);
    // The source is started for the first level only; later levels are fed through the one already
    // running.
    if (!state.playing) {
        if (!port->StartPlaybackSource()) {
            state.levels.clear();
            port->ShowRecordState(0);
            port->RestoreModifiers();
            return;
        }
        state.playing = true;
    }
}

bool NextPlayedEvent(KeyEvent& event)
{
    if (!state.playing) {
        return false;
    }
    if (BreakPressed()) {
        DropPlayback();
        return false;
    }
    // Finished levels are closed here, together with any incomplete tail: 25 bytes play at
    // positions 0 and 10, and at 20 the level is popped because 30 exceeds 25.
    while (!state.levels.empty() &&
           state.levels.back().position + kEventBytes > state.levels.back().records.size()) {
        state.levels.pop_back();
    }
    if (state.levels.empty()) {
        StopPlayback();
        return false;
    }
    PlaybackLevel& top = state.levels.back();
    event = EventAt(top.records, top.position);
    top.position += kEventBytes;
    return true;
}

// Can be called at any time; the source is stopped only if playback had started it.
void DropPlayback()
{
    state.levels.clear();
    if (state.playing) {
        StopPlayback();
    }
}

const std::string& RecordBuffer()
{
    return state.handedOver;
}

bool PlayedMessage(const KeyEvent& event, KeyMessage& message)
{
    if (!event.IsKeyDown() && !event.IsKeyUp()) {
        return false;
    }
    const auto vk = static_cast<std::uint8_t>(event.paramL & 0xFF);
    const bool down = event.IsKeyDown();
    // Modifiers are updated before the message is filled in, so a played Shift key-down already
    // reports shift as true. A key-up changes the state too, although it delivers nothing.
    switch (vk) {
    case kVkShift:
    case kVkLeftShift:
    case kVkRightShift:
        played.shift = down;
        break;
    case kVkControl:
    case kVkLeftControl:
    case kVkRightControl:
        played.ctrl = down;
        break;
    case kVkMenu:
    case kVkLeftMenu:
    case kVkRightMenu:
        played.alt = down;
        break;
    default:
        break;
    }
    if (!down) {
        return false;
    }
    message.kind =
        event.message == kWmSysKeyDown ? KeyMessage::Kind::SysKeyDown : KeyMessage::Kind::KeyDown;
    message.code = vk;
    // The scan code moves to bits 16 to 23 and the repeat count is 1: paramL 0x1E41 gives
    // 0x1E0001.
    message.lParam = (event.paramL >> 8) << 16 | 1;
    if ((event.paramH & kEventExtended) != 0) {
        message.lParam |= kExtendedKeyBit;
    }
    message.shift = played.shift;
    message.ctrl = played.ctrl;
    message.alt = played.alt;
    return true;
}

} // namespace kov::runtime::keys
