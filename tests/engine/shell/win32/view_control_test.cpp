// The view control in a real dialog under the editor's own message loop: a macro makes a view
// of a buffer window with CREATE_KOV_LIST, keys, the scroll bar and a held mouse button move
// through it, the painted pixels show the painter's runs, and the text never changes.
#include <windows.h>

#include <gtest/gtest.h>

#include "engine/display/colours.h"
#include "engine/platform/headless/recording_surface.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/windows/window_builtins.h"
#include "engine/shell/win32/dialog_services.h"
#include "engine/shell/win32/document_view.h"
#include "engine/shell/win32/shell_win32.h"
#include "engine/shell/win32/view_control.h"
#include "engine/text/buffer_record.h"
#include "engine/text/line_store.h"
#include "engine/text/window_table.h"
#include "tests/controls/win32/controls_fixture.h"
#include "tests/engine/shell/win32/shell_fixture.h"

namespace kov::shell::win32 {
namespace {

using platform::headless::DrawCall;
using platform::headless::RecordingSurface;

constexpr int kLines = 60;
// WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL, as a macro writes it.
constexpr int kViewStyle = 0x10000000 | 0x00010000 | 0x00200000 | 0x00100000;

class ViewControlTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Compile("VIEWTEST", "MACRO_FILE VIEWTEST;\n"
                            "MACRO MAKEVIEW { SET_GLOBAL_INT('VIEW', CREATE_KOV_LIST('view', "
                            "GLOBAL_INT('WIN'), GLOBAL_INT('STYLE'), 10, 10, 360, 196, "
                            "GLOBAL_INT('PARENT'), 101)); SET_GLOBAL_INT('ERR', ERROR_LEVEL); }\n");
        std::string text;
        for (int i = 1; i <= kLines; ++i) {
            text += "line " + std::to_string(i) + (i % 7 == 0 ? "\tafter a tab" : "") + "\n";
        }
        Start("\"" + WriteText("view.txt", text).string() + "\"");
        ASSERT_EQ(text::Windows().count, 1);
        window = text::Windows().currentNumber;
        document = Child();
        for (int i = 1; i <= kLines; ++i) {
            lines.push_back(Line(i));
        }
    }

    // The view made by the macro in a modeless dialog of the editor.
    HWND MakeView(int ofWindow)
    {
        // An empty engine dialog, the modeless dialog whose keys the loop routes to it.
        dialog = CreateKovDialogEx("View", WS_POPUP | WS_VISIBLE | WS_CAPTION, 40, 40,
                                   Shell().frame, kDialogNoCentre);
        EXPECT_NE(dialog, nullptr);
        runtime::windows::ModelessDialog() = reinterpret_cast<std::uintptr_t>(dialog);
        runtime::Runtime& rt = *Shell().rt;
        rt.globals.SetInt("WIN", ofWindow);
        rt.globals.SetInt("STYLE", kViewStyle);
        rt.globals.SetInt("PARENT", static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(dialog)));
        RunLine("VIEWTEST^MAKEVIEW");
        AutoSizeKovDialog(dialog, 0, 0);
        Settle();
        return reinterpret_cast<HWND>(
            static_cast<INT_PTR>(rt.globals.Find("VIEW", runtime::GlobalType::Int).intValue));
    }

    // A key pressed in the view, through the editor's loop and the dialog.
    static void Key(HWND view, UINT vk, bool ctrl = false)
    {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_CONTROL] = ctrl ? 0x80 : 0;
        SetKeyboardState(keys);
        const LPARAM lParam = 1 | (LPARAM(MapVirtualKeyA(vk, 0)) << 16) | (1 << 24);
        PostMessageA(view, WM_KEYDOWN, vk, lParam);
        PostMessageA(view, WM_KEYUP, vk, lParam | (LPARAM(3) << 30));
        Settle();
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
    }

    // As Settle, with the mouse moves to the view at other places than `at` dropped.
    static void SettleWithMouseAt(HWND view, LPARAM at)
    {
        for (int i = 0; i < 5; ++i) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ASSERT_NE(msg.message, UINT(WM_QUIT));
                if (msg.message != WM_MOUSEMOVE || msg.hwnd != view || msg.lParam == at) {
                    LoopMessage(msg);
                }
            }
            Sleep(10);
        }
    }

    static text::WindowRecord& W() { return *text::Window(1); }
    static int Top() { return W().cursorLine.value - W().cursorRow + 1; }

    // Repaints the view with the painter's calls recorded; its pixels afterwards.
    static controls::test::Image RepaintRecorded(HWND view, RecordingSurface& drawn)
    {
        auto* area = dynamic_cast<DocumentView*>(
            ViewControlOf(reinterpret_cast<platform::WindowHandle>(view)));
        EXPECT_NE(area, nullptr);
        if (!area) {
            return {};
        }
        area->mirror = &drawn;
        InvalidateRect(view, nullptr, FALSE);
        UpdateWindow(view);
        area->mirror = nullptr;
        HideCaret(view);
        controls::test::Image shot = controls::test::Capture(view);
        ShowCaret(view);
        return shot;
    }

    // The texts of the opaque runs, top row first.
    static std::vector<std::string> Rows(const RecordingSurface& drawn)
    {
        std::vector<std::string> rows;
        for (const DrawCall& c : drawn.Calls(DrawCall::Kind::Text)) {
            const std::size_t row = std::size_t(c.y / W().charHeight);
            if (c.transparent) {
                continue;
            }
            if (rows.size() <= row) {
                rows.resize(row + 1);
            }
            rows[row] += c.text;
        }
        for (std::string& r : rows) {
            r.erase(r.find_last_not_of(' ') + 1);
        }
        return rows;
    }

    // The text of the buffer is what the file held.
    void ExpectTextUnchanged()
    {
        ASSERT_EQ(W().buffer->lineCount, kLines);
        for (int i = 1; i <= kLines; ++i) {
            EXPECT_EQ(text::GetLineText(text::LineNumber(i), 1), lines[std::size_t(i - 1)]);
        }
        EXPECT_EQ(W().buffer->changed, 0);
    }

    int window = 0;
    HWND document = nullptr;
    HWND dialog = nullptr;
    std::vector<std::string> lines;
};

