// Keystroke macros: recording the raw keyboard events into a buffer, handing them to the
// storing macro, and playing stored recordings back through the key path as if typed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/keys/key_codes.h"
#include "engine/runtime/runtime.h"

namespace kov::runtime::keys {

// The window messages of keyboard events.
inline constexpr std::uint16_t kWmKeyDown = 0x100;
inline constexpr std::uint16_t kWmKeyUp = 0x101;
inline constexpr std::uint16_t kWmSysKeyDown = 0x104;
inline constexpr std::uint16_t kWmSysKeyUp = 0x105;
// Mouse messages are never recorded.
inline constexpr std::uint16_t kWmMouseFirst = 512;
inline constexpr std::uint16_t kWmMouseLast = 521;

// The extended-key bit of a keyboard event's second parameter; its low bits hold the repeat
// count. The first parameter holds the virtual key in its low byte and the scan code above.
inline constexpr std::uint16_t kEventExtended = 0x8000;

// One recorded event: stored as 10 bytes (message, first and second parameter as 16-bit words,
// then the time in milliseconds as a 32-bit word, all little-endian).
struct KeyEvent
{
    std::uint16_t message = 0;
    std::uint16_t paramL = 0;
    std::uint16_t paramH = 0;
    std::uint32_t time = 0;

    bool IsKeyDown() const { return message == kWmKeyDown || message == kWmSysKeyDown; }
    bool IsKeyUp() const { return message == kWmKeyUp || message == kWmSysKeyUp; }
    bool IsMouse() const { return message >= kWmMouseFirst && message <= kWmMouseLast; }
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

inline constexpr std::size_t kEventBytes = 10;
// The buffer has room for 1001 events; recording stops when a 1000th arrives.
inline constexpr std::size_t kRecordBufferEvents = 1001;
inline constexpr std::size_t kMaxRecordedEvents = 999;
// The events GET_RECORD_BUFFER hands over: as many whole events as a 2048-character string holds.
inline constexpr std::size_t kHandedOverEvents = 2048 / kEventBytes;
// Playback levels that may be open at once.
inline constexpr std::size_t kMaxPlaybackLevels = 10;

// The editor command KEY_RECORD.
inline constexpr std::uint16_t kKeyRecordCommand = 67;

// The macro that stores a finished recording.
inline constexpr std::string_view kStoringMacro = "KeyMac^MakeKeyMac";

// The stored form of events, and back; a trailing part shorter than one event is ignored.
std::string EventBytes(std::span<const KeyEvent> events);
KeyEvent EventAt(std::string_view bytes, std::size_t offset);

// The events of a recording that pair up: each key-down that is not the last event pairs with
// every later key-up of the same first parameter whose second parameter agrees in its low 15
// bits; events in no pair are removed, the others keep their order.
std::vector<KeyEvent> PairedEvents(std::span<const KeyEvent> events);

// What recording and playback ask of the window system. The default answers headless: every
// step succeeds, the status window's record state is kept for reading back, and the modifier
// state lives in PlayedModifiers below.
class KeyMacroPort
{
public:
    virtual ~KeyMacroPort() = default;
    // Starts and stops the source of recorded events (a journal-record hook on Windows); false
    // when the window system refuses.
    virtual bool StartRecordSource() { return true; }
    virtual bool StopRecordSource() { return true; }
    // Starts and stops delivering played events as keyboard input.
    virtual bool StartPlaybackSource() { return true; }
    virtual bool StopPlaybackSource() { return true; }
    // Clears the Ctrl, Alt and Shift bits of the keyboard state before playing; sets them from
    // the physical keys when playing ends.
    virtual void ClearModifiers();
    virtual void RestoreModifiers();
    // The status window's record field: 0 idle, 1 recording, 2 playing.
    virtual void ShowRecordState(int state) { shownState = state; }

    int shownState = 0;
};

// Installs the port (null puts the headless default back).
void SetKeyMacroPort(KeyMacroPort* port);
KeyMacroPort& CurrentKeyMacroPort();

// The Shift, Ctrl and Alt state that played key events build up headless: a played key-down
// of a modifier sets its bit and its key-up clears it.
struct Modifiers
{
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};
Modifiers& PlayedModifiers();

struct PlaybackLevel
{
    // A copy of the stored recording, so that a macro changing the global it came from while
    // it plays does not pull the events away underneath.
    std::string records;
    std::size_t position = 0;
};

struct KeyMacroState
{
    bool recording = false;
    std::vector<KeyEvent> buffer; // reserved for kRecordBufferEvents while recording
    KeyCode recordingKey;
    std::uint8_t recordingMode = 0;
    bool paused = false;
    // The events the storing macro reads with GET_RECORD_BUFFER while it runs.
    std::string handedOver;
    std::vector<PlaybackLevel> levels;
    bool playing = false; // the playback source is started
    // The runtime the storing macro runs in, and whose break key ends playback.
    Runtime* runtime = nullptr;
};
KeyMacroState& KeyMacros();

// Ends recording and playback without running anything, and forgets both.
void ResetKeyMacros();

inline bool Recording()
{
    return KeyMacros().recording;
}
inline bool Playing()
{
    return KeyMacros().playing;
}

// KEY_RECORD: nothing while a recording plays; else starts recording for the current key, or
// stops the recording under way.
void KeyRecord(Runtime& rt);
void StartRecording(Runtime& rt, KeyCode key);
// Ends recording, keeps the paired events and runs the storing macro with them.
void StopRecording();

// The record source's calls: one event; the start and end of a system-modal dialog (its end
// stops the recording).
void RecordEvent(const KeyEvent& event);
void SystemModal(bool on);

// Pushes a level for a stored recording; a recording without one whole event plays nothing.
void StartPlayback(Runtime& rt, std::string_view records);
// The next event to play, the level advanced past it; false when none is left, which ends
// playback. A level ends when an event is asked for after its last, so that the last key of a
// recording is still handled while its recording plays. The break key drops every level.
bool NextPlayedEvent(KeyEvent& event);
// Drops every level and ends playback (the break key, a system-modal dialog ending).
void DropPlayback();

// GET_RECORD_BUFFER's text.
const std::string& RecordBuffer();

// Headless playback: a played event as the keyboard message Windows would deliver, with the
// Shift, Ctrl and Alt state of PlayedModifiers (which modifier events update). False for a
// key-up and for an event that is not a key message: those deliver nothing.
bool PlayedMessage(const KeyEvent& event, KeyMessage& message);

} // namespace kov::runtime::keys
