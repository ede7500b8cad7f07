// The Windows shell driven through its real windows: the start-up sequence with a compiled
// macro set, a file in a document window, typed keys and characters, a mouse click, the
// painted pixels against what the painter drew, saving, and a handed-over command line.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include "engine/display/colours.h"
#include "engine/display/highlight.h"
#include "engine/platform/headless/recording_surface.h"
#include "engine/platform/status_window.h"
#include "engine/runtime/runtime.h"
#include "engine/settings/engine_values.h"
#include "engine/shell/win32/shell_win32.h"
#include "engine/text/buffer_record.h"
#include "engine/text/line_store.h"
#include "engine/text/window_table.h"
#include "tests/engine/shell/win32/shell_fixture.h"

namespace kov::shell::win32 {
namespace {

TEST_F(ShellTest, StartUpRunsTheMacrosInOrderAndOpensTheFileInADocumentWindow)
{
    const fs::path file = WriteText("first.txt", "alpha\nbeta\n");
    Start("\"" + file.string() + "\"");
    runtime::Runtime& rt = *Shell().rt;
    const runtime::GlobalRecord& log = rt.globals.Find("LOG", runtime::GlobalType::Str);
    ASSERT_TRUE(log.strValue);
    // The start-up macros in their order; the frame may have been activated by the shared
    // display once it was shown, which announces itself after them.
    std::string_view ran = log.strValue->View();
    if (ran.ends_with("activate,")) {
        ran.remove_suffix(std::string_view("activate,").size());
    }
    EXPECT_EQ(ran, "logo/M=0,logo/M=1,");
    ASSERT_NE(Shell().frame, nullptr);
    EXPECT_TRUE(IsWindowVisible(Shell().frame));
    char caption[MAX_PATH] = {};
    GetWindowTextA(Shell().frame, caption, sizeof caption);
    EXPECT_STREQ(caption, "Kovara");

    ASSERT_EQ(text::Windows().count, 1);
    HWND child = Child();
    ASSERT_NE(child, nullptr);
    char className[32] = {};
    GetClassNameA(child, className, sizeof className);
    EXPECT_STREQ(className, "KovChild");
    EXPECT_EQ(GetParent(child), Shell().client);
    GetWindowTextA(child, caption, sizeof caption);
    EXPECT_EQ(fs::path(caption), file);
    EXPECT_EQ(Line(1), "alpha");
    // The scroll bars, the size box and the strip sit along the bottom and right edges.
    const text::WindowRecord& w = *text::Windows().current;
    RECT client{}, vertical{}, strip{};
    GetClientRect(child, &client);
    GetWindowRect(reinterpret_cast<HWND>(w.verticalScroll), &vertical);
    GetWindowRect(reinterpret_cast<HWND>(w.statusStrip), &strip);
    MapWindowPoints(nullptr, child, reinterpret_cast<POINT*>(&vertical), 2);
    MapWindowPoints(nullptr, child, reinterpret_cast<POINT*>(&strip), 2);
    EXPECT_EQ(vertical.right, client.right);
    EXPECT_EQ(strip.left, 0);
    EXPECT_EQ(strip.bottom, client.bottom);
    // The position went to the status window.
    EXPECT_EQ(platform::RecordedStatus().line, 1);
    EXPECT_EQ(platform::RecordedStatus().column, 1);
}

TEST_F(ShellTest, DefaultArgumentsComeFirstAndTheUsersDirectoryIsSearchedFirst)
{
    // A users directory of a short name (directory names are cut at 80 characters), with the
    // start-up logo of user AB in AB.USR, which takes the place of the program's own.
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const fs::path users = fs::path(temp) / ("ku" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(users);
    const fs::path userMacros = users / "AB.USR";
    fs::create_directories(userMacros);
    Compile("USERLOGO", "MACRO_FILE KOVLOGO;\n"
                        "MACRO KOVLOGO { SET_GLOBAL_STR('LOG', GLOBAL_STR('LOG') + 'user' + "
                        "MPARM_STR + ','); }\n");
    fs::rename(dir / "MAC" / "USERLOGO.MAC", userMacros / "KOVLOGO.MAC");
    _putenv_s("KOV_DFLT", "  first   second ");
    _putenv_s("KOV_ID", "abc");
    _putenv_s("KOV_USERS_DIR", users.string().c_str());
    const fs::path file = WriteText("args.txt", "x\n");
    Start("\"" + file.string() + "\"");
    _putenv_s("KOV_DFLT", "");
    _putenv_s("KOV_ID", "");
    _putenv_s("KOV_USERS_DIR", "");

    ASSERT_EQ(Shell().arguments.size(), 3u);
    EXPECT_EQ(Shell().arguments[0], "first");
    EXPECT_EQ(Shell().arguments[1], "second");
    EXPECT_EQ(fs::path(Shell().arguments[2]), file);
    runtime::Runtime& rt = *Shell().rt;
    EXPECT_EQ(rt.userId, "AB");
    EXPECT_TRUE(fs::is_directory(userMacros));
    // The directory in its normal form: a full path in capitals.
    std::string expected = userMacros.string() + "\\";
    CharUpperBuffA(expected.data(), static_cast<DWORD>(expected.size()));
    EXPECT_EQ(rt.UserDirectory(), expected);
    EXPECT_EQ(Log().substr(0, Log().find("activate")), "user/M=0,user/M=1,");
    std::error_code ec;
    fs::remove_all(users, ec);
}

TEST_F(ShellTest, ActivationRunsKovActivateOnceForActivationsBeforeTheLoopTurns)
{
    const fs::path file = WriteText("act.txt", "x\n");
    Start(file.string());
    runtime::Runtime& rt = *Shell().rt;
    const auto log = [&rt] {
        const runtime::GlobalRecord& g = rt.globals.Find("LOG", runtime::GlobalType::Str);
        return g.strValue ? std::string(g.strValue->View()) : std::string();
    };
    const std::string before = log();
    // Whether or not the window system announced the first activation already, two more
    // activations before the loop turns leave one announcement pending, which the loop's next
    // turn carries out once. (The display is shared with other tests: the checks follow each
    // step at once, before another program can move the activation.)
    SendMessageA(Shell().frame, WM_ACTIVATEAPP, TRUE, 0);
    SendMessageA(Shell().frame, WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_EQ(Shell().activation, Activation::Pending);
    ASSERT_TRUE(PumpWaiting());
    EXPECT_EQ(log(), before + "activate,");
    EXPECT_EQ(Shell().activation, Activation::Idle);
    // Deactivation announces nothing.
    SendMessageA(Shell().frame, WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(Shell().activation, Activation::Idle);
}

TEST_F(ShellTest, TheLoopFiresTimersAndRunsTheErrorMacroAfterAFailure)
{
    Compile("LOOPTEST", "MACRO_FILE LOOPTEST;\n"
                        "MACRO TICK { SET_GLOBAL_INT('TICKS', GLOBAL_INT('TICKS') + 1); }\n"
                        "MACRO ARM { SET_GLOBAL_INT('TIMER', SET_TIMER_EVENT('LOOPTEST^TICK', "
                        "0, 255)); }\n"
                        "MACRO FAIL { ERROR_LEVEL = 1012; }\n");
    Start(WriteText("loop.txt", "x\n").string());
    runtime::Runtime& rt = *Shell().rt;
    const auto global = [&rt](const char* name) {
        return rt.globals.Find(name, runtime::GlobalType::Int).intValue;
    };
    RunLine("LOOPTEST^ARM");
    ASSERT_NE(global("TIMER"), 0);
    // A timer of interval 0 fires once a tick while messages come.
    for (int i = 0; i < 12; ++i) {
        PostMessageA(Shell().frame, WM_NULL, 0, 0);
        Settle();
        Sleep(20);
    }
    EXPECT_GE(global("TICKS"), 2);
    // A macro that leaves ERROR_LEVEL set: after the message the error macro (the macro
    // library's names it on the message line) runs, and the level is cleared.
    RunLine("LOOPTEST^FAIL");
    PostMessageA(Shell().frame, WM_NULL, 0, 0);
    Settle();
    EXPECT_EQ(platform::RecordedStatus().message.rfind("Error 1012", 0), 0u)
        << platform::RecordedStatus().message;
    EXPECT_EQ(rt.values.errorLevel, 0);
}

TEST_F(ShellTest, KeysMoveTheCursorCharactersAreTypedAndF2Saves)
{
    const fs::path file = WriteText("edit.txt", "one\ntwo\nthree\n");
    Start(file.string());
    Key(VK_DOWN, true);
    Key(VK_END, true);
    Type("!");
    Key(VK_RETURN);
    Type("new");
    const text::WindowRecord& w = *text::Windows().current;
    EXPECT_EQ(Line(2), "two!");
    EXPECT_EQ(Line(3), "new");
    EXPECT_EQ(w.cursorLine.value, 3);
    EXPECT_EQ(w.cursorColumn.value, 4);
    EXPECT_EQ(platform::RecordedStatus().line, 3);
    Key(VK_F2);
    EXPECT_EQ(ReadFile(file), "one\ntwo!\nnew\nthree\n");
    EXPECT_EQ(w.buffer->changed, 0);
}

TEST_F(ShellTest, AClickPlacesTheCursor)
{
    const fs::path file = WriteText("click.txt", "first line\nsecond line\nthird line\n");
    Start(file.string());
    const text::WindowRecord& w = *text::Windows().current;
    ASSERT_GT(w.charHeight, 0);
    // Row 2, column 5: the gutter is 12 pixels wide.
    const int x = 12 + 4 * w.charWidth + 1;
    const int y = w.charHeight + w.charHeight / 2;
    PostMessageA(Child(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(Child(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Settle();
    EXPECT_EQ(w.cursorLine.value, 2);
    EXPECT_EQ(w.cursorColumn.value, 5);
}

TEST_F(ShellTest, DraggingTheMouseMarksAStreamBlock)
{
    const fs::path file = WriteText("drag.txt", "first line\nsecond line\nthird line\n");
    Start(file.string());
    const text::WindowRecord& w = *text::Windows().current;
    ASSERT_GT(w.charHeight, 0);
    const auto at = [&w](int row, int column) {
        return MAKELPARAM(12 + (column - 1) * w.charWidth + 1, (row - 1) * w.charHeight + 2);
    };
    // From line 1 column 3 to line 2 column 7; the gesture reads the messages up to the release.
    PostMessageA(Child(), WM_LBUTTONDOWN, MK_LBUTTON, at(1, 3));
    PostMessageA(Child(), WM_MOUSEMOVE, MK_LBUTTON, at(2, 4));
    PostMessageA(Child(), WM_MOUSEMOVE, MK_LBUTTON, at(2, 7));
    PostMessageA(Child(), WM_LBUTTONUP, 0, at(2, 7));
    Settle();
    const text::BlockFields& block = w.buffer->block;
    EXPECT_EQ(block.status, 3); // a stream block: @LAST_BLOCK_TYPE starts as 0
    EXPECT_EQ(block.line1.value, 1);
    EXPECT_EQ(block.column1, 3);
    EXPECT_EQ(block.line2.value, 2);
    EXPECT_EQ(w.cursorLine.value, 2);
    EXPECT_EQ(w.cursorColumn.value, 7);
    EXPECT_EQ(GetCapture(), nullptr);
}

// The window's pixels, read back from the screen.
struct Pixels
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb; // 0x00RRGGBB

    std::uint32_t At(int x, int y) const { return rgb[std::size_t(y) * width + x]; }
};

// With KOV_TEST_SHOTS set to a folder, a capture is also written there as a PPM image.
void Keep(const Pixels& p, const std::string& name)
{
    const char* folder = std::getenv("KOV_TEST_SHOTS");
    if (!folder) {
        return;
    }
    std::ofstream out(fs::path(folder) / (name + ".ppm"), std::ios::binary);
    out << "P6\n" << p.width << " " << p.height << "\n255\n";
    for (std::uint32_t v : p.rgb) {
        const char rgb[3] = {char(v >> 16), char(v >> 8), char(v)};
        out.write(rgb, 3);
    }
}

Pixels Capture(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    Pixels p;
    p.width = r.right;
    p.height = r.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = p.width;
    info.bmiHeader.biHeight = -p.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, p.width, p.height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* words = static_cast<const std::uint32_t*>(bits);
    p.rgb.assign(words, words + std::size_t(p.width) * p.height);
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return p;
}

std::uint32_t Rgb(platform::Colour c)
{
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

int Distance(std::uint32_t a, std::uint32_t b)
{
    int d = 0;
    for (int shift : {0, 8, 16}) {
        d += std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
    }
    return d;
}

// Every text run the painter drew is on the screen: its cells hold its background, and the
// cells of visible characters hold pixels of its foreground.
// The dotted focus rectangle of the cursor line is drawn over the text: its border pixels are
// left out of the comparison.
void ExpectRunsOnScreen(const platform::headless::RecordingSurface& drawn, const Pixels& screen,
                        const text::WindowRecord& w)
{
    const auto onFocusBorder = [&drawn](int x, int y) {
        for (const auto& f : drawn.Calls(platform::headless::DrawCall::Kind::Focus)) {
            const platform::PixelRect& r = f.rect;
            const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            if (inside && (x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1)) {
                return true;
            }
        }
        return false;
    };
    int checked = 0;
    for (const auto& call : drawn.Calls(platform::headless::DrawCall::Kind::Text)) {
        for (std::size_t i = 0; i < call.text.size(); ++i) {
            const int left = call.x + int(i) * w.charWidth;
            if (left + w.charWidth > screen.width || call.y + w.charHeight > screen.height) {
                continue;
            }
            int background = 0, foreground = 0, cell = 0;
            for (int y = call.y; y < call.y + w.charHeight; ++y) {
                for (int x = left; x < left + w.charWidth; ++x) {
                    if (onFocusBorder(x, y)) {
                        continue;
                    }
                    ++cell;
                    const std::uint32_t p = screen.At(x, y);
                    if (p == Rgb(call.background)) {
                        ++background;
                    } else if (Distance(p, Rgb(call.foreground)) <
                               Distance(p, Rgb(call.background))) {
                        ++foreground;
                    }
                }
            }
            EXPECT_GT(background, cell / 2) << "'" << call.text << "' cell " << i;
            if (call.text[i] == ' ') {
                EXPECT_EQ(background, cell)
                    << "'" << call.text << "' cell " << i << " at " << left << "," << call.y;
            } else {
                EXPECT_GT(foreground, 0) << "'" << call.text << "' cell " << i;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 10);
}

// Repaints the whole window with the painter's calls recorded beside the real drawing.
Pixels RepaintRecorded(HWND child, platform::headless::RecordingSurface& drawn)
{
    const int n = text::Windows().currentNumber;
    SetViewMirror(n, &drawn);
    InvalidateRect(child, nullptr, FALSE);
    UpdateWindow(child);
    SetViewMirror(n, nullptr);
    HideCaret(child);
    const Pixels screen = Capture(child);
    ShowCaret(child);
    return screen;
}

TEST_F(ShellTest, PaintedPixelsShowThePaintersRunsForPlainTextAndAMarkedBlock)
{
    const fs::path file = WriteText("paint.txt", "int main()\n{\n    return 0;\n}\n");
    Start(file.string());
    HWND child = Child();
    const text::WindowRecord& w = *text::Windows().current;

    platform::headless::RecordingSurface plain;
    const Pixels before = RepaintRecorded(child, plain);
    Keep(before, "plain");
    ExpectRunsOnScreen(plain, before, w);

    bool sawMain = false;
    for (const auto& call : plain.Calls(platform::headless::DrawCall::Kind::Text)) {
        sawMain = sawMain || call.text.find("int main()") != std::string::npos;
    }
    EXPECT_TRUE(sawMain);

    // F6 on line 2, F7 on line 3: a line block in the block colours (slot 1).
    Key(VK_DOWN, true);
    Key(VK_F6);
    Key(VK_DOWN, true);
    Key(VK_F7);
    platform::headless::RecordingSurface marked;
    const Pixels after = RepaintRecorded(child, marked);
    Keep(after, "block");
    ExpectRunsOnScreen(marked, after, w);
    const display::ColourSlot block = display::SlotOf(w, 1);
    int blockRuns = 0;
    for (const auto& call : marked.Calls(platform::headless::DrawCall::Kind::Text)) {
        if (call.background == block.background) {
            ++blockRuns;
            EXPECT_GE(call.y, w.charHeight);
            EXPECT_LT(call.y, 3 * w.charHeight);
        }
    }
    EXPECT_GE(blockRuns, 2);
    // The first row's text is not in the block: white behind "int".
    EXPECT_EQ(after.At(12 + 1, 1), Rgb(display::SlotOf(w, 0).background));
}

TEST_F(ShellTest, PaintedPixelsShowAHorizontallyScrolledLineAndSyntaxColours)
{
    std::string longLine;
    for (int i = 0; i < 30; ++i) {
        longLine += "abcdefghi" + std::to_string(i % 10);
    }
    const fs::path file = WriteText("wide.c", "int x;\n" + longLine + " return;\nend\n");
    Start(file.string());
    HWND child = Child();
    text::WindowRecord& w = *text::Windows().current;
    // Keywords in their slot's colours (slot 8: purple on white).
    display::HighlightDefinition c;
    c.keywords[0] = " INT RETURN "; // not case sensitive: the words in capitals
    c.keywordColour = display::kApplySlot;
    display::DefineHighlighting("CWIN", c);
    w.buffer->highlight.keywords = "CWIN";
    runtime::SetSetting(runtime::SettingId::KEYWORD_HIGHLIGHTING, 1);
    Key(VK_DOWN, true);
    Key(VK_END, true);
    ASSERT_GT(w.leftOffset, 0);
    platform::headless::RecordingSurface drawn;
    const Pixels screen = RepaintRecorded(child, drawn);
    Keep(screen, "scrolled_keywords");
    ExpectRunsOnScreen(drawn, screen, w);
    // The long line starts at its first visible column at the left edge of the text.
    const display::ColourSlot keyword = display::SlotOf(w, 8);
    bool sawScrolled = false;
    int keywordCells = 0;
    for (const auto& call : drawn.Calls(platform::headless::DrawCall::Kind::Text)) {
        if (call.y == w.charHeight && call.x == 12) {
            const std::string line = longLine + " return;";
            EXPECT_EQ(call.text, line.substr(w.leftOffset, call.text.size()));
            sawScrolled = true;
        }
        if (call.foreground != keyword.foreground ||
            call.text.find_first_not_of(' ') == std::string::npos) {
            continue;
        }
        // A keyword's cells hold pixels of its colour and none of the plain text's black.
        for (std::size_t i = 0; i < call.text.size(); ++i) {
            const int left = call.x + int(i) * w.charWidth;
            if (call.text[i] == ' ' || left + w.charWidth > screen.width) {
                continue;
            }
            // (The cursor line's dotted focus rectangle runs along the cell's top and bottom.)
            int coloured = 0, black = 0;
            for (int y = call.y + 1; y < call.y + w.charHeight - 1; ++y) {
                for (int x = left; x < left + w.charWidth; ++x) {
                    coloured += Distance(screen.At(x, y), Rgb(keyword.foreground)) < 60;
                    black += Distance(screen.At(x, y), 0) < 60;
                }
            }
            EXPECT_GT(coloured, 0) << call.text << " " << i;
            EXPECT_EQ(black, 0) << call.text << " " << i;
            ++keywordCells;
        }
    }
    EXPECT_TRUE(sawScrolled);
    // "return" is on the scrolled line; "int" scrolled out of view.
    EXPECT_EQ(keywordCells, 6);
}

// The pixels of one slot of a status strip that are not the button face.
int MarkedPixels(const Pixels& strip, int left, int width)
{
    const std::uint32_t face = Rgb(GetSysColor(COLOR_BTNFACE));
    int marked = 0;
    for (int y = 1; y < strip.height - 1; ++y) {
        for (int x = left; x < left + width && x < strip.width; ++x) {
            marked += strip.At(x, y) != face;
        }
    }
    return marked;
}

TEST_F(ShellTest, TheStatusStripShowsTheLabelAndTheBuffersStateAndReportsClicks)
{
    Compile("STAT", "MACRO_FILE STAT;\n"
                    "MACRO STATOP { SET_GLOBAL_STR('LOG', GLOBAL_STR('LOG') + 'statop' + "
                    "MPARM_STR + ','); }\n");
    Start(WriteText("strip.txt", "x\n").string());
    text::WindowRecord& w = *text::Windows().current;
    HWND strip = reinterpret_cast<HWND>(w.statusStrip);
    // Two 12-pixel bitmap slots follow the label field: the strip ends one pixel after them.
    constexpr int kSlot = 12;
    RECT r{};
    GetClientRect(strip, &r);
    const int first = r.right - 1 - 2 * kSlot;
    const int second = first + kSlot;
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYHSCROLL));

    Pixels shot = Capture(strip);
    EXPECT_EQ(MarkedPixels(shot, first, 2 * kSlot), 0);
    Type("y");
    shot = Capture(strip);
    Keep(shot, "strip_changed");
    const int changed = MarkedPixels(shot, first, kSlot);
    EXPECT_GT(changed, 10);
    EXPECT_EQ(MarkedPixels(shot, second, kSlot), 0);
    // Read-only takes the first slot's place; a linked buffer fills the second slot.
    w.buffer->readOnly = 1;
    w.buffer->linkCount = 1;
    // The loop brings the strip up to date after the next message.
    PostMessageA(Shell().frame, WM_NULL, 0, 0);
    Settle();
    const Pixels locked = Capture(strip);
    Keep(locked, "strip_readonly_linked");
    EXPECT_GT(MarkedPixels(locked, first, kSlot), 10);
    EXPECT_NE(MarkedPixels(locked, first, kSlot), changed);
    EXPECT_GT(MarkedPixels(locked, second, kSlot), 10);
    w.buffer->linkCount = 0;

    // A longer label widens the label field, and the slots move with it.
    w.name = "WWWWWWWW";
    PostMessageA(Shell().frame, WM_NULL, 0, 0);
    Settle();
    RECT wider{};
    GetClientRect(strip, &wider);
    EXPECT_GT(wider.right, r.right);

    // Clicks: the label with the left button, the bitmaps with Ctrl and the right button.
    const int y = r.bottom / 2;
    SendMessageA(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, y));
    SendMessageA(strip, WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL,
                 MAKELPARAM(wider.right - kSlot, y));
    SendMessageA(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(wider.right + 5, y));
    EXPECT_NE(Log().find("statop/T=33,statop/T=74,"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("statop/T=74,statop"), std::string::npos) << Log();
}

TEST_F(ShellTest, AHandedOverCommandLineOpensItsFileInTheRunningEditor)
{
    const fs::path first = WriteText("a.txt", "a\n");
    const fs::path second = WriteText("b.txt", "b\n");
    Start(first.string());
    const std::string line = "\"" + second.string() + "\"";
    COPYDATASTRUCT data{};
    data.dwData = kHandOverCopyTag;
    data.cbData = static_cast<DWORD>(line.size() + 1);
    data.lpData = const_cast<char*>(line.c_str());
    EXPECT_TRUE(SendMessageA(Shell().frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
    Settle();
    ASSERT_EQ(text::Windows().count, 2);
    EXPECT_EQ(fs::path(text::Windows().current->buffer->fileName), second);
    EXPECT_EQ(Line(1), "b");
    // The launcher's own arguments are back after the hand-over.
    ASSERT_EQ(Shell().arguments.size(), 1u);
    EXPECT_EQ(fs::path(Shell().arguments[0]), first);
    // An empty hand-over queues nothing.
    data.cbData = 1;
    data.lpData = const_cast<char*>("");
    SendMessageA(Shell().frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    Settle();
    EXPECT_EQ(text::Windows().count, 2);
    // A hand-over of 10,000 characters, one name far longer than a path may be: the editor
    // stays up, a name is cut to the length the macros' strings hold, and the next hand-over
    // is taken as before.
    const std::string huge = (dir / std::string(10000 - dir.string().size() - 1, 'n')).string();
    ASSERT_EQ(huge.size(), 10000u);
    data.cbData = static_cast<DWORD>(huge.size() + 1);
    data.lpData = const_cast<char*>(huge.c_str());
    EXPECT_TRUE(SendMessageA(Shell().frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
    Settle();
    ASSERT_NE(Shell().frame, nullptr);
    ASSERT_LE(text::Windows().count, 3);
    for (int n = 1; n <= text::Windows().count; ++n) {
        EXPECT_LE(text::Window(n)->buffer->fileName.size(), 255u) << n;
    }
    // (A short path: FEXPAND cuts names to 80 characters, and the opening macro would take
    // this test folder's long names for the window of the cut one.)
    const fs::path third = dir.parent_path() / ("kc" + std::to_string(GetCurrentProcessId()));
    std::ofstream(third, std::ios::binary) << "c\n";
    const std::string next = "\"" + third.string() + "\"";
    data.cbData = static_cast<DWORD>(next.size() + 1);
    data.lpData = const_cast<char*>(next.c_str());
    EXPECT_TRUE(SendMessageA(Shell().frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
    Settle();
    EXPECT_EQ(fs::path(text::Windows().current->buffer->fileName), third);
    EXPECT_EQ(Line(1), "c");
    fs::remove(third);
}

TEST_F(ShellTest, ClosingWithUnsavedChangesAsksAndCancelKeepsTheEditorOpen)
{
    const fs::path file = WriteText("keep.txt", "x\n");
    Start(file.string());
    Type("changed ");
    std::string asked;
    std::thread answer = AnswerBox(IDCANCEL, asked);
    SendMessageA(Shell().frame, WM_CLOSE, 0, 0);
    answer.join();
    Settle();
    EXPECT_NE(asked.find("Save changes to "), std::string::npos) << asked;
    ASSERT_NE(Shell().frame, nullptr);
    EXPECT_EQ(ReadFile(file), "x\n");
    Key(VK_F2);
    SendMessageA(Shell().frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(Shell().frame, nullptr);
    EXPECT_EQ(ReadFile(file), "changed x\n");
}

TEST_F(ShellTest, ClosingAndNotSavingEndsTheEditorAndLeavesTheFile)
{
    const fs::path file = WriteText("drop.txt", "x\n");
    Start(file.string());
    Type("changed ");
    std::string asked;
    std::thread answer = AnswerBox(IDNO, asked);
    SendMessageA(Shell().frame, WM_CLOSE, 0, 0);
    answer.join();
    EXPECT_NE(asked.find("drop.txt"), std::string::npos) << asked;
    EXPECT_EQ(Shell().frame, nullptr);
    EXPECT_EQ(ReadFile(file), "x\n");
}

} // namespace
} // namespace kov::shell::win32