// Every run's character cells in the screenshot (the view's whole window, its border of one
// pixel included) hold its background, and visible characters some of its foreground.
void ExpectRunsOnScreen(const RecordingSurface& drawn, const controls::test::Image& shot,
                        const text::WindowRecord& w, int border)
{
    const auto rgb = [](platform::Colour c) {
        return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    };
    int checked = 0;
    for (const DrawCall& call : drawn.Calls(DrawCall::Kind::Text)) {
        if (call.transparent || call.y + w.charHeight > w.clientHeight) {
            continue;
        }
        for (std::size_t i = 0; i < call.text.size(); ++i) {
            const int left = border + call.x + int(i) * w.charWidth;
            if (left + w.charWidth > border + w.clientWidth) {
                break;
            }
            int background = 0, foreground = 0;
            // The last pixel row may hold the cursor line's focus rectangle.
            for (int y = border + call.y + 1; y < border + call.y + w.charHeight - 1; ++y) {
                for (int x = left; x < left + w.charWidth; ++x) {
                    const std::uint32_t p = shot.At(x, y);
                    background += p == rgb(call.background);
                    foreground += p == rgb(call.foreground);
                }
            }
            if (call.text[i] == ' ') {
                EXPECT_EQ(foreground, 0) << call.text << " cell " << i;
            } else {
                EXPECT_GT(foreground, 0) << call.text << " cell " << i;
            }
            EXPECT_GT(background, 0) << call.text << " cell " << i;
            ++checked;
        }
    }
    EXPECT_GT(checked, 50);
}

