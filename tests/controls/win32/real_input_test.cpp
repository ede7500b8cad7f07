// Real mouse input on the shared test display: the pointer moved and the button pressed through
// the system's input queue, on a frame placed topmost where no other test puts its windows. The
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

} // namespace
} // namespace kov::controls::test
