// The quick-help popup: its size from the text, its place for each toolbox layout, kept on the
// screen at the edges, and closed by message 1025.
#include <windows.h>

#include <gtest/gtest.h>

#include "controls/kovtools.h"
#include "tests/controls/win32/controls_fixture.h"

namespace kov::controls::test {
namespace {

// Compares the popups that QHELPPOPUP opens with places and sizes worked out here from the text
// itself. TextSize lays the text out in 14-high Arial, wrapped at two thirds of the screen width;
// DT_CALCRECT makes DrawTextA fill in the rectangle without drawing. The first test turns that
// size into an expected window rectangle for each layout number, and the second asks for places
// beyond the screen edges and expects the window to be moved back. Popups are closed with a sent
// message, so one is gone before the next opens.
SIZE TextSize(const char* text)
{
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontA(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_SWISS, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    RECT rect{0, 0, GetSystemMetrics(SM_CXSCREEN) * 2 / 3, 0};
    DrawTextA(dc, text, -1, &rect, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return SIZE{rect.right, rect.bottom};
}

TEST(QuickHelp, PlacedByLayoutAndClosedBy1025)
{
    Frame frame;
    const char* text = "Saves the file";
    const SIZE textSize = TextSize(text);
    const int w = textSize.cx + 8;
    const int h = textSize.cy + 8;
    // With a window 22 high the tops come to 331 for the first three layouts (324 + 7), 274 for
    // layout 45 (300 - 4 - 22) and 319 for 77 and 141 (324 - 5); the divisions drop the remainder.
    struct Case
    {
        LONG layout;
        int left;
        int top;
    };
    // x 400, item from y 300 to 324, 24 wide (half 12).
    const Case cases[] = {
        {2, 410, 324 + h / 3},
        {29, 410, 324 + h / 3},
        {8192, 410, 324 + h / 3},
        {45, 400, 300 - h / 5 - h},
        {77, 400 - w - 12 - 4, 324 - h / 4},
        {141, 400 + 12 + 10, 324 - h / 4},
    };
    for (const Case& c : cases) {
        HWND popup = QHELPPOPUP(frame.Handle(), 400, 300, 324, c.layout, 24, text, "unused");
        ASSERT_NE(popup, nullptr);
        RECT rect{};
        GetWindowRect(popup, &rect);
        EXPECT_EQ(rect.left, c.left) << "layout " << c.layout;
        EXPECT_EQ(rect.top, c.top) << "layout " << c.layout;
        EXPECT_EQ(rect.right - rect.left, w);
        EXPECT_EQ(rect.bottom - rect.top, h);
        EXPECT_TRUE(IsWindowVisible(popup));
        EXPECT_NE(GetWindowLongA(popup, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
        // The window words keep the x and the item's bottom edge as they were passed in, not the
        // place worked out from them.
        EXPECT_EQ(GetWindowWord(popup, 0), 400);
        EXPECT_EQ(GetWindowWord(popup, 2), 324);
        if (c.layout == 2) {
            WritePng(Capture(popup), "quick_help.png");
            const Image shot = Capture(popup);
            EXPECT_GT(shot.Count(0, 0, w, h, RGB(255, 255, 128)), w * h / 2) << "light yellow";
        }
        SendMessageA(popup, kClosePopupMessage, 0, 0);
        EXPECT_FALSE(IsWindow(popup));
        SendMessageA(popup, kClosePopupMessage, 0, 0); // a dead handle: ignored
    }
}

TEST(QuickHelp, KeptOnTheScreen)
{
    Frame frame;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Layout 29 starts 10 to the right of x, here 5 beyond the screen, so the popup must move left
    // by its whole width and 5 more.
    HWND right = QHELPPOPUP(frame.Handle(), screenWidth - 5, 100, 124, 29, 24,
                            "A hint near the right edge", "");
    RECT rect{};
    GetWindowRect(right, &rect);
    EXPECT_EQ(rect.right, screenWidth) << "moved left to stay visible";
    SendMessageA(right, kClosePopupMessage, 0, 0);

    // The item ends at the bottom of the screen, so a popup below it would be wholly out of sight.
    HWND low = QHELPPOPUP(frame.Handle(), 100, screenHeight - 10, screenHeight, 29, 24, "Low", "");
    GetWindowRect(low, &rect);
    EXPECT_EQ(rect.bottom, screenHeight);
    SendMessageA(low, kClosePopupMessage, 0, 0);

    // Layout 77 puts the popup to the left of x, which from x 2 gives a negative left edge.
    HWND left = QHELPPOPUP(frame.Handle(), 2, 100, 124, 77, 24, "Left edge", "");
    GetWindowRect(left, &rect);
    EXPECT_EQ(rect.left, 0);
    SendMessageA(left, kClosePopupMessage, 0, 0);

    // Without a space there is no place to wrap, so the width stays bounded only if the word
    // itself is split.
    const std::string longText(1000, 'x');
    // A null owner and a null last argument are both accepted, unlike the invalid owner handle
    // below.
    HWND big = QHELPPOPUP(nullptr, 10, 10, 30, 2, 24, longText.c_str(), nullptr);
    ASSERT_NE(big, nullptr);
    GetWindowRect(big, &rect);
    EXPECT_LE(rect.right - rect.left, screenWidth * 2 / 3 + 8) << "a long word is broken";
    SendMessageA(big, kClosePopupMessage, 0, 0);
    EXPECT_EQ(QHELPPOPUP(reinterpret_cast<HWND>(0x4321), 0, 0, 0, 2, 24, "x", ""), nullptr)
        << "an owner that is no window";
}

} // namespace
} // namespace kov::controls::test
