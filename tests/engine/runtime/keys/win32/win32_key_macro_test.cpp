// Keystroke macros on Windows: the journal-record hook records keys typed into a focused
// window, and playback injects the events so that the window receives them as typed keys,
// with no modifier left down afterwards.
#include <windows.h>

#include <vector>

#include <gtest/gtest.h>

#include "engine/runtime/keys/key_dispatch.h"
#include "engine/runtime/keys/key_macro.h"
#include "engine/runtime/keys/key_names.h"
#include "engine/runtime/keys/win32/win32_key_macro.h"

namespace kov::runtime::keys {
namespace {

// Drives the Windows keystroke macro port with real keyboard input. The fixture opens a focused
// window whose procedure appends each WM_CHAR to received, SendInput supplies the keys, and Pump
// runs the message loop until a condition holds or time runs out. The tests compare the characters
// that reached the window with what the key macro module reports: its state, its port and its
// buffer.
std::string received; // characters the window got

LRESULT CALLBACK TypingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHAR) {
        received.push_back(static_cast<char>(wParam));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class WindowsKeyMacros : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &TypingProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "KovKeyMacroTest";
        RegisterClassA(&wc);
        window = CreateWindowA("KovKeyMacroTest", "KeyMacroTest", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               0, 0, 200, 100, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
        SetForegroundWindow(window);
        SetFocus(window);
        // Nothing ends this wait early, so the activation and focus messages have a full 100 ms to
        // be handled before the port is installed and received is cleared.
        Pump(100, [] { return false; });
        ResetKeys();
        win32::InstallWindowsKeyMacros();
        received.clear();
    }
    void TearDown() override
    {
        // ResetKeys also ends a recording that a test left running, so it comes before the port is
        // taken away.
        ResetKeys();
        SetKeyMacroPort(nullptr);
        DestroyWindow(window);
        UnregisterClassA("KovKeyMacroTest", GetModuleHandleA(nullptr));
    }

    // Runs the message loop until done says so or ms milliseconds have passed.
    template <typename Done> static void Pump(DWORD ms, Done done)
    {
        const DWORD start = GetTickCount();
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32. Both conditions are checked only after the queue has been drained.
        while (!done() && GetTickCount() - start < ms) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            Sleep(5);
        }
    }

    static void Press(WORD vk, bool up)
    {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        SendInput(1, &input, sizeof input);
    }

    static KeyEvent Event(std::uint16_t message, std::uint8_t vk)
    {
        KeyEvent e;
        e.message = message;
        // The scan code goes into the high byte and the virtual key into the low one: 0x2E and 'C'
        // (0x43) give 0x2E43.
        e.paramL = static_cast<std::uint16_t>(UsScanCode(vk) << 8 | vk);
        e.paramH = 1;
        return e;
    }

    HWND window = nullptr;
    Runtime rt;
};

TEST_F(WindowsKeyMacros, TheRecordHookSeesTheKeysTyped)
{
    StartRecording(rt, {VK_F9, 1});
    ASSERT_TRUE(Recording());
    Press('A', false);
    Press('A', true);
    Press(VK_SHIFT, false);
    Press('B', false);
    Press('B', true);
    Press(VK_SHIFT, true);
    // A journal-record hook is called on the thread that installed it while that thread handles
    // messages, so this loop fills the macro buffer as well as the window.
    Pump(2000, [] { return received.size() >= 2; });
    EXPECT_EQ(received, "aB");
    std::string keys;
    for (const KeyEvent& e : PairedEvents(KeyMacros().buffer)) {
        // The mask drops the scan code and leaves the virtual key. Shift (16) must enclose B (66),
        // which is why the window got a capital.
        keys += (e.IsKeyDown() ? "+" : "-") + std::to_string(e.paramL & 0xFF) + " ";
    }
    EXPECT_EQ(keys, "+65 -65 +16 +66 -66 -16 ");
    EXPECT_EQ(CurrentKeyMacroPort().shownState, 1);
    ResetKeys();
    EXPECT_FALSE(Recording());
}

TEST_F(WindowsKeyMacros, RecordingStopsByItselfAtTheLimitAndTypingGoesOn)
{
    StartRecording(rt, {VK_F9, 1});
    std::vector<INPUT> inputs(1040);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = 'A';
        inputs[i].ki.dwFlags = i % 2 == 0 ? 0 : KEYEVENTF_KEYUP;
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    // Waiting for both conditions shows that keys sent after the recording ended still arrive. The
    // 1040 events alternate down and up, which makes 520 characters.
    Pump(5000, [] { return received.size() >= 520 && !Recording(); });
    EXPECT_FALSE(Recording());
    EXPECT_EQ(received, std::string(520, 'a'));
    EXPECT_EQ(CurrentKeyMacroPort().shownState, 0);
}

TEST_F(WindowsKeyMacros, PlaybackArrivesAsTypedKeysAndReleasesItsModifiers)
{
    // Shift is pressed and never released by the recording itself.
    const KeyEvent events[] = {Event(kWmKeyDown, 'C'), Event(kWmKeyUp, 'C'),
                               Event(kWmKeyDown, VK_SHIFT), Event(kWmKeyDown, 'D'),
                               Event(kWmKeyUp, 'D')};
    StartPlayback(rt, EventBytes(events));
    ASSERT_TRUE(Playing());
    EXPECT_EQ(CurrentKeyMacroPort().shownState, 2);
    Pump(3000, [] { return !Playing(); });
    EXPECT_FALSE(Playing());
    // Playing can turn false while the last events are still queued, so the window gets another
    // 200 ms to receive them.
    Pump(200, [] { return false; });
    EXPECT_EQ(received, "cD");
    EXPECT_EQ(CurrentKeyMacroPort().shownState, 0);
    // GetAsyncKeyState tells the current key state and GetKeyState the state as of the messages
    // this thread has taken. Shift must be up in both.
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
}

} // namespace
} // namespace kov::runtime::keys
