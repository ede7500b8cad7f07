// A keystroke macro session in a window on Windows: keys typed into the window (as input the
// window system delivers) go through the key dispatcher; F11 runs KEY_RECORD, the storing macro
// keeps the recording and binds it to F5, and F5 plays it three times. The played keys arrive
// through the message queue like the typed ones.
#include <windows.h>

#include "engine/runtime/keys/key_macro.h"
#include "engine/runtime/keys/key_dispatch.h"
#include "engine/runtime/keys/win32/win32_key_macro.h"
#include "engine/platform/win32/win32_platform.h"
#include "engine/runtime/keys/key_dispatch.h"
#include "engine/runtime/keys/win32/win32_key_macro.h"
#include "engine/text/line_store.h"
#include "tests/engine/engine_fixture.h"

namespace kov::runtime::testing {
namespace {

// Runs a whole record, store, bind and replay session through real window messages. Pump offers
// each key-down to HandleKeyDown first; a key it does not take is translated, and the character
// goes through DocumentProc to HandleCharacter and so into the text that Line reads back. The
// session pointer gives the window procedure, a plain function, access to the fixture's runtime.
// It is set once the platform and the macro port are installed and cleared first on destruction;
// outside that span characters get the default handling.
Runtime* session = nullptr;

keys::KeyMessage MessageOf(const MSG& msg)
{
    keys::KeyMessage m;
    switch (msg.message) {
    case WM_KEYDOWN:
        m.kind = keys::KeyMessage::Kind::KeyDown;
        break;
    case WM_SYSKEYDOWN:
        m.kind = keys::KeyMessage::Kind::SysKeyDown;
        break;
    case WM_SYSCHAR:
        m.kind = keys::KeyMessage::Kind::SysChar;
        break;
    default:
        m.kind = keys::KeyMessage::Kind::Char;
        break;
    }
    // For key-downs the low byte is the virtual key, for characters the character code.
    m.code = static_cast<std::uint8_t>(msg.wParam);
    m.lParam = static_cast<std::int32_t>(msg.lParam);
    // GetKeyState follows the messages this thread has taken from its queue, so the modifiers fit
    // the message at hand even when the physical keys have moved on.
    m.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    m.ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // Bit 29 of lParam is the context code, set when Alt was down as the message was made. Either
    // sign is enough.
    m.alt = (GetKeyState(VK_MENU) & 0x8000) != 0 || (msg.lParam & (1 << 29)) != 0;
    return m;
}

// The document window: characters are typed through the key path.
LRESULT CALLBACK DocumentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == WM_CHAR || message == WM_SYSCHAR) && session != nullptr) {
        // Only the three fields that MessageOf reads are filled, so that one conversion serves
        // both the window procedure and the loop.
        MSG msg{};
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        keys::HandleCharacter(*session, MessageOf(msg));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class WindowsKeyMacroSession : public EngineTest
{
protected:
    WindowsKeyMacroSession()
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &DocumentProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "KovKeyMacroSession";
        RegisterClassA(&wc);
        window =
            CreateWindowA("KovKeyMacroSession", "KeyMacroSession", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          0, 0, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
        SetForegroundWindow(window);
        SetFocus(window);
        keys::ResetKeys();
        windows.Install();
        keys::win32::InstallWindowsKeyMacros();
        text::Window(1)->shown = 1;
        session = &rt;
        Pump(100, [] { return false; });
    }
    ~WindowsKeyMacroSession() override
    {
        session = nullptr;
        // The keys are reset while the platform and the port are still in place. The empty
        // platform then goes in before the member windows is destroyed.
        keys::ResetKeys();
        platform::Install({});
        keys::SetKeyMacroPort(nullptr);
        DestroyWindow(window);
        UnregisterClassA("KovKeyMacroSession", GetModuleHandleA(nullptr));
    }

    // The message loop: a key-down goes to the key dispatcher and is translated only when
    // nothing was bound to it.
    template <typename Done> void Pump(DWORD ms, Done done)
    {
        const DWORD start = GetTickCount();
        while (!done() && GetTickCount() - start < ms) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                const bool keyDown = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
                // Skipping TranslateMessage keeps a WM_CHAR from following. Otherwise Enter, bound
                // to CR, would run the command and then arrive as a character too.
                if (keyDown && session != nullptr && keys::HandleKeyDown(rt, MessageOf(msg))) {
                    continue;
                }
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            Sleep(5);
        }
    }

    static void Type(WORD vk)
    {
        INPUT input[2]{};
        input[0].type = input[1].type = INPUT_KEYBOARD;
        input[0].ki.wVk = input[1].ki.wVk = vk;
        input[1].ki.dwFlags = KEYEVENTF_KEYUP;
        // Sending both events in one call keeps other input from getting between the press and the
        // release.
        SendInput(2, input, sizeof input[0]);
    }

    std::string Line(int n) { return text::GetLineText(text::LineNumber(n), 1); }

    HWND window = nullptr;
    platform::win32::Win32Platform windows;
};

TEST_F(WindowsKeyMacroSession, RecordStoreBindAndPlayThreeTimes)
{
    // The test never calls MakeKeyMac itself; it runs when the recording ends. The key numbers are
    // 256 plus the virtual key: 372 is F5 (116), 378 is F11 (122) and 269 is Enter (13).
    ASSERT_TRUE(Compile("KEYMAC", "MACRO_FILE KEYMAC;\n"
                                  "MACRO MakeKeyMac\n"
                                  "{\n"
                                  "    SET_GLOBAL_STR('@KEYMAC', GET_RECORD_BUFFER);\n"
                                  "    GLOBAL_TO_KEY(372, '@KEYMAC', 0);\n"
                                  "}\n"));
    // F11 records, Enter runs CR.
    RunSource("INT T() { CMD_TO_KEY(378, KEY_RECORD, 0); CMD_TO_KEY(269, CR, 0); return(0); }");
    (void)PopInt();
    Type(VK_F11);
    Pump(1000, [] { return keys::Recording(); });
    ASSERT_TRUE(keys::Recording());
    EXPECT_EQ(keys::CurrentKeyMacroPort().shownState, 1);
    Type('A');
    Type('B');
    Type(VK_RETURN);
    // The same key that started the recording ends it.
    Type(VK_F11);
    Pump(2000, [] { return !keys::Recording(); });
    ASSERT_FALSE(keys::Recording());
    EXPECT_EQ(keys::CurrentKeyMacroPort().shownState, 0);
    // Three keys, each down and up, are six events of 10 bytes. The F11 strokes around them are
    // not part of the recording.
    EXPECT_EQ(rt.globals.Find("@KEYMAC", GlobalType::Str).strValue->Length(), 60u)
        << "the pairs of A, B and Enter";
    for (int i = 0; i < 3; ++i) {
        Type(VK_F5);
        // Waiting first for the start and then for the end keeps the next F5 from being pressed
        // before this playback is over.
        Pump(1000, [] { return keys::Playing(); });
        EXPECT_TRUE(keys::Playing());
        Pump(3000, [] { return !keys::Playing(); });
        EXPECT_FALSE(keys::Playing());
    }
    Pump(100, [] { return false; });
    EXPECT_EQ(Boxes(), "");
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(Line(n), "ab") << n;
    }
    EXPECT_EQ(Line(5), "");
    EXPECT_EQ(keys::CurrentKeyMacroPort().shownState, 0);
}

} // namespace
} // namespace kov::runtime::testing
