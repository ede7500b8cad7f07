// The bitmap button in a real frame: clicks by mouse and keyboard notify the parent, a drag out
// of the button does not, latching and toggling, disabled and static buttons, the state numbers,
// its four looks (also written as a screenshot), and foreign windows.
#include <windows.h>

#include <gtest/gtest.h>

#include "controls/kovtools.h"
#include "tests/controls/win32/controls_fixture.h"

namespace kov::controls::test {
namespace {

// Each button in these tests starts from this style, and a test ORs the control's own bits into
// it. WS_VISIBLE shows the button as soon as it is built, so no separate show call is needed
// before it is painted or clicked.
constexpr LONG kVisibleChild = WS_CHILD | WS_VISIBLE;

// Sent rather than posted: the button's window procedure has finished by the time this returns, so
// a test can check the result without pumping messages. x and y are client coordinates of the
// button.
void Press(HWND button, int x, int y)
{
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
}

// wParam is 0, not MK_LBUTTON, because the left button is no longer held when the up message
// arrives.
void Release(HWND button, int x, int y)
{
    SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// Focus messages sent straight to the button: the test does not depend on which program's
// window is active on the shared display.
void Focus(HWND button)
{
    SendMessageA(button, WM_SETFOCUS, 0, 0);
}

// Call this before reading a state number. Focus is part of the state, and a focused button can
// give another number: the default button in StateNumbers reads 4 without focus and 0 with it.
void Unfocus(HWND button)
{
    SendMessageA(button, WM_KILLFOCUS, 0, 0);
}

// (5, 5) is inside even a button sized to the fallback bitmap, which is 16 + 6 = 22 pixels wide.
void Click(HWND button)
{
    Press(button, 5, 5);
    Release(button, 5, 5);
}

// How many times `button` told the frame it was clicked.
int Clicks(Frame& frame, HWND button)
{
    // The frame's log is not cleared between steps, so this is a running total and the
    // expectations in a test count upwards.
    int n = 0;
    for (const Received& r : frame.Only(WM_COMMAND)) {
        // A WM_COMMAND from a control carries its window handle in lParam, which tells apart
        // several buttons on one frame.
        n += r.lParam == reinterpret_cast<LPARAM>(button) ? 1 : 0;
    }
    return n;
}

TEST(BitButton, MouseAndKeyboardClicksNotifyTheParent)
{
    Frame frame;
    HWND button =
        BUILDKOVBUTTON(frame.Handle(), 0, "NO_SUCH_BITMAP", kVisibleChild, 0, 301, 10, 10, 40, 40);
    ASSERT_NE(button, nullptr) << "an unknown bitmap gives the fallback bitmap";
    RECT size{};
    GetClientRect(button, &size);
    EXPECT_EQ(size.right, 16 + 6) << "sized to the 16-pixel fallback bitmap and its margin";

    Click(button);
    // Only returns a copy, so the messages of later clicks do not show up in it.
    const auto commands = frame.Only(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wParam), 301);
    EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(button));

