// Real mouse input on the shared test display: the pointer moved and the button pressed through
// the system's input queue, on frames placed topmost where no other test puts its windows. The
// tests run alone.
#include <windows.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "controls/kovtools.h"
#include "tests/controls/win32/controls_fixture.h"

namespace kov::controls::test {
namespace {

constexpr LONG kVisibleChild = WS_CHILD | WS_VISIBLE;
int Clicks(Frame& frame, HWND button)
{
    Pump(20);
    int n = 0;
    for (const Received& r : frame.Only(WM_COMMAND)) {
        n += r.lParam == reinterpret_cast<LPARAM>(button) ? 1 : 0;
    }
    return n;
}

TEST(BitButton, RealMouseInputClicks)
{
    Frame frame(200, 120);
    frame.PutOnTop(1010, 40);
    HWND button = BUILDKOVBUTTON(frame.Handle(), 0, "", kVisibleChild, 0, 302, 30, 30, 0, 0);
    ASSERT_NE(button, nullptr);
    Pump(50);
    // A click can be lost on the shared display while another program's window is still going
    // away there; such a click reaches nobody, so the test clicks again (at most three times).
    for (int attempt = 0; attempt < 3 && Clicks(frame, button) == 0; ++attempt) {
        ASSERT_TRUE(ClickWithMouse(button));
        for (int i = 0; i < 10 && Clicks(frame, button) == 0; ++i) {
            Pump(50);
        }
    }
    Pump(200);
    EXPECT_EQ(Clicks(frame, button), 1) << "one press and release, one notification";
}

// The quick-help popup of a floating toolbox follows the real pointer: it opens after the delay
// for the item the pointer rests on and goes when the pointer leaves the toolbox.
TEST(Toolbox, QuickHelpFollowsThePointer)
{
    constexpr int kButton = 24;
    Frame frame(300, 200);
    frame.PutOnTop(1000, 700);
    HWND box = TOOLBOXCREATE(frame.Handle(), "Float", 0x2000, kButton, kButton, nullptr, nullptr);
    TOOLBOXADDTEXTITEM(box, "A", 201, 1, "Opens a file", "");
    TOOLBOXADDTEXTITEM(box, "B", 202, 1, "Saves the file", "");
    RECT frameRect{};
    GetWindowRect(frame.Handle(), &frameRect);
    TOOLBOXSETPOS(box, frameRect.left + 40, frameRect.top + 60);
    TOOLBOXSHOW(box);
    TOOLBOXSETPOPUPDELAY(150);
    Pump(100);

    POINT second{kButton + kButton / 2, kButton / 2};
    ClientToScreen(box, &second);
    ASSERT_TRUE(PointerTo(frame.Handle(), second));
    ASSERT_EQ(WindowFromPoint(second), box);
    MovePointer(second.x + 1, second.y); // a move inside the item starts the wait
    HWND popup = nullptr;
    for (int i = 0; i < 60 && popup == nullptr; ++i) {
        Pump(25);
        popup = FindWindowA("KOQHelpPopup", nullptr);
    }
    ASSERT_NE(popup, nullptr) << "a hint for the item under the pointer";
    char text[64] = {};
    GetWindowTextA(popup, text, sizeof text);
    EXPECT_STREQ(text, "Saves the file");
    RECT popupRect{};
    GetWindowRect(popup, &popupRect);
    EXPECT_GT(popupRect.top, second.y) << "below the item of a floating toolbox";

    ASSERT_TRUE(PointerTo(frame.Handle(), POINT{frameRect.left + 250, frameRect.bottom - 20}));
    for (int i = 0; i < 40 && IsWindow(popup); ++i) {
        Pump(25);
    }
    EXPECT_FALSE(IsWindow(popup)) << "closed when the pointer left the toolbox";
    TOOLBOXHIDE(box);
}

} // namespace
} // namespace kov::controls::test
