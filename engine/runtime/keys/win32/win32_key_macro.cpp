// Keystroke macros on Windows: the journal-record hook, injected playback, the keyboard state.
#include "engine/runtime/keys/win32/win32_key_macro.h"

#include <array>

#include <windows.h>

namespace kov::runtime::keys::win32 {

namespace {

HHOOK recordHook = nullptr;
UINT_PTR playTimer = 0;
// Modifier keys a played event pressed and none released yet, and those released when playing
// stopped (their release may not have reached the physical key state yet).
std::array<bool, 256> playedDown{};
std::array<bool, 256> releasedAtStop{};

constexpr std::uint8_t kModifierKeys[] = {VK_SHIFT,    VK_CONTROL,  VK_MENU,  VK_LSHIFT, VK_RSHIFT,
                                          VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU};

bool IsModifier(std::uint8_t vk)
{
    for (std::uint8_t m : kModifierKeys) {
        if (m == vk) {
            return true;
        }
    }
    return false;
}

// Set while a stop of the recording waits for its timer tick.
UINT_PTR stopTimer = 0;

void CALLBACK StopTick(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    stopTimer = 0;
    StopRecording();
}

// The hook runs inside the window system's message retrieval: the storing macro, which may
// open dialogs and pump messages of its own, runs after it, on the next timer tick.
void StopRecordingLater()
{
    if (stopTimer == 0) {
        stopTimer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &StopTick);
        if (stopTimer == 0) {
            StopRecording();
        }
    }
}

LRESULT CALLBACK RecordHook(int code, WPARAM wParam, LPARAM lParam)
{
    switch (code) {
    case HC_ACTION: {
        const auto* em = reinterpret_cast<const EVENTMSG*>(lParam);
        KeyEvent e;
        e.message = static_cast<std::uint16_t>(em->message);
        e.paramL = static_cast<std::uint16_t>(em->paramL);
        e.paramH = static_cast<std::uint16_t>(em->paramH);
        e.time = em->time;
        if (stopTimer != 0 || e.IsMouse()) {
            break;
        }
        if (KeyMacros().buffer.size() >= kMaxRecordedEvents) {
            StopRecordingLater();
        } else {
            RecordEvent(e);
        }
        break;
    }
    case HC_SYSMODALON:
        KeyMacros().paused = true;
        break;
    case HC_SYSMODALOFF:
        KeyMacros().paused = false;
        DropPlayback();
        StopRecordingLater();
        return 0;
    default:
        break;
    }
    return CallNextHookEx(recordHook, code, wParam, lParam);
}

void Inject(std::uint8_t vk, std::uint8_t scan, bool up, bool extended)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = scan;
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0u) | (extended ? KEYEVENTF_EXTENDEDKEY : 0u);
    input.ki.dwExtraInfo = WindowsKeyMacroPort::kPlayedInput;
    (void)SendInput(1, &input, sizeof input);
    if (IsModifier(vk)) {
        playedDown[vk] = !up;
    }
}

// One tick: the next key event of the playback is injected; events that are not key messages
// are passed over. At the end the core stops playback, which kills this timer.
void CALLBACK PlayTick(HWND, UINT, UINT_PTR, DWORD)
{
    KeyEvent e;
    while (NextPlayedEvent(e)) {
        if (e.IsKeyDown() || e.IsKeyUp()) {
            Inject(static_cast<std::uint8_t>(e.paramL & 0xFF),
                   static_cast<std::uint8_t>(e.paramL >> 8), e.IsKeyUp(),
                   (e.paramH & kEventExtended) != 0);
            return;
        }
    }
}

} // namespace

bool WindowsKeyMacroPort::StartRecordSource()
{
    if (recordHook == nullptr) {
        recordHook = SetWindowsHookExA(WH_JOURNALRECORD, &RecordHook, GetModuleHandleA(nullptr), 0);
    }
    return recordHook != nullptr;
}

bool WindowsKeyMacroPort::StopRecordSource()
{
    if (recordHook == nullptr) {
        return true;
    }
    if (!UnhookWindowsHookEx(recordHook)) {
        return false; // the handle is kept
    }
    recordHook = nullptr;
    return true;
}

bool WindowsKeyMacroPort::StartPlaybackSource()
{
    if (playTimer == 0) {
        playTimer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &PlayTick);
    }
    return playTimer != 0;
}

bool WindowsKeyMacroPort::StopPlaybackSource()
{
    bool stopped = true;
    if (playTimer != 0) {
        stopped = KillTimer(nullptr, playTimer) != 0;
        if (stopped) {
            playTimer = 0;
        }
    }
    // A recording may press a modifier it never releases: it is released here, so that no key
    // stays down after playing.
    for (std::uint8_t vk : kModifierKeys) {
        releasedAtStop[vk] = playedDown[vk];
        if (playedDown[vk]) {
            Inject(vk, static_cast<std::uint8_t>(MapVirtualKeyA(vk, 0)), true, false);
        }
    }
    return stopped;
}

void WindowsKeyMacroPort::ClearModifiers()
{
    BYTE state[256];
    if (GetKeyboardState(state)) {
        for (std::uint8_t vk : kModifierKeys) {
            state[vk] &= 0x7F;
        }
        (void)SetKeyboardState(state);
    }
}

void WindowsKeyMacroPort::RestoreModifiers()
{
    BYTE state[256];
    if (GetKeyboardState(state)) {
        for (std::uint8_t vk : kModifierKeys) {
            const bool held = (GetAsyncKeyState(vk) & 0x8000) != 0 && !releasedAtStop[vk];
            releasedAtStop[vk] = false;
            state[vk] = static_cast<BYTE>((state[vk] & 0x7F) | (held ? 0x80 : 0));
        }
        (void)SetKeyboardState(state);
    }
}

void WindowsKeyMacroPort::ShowRecordState(int state)
{
    KeyMacroPort::ShowRecordState(state);
    if (showState != nullptr) {
        showState(state);
    }
}

WindowsKeyMacroPort& WindowsKeyMacros()
{
    static WindowsKeyMacroPort port;
    return port;
}

void InstallWindowsKeyMacros()
{
    SetKeyMacroPort(&WindowsKeyMacros());
}

} // namespace kov::runtime::keys::win32
