// The spin control in a real frame: its range from the window text, the range and position
// messages with their refusals, steps and their scroll messages to the associate, the limits,
// the inverted direction, auto-repeat while held, colours, foreign windows and a screenshot.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "controls/kovtools.h"
#include "tests/controls/win32/controls_fixture.h"

namespace kov::controls::test {
namespace {

// Drives KOVSPIN controls with sent mouse messages and the MS... calls, then checks what the frame
// received. MakeSpin creates the control as a child of the frame, which is also its first
// associate, so its notifications and scroll messages land in the frame's record. Scrolls picks
// the scroll messages out of that record and decodes them, while ClickHalf makes one press and
// release. The record is not emptied between steps, so counts within a test add up and the newest
// message is read from the back.
constexpr int kWidth = 40;
// The control is wider than high, so a horizontal one splits at x 20 and a vertical one at y 10;
// the click points below depend on this.
constexpr int kHeight = 20;

// Style 0x08 makes the control read its range and position from the text, and 0x01 makes it
// vertical. The id travels in the menu argument, as for any child window, and comes back in the
// low word of WM_COMMAND.
HWND MakeSpin(Frame& frame, DWORD style, const char* text = "", int id = 77)
{
    LoadLibraryA("KOVTOOLS.DLL"); // the class is registered when the library loads
    return CreateWindowExA(0, "KOVSPIN", text, WS_CHILD | WS_VISIBLE | style, 10, 10, kWidth,
                           kHeight, frame.Handle(),
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

// One scroll message taken apart: the code is the low word of wParam and the position the high
// word, so a position is seen as an unsigned 16-bit value.
struct ScrollMessage
{
    UINT message;
    int code;
    int position;
};

// Reads the whole record again at each call and keeps the order of arrival, horizontal and
// vertical messages together.
std::vector<ScrollMessage> Scrolls(Frame& frame)
{
    std::vector<ScrollMessage> result;
    for (const Received& r : frame.Messages()) {
        if (r.message == WM_HSCROLL || r.message == WM_VSCROLL) {
            result.push_back({r.message, LOWORD(r.wParam), HIWORD(r.wParam)});
        }
    }
    return result;
}

// The points are x 30 for the second half and x 5 for the first, both at y 10. SendMessageA
// returns after the control has handled the message, so the step is complete when this returns.
void ClickHalf(HWND spin, bool second)
{
    const LPARAM at = second ? MAKELPARAM(kWidth * 3 / 4, kHeight / 2) : MAKELPARAM(5, kHeight / 2);
    SendMessageA(spin, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(spin, WM_LBUTTONUP, 0, at);
}

TEST(Spin, RangeFromTheWindowText)
{
    Frame frame;
    struct Case
    {
        DWORD style;
        const char* text;
        // The fallback 0, 9, 5 is a fixed set and not a computed middle: halving 0 + 9 would give
        // 4, just as 1 and 10 give 5.
        WORD minimum, maximum, position;
    };
    const Case cases[] = {
        {0x08, "1,10,20", 1, 10, 5}, // 20 is outside: the middle of 1 and 10
        {0x08, "2,30,7", 2, 30, 7},  //
        {0x08, "abc", 0, 9, 5},      // not three numbers
        {0x08, "10,1,5", 0, 9, 5},   // minimum above maximum
        {0x08, "1,2", 0, 9, 5},      //
        {0x00, "2,30,7", 0, 9, 5},   // without the style the text is not read
    };
    for (const Case& c : cases) {
        HWND spin = MakeSpin(frame, c.style, c.text);
        ASSERT_NE(spin, nullptr);
        // The range comes back in one value, with the minimum in the low word and the maximum in
        // the high word.
        EXPECT_EQ(MSDWRANGEGET(spin), MAKELONG(c.minimum, c.maximum)) << c.text;
        EXPECT_EQ(MSWCURRENTPOSGET(spin), c.position) << c.text;
        DestroyWindow(spin);
    }
}

TEST(Spin, RangeAndPositionMessages)
{
    Frame frame;
    HWND spin = MakeSpin(frame, 0x08, "1,10,4");
    EXPECT_EQ(MSHWNDASSOCIATEGET(spin), reinterpret_cast<LONG>(frame.Handle()));
    // The minimum must be below the maximum, so equal bounds are refused as well as reversed ones,
    // with -1 as the answer.
    EXPECT_EQ(MSDWRANGESET(spin, 5, 5), -1);
    EXPECT_EQ(MSDWRANGESET(spin, 9, 3), -1);
    EXPECT_EQ(MSDWRANGEGET(spin), MAKELONG(1, 10)) << "refused: unchanged";
    // Neither creating the control nor a refused range tells the associate anything.
    EXPECT_EQ(frame.Messages().size(), 0u);

    // A successful set returns the range that was in force before it.
    EXPECT_EQ(MSDWRANGESET(spin, 0, 100), MAKELONG(1, 10));
    EXPECT_EQ(MSWCURRENTPOSGET(spin), 4) << "inside the new range: kept";
    ASSERT_EQ(frame.Only(WM_COMMAND).size(), 1u);
    EXPECT_EQ(frame.Only(WM_COMMAND)[0].wParam, MAKEWPARAM(77, 3)) << "told before the change";
    // Position 4 lies outside 6 to 20, so it becomes (6 + 20) / 2 = 13. This move is reported as a
    // thumb position; the earlier range change kept the position and sent no scroll message.
    EXPECT_EQ(MSDWRANGESET(spin, 6, 20), MAKELONG(0, 100));
    EXPECT_EQ(MSWCURRENTPOSGET(spin), 13) << "outside: the middle";
    ASSERT_EQ(Scrolls(frame).size(), 1u);
    EXPECT_EQ(Scrolls(frame)[0].code, SB_THUMBPOSITION);
    EXPECT_EQ(Scrolls(frame)[0].position, 13);

    // The limits are now 6 and 20, so 21 and 5 are each one step outside. The accepted 20 returns
    // the previous position, 13.
    EXPECT_EQ(MSWCURRENTPOSSET(spin, 21), -1);
    EXPECT_EQ(MSWCURRENTPOSSET(spin, 5), -1);
    EXPECT_EQ(MSWCURRENTPOSSET(spin, -1), -1);
    EXPECT_EQ(MSWCURRENTPOSSET(spin, 20), 13);
    EXPECT_EQ(Scrolls(frame).back().position, 20);

    Frame other;
    // A handle that is no window is refused and the associate stays, which the next call shows by
    // returning the frame.
    EXPECT_EQ(MSHWNDASSOCIATESET(spin, reinterpret_cast<HWND>(0x5555)), -1);
    EXPECT_EQ(MSHWNDASSOCIATESET(spin, other.Handle()), reinterpret_cast<LONG>(frame.Handle()));
    EXPECT_EQ(frame.Only(WM_COMMAND).back().wParam, MAKEWPARAM(77, 2)) << "the old associate";
    ASSERT_EQ(other.Only(WM_COMMAND).size(), 1u);
    EXPECT_EQ(other.Only(WM_COMMAND)[0].wParam, MAKEWPARAM(77, 1)) << "the new associate";
    EXPECT_EQ(other.Only(WM_COMMAND)[0].lParam, reinterpret_cast<LPARAM>(spin));
    EXPECT_EQ(SendMessageA(spin, WM_USER + 40, 0, 0), 0) << "other messages from 1024 on";
}

TEST(Spin, StepsClampAndInvert)
{
    Frame frame;
    // Starting at 1 with limits 0 and 3, the four clicks give 2, 3, 3 and 2.
    HWND spin = MakeSpin(frame, 0x08, "0,3,1");
    ClickHalf(spin, true);
    ClickHalf(spin, true);
    ClickHalf(spin, true); // at the maximum: unchanged, still reported
    ClickHalf(spin, false);
    auto s = Scrolls(frame);
    ASSERT_EQ(s.size(), 4u);
    const int codes[] = {SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEUP};
    const int positions[] = {2, 3, 3, 2};
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(s[i].message, static_cast<UINT>(WM_HSCROLL));
        EXPECT_EQ(s[i].code, codes[i]) << i;
        EXPECT_EQ(s[i].position, positions[i]) << i;
    }

    EXPECT_EQ(MSFNOPEGSCROLLSET(spin, 1), 0);
    EXPECT_EQ(MSFNOPEGSCROLLGET(spin), 1);
    // From 2 the clicks reach 1 and 0, and the third is silent, so the total is 4 + 2 = 6
    // messages.
    ClickHalf(spin, false);
    ClickHalf(spin, false);
    ClickHalf(spin, false); // at the minimum with no-peg: nothing sent
    EXPECT_EQ(Scrolls(frame).size(), 6u);
    EXPECT_EQ(MSWCURRENTPOSGET(spin), 0);

    EXPECT_EQ(MSFINVERTRANGESET(spin, 1), 0);
    EXPECT_EQ(MSFINVERTRANGEGET(spin), 1);
    ClickHalf(spin, false); // inverted: the first half steps up, still reported as line up
    EXPECT_EQ(MSWCURRENTPOSGET(spin), 1);
    EXPECT_EQ(Scrolls(frame).back().code, SB_LINEUP);

    // Without 0x08 this control starts at 5 in the range 0 to 9, so one step each way ends at 5
    // again.
    HWND vertical = MakeSpin(frame, 0x01);
    SendMessageA(vertical, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));
    SendMessageA(vertical, WM_LBUTTONUP, 0, MAKELPARAM(5, 2));
    SendMessageA(vertical, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, kHeight - 2));
    SendMessageA(vertical, WM_LBUTTONUP, 0, MAKELPARAM(5, kHeight - 2));
    s = Scrolls(frame);
    EXPECT_EQ(s[s.size() - 2].message, static_cast<UINT>(WM_VSCROLL));
    EXPECT_EQ(s[s.size() - 2].code, SB_LINEUP) << "the top half";
    EXPECT_EQ(s.back().code, SB_LINEDOWN) << "the bottom half";
    EXPECT_EQ(s.back().position, 5);

    // Sent messages reach a disabled window all the same, so the control itself has to ignore the
    // click.
    EnableWindow(vertical, FALSE);
    ClickHalf(vertical, true);
    EXPECT_EQ(Scrolls(frame).size(), s.size()) << "disabled: no steps";
}

TEST(Spin, RepeatsWhileHeld)
{
    Frame frame;
    HWND spin = MakeSpin(frame, 0x08, "0,1000,0");
    // The button stays down until the end of the test, and the range is wide enough that the limit
    // cannot stop the repeats.
    SendMessageA(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kWidth * 3 / 4, kHeight / 2));
    EXPECT_EQ(GetCapture(), spin);
    // The press is a message; the real pointer is elsewhere on the shared display, and with the
    // capture its moves would tell the control that the pointer has left the half.
    ReleaseCapture();
    EXPECT_EQ(Scrolls(frame).size(), 1u) << "one step at once";
    Pump(600);
    // Waits at most 60 times 50 ms more for six messages, so a slow machine gets time and a fast
    // one does not wait longer than needed.
    for (int i = 0; i < 60 && Scrolls(frame).size() < 6; ++i) {
        Pump(50); // a busy machine may deliver the timer late
    }
    std::vector<DWORD> times;
    for (const Received& r : frame.Messages()) {
        if (r.message == WM_HSCROLL) {
            times.push_back(r.time);
        }
    }
    ASSERT_GE(times.size(), 5u) << "then steps while held";
    // The bounds sit a little under the nominal 400 and 50 ms to allow for timer resolution. There
    // is no upper bound, because a loaded machine can only make the steps later.
    EXPECT_GE(times[1] - times[0], 380u) << "the first repeat after 400 ms";
    // The first interval is the long delay and is left out. Six times leave four intervals, from
    // times[1] to times[5], hence size - 2; the check for at least five times keeps the divisor
    // above zero.
    const DWORD average = (times.back() - times[1]) / static_cast<DWORD>(times.size() - 2);
    EXPECT_GE(average, 40u) << "then one every 50 ms";
    // The press was in the second half, so x 2 counts as having left it although the button is
    // still down.
    SendMessageA(spin, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2, kHeight / 2));
    const size_t outside = Scrolls(frame).size();
    Pump(200);
    EXPECT_EQ(Scrolls(frame).size(), outside) << "no steps while the pointer is outside";
    SendMessageA(spin, WM_LBUTTONUP, 0, MAKELPARAM(2, kHeight / 2));
    Pump(150);
    EXPECT_EQ(Scrolls(frame).size(), outside) << "released";
    // The position began at 0 and each message stands for one step up, so position and message
    // count must agree.
    EXPECT_EQ(MSWCURRENTPOSGET(spin), static_cast<LONG>(outside));
}

