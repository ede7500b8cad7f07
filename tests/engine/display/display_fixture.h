// Shared set-up for the display tests and the cursor-motion tests: virtual memory, the window
// table, the recording window host, and helpers that open windows, fill buffers and read back
// what was drawn.
#pragma once

#include "engine/display/colours.h"
#include "engine/display/dirty_rows.h"
#include "engine/display/display_state.h"
#include "engine/display/highlight.h"
#include "engine/display/metrics.h"
#include "engine/display/update_cycle.h"
#include "engine/editing/editing_state.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/platform/headless/recording_surface.h"
#include "engine/text/engine_state.h"
#include "engine/text/line_record.h"
#include "engine/text/line_store.h"
#include "engine/text/vm.h"
#include "engine/text/window_table.h"
#include "tests/engine/text/bare_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kov::display::testing {

using platform::headless::DrawCall;
using platform::headless::RecordingViewWindow;
using platform::headless::WindowCall;

inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;

class DisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Platform record;
        record.messages = &messages;
        platform::Install(host.In(record));
        text::testing::UseBareSettings();
        text::VmConfig config;
        config.heapBytes = std::uint64_t(1) << 20;
        config.swapDirectory = std::filesystem::temp_directory_path().string();
        text::VmInit(config);
        text::InitWindowTable();
        ResetDisplayState();
        text::ResetEditingState();
        ResetGlobalColours();
        StartDisplay();
        SetSetting(SettingId::REFRESH, 1);
    }
    void TearDown() override
    {
        ClearDefinitions();
        text::ShutdownWindowTable();
        text::VmShutdown();
        ResetDisplayState();
        text::ResetEditingState();
        platform::Install({});
    }

    // Opens a shown window with a text area of `columns` x `rows` cells and makes it current.
    int OpenWindow(int columns = 40, int rows = 10)
    {
        EXPECT_TRUE(text::NewWindow());
        const int n = text::Windows().currentNumber;
        text::WindowRecord& w = *text::Window(n);
        w.child = host.AddWindow();
        w.shown = 1;
        Resize(n, kGutterPixels + columns * kCellWidth, rows * kCellHeight);
        return n;
    }
    void Resize(int n, int width, int height)
    {
        RecordingViewWindow& v = View(n);
        v.clientRect = {0, 0, width, height};
        text::WindowRecord& w = *text::Window(n);
        EXPECT_TRUE(ComputeMetrics(w, nullptr));
    }
    // Puts the lines into window n's buffer and marks them unchanged.
    void Fill(int n, const std::vector<std::string>& lines)
    {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const text::LineNumber line(static_cast<std::int32_t>(i + 1));
            ASSERT_TRUE(text::PutLine(lines[i], line, n, false));
            text::SetLineFlags(line, n, 0);
        }
    }
    void FillNumbered(int n, int count)
    {
        std::vector<std::string> lines;
        for (int i = 1; i <= count; ++i)
            lines.push_back("line " + std::to_string(i));
        Fill(n, lines);
    }
    RecordingViewWindow& View(int n) { return host.Get(text::Window(n)->child); }
    text::WindowRecord& W(int n) { return *text::Window(n); }

    // The text calls drawn on screen row r, left to right.
    std::vector<DrawCall> TextsOnRow(int n, int row)
    {
        std::vector<DrawCall> out;
        for (const DrawCall& c : View(n).surface.Calls(DrawCall::Kind::Text)) {
            if (c.y == (row - 1) * W(n).charHeight)
                out.push_back(c);
        }
        return out;
    }
    // Lays the opaque runs of row r out by column; each run's cells come from cells(run).
    template <typename Cells> std::string LayOut(int n, int row, char gap, Cells cells)
    {
        std::string s;
        for (const DrawCall& c : TextsOnRow(n, row)) {
            if (c.transparent)
                continue;
            const std::size_t at = std::size_t((c.x - kGutterPixels) / W(n).charWidth);
            if (s.size() < at + c.text.size())
                s.resize(at + c.text.size(), gap);
            s.replace(at, c.text.size(), cells(c));
        }
        return s;
    }
    // The row's text as drawn (gaps as spaces).
    std::string RowText(int n, int row)
    {
        return LayOut(n, row, ' ', [](const DrawCall& c) { return c.text; });
    }
    // The colour slot of each drawn column of the row, one letter per column in base 32
    // ('0'..'9', 'a'..'v'), found through the run's colours.
    std::string RowSlots(int n, int row)
    {
        return LayOut(n, row, '?', [&](const DrawCall& c) {
            return std::string(c.text.size(), SlotLetter(n, c));
        });
    }
    char SlotLetter(int n, const DrawCall& c)
    {
        for (int slot = 0; slot < kSlotCount; ++slot) {
            const ColourSlot cs = SlotOf(W(n), slot);
            if (cs.Enabled() && cs.foreground == c.foreground && cs.background == c.background)
                return "0123456789abcdefghijklmnopqrstuv"[slot];
        }
        return '?';
    }
    // Gives every slot distinct colours so that runs can be told apart by colour.
    void DistinctColours()
    {
        for (int slot = 0; slot < kSlotCount; ++slot) {
            ColourSlot& cs = GlobalColours()[std::size_t(slot)];
            cs.foreground = platform::Colour(0x010000 * slot + 1);
            cs.background = platform::Colour(0x000100 * slot + 0x80);
        }
    }

    platform::headless::RecordingMessages messages;
    platform::headless::RecordingWindows host;
};

// One painted window of 40 x 20 cells over 100 numbered lines, current, with the events offered
// to its event macro recorded.
class CursorWindowTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        text::Editing().offerEvent = [this](int, int event) { events.push_back(event); };
        window = OpenWindow(40, 20);
        FillNumbered(window, 100);
        UpdateAllViews(UpdateKind::Full);
        View(window).Clear();
    }
    text::WindowRecord& Cur() { return W(window); }
    void Place(int line, int row, int column = 1)
    {
        Cur().cursorLine = text::LineNumber(line);
        Cur().cursorRow = std::uint8_t(row);
        Cur().cursorColumn = text::Column(column);
    }
    std::vector<WindowCall> Scrolls() { return View(window).Calls(WindowCall::Kind::Scroll); }

    std::vector<int> events;
    int window = 0;
};

} // namespace kov::display::testing
