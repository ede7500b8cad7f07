// The toolbox in a real frame: creation styles, items and their keys, clicks and latching
// buttons reported to the owner, disabled items, docking in the free rectangle, the context
// menu's commands, quick help after the delay, real mouse input, foreign windows and bad input.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/kovtools.h"
#include "tests/controls/win32/controls_fixture.h"

namespace kov::controls::test {
namespace {

// Drives the TOOLBOX functions against live windows that belong to a fixture frame. Each test
// builds its own frame, creates toolboxes through MakeToolbox or TOOLBOXCREATE, acts on them with
// API calls or sent messages, and then reads back item states, window rectangles, menu entries or
// captured pixels. What a toolbox reports comes back as messages recorded by the frame. That
// record is not emptied between reads, so later expectations in a test include the earlier
// messages. Toolboxes start hidden, which is why tests that click, dock or capture show them
// first.
constexpr LONG kTopDocked = 0x001D;
constexpr LONG kBottomDocked = 0x002D;
constexpr LONG kLeftDocked = 0x008D;
constexpr LONG kRightDocked = 0x004D;
constexpr LONG kSeparator = 6969;
constexpr int kButton = 24;

// Items get consecutive ids from firstId, so three items with the defaults are 101, 102 and 103 at
// indexes 0, 1 and 2. Labels wrap after Z, so item 26 is "A" again. All items share one kind, and
// the toolbox is returned still hidden.
HWND MakeToolbox(Frame& frame, LONG style, int items, LONG kind = 1, LONG firstId = 101)
{
    HWND box = TOOLBOXCREATE(frame.Handle(), "Tools", style, kButton, kButton, nullptr, nullptr);
    for (int i = 0; i < items; ++i) {
        const std::string label(1, static_cast<char>('A' + i % 26));
        TOOLBOXADDTEXTITEM(box, label.c_str(), firstId + i, kind, ("Help " + label).c_str(), "");
    }
    return box;
}

// The client point at the middle of item `index` of a top-docked toolbox of whole buttons.
LPARAM ItemPoint(int index)
{
    // Index 2 gives x = 2 * 24 + 12 = 60 and y = 12. The formula holds only while the items start
    // at client x 0 and lie in one row.
    return MAKELPARAM(index * kButton + kButton / 2, kButton / 2);
}

// Both messages are sent, not posted, so the toolbox has handled the press and the release by the
// time this returns. The frame's side is read later through Commands.
void ClickItem(HWND box, int index)
{
    SendMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, ItemPoint(index));
    SendMessageA(box, WM_LBUTTONUP, 0, ItemPoint(index));
}

// The (id, lParam) pairs of the WM_COMMAND messages the frame received.
std::vector<std::pair<int, LPARAM>> Commands(Frame& frame)
{
    // Pumping first lets messages still waiting in the queue reach the frame before its record is
    // read.
    Pump(20);
    std::vector<std::pair<int, LPARAM>> result;
    // Reading leaves the record as it was, so a second call returns the old messages again,
    // followed by new ones.
    for (const Received& r : frame.Only(WM_COMMAND)) {
        result.push_back({static_cast<int>(LOWORD(r.wParam)), r.lParam});
    }
    return result;
}

RECT InParent(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    // A null source window means screen coordinates, and the count of 2 converts both corners of
    // the rectangle in one call.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

using Pairs = std::vector<std::pair<int, LPARAM>>;

TEST(Toolbox, CreationStylesAndTheIllegalOne)
{
    Frame frame;
    struct Case
    {
        LONG style;
        LONG floating;
    };
    const Case cases[] = {{kTopDocked, 0},   {kBottomDocked, 0}, {kLeftDocked, 0},
                          {kRightDocked, 0}, {0x0002, 1},        {0x2000, 1}};
    for (const Case& c : cases) {
        HWND box = MakeToolbox(frame, c.style, 0);
        ASSERT_NE(box, nullptr) << std::hex << c.style;
        EXPECT_EQ(TOOLBOXISVISIBLE(box), 0) << "created hidden";
        EXPECT_EQ(TOOLBOXISFLOATING(box), c.floating);
        // Both results match the visibility before the call: 0 from showing a hidden toolbox, 1
        // from hiding a visible one.
        EXPECT_EQ(TOOLBOXSHOW(box), 0);
        EXPECT_EQ(TOOLBOXISVISIBLE(box), 1);
        EXPECT_EQ(TOOLBOXHIDE(box), 1);
        DestroyWindow(box);
    }
    // Has to exist before the call below, because a message box is modal and would otherwise hold
    // up the test.
    MessageBoxAnswerer answerer;
    EXPECT_EQ(TOOLBOXCREATE(frame.Handle(), "Bad", 0x0009, kButton, kButton, nullptr, nullptr),
              nullptr);
    // Taken before the two calls further down, so the count covers only the illegal style. Those
    // calls are checked for their null result alone.
    const auto seen = answerer.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "REVIV: Toolbox Creation Error|Illegal toolbox style specified: 9\r\n");
    EXPECT_EQ(TOOLBOXCREATE(nullptr, "No owner", kTopDocked, kButton, kButton, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(TOOLBOXCREATE(frame.Handle(), "No size", kTopDocked, 0, kButton, nullptr, nullptr),
              nullptr);
}

TEST(Toolbox, ItemsAndTheirKeys)
{
    Frame frame;
    HWND box = MakeToolbox(frame, kTopDocked, 3);
    // A separator takes an index and counts as an item here: it lands at index 3 and pushes the
    // second 102 to index 4.
    EXPECT_EQ(TOOLBOXADDTEXTITEM(box, "", kSeparator, 1, "", ""), 1);
    EXPECT_EQ(TOOLBOXADDTEXTITEM(box, "D", 102, 1, "", ""), 1) << "a second item with id 102";
    EXPECT_EQ(TOOLBOXGETITEMCOUNT(box), 5);
    const LONG ids[] = {101, 102, 103, kSeparator, 102};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(TOOLBOXGETITEMID(box, i), ids[i]);
    }
    EXPECT_EQ(TOOLBOXGETITEMID(box, 5), 0) << "index past the end";
    EXPECT_EQ(TOOLBOXGETITEMID(box, -1), 0);

    EXPECT_EQ(TOOLBOXGETITEMSTATE(box, 101, 0, 0), 1) << "the first item by its id";
    // Id 102 is at indexes 1 and 4. With a last argument of 1 this call disables index 4 and
    // leaves index 1 alone, as the two reads by index below show.
    EXPECT_EQ(TOOLBOXDISABLEITEM(box, 102, 0, 1), 1);
    EXPECT_EQ(TOOLBOXGETITEMSTATE(box, 4, 1024, 0), 3) << "the last item with that id";
    EXPECT_EQ(TOOLBOXGETITEMSTATE(box, 1, 1024, 0), 1);
    // The result tells whether something changed, so 0 from a valid key is not necessarily an
    // error.
    EXPECT_EQ(TOOLBOXENABLEITEM(box, 4, 1024, 0), 1);
    EXPECT_EQ(TOOLBOXENABLEITEM(box, 4, 1024, 0), 0) << "not disabled: no change";
    EXPECT_EQ(TOOLBOXSETITEMSTATE(box, 0, 1024, 2, 1), 1);
    EXPECT_EQ(TOOLBOXGETITEMSTATE(box, 0, 1024, 0), 2);

    struct BadKey
    {
        LONG key;
        LONG kind;
    };
    // With kind 1024 the key is an index, with kind 0 an id. The rows are one past the five items,
    // a negative index, an id that no item has, and a real id with a kind that is not accepted.
    const BadKey bad[] = {{5, 1024}, {-1, 1024}, {999, 0}, {101, 7}};
    for (const BadKey& k : bad) {
        EXPECT_EQ(TOOLBOXGETITEMSTATE(box, k.key, k.kind, 0), 0) << k.key << "/" << k.kind;
        EXPECT_EQ(TOOLBOXDISABLEITEM(box, k.key, k.kind, 0), 0);
        EXPECT_EQ(TOOLBOXSETITEMSTATE(box, k.key, k.kind, 1, 0), 0);
    }
    // Index 0 exists, so these refusals come from the state value and not from the key.
    EXPECT_EQ(TOOLBOXSETITEMSTATE(box, 0, 1024, 4, 0), 0) << "no look for state 4";
    EXPECT_EQ(TOOLBOXSETITEMSTATE(box, 0, 1024, 0, 0), 0);

    HWND floating = MakeToolbox(frame, 0x0002, 2);
    // The add still answers 1 although the separator is dropped, so the result alone does not
    // prove that the count grew.
    EXPECT_EQ(TOOLBOXADDTEXTITEM(floating, "", kSeparator, 1, "", ""), 1);
    EXPECT_EQ(TOOLBOXGETITEMCOUNT(floating), 2) << "no separators on a floating toolbox";
}

TEST(Toolbox, ClicksReachTheOwner)
{
    Frame frame;
    HWND box = MakeToolbox(frame, kTopDocked | 0x0001, 4); // without a caption: items from x 0
    TOOLBOXSHOW(box);
    ClickItem(box, 2);
    // The 2 in the pair is the lParam and not the item's index: the latching test gets the same 2
    // from indexes 0 and 1.
    EXPECT_EQ(Commands(frame), (Pairs{{103, 2}}));
    EXPECT_EQ(TOOLBOXGETITEMSTATE(box, 103, 0, 0), 1) << "a push button comes back up";

    TOOLBOXDISABLEITEM(box, 104, 0, 1);
    ClickItem(box, 3);
    // A press without its release, so that the state can be read while the button is held. The
    // move and the release then happen over item 1.
    SendMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, ItemPoint(0));
    EXPECT_EQ(TOOLBOXGETITEMSTATE(box, 101, 0, 0), 2) << "pressed while held";
    SendMessageA(box, WM_MOUSEMOVE, MK_LBUTTON, ItemPoint(1));
    EXPECT_EQ(TOOLBOXGETITEMSTATE(box, 101, 0, 0), 1) << "up again while the cursor is away";
    SendMessageA(box, WM_LBUTTONUP, 0, ItemPoint(1));
    // The list still holds only the first click, because the record accumulates and neither later
    // gesture added to it.
    EXPECT_EQ(Commands(frame), (Pairs{{103, 2}})) << "disabled and dragged-off clicks send none";
}

TEST(Toolbox, LatchingButtonsReleaseEachOther)
{
    Frame frame;
    HWND box = MakeToolbox(frame, kTopDocked | 0x0001, 3, 2);
    TOOLBOXSHOW(box);
    ClickItem(box, 0);
    ClickItem(box, 1);
    // Order matters: the newly latched 102 reports its 2 before the released 101 reports its 1. An
    // owner that handles these in turn briefly sees both buttons down.
    EXPECT_EQ(Commands(frame), (Pairs{{101, 2}, {102, 2}, {101, 1}}));
    EXPECT_EQ(TOOLBOXGETITEMSTATE(box, 101, 0, 0), 1);
    EXPECT_EQ(TOOLBOXGETITEMSTATE(box, 102, 0, 0), 2) << "latched";
    ClickItem(box, 1);
    EXPECT_EQ(Commands(frame).size(), 3u) << "a latched button takes no click";
}

TEST(Toolbox, DockingSharesTheFreeRectangle)
{
    Frame frame(600, 400);
    HWND top1 = MakeToolbox(frame, kTopDocked, 3);
    HWND top2 = MakeToolbox(frame, kTopDocked, 5);
    HWND bottom = MakeToolbox(frame, kBottomDocked, 2);
    HWND left = MakeToolbox(frame, kLeftDocked, 4);
    HWND right = MakeToolbox(frame, kRightDocked, 2);
    HWND hidden = MakeToolbox(frame, kTopDocked, 2);
    for (HWND box : {top1, top2, bottom, left, right}) {
        TOOLBOXSHOW(box);
    }
    // Chosen by the test and smaller than the frame's client area requires, so the checks can tell
    // apart what follows this rectangle (positions) and what follows the client area (bar
    // lengths).
    RECT free{0, 0, 580, 360};
    // Each visible toolbox docks in what is left and cuts its strip off the same rectangle, so the
    // order decides the layout. With 30-pixel bars the top goes 0, 30, 60, the bottom 360 to 330,
    // the left 0 to 30 and the right 580 to 550. The hidden one sits in the middle so that any
    // space it took would shift the left bar.
    for (HWND box : {top1, top2, hidden, bottom, left, right}) {
        SendMessageA(box, kLayoutMessage, 0, reinterpret_cast<LPARAM>(&free));
    }
    const RECT t1 = InParent(top1), t2 = InParent(top2), b = InParent(bottom);
    const RECT l = InParent(left), r = InParent(right);
    RECT client{};
    GetClientRect(frame.Handle(), &client);
    // The 6 is a 3-pixel border on both sides, which makes the bar 24 + 6 = 30 pixels.
    const int barHeight = kButton + 6; // the docked styles have no caption
    EXPECT_EQ(t1.top, 0);
    EXPECT_EQ(t1.bottom - t1.top, barHeight);
    EXPECT_EQ(t1.right - t1.left, client.right) << "as wide as the owner's client area";
    EXPECT_EQ(t2.top, t1.bottom) << "the second stacks below the first";
    EXPECT_EQ(b.bottom, 360);
    EXPECT_EQ(l.left, 0);
    EXPECT_EQ(l.top, t2.bottom);
    EXPECT_EQ(l.right - l.left, kButton + 6);
    EXPECT_EQ(l.bottom - l.top, client.bottom) << "as high as the owner's client area";
    EXPECT_EQ(r.right, 580);
    EXPECT_EQ(free.top, 2 * barHeight);
    EXPECT_EQ(free.bottom, 360 - barHeight);
    EXPECT_EQ(free.left, kButton + 6);
    EXPECT_EQ(free.right, 580 - (kButton + 6));
    // Had it been docked in its turn, it would stand at 60, below the two visible top bars.
    EXPECT_EQ(InParent(hidden).top, 0) << "a hidden toolbox is not moved";
}

TEST(Toolbox, MenuCommands)
{
    Frame frame;
    HWND plain = MakeToolbox(frame, kTopDocked, 1);
    HMENU menu = TOOLBOXGETMENU(plain);
    ASSERT_NE(menu, nullptr);
    // GetMenuState answers 0xFFFFFFFF when the menu has no such item, so these comparisons test
    // presence only.
    EXPECT_EQ(GetMenuState(menu, 0x8800, MF_BYCOMMAND) != 0xFFFFFFFF, true) << "Hide toolbox";
    EXPECT_EQ(GetMenuState(menu, SC_SIZE, MF_BYCOMMAND), 0xFFFFFFFF) << "docked: not sizable";
    EXPECT_EQ(GetMenuState(menu, SC_MOVE, MF_BYCOMMAND), 0xFFFFFFFF) << "docked: no Move";
    HWND sizable = MakeToolbox(frame, 0x2000, 1);
    EXPECT_NE(GetMenuState(TOOLBOXGETMENU(sizable), SC_SIZE, MF_BYCOMMAND), 0xFFFFFFFF);
    TOOLBOXSHOW(plain);
    // The toolbox acts on this command itself and does not pass it on: the frame's command list at
    // the end of the test has no entry for it.
    SendMessageA(plain, WM_COMMAND, 0x8800, 0);
    EXPECT_EQ(TOOLBOXISVISIBLE(plain), 0);

    // The last entry is a message number, not a menu command. The owner receives that message when
    // the menu is about to open.
    const LONG ids[13] = {901, 902, 903, 904, 905, 906, 907, 908, 0, 910, 911, 912, WM_USER + 77};
    HWND managed =
        TOOLBOXCREATE(frame.Handle(), "Managed", 0x0002 | 0x0004, kButton, kButton, nullptr, ids);
    menu = TOOLBOXGETMENU(managed);
    EXPECT_EQ(GetMenuItemCount(menu), 2 + 14) << "Move, separator, then the manager's items";
    char text[64] = {};
    GetMenuStringA(menu, 911, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Edit toolbox...");
    EXPECT_EQ(GetMenuState(menu, SC_SIZE, MF_BYCOMMAND), 0xFFFFFFFF) << "not sizable";
    SendMessageA(managed, WM_COMMAND, 911, 0);
    SendMessageA(managed, WM_COMMAND, 1500, 0);
    // Sent by hand in place of opening the menu, which would start a modal loop.
    SendMessageA(managed, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    EXPECT_EQ(Commands(frame), (Pairs{{911, 0}, {1500, 0}}));
    EXPECT_EQ(frame.Only(WM_USER + 77).size(), 1u) << "told before the menu opens";
}

TEST(Toolbox, ForeignWindowsAndBadInput)
{
    Frame frame;
    char buffer[300] = {};
    // A valid window that is not a toolbox. Every call below has to refuse it with 0 or null and
    // leave it unchanged, which the visibility check after TOOLBOXHIDE confirms.
    HWND foreign = frame.Handle();
    EXPECT_EQ(TOOLBOXSHOW(foreign), 0);
    EXPECT_EQ(TOOLBOXHIDE(foreign), 0);
    EXPECT_EQ(TOOLBOXISVISIBLE(foreign), 0);
    EXPECT_EQ(TOOLBOXISFLOATING(foreign), 0);
    EXPECT_EQ(TOOLBOXGETTITLE(foreign, buffer), 0);
    EXPECT_EQ(TOOLBOXSETTITLE(foreign, "x"), 0);
    EXPECT_EQ(TOOLBOXSETFONT(foreign, 700, 10, "Arial"), 0);
    EXPECT_EQ(TOOLBOXADDBITMAPITEM(foreign, nullptr, 0, 1, 1, "", ""), 0);
    EXPECT_EQ(TOOLBOXADDTEXTITEM(foreign, "x", 1, 1, "", ""), 0);
    EXPECT_EQ(TOOLBOXSETPOS(foreign, 1, 1), 0);
    EXPECT_EQ(TOOLBOXDISABLEITEM(foreign, 0, 1024, 0), 0);
    EXPECT_EQ(TOOLBOXENABLEITEM(foreign, 0, 1024, 0), 0);
    EXPECT_EQ(TOOLBOXGETITEMSTATE(foreign, 0, 1024, 0), 0);
    EXPECT_EQ(TOOLBOXSETITEMSTATE(foreign, 0, 1024, 1, 0), 0);
    EXPECT_EQ(TOOLBOXGETITEMCOUNT(foreign), 0);
    EXPECT_EQ(TOOLBOXGETITEMID(foreign, 0), 0);
    EXPECT_EQ(TOOLBOXGETMENU(foreign), nullptr);
    EXPECT_TRUE(IsWindowVisible(foreign));

    {
        // A null handle, unlike a foreign window, brings up a message box. The block ends the
        // answerer before the rest of the test runs.
        MessageBoxAnswerer answerer;
        EXPECT_EQ(TOOLBOXGETITEMCOUNT(nullptr), 0);
        const auto seen = answerer.Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].substr(0, seen[0].find('|')), "!!!CheckClass will return 0!!!");
        EXPECT_NE(seen[0].find("TOOLBOXGETITEMCOUNT"), std::string::npos) << seen[0];
    }

    const std::string longTitle(1000, 'T');
    HWND box = TOOLBOXCREATE(frame.Handle(), longTitle.c_str(), 0x2000, kButton, kButton, nullptr,
                             nullptr);
    ASSERT_NE(box, nullptr);
    // Filling the buffer first proves that the title's terminator is written: without it the
    // string would run on into the x characters.
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(TOOLBOXGETTITLE(box, buffer), 1);
    EXPECT_EQ(std::string(buffer), std::string(255, 'T')) << "titles are kept to 255 characters";
    EXPECT_EQ(TOOLBOXSETTITLE(box, longTitle.c_str()), 1);
    EXPECT_EQ(TOOLBOXGETTITLE(box, nullptr), 0);
    EXPECT_EQ(TOOLBOXADDBITMAPITEM(box, nullptr, 0, 5, 1, "", ""), 0) << "no bitmap";

    TOOLBOXSHOW(box);
    Image empty = Capture(box);
    EXPECT_EQ(empty.width, kButton + 6) << "no items: one button's room";
    // Null help texts are accepted here, and the window, already shown, has to grow as items
    // arrive.
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(TOOLBOXADDTEXTITEM(box, "W", 1000 + i, 1, nullptr, nullptr), 1);
    }
    EXPECT_EQ(TOOLBOXGETITEMCOUNT(box), 500);
    EXPECT_EQ(TOOLBOXGETITEMID(box, 499), 1499);
    RECT rect{};
    GetWindowRect(box, &rect);
    // At twenty to a row, 500 items make 25 rows: 20 * 24 + 6 = 486 wide and 25 * 24 + 6 + 13 =
    // 619 high, where 13 is the caption band.
    EXPECT_EQ(rect.right - rect.left, 20 * kButton + 6);
    EXPECT_EQ(rect.bottom - rect.top, 25 * kButton + 6 + 13);
    UpdateWindow(box);
}