TEST_F(ViewControlTest, KeysTheScrollBarAndTheMouseMoveThroughTheViewAndTheTextStaysAsItWas)
{
    HWND view = MakeView(window);
    ASSERT_NE(view, nullptr);
    char className[32] = {};
    GetClassNameA(view, className, sizeof className);
    EXPECT_STREQ(className, "KovViewBox");
    EXPECT_EQ(GetParent(view), dialog);
    EXPECT_EQ(GetDlgCtrlID(view), 101);
    // The window is drawn in the view from now on, inside a black frame one pixel wider.
    EXPECT_EQ(W().child, reinterpret_cast<text::WindowHandle>(view));
    EXPECT_EQ(W().shown, 0);
    RECT placed{};
    GetWindowRect(view, &placed);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, 11);
    EXPECT_EQ(placed.top, 11);
    EXPECT_EQ(placed.right - placed.left, 358);
    RECT client{};
    GetClientRect(view, &client);
    ASSERT_GT(W().charHeight, 0);
    EXPECT_EQ(W().clientWidth, client.right);
    const int rows = W().visibleRows;
    ASSERT_GE(rows, 5);

    SetFocus(view);
    Settle();
    RecordingSurface first;
    controls::test::Image shot = RepaintRecorded(view, first);
    controls::test::WritePng(shot, "view_control_top.png");
    controls::test::WritePng(controls::test::Capture(dialog), "view_control_dialog.png");
    ExpectRunsOnScreen(first, shot, W(), 0);
    std::vector<std::string> shown = Rows(first);
    ASSERT_GE(shown.size(), std::size_t(rows));
    EXPECT_EQ(shown[0], "line 1");
    EXPECT_EQ(shown[6].rfind("line 7 ", 0), 0u) << shown[6];
    EXPECT_NE(shown[6].find(" after a tab"), std::string::npos) << shown[6];

    // Page Down, Down and Up through the dialog, as a user presses them.
    Key(view, VK_NEXT);
    EXPECT_EQ(W().cursorLine.value, 1 + rows);
    Key(view, VK_DOWN);
    Key(view, VK_DOWN);
    Key(view, VK_UP);
    EXPECT_EQ(W().cursorLine.value, 2 + rows);
    // Typing does nothing.
    PostMessageA(view, WM_CHAR, 'x', 1);
    Settle();
    RecordingSurface paged;
    RepaintRecorded(view, paged);
    shown = Rows(paged);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "line " + std::to_string(Top()));
    EXPECT_EQ(shown[std::size_t(W().cursorRow - 1)], "line " + std::to_string(2 + rows));

    // Ctrl+End: the last line on the bottom row, and no end marker after it; Down stays.
    Key(view, VK_END, true);
    Key(view, VK_DOWN);
    EXPECT_EQ(W().cursorLine.value, kLines);
    EXPECT_EQ(Top(), kLines - rows + 1);
    RecordingSurface bottom;
    shot = RepaintRecorded(view, bottom);
    controls::test::WritePng(shot, "view_control_bottom.png");
    ExpectRunsOnScreen(bottom, shot, W(), 0);
    shown = Rows(bottom);
    ASSERT_GE(shown.size(), std::size_t(rows));
    EXPECT_EQ(shown[std::size_t(rows - 1)], "line " + std::to_string(kLines));
    for (const std::string& row : shown) {
        EXPECT_EQ(row.find("EOF"), std::string::npos) << row;
    }

    // The scroll bar is the view's own: its range follows the text, its thumb goes to a line.
    int low = 0, high = 0;
    GetScrollRange(view, SB_VERT, &low, &high);
    EXPECT_GT(high, 0);
    PostMessageA(view, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 25), 0);
    Settle();
    EXPECT_EQ(W().cursorLine.value, 25);
    PostMessageA(view, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    Settle();
    EXPECT_EQ(W().cursorLine.value, 1);

    // A click on row 3 column 4, then the button held below the view: the timer scrolls on to
    // the last line and no further. (The pointer of the shared display is not ours: what it
    // does while the view holds the capture is left out.)
    const int x = 12 + 3 * W().charWidth + 1;
    LPARAM at = MAKELPARAM(x, 2 * W().charHeight + 2);
    PostMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SettleWithMouseAt(view, at);
    EXPECT_EQ(W().cursorLine.value, 3);
    EXPECT_EQ(W().cursorColumn.value, 4);
    EXPECT_EQ(GetCapture(), view);
    at = MAKELPARAM(x, client.bottom + 20);
    PostMessageA(view, WM_MOUSEMOVE, MK_LBUTTON, at);
    SettleWithMouseAt(view, at);
    const int afterMove = W().cursorLine.value;
    for (int i = 0; i < 40 && W().cursorLine.value < kLines; ++i) {
        Sleep(60);
        SettleWithMouseAt(view, at);
        EXPECT_LE(W().cursorLine.value, kLines);
    }
    EXPECT_GT(W().cursorLine.value, afterMove);
    EXPECT_EQ(W().cursorLine.value, kLines);
    PostMessageA(view, WM_LBUTTONUP, 0, at);
    SettleWithMouseAt(view, at);
    EXPECT_EQ(GetCapture(), nullptr);
    const int released = W().cursorLine.value;
    Sleep(150);
    Settle();
    EXPECT_EQ(W().cursorLine.value, released);
    ExpectTextUnchanged();

    // The dialog goes: the document window has its window back, end marker included.
    DestroyKovDialog(dialog);
    runtime::windows::ModelessDialog() = 0;
    Settle();
    EXPECT_EQ(reinterpret_cast<HWND>(W().child), document);
    EXPECT_EQ(W().shown, 1);
    EXPECT_TRUE(display::SlotEnabled(W(), display::kSlotEof));
    ExpectTextUnchanged();
}

TEST_F(ViewControlTest, AViewOfNoBufferWindowIsNotMade)
{
    EXPECT_EQ(MakeView(9), nullptr);
    EXPECT_EQ(Shell().rt->globals.Find("ERR", runtime::GlobalType::Int).intValue, 1100);
    EXPECT_EQ(reinterpret_cast<HWND>(W().child), document);
    EXPECT_EQ(MakeView(0), nullptr);
}

} // namespace
} // namespace kov::shell::win32
