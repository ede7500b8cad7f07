// The status window in a real frame: showing and hiding with the re-layout message, docking in
// the free rectangle, the text of each field compared with the same text drawn by the test, the
// colours of the flag fields, field clicks, and foreign windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controls/kovtools.h"
#include "tests/controls/win32/controls_fixture.h"

namespace kov::controls::test {
namespace {

// Checks the status window by redrawing each field here and comparing pixels. ExpectedFields works
// out where the fields lie from text widths in DEFAULT_GUI_FONT, FieldOf cuts one field out of a
// captured window, ExpectedField draws the wanted text at the same size, and Differences returns 0
// when both agree. Widths, font and colours must therefore follow the window's own drawing
// exactly. The tests create the window hidden, show it, set values and then capture it; a change
// in the position format shifts the later fields, so the layout is computed anew for it.
int TextWidth(const char* text)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

// The left edge and width of each field for the default font, as the window lays them out.
struct Fields
{
    int left[6];
    // Entry 5 is left at 0 by ExpectedFields, since the message field has no fixed text to
    // measure; a test that cuts this field out sets the width first.
    int width[6];
};

// The position field is sized for a full set of digits, not for the current values, so the fields
// after it stay put while the numbers change. With a page the longer pattern moves them all to the
// right.
Fields ExpectedFields(bool page)
{
    Fields f{};
    f.left[0] = 3;
    // The extra 4 are one bevel pixel and one pixel of space on each side: the inside is width -
    // 2, and the text starts at x 1 within it.
    f.width[0] = TextWidth(page ? "P:0000 L:000000 C:0000" : "L:000000 C:0000") + 4;
    // Where a field switches between two words the wider one counts, so the switch does not move
    // its neighbours.
    const int widths[] = {std::max(TextWidth("Ovr"), TextWidth("Ins")), TextWidth("Caps"),
                          TextWidth("Num"), std::max(TextWidth("Play"), TextWidth("Rec"))};
    for (int i = 1; i <= 4; ++i) {
        // Gaps are 6 after the position field and before the message field, and 3 between the flag
        // fields. A position field 100 wide puts field 1 at 3 + 100 + 6 = 109.
        f.left[i] = f.left[i - 1] + f.width[i - 1] + (i == 1 ? 6 : 3);
        f.width[i] = widths[i - 1] + 4;
    }
    f.left[5] = f.left[4] + f.width[4] + 6;
    return f;
}

// The inside of one field of the window as the test would draw `text` there.
Image ExpectedField(const char* text, int width, int height, COLORREF colour)
{
    return Render(width, height, [&](HDC dc) {
        RECT all{0, 0, width, height};
        HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        FillRect(dc, &all, face);
        DeleteObject(face);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        // Smoothed glyph edges are mixed from the text colour and the colour behind it, so both
        // must match the window or the comparison would find stray pixels.
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        SetTextColor(dc, colour);
        ExtTextOutA(dc, 1, 0, ETO_CLIPPED | ETO_OPAQUE, &all, text, static_cast<UINT>(strlen(text)),
                    nullptr);
    });
}

// Field `index` of `shot`, without its bevel: from x = left + 1 and y = 3.
Image FieldOf(const Image& shot, const Fields& f, int index, int height)
{
    Image part;
    part.width = f.width[index] - 2;
    part.height = height;
    // Pixels are stored row by row from the top, because Differences pairs them by index with
    // those of the rendered image.
    for (int y = 0; y < part.height; ++y) {
        for (int x = 0; x < part.width; ++x) {
            part.pixels.push_back(shot.At(f.left[index] + 1 + x, 3 + y));
        }
    }
    return part;
}

// Pixels that exist in one image only count as different, so 0 means equal amounts with equal
// values; 200 pixels against 190 give at least 10.
int Differences(const Image& a, const Image& b)
{
    int n = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        n += a.pixels[i] != b.pixels[i] ? 1 : 0;
    }
    return n + static_cast<int>(a.pixels.size() > b.pixels.size()
                                    ? a.pixels.size() - b.pixels.size()
                                    : b.pixels.size() - a.pixels.size());
}

int FontHeight()
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return tm.tmHeight;
}