TEST(Spin, ColoursForeignWindowsAndTheScreenshot)
{
    Frame frame(200, 100, "Spin");
    HWND spin = MakeSpin(frame, 0);
    HWND vertical = CreateWindowExA(0, "KOVSPIN", "", WS_CHILD | WS_VISIBLE | 0x01, 70, 10, 20, 40,
                                    frame.Handle(), nullptr, nullptr, nullptr);
    EXPECT_EQ(MSCRCOLORGET(spin, 1), -1) << "the default";
    EXPECT_EQ(MSCRCOLORSET(spin, 1, RGB(0, 0, 128)), -1);
    EXPECT_EQ(MSCRCOLORGET(spin, 1), static_cast<LONG>(RGB(0, 0, 128)));
    // Index 5 names no colour: both calls answer 0, unlike the -1 that index 1 gives while its
    // default is in force.
    EXPECT_EQ(MSCRCOLORSET(spin, 5, 0), 0);
    EXPECT_EQ(MSCRCOLORGET(spin, 5), 0);
    // The press in the lower half is held during the capture, so the screenshot shows a pressed
    // half; the release follows after it.
    SendMessageA(vertical, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 35));
    Pump(50);
    const Image shot = Capture(spin);
    EXPECT_GT(shot.Count(0, 0, kWidth, kHeight, RGB(0, 0, 128)), 10) << "arrows in navy";
    WritePng(Capture(frame.Handle()), "spin.png");
    SendMessageA(vertical, WM_LBUTTONUP, 0, MAKELPARAM(10, 35));

    // A null handle and a window of another class get 0 from all calls, which differs from the -1
    // a real spin control gives for a refused value.
    for (HWND w : {static_cast<HWND>(nullptr), frame.Handle()}) {
        EXPECT_EQ(MSHWNDASSOCIATESET(w, frame.Handle()), 0);
        EXPECT_EQ(MSHWNDASSOCIATEGET(w), 0);
        EXPECT_EQ(MSDWRANGESET(w, 1, 2), 0);
        EXPECT_EQ(MSDWRANGEGET(w), 0);
        EXPECT_EQ(MSWCURRENTPOSSET(w, 1), 0);
        EXPECT_EQ(MSWCURRENTPOSGET(w), 0);
        EXPECT_EQ(MSFNOPEGSCROLLSET(w, 1), 0);
        EXPECT_EQ(MSFNOPEGSCROLLGET(w), 0);
        EXPECT_EQ(MSFINVERTRANGESET(w, 1), 0);
        EXPECT_EQ(MSFINVERTRANGEGET(w), 0);
        EXPECT_EQ(MSCRCOLORSET(w, 0, 0), 0);
        EXPECT_EQ(MSCRCOLORGET(w, 0), 0);
    }
}

} // namespace
} // namespace kov::controls::test
