// Measures the painter: a 60-row, 200-column window of highlighted C source repainted 1000
// times through a surface that only counts its calls. Reports rows per second and surface calls
// per row, the baseline for the window-system painter. Then the key path without a window
// system: 1000 cursor moves (down through the file so that the view scrolls, then back up) and
// 1000 typed keys (lines of 60 characters and Enter), each followed by the update cycle the
// message loop runs; reports the median and largest time per key and the rows painted per key.
#include "bench/common/rounds.h"
#include "engine/display/display_state.h"
#include "engine/display/highlight.h"
#include "engine/display/metrics.h"
#include "engine/display/update_cycle.h"
#include "engine/editing/cursor.h"
#include "engine/editing/text_ops.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/platform/views.h"
#include "engine/text/engine_state.h"
#include "engine/text/line_store.h"
#include "engine/text/vm.h"
#include "engine/text/window_table.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace kov;

constexpr int kRows = 60;
constexpr int kColumns = 200;
constexpr int kRepaints = 1000;
constexpr int kCell = 8;
constexpr int kLineHeight = 16;

// Counts every drawing call and does nothing else.
class CountingSurface final : public platform::Surface
{
public:
    void FillRect(const platform::PixelRect& r, platform::Colour) override
    {
        ++calls;
        rows += r.left == 0 ? 1 : 0;
    }
    void DrawText(int, int, std::string_view, platform::Colour, platform::Colour,
                  platform::FontStyle, bool) override
    {
        ++calls;
        ++texts;
    }
    bool HasBoldFont() const override { return true; }
    void DottedVerticalLine(int, int, int, platform::Colour) override { ++calls; }
    void DrawMarker(int, int, int) override { ++calls; }
    void FocusRect(const platform::PixelRect&) override { ++calls; }
    bool MeasureText(std::string_view text, platform::TextExtent& extent) override
    {
        extent = {int(text.size()) * kCell, kLineHeight};
        return true;
    }
    long long calls = 0;
    long long texts = 0;
    long long rows = 0; // gutter fills: one per painted row
};

// A text area of fixed size whose window operations cost nothing.
class BenchWindow final : public platform::ViewWindow
{
public:
    platform::Surface* GetSurface() override { return &surface; }
    void ReleaseSurface(platform::Surface*) override {}
    platform::PixelRect WindowRect() override { return {0, 0, Width(), Height()}; }
    platform::PixelRect ClientRect() override { return {0, 0, Width(), Height()}; }
    void ScrollPixels(int, const platform::PixelRect&) override {}
    void SetScrollRange(platform::ScrollBar, int, int) override {}
    void SetScrollPosition(platform::ScrollBar, int) override {}
    void CreateCaret(int, int) override {}
    void PlaceCaret(int, int) override {}
    void HideCaret() override {}
    void ShowCaret() override {}
    bool HasFocus() override { return true; }
    void Invalidate() override {}
    void Validate(const platform::PixelRect&) override {}
    void UpdateNow() override {}
    void PostLineMessage(unsigned, std::int32_t) override {}
    static int Width() { return display::kGutterPixels + kColumns * kCell; }
    // The window's pixel height: the rows asked for and the rows the display keeps for itself.
    static int Height() { return (kRows + extraRows) * kLineHeight; }
    static inline int extraRows = 0;
    CountingSurface surface;
};

class BenchHost final : public platform::Views, public platform::FrameWindow
{
public:
    bool Present() const override { return true; }
    platform::ViewWindow* ViewOf(platform::WindowHandle) override { return &window; }
    platform::WindowHandle ActiveChild() override { return 1; }
    BenchWindow window;
};

// A C language description like the one the macro library gives.
display::HighlightDefinition CLanguage()
{
    display::HighlightDefinition d;
    d.caseSensitive = true;
    d.prefix = "#";
    d.triggers = "/\"'#+-*=;(){}[]<>&|!,.";
    d.keywords[0] = " int char void return if else for while struct static const unsigned ";
    d.keywords[1] = " switch case break continue default sizeof typedef enum ";
    d.keywords[2] = " #include #define #if #endif #ifdef ";
    d.keywordColour = display::kApplySlot | display::kApplyStyle | (1 << 5);
    d.symbols = "+-*=;(){}[]<>&|!,.";
    d.symbolColour = display::kApplySlot;
    d.delimiters = "\"'";
    d.escapes = "\\";
    d.stringColour = display::kApplySlot;
    d.lineComments[0] = {"//", display::kApplySlot, display::kAnyColumn};
    d.blockComments[0] = {"/*", "*/", display::kApplySlot};
    d.numberCharacters = "xXabcdefABCDEFuUlL.";
    d.numberColour = display::kApplySlot;
    return d;
}