TEST(StatusWindow, ShowHideAndDockInTheFreeRectangle)
{
    Frame frame;
    HWND status = STATWINCREATE(frame.Handle(), 7);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(STATWINISVISIBLE(status), 0) << "created hidden";
    // A font height of 13 gives a window 21 high, and the free rectangle below would then end at
    // 279 instead of 300.
    const int height = 2 * 3 + FontHeight() + 2;

    RECT free{10, 20, 410, 300};
    // The rectangle is passed by address and changed in place: the window takes its strip from the
    // bottom and leaves the rest for whoever is laid out next. Sending, not posting, is what makes
    // the result readable on the next line.
    SendMessageA(status, kLayoutMessage, 0, reinterpret_cast<LPARAM>(&free));
    EXPECT_EQ(free.bottom, 300) << "a hidden status window takes no space";

    EXPECT_EQ(STATWINSHOW(status), 0);
    EXPECT_EQ(STATWINISVISIBLE(status), 1);
    ASSERT_EQ(frame.Only(kRelayoutMessage).size(), 1u) << "the frame is asked to lay out again";
    EXPECT_EQ(STATWINSHOW(status), 1) << "previous visibility";

    SendMessageA(status, kLayoutMessage, 0, reinterpret_cast<LPARAM>(&free));
    EXPECT_EQ(free.bottom, 300 - height);
    EXPECT_EQ(free.top, 20);
    RECT placed{};
    GetWindowRect(status, &placed);
    // The free rectangle is in the frame's client coordinates while GetWindowRect gives screen
    // coordinates; the two points converted here are the corners of the RECT.
    MapWindowPoints(nullptr, frame.Handle(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, 10);
    EXPECT_EQ(placed.top, 300 - height);
    EXPECT_EQ(placed.right, 410);
    EXPECT_EQ(placed.bottom, 300);

    EXPECT_EQ(STATWINHIDE(status), 1);
    EXPECT_EQ(STATWINISVISIBLE(status), 0);
    // The record holds one request from the first show and two more from the calls since then, the
    // repeated show included.
    EXPECT_EQ(frame.Only(kRelayoutMessage).size(), 3u);
    RECT again{0, 0, 400, 200};
    SendMessageA(status, kLayoutMessage, 0, reinterpret_cast<LPARAM>(&again));
    EXPECT_EQ(again.bottom, 200) << "hidden again: no space taken";
}

TEST(StatusWindow, FieldsShowTheirValues)
{
    Frame frame(640, 200);
    HWND status = STATWINCREATE(frame.Handle(), 0);
    ASSERT_NE(status, nullptr);
    STATWINSHOW(status);
    const int textHeight = FontHeight();
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);

    // Numbers are padded on the right to the pattern's width, six characters for the line and four
    // for the column, which is why the expected texts below contain runs of spaces.
    STATWINLC(status, 345, 6);
    STATWINMODE(status, 1);
    STATWINMESSAGE(status, "Saved C:\\NOTES.TXT");
    Fields f = ExpectedFields(false);
    Image shot = Capture(status);
    WritePng(shot, "status_window.png");
    struct Case
    {
        int field;
        const char* text;
        COLORREF colour;
    };
    // Flags that are off still show their word, in the shadow colour, and the last field then
    // reads Rec.
    const Case lineCase[] = {
        {0, "L:345    C:6   ", text}, {1, "Ins", text},   {2, "Caps", shadow},
        {3, "Num", shadow},           {4, "Rec", shadow},
    };
    for (const Case& c : lineCase) {
        EXPECT_EQ(Differences(FieldOf(shot, f, c.field, textHeight),
                              ExpectedField(c.text, f.width[c.field] - 2, textHeight, c.colour)),
                  0)
            << "field " << c.field << " shows \"" << c.text << "\"";
    }
    // The message field reaches further than its text, so only the part the text covers is
    // compared: the text width plus the usual 4.
    const int messageWidth = TextWidth("Saved C:\\NOTES.TXT") + 4;
    f.width[5] = messageWidth;
    EXPECT_EQ(Differences(FieldOf(shot, f, 5, textHeight),
                          ExpectedField("Saved C:\\NOTES.TXT", messageWidth - 2, textHeight, text)),
              0);

    // The page widens the position field; the flags turn their fields dark (red for recording).
    STATWINPL(status, 12, 345, 6);
    // Mode 0 reads Ovr and 1 reads Ins. For recording, 2 reads Play and 1 is the recording state
    // checked further down, both in red.
    STATWINMODE(status, 0);
    STATWINCAPS(status, 1);
    STATWINNUMLOCK(status, 1);
    STATWINRECORD(status, 2);
    Fields withPage = ExpectedFields(true);
    // Makes sure the two layouts really differ, since otherwise the comparisons below could not
    // show that the window changed its own.
    EXPECT_GT(withPage.width[0], f.width[0]);
    shot = Capture(status);
    WritePng(shot, "status_window_page.png");
    const Case pageCase[] = {
        {0, "P:12   L:345    C:6   ", text}, {1, "Ovr", text}, {2, "Caps", text}, {3, "Num", text},
        {4, "Play", RGB(255, 0, 0)},
    };
    for (const Case& c : pageCase) {
        EXPECT_EQ(
            Differences(FieldOf(shot, withPage, c.field, textHeight),
                        ExpectedField(c.text, withPage.width[c.field] - 2, textHeight, c.colour)),
            0)
            << "field " << c.field << " shows \"" << c.text << "\"";
    }
    STATWINRECORD(status, 1);
    // Line and column are set separately here and the page must survive both calls, so the field
    // still begins with P:12.
    STATWINL(status, 99);
    STATWINC(status, 100);
    shot = Capture(status);
    EXPECT_GT(FieldOf(shot, withPage, 4, textHeight).Count(0, 0, 100, 100, RGB(255, 0, 0)), 0)
        << "recording is red";
    EXPECT_EQ(Differences(
                  FieldOf(shot, withPage, 0, textHeight),
                  ExpectedField("P:12   L:99     C:100 ", withPage.width[0] - 2, textHeight, text)),
              0);

    // Back to line and column only: the field narrows again.
    STATWINLC(status, 1, 1);
    // A call without a page drops it again. Field 1 is checked because its left edge depends on
    // the width of field 0; it still reads Ovr from the earlier mode.
    shot = Capture(status);
    f = ExpectedFields(false);
    EXPECT_EQ(Differences(FieldOf(shot, f, 1, textHeight),
                          ExpectedField("Ovr", f.width[1] - 2, textHeight, text)),
              0)
        << "the mode field moved back";
}

