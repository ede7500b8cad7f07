// The built-ins of document windows: selecting, linking and sizing windows, their geometry, the
// lines of other windows, and block copies between windows; and the one register function.
#include "engine/runtime/windows/window_builtins.h"

#include <algorithm>
#include <string>

#include "common/short_string.h"
#include "engine/display/display_state.h"
#include "engine/display/metrics.h"
#include "engine/display/update_cycle.h"
#include "engine/editing/blocks.h"
#include "engine/platform/platform.h"
#include "engine/runtime/builtin_args.h"
#include "engine/runtime/windows/window_families.h"
#include "engine/text/file_paths.h"
#include "engine/text/line_store.h"

namespace kov::runtime::windows {

namespace {

// The current window's record, its metrics brought up to date when it is on screen.
text::WindowRecord& Measured()
{
    text::WindowRecord& w = CurrentWindow();
    if (w.metricsChanged && display::ViewOf(w) != nullptr) {
        (void)display::ComputeMetrics(w, nullptr);
    }
    return w;
}

std::int32_t Cells(std::int32_t pixels, std::int32_t cell)
{
    return cell > 0 ? pixels / cell : 0;
}

// The window number popped as an argument, or 0 with ERROR_LEVEL 1100 when it names no window.
int PopWindowNumber(Run& run)
{
    const std::int32_t n = PopArg(run);
    if (run.rt.stop) {
        return 0;
    }
    if (n < 1 || n > text::Windows().count) {
        run.rt.values.errorLevel = kBadWindowNumber;
        return 0;
    }
    return n;
}

void BuiltinCurWindow(Run& run)
{
    PushInt(run, text::Windows().currentNumber);
}
void BuiltinWindowCount(Run& run)
{
    PushInt(run, text::Windows().count);
}
void BuiltinWindowId(Run& run)
{
    PushInt(run, CurrentWindow().windowId);
}
void BuiltinBufferId(Run& run)
{
    PushInt(run, CurrentBuffer().bufferId);
}
void BuiltinLinkStat(Run& run)
{
    PushInt(run, CurrentBuffer().linkCount);
}

// WIN_X1 .. WIN_Y2: the window's place in character cells of its own font.
void BuiltinWinX1(Run& run)
{
    const text::WindowRecord& w = Measured();
    PushInt(run, Cells(w.windowX, w.charWidth));
}
void BuiltinWinY1(Run& run)
{
    const text::WindowRecord& w = Measured();
    PushInt(run, Cells(w.windowY, w.charHeight));
}
void BuiltinWinX2(Run& run)
{
    const text::WindowRecord& w = Measured();
    PushInt(run, Cells(w.windowX + w.clientWidth, w.charWidth));
}
void BuiltinWinY2(Run& run)
{
    const text::WindowRecord& w = Measured();
    PushInt(run, Cells(w.windowY + w.clientHeight, w.charHeight));
}
// WIN_CWIDTH, WIN_CHEIGHT: the text area in columns and rows; WIN_PWIDTH, WIN_PHEIGHT: in pixels.
void BuiltinWinCWidth(Run& run)
{
    PushInt(run, Measured().visibleColumns);
}
void BuiltinWinPWidth(Run& run)
{
    PushInt(run, Measured().clientWidth);
}
void BuiltinWinCHeight(Run& run)
{
    PushInt(run, Measured().visibleRows);
}
void BuiltinWinPHeight(Run& run)
{
    PushInt(run, Measured().clientHeight);
}

// SWITCH_WINDOW(n): above the count selects window 1, 0 or less the last one.
void BuiltinSwitchWindow(Run& run)
{
    const std::int32_t n = PopArg(run);
    if (!run.rt.stop && text::Windows().count > 0) {
        text::SwitchToWindow(std::clamp(n, -1, text::kMaxWindows + 1));
    }
}

// Makes current the first window (in window order) that matches and pushes 1, else pushes 0.
template <typename Matches> void SwitchToFirst(Run& run, Matches matches)
{
    for (int n = 1; n <= text::Windows().count; ++n) {
        if (matches(*text::Window(n))) {
            text::SwitchToWindow(n);
            PushInt(run, 1);
            return;
        }
    }
    PushInt(run, 0);
}

// SWITCH_FILE(name): the window showing that file (the name as given or expanded).
void BuiltinSwitchFile(Run& run)
{
    const std::string name = run.rt.stack.PopString();
    if (run.rt.stop) {
        return;
    }
    const std::string full = text::ExpandFileName(name);
    SwitchToFirst(run, [&](const text::WindowRecord& w) {
        return SameTextIgnoringCase(w.buffer->fileName, name) ||
               SameTextIgnoringCase(w.buffer->fileName, full);
    });
}

// SWITCH_WIN_ID(id): the window with that id.
void BuiltinSwitchWinId(Run& run)
{
    const std::int32_t id = PopArg(run);
    if (!run.rt.stop) {
        SwitchToFirst(run, [id](const text::WindowRecord& w) { return w.windowId == id; });
    }
}

// SIZE_WINDOW(x1, y1, x2, y2): places the document window on those character cells.
void BuiltinSizeWindow(Run& run)
{
    const auto [x1, y1, x2, y2] = PopArgs<IntArg, IntArg, IntArg, IntArg>(run);
    if (run.rt.stop) {
        return;
    }
    text::WindowRecord& w = Measured();
    if (!platform::HasWindowSystem() || w.child == 0 || w.charWidth <= 0 || w.charHeight <= 0 ||
        x2 < x1 || y2 < y1) {
        return;
    }
    const auto pixels = [](std::int32_t cells, int cell) {
        return static_cast<int>(
            std::clamp<std::int64_t>(std::int64_t(cells) * cell, -32768, 32767));
    };
    const platform::PixelRect rect{pixels(x1, w.charWidth), pixels(y1, w.charHeight),
                                   pixels(x2, w.charWidth), pixels(y2, w.charHeight)};
    if (platform::Frame().MoveChild(w.child, rect)) {
        w.metricsChanged = 1;
        w.repaintAll = 1;
    }
}

// WINDOW_COPY(n), WINDOW_MOVE(n): the block of window n goes to the cursor.
void BuiltinWindowCopy(Run& run)
{
    if (const int n = PopWindowNumber(run)) {
        (void)text::CopyBlock(n);
    }
}
void BuiltinWindowMove(Run& run)
{
    if (const int n = PopWindowNumber(run)) {
        (void)text::MoveBlock(n);
    }
}

// LINK_WINDOW(n): the current window shows window n's buffer (ERROR_LEVEL 1100 when it can't).
void BuiltinLinkWindow(Run& run)
{
    const std::int32_t n = PopArg(run);
    if (!run.rt.stop) {
        (void)text::LinkWindow(std::clamp(n, -1, text::kMaxWindows + 1));
    }
}

// MAKE_WINDOW_VISIBLE(w): shows window w on screen. Without a window system the window counts
// as shown, so that typed keys reach a window a macro made (as they reach the windows of a
// headless session).
void BuiltinMakeWindowVisible(Run& run)
{
    const int n = PopWindowNumber(run);
    if (n == 0) {
        return;
    }
    if (platform::HasWindowSystem()) {
        platform::Frame().ShowDocumentWindow(n);
    } else if (text::WindowRecord* w = text::Window(n)) {
        w->shown = 1;
    }
}

// GET_LINE_FROM_WIN(w, line): the line's text in window w, empty when there is none.
void BuiltinGetLineFromWin(Run& run)
{
    const std::int32_t line = PopArg(run);
    const int n = PopWindowNumber(run);
    if (run.rt.stop) {
        return;
    }
    run.rt.stack.PushString(n != 0 && line >= 1 ? text::GetLineText(text::LineNumber(line), n)
                                                : std::string());
}

// PUT_LINE_TO_WIN(s, w, line, col): the text of the line in window w from column col on
// becomes s; the part before col is kept (padded with blanks when the line is shorter). A line
// that would pass 2048 characters is left as it is with ERROR_LEVEL 1003.
void BuiltinPutLineToWin(Run& run)
{
    const std::int32_t column = PopArg(run);
    const std::int32_t line = PopArg(run);
    const int n = PopWindowNumber(run);
    const std::string s = run.rt.stack.PopString();
    if (run.rt.stop || n == 0 || line < 1) {
        return;
    }
    const std::size_t keep = static_cast<std::size_t>(std::clamp(column, 1, 4096) - 1);
    if (keep + s.size() > static_cast<std::size_t>(text::kMaxLineLength)) {
        run.rt.values.errorLevel = 1003;
        return;
    }
    std::string head;
    if (keep > 0) {
        head = text::GetLineText(text::LineNumber(line), n);
        head.resize(keep, ' ');
    }
    (void)text::PutLine(head + s, text::LineNumber(line), n, true);
}

// UPDATE_WINDOW: brings the current window's display up to date now.
void BuiltinUpdateWindow(Run&)
{
    display::UpdateWindowView(text::Windows().currentNumber, display::UpdateKind::Full);
}

const BuiltinEntry kWindowBuiltins[] = {
    {"CUR_WINDOW", &BuiltinCurWindow, true},   {"WINDOW_COUNT", &BuiltinWindowCount, true},
    {"WINDOW_ID", &BuiltinWindowId, true},     {"BUFFER_ID", &BuiltinBufferId, true},
    {"LINK_STAT", &BuiltinLinkStat, true},     {"WIN_X1", &BuiltinWinX1, true},
    {"WIN_Y1", &BuiltinWinY1, true},           {"WIN_X2", &BuiltinWinX2, true},
    {"WIN_Y2", &BuiltinWinY2, true},           {"WIN_CWIDTH", &BuiltinWinCWidth, true},
    {"WIN_PWIDTH", &BuiltinWinPWidth, true},   {"WIN_CHEIGHT", &BuiltinWinCHeight, true},
    {"WIN_PHEIGHT", &BuiltinWinPHeight, true}, {"GET_LINE_FROM_WIN", &BuiltinGetLineFromWin, true},
    {"SWITCH_WINDOW", &BuiltinSwitchWindow},   {"SWITCH_FILE", &BuiltinSwitchFile},
    {"SWITCH_WIN_ID", &BuiltinSwitchWinId},    {"SIZE_WINDOW", &BuiltinSizeWindow},
    {"WINDOW_COPY", &BuiltinWindowCopy},       {"WINDOW_MOVE", &BuiltinWindowMove},
    {"LINK_WINDOW", &BuiltinLinkWindow},       {"MAKE_WINDOW_VISIBLE", &BuiltinMakeWindowVisible},
    {"PUT_LINE_TO_WIN", &BuiltinPutLineToWin}, {"UPDATE_WINDOW", &BuiltinUpdateWindow},
};

} // namespace

void Bind(std::span<const BuiltinEntry> entries)
{
    for (const BuiltinEntry& e : entries) {
        (void)RegisterBuiltin(e.name, e.handler, e.readsOnly);
    }
}

void Bind(std::span<const SystemVariableHandler> entries)
{
    for (const SystemVariableHandler& e : entries) {
        (void)RegisterSystemVariable(e.name, e.load, e.store);
    }
}

void RegisterWindowFamily()
{
    Bind(kWindowBuiltins);
}

std::uintptr_t& ModelessDialog()
{
    static std::uintptr_t handle = 0;
    return handle;
}

void RegisterWindowBuiltins()
{
    RegisterWindowFamily();
    RegisterBufferFileFamily();
    RegisterMarkFamily();
    RegisterBufferVariables();
}

} // namespace kov::runtime::windows