TEST(Toolbox, Screenshot)
{
    Frame frame(420, 160, "Toolbox");
    HWND box =
        TOOLBOXCREATE(frame.Handle(), "Edit", kTopDocked, kButton, kButton, nullptr, nullptr);
    HBITMAP fallback = FETCHBITMAP(6, "none"); // the library's 16-pixel NO_BITMAP
    const char* labels[] = {"Aa", "B", "", "C", "D"};
    for (int i = 0; i < 5; ++i) {
        if (i == 2) {
            TOOLBOXADDTEXTITEM(box, "", kSeparator, 1, "", "");
        } else if (i == 3 || i == 4) {
            TOOLBOXADDBITMAPITEM(box, fallback, 0, 300 + i, 2, "Image", "");
        } else {
            TOOLBOXADDTEXTITEM(box, labels[i], 300 + i, 1, "Text", "");
        }
    }
    // The caller still owns the bitmap after adding it, and releases it before the toolbox is
    // shown and captured.
    DeleteObject(fallback);
    TOOLBOXDISABLEITEM(box, 301, 0, 0);
    TOOLBOXSETITEMSTATE(box, 303, 0, 2, 1);
    TOOLBOXSHOW(box);
    RECT free{0, 0, 400, 120};
    SendMessageA(box, kLayoutMessage, 0, reinterpret_cast<LPARAM>(&free));
    Pump(50);
    const Image shot = Capture(box);
    WritePng(shot, "toolbox.png");
    // The disabled item shows no black text, the others do.
    const int x0 = 3; // the border; docked styles have no caption
    // The areas are inset by 2 pixels on the left and right: x 5 to 25 for the first button and 29
    // to 49 for the second, which is the disabled item 301.
    EXPECT_GT(shot.Count(x0 + 2, 5, x0 + kButton - 2, kButton, RGB(0, 0, 0)), 0);
    EXPECT_EQ(shot.Count(x0 + kButton + 2, 5, x0 + 2 * kButton - 2, kButton, RGB(0, 0, 0)), 0);
    EXPECT_EQ(shot.At(0, 0), Rgb(RGB(0, 0, 0))) << "black outer frame";

    // The default toolbox's buttons from the bitmap library, in a floating toolbox.
    HMODULE library = LoadLibraryA("KOVBMP.DLL");
    ASSERT_NE(library, nullptr);
    HBITMAP strip = FETCHBITMAP(0, "KOVBMP^&%TOOLBOX");
    ASSERT_NE(strip, nullptr);
    HWND icons = TOOLBOXCREATE(frame.Handle(), "Kovara", 0x2000, 23, 22, nullptr, nullptr);
    // All 22 items draw from the one strip, and i selects the picture.
    for (int i = 0; i < 22; ++i) {
        EXPECT_EQ(TOOLBOXADDBITMAPITEM(icons, strip, i, 500 + i, 1, "", ""), 1);
    }
    DeleteObject(strip);
    TOOLBOXDISABLEITEM(icons, 3, 1024, 0);
    TOOLBOXSETITEMSTATE(icons, 5, 1024, 2, 0);
    RECT frameRect{};
    GetWindowRect(frame.Handle(), &frameRect);
    // The frame's rectangle is in screen coordinates and is used as is, which puts the floating
    // toolbox 10 pixels below the frame.
    TOOLBOXSETPOS(icons, frameRect.left, frameRect.bottom + 10);
    TOOLBOXSHOW(icons);
    Pump(50);
    const Image iconShot = Capture(icons);
    WritePng(iconShot, "toolbox_icons.png");
    // The row is full at 20 * 23 + 6 = 466 pixels, and the remaining two buttons wrap to a second
    // row.
    EXPECT_EQ(iconShot.width, 20 * 23 + 6) << "twenty to a row";
    TOOLBOXHIDE(icons);

    // A floating toolbox with its caption band on top.
    HWND floating =
        TOOLBOXCREATE(frame.Handle(), "Macros", 0x0002, kButton, kButton, nullptr, nullptr);
    for (const char* label : {"R", "P", "C", "X"}) {
        TOOLBOXADDTEXTITEM(floating, label, 400, 1, "", "");
    }
    TOOLBOXSETPOS(floating, 20, 50);
    TOOLBOXSHOW(floating);
    Pump(50);
    const Image floatShot = Capture(floating);
    WritePng(floatShot, "toolbox_floating.png");
    EXPECT_EQ(floatShot.height, kButton + 6 + 13);
    // Looks only inside the caption band, below the 3-pixel border and above the buttons, so
    // button labels cannot satisfy the check.
    EXPECT_GT(floatShot.Count(20, 3, floatShot.width - 3, 15, RGB(0, 0, 0)), 0) << "the title";
}

} // namespace
} // namespace kov::controls::test