TEST(StatusWindow, ClicksInFieldsAreReported)
{
    Frame frame(640, 200);
    HWND status = STATWINCREATE(frame.Handle(), 0);
    STATWINSHOW(status);
    // No position has been set yet, and the window starts in the layout without a page.
    const Fields f = ExpectedFields(false);
    const int y = 3 + FontHeight() / 2;
    for (int field = 0; field < 6; ++field) {
        // Clicks go to the middle of a field; the message field has no computed width, so 20
        // pixels from its left edge is used instead.
        const int x = f.left[field] + (field < 5 ? f.width[field] / 2 : 20);
        SendMessageA(status, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(status, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // This x lies inside field 3, but y 1 is above the fields, which begin at y 3, so the height
    // has to be tested as well as the column.
    SendMessageA(status, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(f.left[3] + 2, 1));
    const auto clicks = frame.Only(kFieldClickMessage);
    ASSERT_EQ(clicks.size(), 5u) << "none for the message field or the top margin";
    for (int field = 0; field < 5; ++field) {
        // The field number is reported with 10 added, so a click in field 3 arrives as 13.
        EXPECT_EQ(clicks[field].wParam, static_cast<WPARAM>(10 + field));
        EXPECT_EQ(clicks[field].lParam, 0);
    }
}

TEST(StatusWindow, ForeignAndNullWindowsGetZero)
{
    Frame frame;
    // Covers no handle, a live window of another class and a number that is not expected to be a
    // window.
    HWND windows[] = {nullptr, frame.Handle(), reinterpret_cast<HWND>(0x12345)};
    for (HWND w : windows) {
        EXPECT_EQ(STATWINSHOW(w), 0);
        EXPECT_EQ(STATWINHIDE(w), 0);
        EXPECT_EQ(STATWINISVISIBLE(w), 0);
        EXPECT_EQ(STATWINMESSAGE(w, "x"), 0);
        EXPECT_EQ(STATWINLC(w, 1, 1), 0);
        EXPECT_EQ(STATWINPL(w, 1, 1, 1), 0);
        EXPECT_EQ(STATWINL(w, 1), 0);
        EXPECT_EQ(STATWINC(w, 1), 0);
        EXPECT_EQ(STATWINMODE(w, 1), 0);
        EXPECT_EQ(STATWINCAPS(w, 1), 0);
        EXPECT_EQ(STATWINNUMLOCK(w, 1), 0);
        EXPECT_EQ(STATWINRECORD(w, 1), 0);
    }
    EXPECT_EQ(STATWINCREATE(nullptr, 0), nullptr);
    // STATWINHIDE was called with the frame's handle above, so a missing class check would have
    // hidden the frame.
    EXPECT_TRUE(IsWindowVisible(frame.Handle())) << "the frame itself is untouched";
}

TEST(StatusWindow, LongAndNullMessagesAreAccepted)
{
    Frame frame(640, 200);
    HWND status = STATWINCREATE(frame.Handle(), 0);
    STATWINSHOW(status);
    // A thousand wide letters need far more room than the 640 wide frame has, and the call must
    // still report success.
    const std::string longText(1000, 'W');
    EXPECT_EQ(STATWINMESSAGE(status, longText.c_str()), 1);
    EXPECT_EQ(STATWINMESSAGE(status, nullptr), 1) << "null is an empty message";
    const Image shot = Capture(status);
    EXPECT_GT(shot.width, 0);
}

} // namespace
} // namespace kov::controls::test
