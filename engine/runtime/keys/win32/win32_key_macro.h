// Keystroke macros on Windows: recording through a journal-record hook, playback by injecting
// the recorded events as keyboard input one at a time, the keyboard state's modifier bits.
#pragma once

#include <cstdint>

#include "engine/runtime/keys/key_macro.h"

namespace kov::runtime::keys::win32 {

// Recording: a system-wide WH_JOURNALRECORD hook hands every event to RecordEvent and reports
// system-modal dialogs. Playback: the journal-playback hook is not called under Wine, so the
// events are injected with SendInput instead, one on each tick of a thread timer. A timer
// message is only made when no input waits in the queue, so each event has been taken (by the
// key dispatcher, a dialog or whatever loop runs) before the next is injected, and the played
// keys pass the keyboard hook, the message loops and the dialogs as typed keys do.
class WindowsKeyMacroPort final : public KeyMacroPort
{
public:
    bool StartRecordSource() override;
    bool StopRecordSource() override;
    bool StartPlaybackSource() override;
    bool StopPlaybackSource() override;
    // Clears the Shift, Ctrl and Alt bits of the thread's keyboard state; after playing, sets
    // them from the keys physically held (and releases any modifier a played event left down).
    void ClearModifiers() override;
    void RestoreModifiers() override;
    // The status window's record field; set by the shell that owns the status window.
    void (*showState)(int state) = nullptr;
    void ShowRecordState(int state) override;

    // The marker put into the extra information of injected input.
    static constexpr std::uintptr_t kPlayedInput = 0x4B4D4143; // "KMAC"
};

// Makes the Windows port the one recording and playback use.
void InstallWindowsKeyMacros();
WindowsKeyMacroPort& WindowsKeyMacros();

} // namespace kov::runtime::keys::win32