    // Pressed, dragged outside and released: no click; dragged back in: a click.
    Press(button, 5, 5);
    // x = 100 is well beyond the 22-pixel client area. The total must stay at the 1 left by the
    // first click.
    SendMessageA(button, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 5));
    Release(button, 100, 5);
    EXPECT_EQ(Clicks(frame, button), 1);
    Press(button, 5, 5);
    SendMessageA(button, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 5));
    // Back inside before the release: leaving the button must suspend the press, not cancel it, so
    // the total goes to 2.
    SendMessageA(button, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(6, 6));
    Release(button, 6, 6);
    EXPECT_EQ(Clicks(frame, button), 2);

    SendMessageA(button, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(Clicks(frame, button), 2) << "the click comes with the key's release";
    SendMessageA(button, WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(Clicks(frame, button), 3);
    // This goes to the button itself, not to the frame. The frame logs only what reaches it, so
    // the step from 3 to 4 must come from the button's own notification.
    SendMessageA(button, WM_COMMAND, 301, 0);
    EXPECT_EQ(Clicks(frame, button), 4) << "its own id acts like the space key";
}

TEST(BitButton, LatchingTogglingDisabledAndStaticButtons)
{
    Frame frame;
    // The 0x0080 bit makes the button latch: the first click holds it down until its state is set
    // back to 0.
    HWND latch = BUILDKOVBUTTON(frame.Handle(), 0, "", kVisibleChild | 0x0080, 0, 1, 0, 0, 0, 0);
    Click(latch);
    Click(latch);
    EXPECT_EQ(Clicks(frame, latch), 1) << "latched: later clicks are ignored";
    Unfocus(latch);
    EXPECT_EQ(GETSTATEOFKOVBUTTON(latch), 5);
    // Setting 0 releases the latch. The 1 returned means the call was accepted; windows that are
    // not bitmap buttons give 0.
    EXPECT_EQ(SETSTATEOFKOVBUTTON(latch, 0), 1);
    EXPECT_EQ(GETSTATEOFKOVBUTTON(latch), 0);
    Click(latch);
    EXPECT_EQ(Clicks(frame, latch), 2) << "reset: it takes a click again";

    // With 0x0008 each click flips the button between states 6 and 0, and both flips notify the
    // parent, hence the total of 2.
    HWND toggle = BUILDKOVBUTTON(frame.Handle(), 0, "", kVisibleChild | 0x0008, 0, 2, 30, 0, 0, 0);
    Click(toggle);
    Unfocus(toggle);
    EXPECT_EQ(GETSTATEOFKOVBUTTON(toggle), 6) << "toggled on";
    Click(toggle);
    Unfocus(toggle);
    EXPECT_EQ(GETSTATEOFKOVBUTTON(toggle), 0) << "toggled off";
    EXPECT_EQ(Clicks(frame, toggle), 2);

    HWND disabled = BUILDKOVBUTTON(frame.Handle(), 0, "", kVisibleChild, 0, 3, 60, 0, 0, 0);
    EXPECT_EQ(DISABLEKOVBUTTON(disabled), 1);
    EXPECT_EQ(ISKOVBUTTONDISABLED(disabled), 1);
    EXPECT_EQ(ISKOVBUTTONENABLED(disabled), 0);
    EXPECT_EQ(GETSTATEOFKOVBUTTON(disabled), 2);
    // Sent messages reach a disabled window, while real mouse input would not. These four lines
    // therefore test that the button itself refuses them.
    SendMessageA(disabled, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(disabled, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    SendMessageA(disabled, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageA(disabled, WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(Clicks(frame, disabled), 0);
    EXPECT_EQ(ENABLEKOVBUTTON(disabled), 1);
    EXPECT_EQ(ISKOVBUTTONENABLED(disabled), 1);
    // The total is 1, not more: the input sent while the button was disabled was dropped, not kept
    // for later.
    Click(disabled);
    EXPECT_EQ(Clicks(frame, disabled), 1);

    HWND fixed =
        BUILDKOVBUTTON(frame.Handle(), 0, "", kVisibleChild | 0x01000000, 0, 4, 90, 0, 0, 0);
    EXPECT_EQ(ISKOVBUTTONSTATIC(fixed), 1);
    EXPECT_EQ(GETSTATEOFKOVBUTTON(fixed), 7);
    Click(fixed);
    EXPECT_EQ(Clicks(frame, fixed), 0) << "a static button is never pressed";

    // WS_DISABLED in the creation style must give the same answer as a later DISABLEKOVBUTTON
    // call.
    HWND created =
        BUILDKOVBUTTON(frame.Handle(), 0, "", kVisibleChild | WS_DISABLED, 0, 5, 120, 0, 0, 0);
    EXPECT_EQ(ISKOVBUTTONDISABLED(created), 1) << "created disabled";
}

TEST(BitButton, StateNumbers)
{
    Frame frame;
    HWND button = BUILDKOVBUTTON(frame.Handle(), 0, "", kVisibleChild | 4, 0, 9, 0, 0, 0, 0);
    Unfocus(button);
    EXPECT_EQ(GETSTATEOFKOVBUTTON(button), 4) << "a default push button";
    EXPECT_EQ(SendMessageA(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    Focus(button);
    EXPECT_EQ(GETSTATEOFKOVBUTTON(button), 0) << "focused and default (0x022) is no one state";
    Unfocus(button);

    HWND plain = BUILDKOVBUTTON(frame.Handle(), 0, "", kVisibleChild, 0, 10, 30, 0, 0, 0);
    EXPECT_EQ(SendMessageA(plain, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    // The number passed to SETSTATEOFKOVBUTTON and the one expected back. 4 and 7 are left out:
    // they are checked on buttons whose style gives them, the default one above and the static one
    // in the previous test.
    struct Case
    {
        LONG set;
        LONG get;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {3, 3}, {5, 5}, {6, 6}};
    for (const Case& c : cases) {
        SETSTATEOFKOVBUTTON(plain, 0);
        // State 2 is the disabled one, so that round skips the enable message. WM_ENABLE sent by
        // hand only informs the window procedure; it does not change the window's WS_DISABLED
        // style.
        if (c.set == 2) {
            SETSTATEOFKOVBUTTON(plain, 2);
        } else {
            SendMessageA(plain, WM_ENABLE, TRUE, 0);
            SETSTATEOFKOVBUTTON(plain, c.set);
        }
        EXPECT_EQ(GETSTATEOFKOVBUTTON(plain), c.get) << "set " << c.set;
        // Undoes the round, so that the disabled state of case 2 does not carry over into case 3.
        SETSTATEOFKOVBUTTON(plain, 0);
        SendMessageA(plain, WM_ENABLE, TRUE, 0);
    }
    SETSTATEOFKOVBUTTON(plain, 1);
    EXPECT_EQ(ISKOVBUTTONSELECTED(plain), 1);
    // A number outside the known ones is not ignored: it takes away the selection that 1 has just
    // set.
    SETSTATEOFKOVBUTTON(plain, 99);
    EXPECT_EQ(ISKOVBUTTONSELECTED(plain), 0) << "any other number clears 0x19E";
}

TEST(BitButton, FourLooksAndTheScreenshot)
{
    Frame frame(300, 120, "Bit button looks");
    const int size = 40;
    HWND looks[4];
    for (int i = 0; i < 4; ++i) {
        // The buttons start at x = 10, 60, 110 and 160, so the last one ends at 200, inside the
        // 300-pixel frame.
        looks[i] = BUILDKOVBUTTON(frame.Handle(), 0, "", kVisibleChild | 0x0001, 0, 20 + i,
                                  10 + i * (size + 10), 10, size, size);
        ASSERT_NE(looks[i], nullptr);
    }
    SETSTATEOFKOVBUTTON(looks[1], 1); // pressed
    DISABLEKOVBUTTON(looks[3]);
    Focus(looks[2]);
    // Lets the waiting paint messages through, so the buttons and the frame are drawn before their
    // pixels are copied.
    Pump(100);
    Image released = Capture(looks[0]);
    Image pressed = Capture(looks[1]);
    Image focused = Capture(looks[2]);
    Image disabled = Capture(looks[3]);
    // An assertion, because the pixel positions below are worked out from this size.
    ASSERT_EQ(released.width, size) << "style bit 0 stretches the bitmap to the given size";
    const COLORREF white = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    // Released: a light top edge inside the frame; pressed: a dark one.
    EXPECT_EQ(released.Count(3, 1, size - 3, 2, white), size - 6);
    // One row, y = 1, with x from 3 to 36: all 34 pixels (40 - 6) must have the edge colour.
    EXPECT_EQ(pressed.Count(3, 1, size - 3, 2, shadow), size - 6);
    // The hatch of the disabled look puts white inside where the released look has none.
    EXPECT_GT(disabled.Count(4, 4, size - 4, size - 4, white),
              released.Count(4, 4, size - 4, size - 4, white) + 20);
    // The focused look differs from the released one by its focus frame only.
    int different = 0;
    for (size_t i = 0; i < released.pixels.size(); ++i) {
        different += released.pixels[i] != focused.pixels[i] ? 1 : 0;
    }
    EXPECT_GT(different, 0);
    // The limit is 160 of the 1600 pixels, about one outline of the button. A changed face would
    // go past it.
    EXPECT_LT(different, 4 * size);
    WritePng(Capture(frame.Handle()), "bit_button_looks.png");
}

TEST(BitButton, ForeignWindowsGetZeroAndRebuildReplaces)
{
    Frame frame;
    HWND windows[] = {nullptr, frame.Handle()};
    for (HWND w : windows) {
        EXPECT_EQ(ENABLEKOVBUTTON(w), 0);
        EXPECT_EQ(DISABLEKOVBUTTON(w), 0);
        EXPECT_EQ(SHOWKOVBUTTON(w), 0);
        EXPECT_EQ(HIDEKOVBUTTON(w), 0);
        EXPECT_EQ(ISKOVBUTTONENABLED(w), 0);
        EXPECT_EQ(ISKOVBUTTONDISABLED(w), 0);
        EXPECT_EQ(ISKOVBUTTONSELECTED(w), 0);
        EXPECT_EQ(ISKOVBUTTONSTATIC(w), 0);
        EXPECT_EQ(GETSTATEOFKOVBUTTON(w), 0);
        EXPECT_EQ(SETSTATEOFKOVBUTTON(w, 1), 0);
    }
    // The loop disables after it enables, so a DISABLEKOVBUTTON that acted on the frame would
    // still show here.
    EXPECT_TRUE(IsWindowEnabled(frame.Handle()));
    EXPECT_EQ(BUILDKOVBUTTON(nullptr, 0, "", kVisibleChild, 0, 1, 0, 0, 10, 10), nullptr);

    HWND old = BUILDKOVBUTTON(frame.Handle(), 0, "", kVisibleChild, 0, 1, 0, 0, 0, 0);
    HWND replaced = REBUILDKOVBUTTON(frame.Handle(), 0, "", old, kVisibleChild, 0, 1, 0, 0, 0, 0);
    EXPECT_NE(replaced, nullptr);
    EXPECT_FALSE(IsWindow(old));
    // The frame stands in as the old window: a new button must be built all the same.
    HWND kept =
        REBUILDKOVBUTTON(frame.Handle(), 0, "", frame.Handle(), kVisibleChild, 0, 1, 0, 0, 0, 0);
    EXPECT_NE(kept, nullptr);
    EXPECT_TRUE(IsWindow(frame.Handle())) << "a foreign old window is not destroyed";

    HWND withText = BUILDKOVCOMBOBUTTON(frame.Handle(), 0, "", "Go", kVisibleChild | 1, 0, 7, 0, 60,
                                        80, 30, 2, 0, 0, 0, 0, 0);
    ASSERT_NE(withText, nullptr);
    char text[8] = {};
    GetWindowTextA(withText, text, sizeof text);
    EXPECT_STREQ(text, "Go");
    HWND hideShow =
        REBUILDKOVCOMBOBUTTON(frame.Handle(), 0, "", "Stop", withText, kVisibleChild | 1, 0, 7, 0,
                              60, 80, 30, 1, -20, 700, 0, 0, 0);
    EXPECT_FALSE(IsWindow(withText));
    EXPECT_EQ(HIDEKOVBUTTON(hideShow), 1);
    EXPECT_FALSE(IsWindowVisible(hideShow));
    EXPECT_EQ(SHOWKOVBUTTON(hideShow), 1);
    // IsWindowVisible also needs visible parents, which holds because the Frame constructor shows
    // its window.
    EXPECT_TRUE(IsWindowVisible(hideShow));
}

} // namespace
} // namespace kov::controls::test
