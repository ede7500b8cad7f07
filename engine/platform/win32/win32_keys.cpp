// Key names from the Windows keyboard driver and keyboard messages from the message queue.
#include "engine/platform/win32/win32_keys.h"

#include <windows.h>

namespace kov::platform::win32 {

namespace {

bool IsKeyboardMessage(UINT message)
{
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_CHAR ||
           message == WM_SYSCHAR;
}

KeyMessage::Kind KindOf(UINT message)
{
    switch (message) {
    case WM_KEYDOWN:
        return KeyMessage::Kind::KeyDown;
    case WM_SYSKEYDOWN:
        return KeyMessage::Kind::SysKeyDown;
    case WM_SYSCHAR:
        return KeyMessage::Kind::SysChar;
    default:
        return KeyMessage::Kind::Char;
    }
}

bool Down(int virtualKey)
{
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

// Wine's system library carries its version export; Windows' does not.
bool UnderWine()
{
    static const bool wine = [] {
        HMODULE ntdll = GetModuleHandleA("ntdll.dll");
        return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

} // namespace

std::string WindowsKeyNames::Name(std::uint8_t virtualKey, bool extended)
{
    // Wine's keyboard driver names the keys as X does ("Control", "Return", "Prior"): there the
    // names of a US keyboard under Windows stand in wherever that keyboard has the key, so
    // that key labels read as they do on Windows.
    if (UnderWine()) {
        std::string us = UsKeyNames().Name(virtualKey, extended);
        if (!us.empty()) {
            return us;
        }
    }
    const UINT scan = MapVirtualKeyA(virtualKey, 0);
    if (scan == 0) {
        return {};
    }
    const LONG lParam = static_cast<LONG>((scan & 0xFF) << 16 | (extended ? 1u << 24 : 0u));
    char text[256];
    const int length = GetKeyNameTextA(lParam, text, sizeof text);
    return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

bool MessageQueueKeyInput::Take(KeyMessage& message)
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The message loop that ends the program must see it too.
            PostQuitMessage(static_cast<int>(msg.wParam));
            quit_ = true;
            return false;
        }
        if (!IsKeyboardMessage(msg.message)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        message_ = msg.message;
        window_ = reinterpret_cast<std::uintptr_t>(msg.hwnd);
        wParam_ = msg.wParam;
        lParam_ = msg.lParam;
        time_ = msg.time;
        message.kind = KindOf(msg.message);
        message.code = static_cast<std::uint8_t>(msg.wParam);
        message.lParam = static_cast<std::int32_t>(msg.lParam);
        message.shift = Down(VK_SHIFT);
        message.ctrl = Down(VK_CONTROL);
        // Bit 29 of lParam is the context code: Alt was down when the key was pressed.
        message.alt = Down(VK_MENU) || (msg.lParam & (1 << 29)) != 0;
        return true;
    }
    return false;
}

void MessageQueueKeyInput::TranslateAndDispatch(const KeyMessage&)
{
    MSG msg{};
    msg.hwnd = reinterpret_cast<HWND>(window_);
    msg.message = message_;
    msg.wParam = wParam_;
    msg.lParam = lParam_;
    msg.time = time_;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

bool MessageQueueKeyInput::WaitForMessage()
{
    if (quit_) {
        return false;
    }
    return WaitMessage() != 0;
}

} // namespace kov::platform::win32