// Lines of C source, some wider than the window, with comments spanning lines.
std::string SourceLine(int i)
{
    static const char* lines[] = {
        "#include <stdio.h>",
        "/* Counts the words of each line read from standard input and prints the",
        "   totals at the end, with the longest line found. */",
        "static int count_words(const char *line, unsigned long length)",
        "{",
        "    int words = 0, inside = 0;",
        "    for (unsigned long i = 0; i < length; ++i) {",
        "        if (line[i] == ' ' || line[i] == '\\t') { inside = 0; continue; }",
        "        if (!inside) { ++words; inside = 1; } // a new word starts here",
        "    }",
        "    return words * 0x10 + 3.5e2 - sizeof(struct totals); /* not really */",
        "    printf(\"%d words, %lu characters, and a string that runs on for a while: %s\\n\","
        " words, length, \"done\"); // the end of a long line that passes the right edge",
        "}",
        "",
    };
    return lines[i % (sizeof lines / sizeof lines[0])];
}

// Times each of `keys` runs of key(i) followed by the message loop's update cycle; prints the
// median and largest time per key and the rows painted per key.
void TimeKeys(const char* what, int keys, CountingSurface& s, const std::function<void(int)>& key)
{
    std::vector<double> times;
    times.reserve(std::size_t(keys));
    s.rows = 0;
    for (int i = 0; i < keys; ++i) {
        const auto start = std::chrono::steady_clock::now();
        key(i);
        display::UpdateAllViews(display::UpdateKind::Light);
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("%s: %d keys, median %.1f us, max %.1f us, %.2f rows painted per key\n", what, keys,
                times[times.size() / 2], times.back(), double(s.rows) / keys);
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.1f us", times[times.size() / 2]);
    kov::bench::PrintFigure("paint", std::string(what) + ", median per key (in process)", figure,
                            "-");
}

} // namespace

int main()
{
    platform::headless::HeadlessPlatform headless;
    headless.progress.keepEvents = false;
    BenchHost host;
    platform::Platform record = headless.Record();
    record.views = &host;
    record.frame = &host;
    platform::Install(record);
    text::ResetEngineState();
    text::VmConfig config;
    config.swapDirectory = std::filesystem::temp_directory_path().string();
    text::VmInit(config);
    text::InitWindowTable();
    display::ResetDisplayState();
    display::StartDisplay();
    display::SetSetting(display::SettingId::REFRESH, 1);
    display::DefineHighlighting("C", CLanguage());

    if (!text::NewWindow()) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    const int window = text::Windows().currentNumber;
    text::WindowRecord& w = *text::Window(window);
    w.child = 1;
    w.shown = 1;
    w.buffer->highlight.keywords = "C";
    for (int i = 1; i <= 1000; ++i)
        (void)text::PutLine(SourceLine(i - 1), text::LineNumber(i), window, false);
    // The display keeps some of the window's height for itself: the window grows row by row
    // until kRows rows of text show.
    bool sized = display::ComputeMetrics(w, nullptr) && w.visibleRows == kRows;
    while (!sized && BenchWindow::extraRows < 10) {
        ++BenchWindow::extraRows;
        sized = display::ComputeMetrics(w, nullptr) && w.visibleRows == kRows;
    }
    if (!sized || w.visibleColumns != kColumns) {
        std::fprintf(stderr, "unexpected window size %dx%d\n", w.visibleRows, w.visibleColumns);
        return 1;
    }
    w.cursorLine = text::LineNumber(60);
    w.cursorRow = 10;
    display::PaintAllRows(window); // states and caches warmed up once

    CountingSurface& s = host.window.surface;
    s.calls = s.texts = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRepaints; ++i)
        display::PaintAllRows(window);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rows = double(kRows) * kRepaints;
    std::printf("paint: %d repaints of a %dx%d window of highlighted C source\n", kRepaints, kRows,
                kColumns);
    std::printf("  %.0f rows per second (%.3f s in all)\n", rows / seconds, seconds);
    std::printf("  %.2f surface calls per row, %.2f of them text runs\n", double(s.calls) / rows,
                double(s.texts) / rows);
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.1f us", seconds / kRepaints * 1e6);
    kov::bench::PrintFigure("paint", "full repaint of a 60x200 window (in process)", figure, "-");

    w.cursorLine = text::LineNumber(1);
    w.cursorRow = 1;
    display::UpdateAllViews(display::UpdateKind::Full); // what setting up left to paint
    constexpr int kKeys = 1000;
    TimeKeys("cursor move", kKeys, s, [](int i) {
        if (i < kKeys / 2)
            text::CursorDown(1);
        else
            text::CursorUp(1);
    });
    TimeKeys("typed key", kKeys, s, [](int i) {
        if (i % 61 == 60)
            text::SplitLine();
        else
            text::TypeCharacter(char('a' + i % 26));
    });
    display::ClearDefinitions();
    text::ShutdownWindowTable();
    text::VmShutdown();
    return 0;
}
