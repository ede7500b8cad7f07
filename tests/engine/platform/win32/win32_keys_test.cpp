// The Windows key services: keyboard messages of the thread's queue read as keys, other
// messages dispatched on the way, and key names from the keyboard driver.
#include <windows.h>

#include <gtest/gtest.h>

#include "engine/platform/win32/win32_platform.h"
#include "engine/runtime/keys/key_dispatch.h"
#include "engine/runtime/keys/key_names.h"

namespace kov::runtime::keys {
namespace {

// Counts the private messages that reach the window. It is a global because a window procedure has
// no parameter for test state.
int otherMessages = 0;

// Everything but the private message must go to DefWindowProcA: creating a window sends it
// messages too, and a zero answer to WM_NCCREATE would make CreateWindowA fail.
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 7) {
        ++otherMessages;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(WindowsKeys, ReadKeyTakesKeyboardMessagesAndDispatchesTheRest)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = &CountingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KovKeysTest";
    ASSERT_NE(RegisterClassA(&wc), 0);
    // A message-only window: it is never shown but can receive posted messages.
    HWND window = CreateWindowA("KovKeysTest", "", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);

    platform::win32::Win32Platform windows;
    windows.Install();
    ResetKeys();
    Runtime rt;
    // All input is queued before the first read. Posted messages keep their order, so the counter
    // shows how far each ReadKey went: the first passes one private message and Shift to reach F5,
    // the second passes the other one to reach Up.
    PostMessageA(window, WM_USER + 7, 0, 0);
    PostMessageA(window, WM_KEYDOWN, VK_SHIFT, 0);
    PostMessageA(window, WM_KEYDOWN, VK_F5, 0);
    PostMessageA(window, WM_USER + 7, 0, 0);
    // Bit 24 of lParam marks an extended key, and bit 29 below says that Alt is down.
    PostMessageA(window, WM_KEYDOWN, VK_UP, 1 << 24);
    PostMessageA(window, WM_SYSCHAR, 'x', 1 << 29);
    PostMessageA(window, WM_SYSKEYDOWN, VK_MENU, 1 << 29);

    ASSERT_TRUE(ReadKey(rt, false));
    EXPECT_EQ(CurrentKey().Word(), 0x0174) << "Shift alone is no key";
    EXPECT_EQ(otherMessages, 1);
    ASSERT_TRUE(ReadKey(rt, false));
    // The low byte is the virtual key, 0x26 for VK_UP as it was 0x74 for VK_F5.
    EXPECT_EQ(CurrentKey().Word(), 0x8126);
    EXPECT_EQ(otherMessages, 2);
    ASSERT_TRUE(ReadKey(rt, false));
    EXPECT_EQ(CurrentKey().Word(), 0x0978) << "Alt+x as a character";
    EXPECT_FALSE(ReadKey(rt, false)) << "Alt alone is no key, and the queue is empty";

    // The platform object is local to the test, so the record is emptied before it goes away. The
    // window has to be destroyed before its class can be unregistered.
    platform::Install({});
    DestroyWindow(window);
    UnregisterClassA("KovKeysTest", wc.hInstance);
}

TEST(WindowsKeys, NamesComeFromTheKeyboardDriver)
{
    platform::win32::WindowsKeyNames names;
    // The driver's name for F5 can depend on the keyboard layout, so the expected names are built
    // from it.
    const std::string f5 = names.Name(VK_F5, false);
    ASSERT_FALSE(f5.empty());
    platform::Platform record;
    record.keyNames = &names;
    platform::Install(record);
    EXPECT_EQ(KeyName({VK_F5, 7}), "Ctrl+Shift+" + f5);
    EXPECT_EQ(KeyName({VK_F5, 1}), f5);
    EXPECT_EQ(KeyName({0, 1}), "Undefined");
    platform::Install({});
}

TEST(WindowsKeys, NamesReadAsOnWindowsAlsoWhereTheDriverGivesXNames)
{
    platform::win32::WindowsKeyNames names;
    struct Case
    {
        std::uint8_t key;
        bool extended;
        const char* name;
    };
    const Case cases[] = {
        {VK_RETURN, false, "Enter"},  {VK_CONTROL, false, "Ctrl"},   {VK_PRIOR, true, "Page Up"},
        {VK_NEXT, true, "Page Down"}, {VK_BACK, false, "Backspace"}, {VK_ESCAPE, false, "Esc"},
        {VK_DELETE, true, "Delete"},  {VK_MENU, false, "Alt"},       {'A', false, "A"},
        {VK_NUMPAD7, false, "Num 7"},
    };
    for (const Case& c : cases) {
        // The key is printed as an int because a std::uint8_t would be streamed as a character.
        EXPECT_EQ(names.Name(c.key, c.extended), c.name) << int(c.key);
    }
}

} // namespace
} // namespace kov::runtime::keys
