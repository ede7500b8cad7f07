// Cursor position and line state of the current window, and scanning the cursor line against a
// set of characters (GET_WORD and its relatives).
#include <algorithm>

#include "engine/display/update_cycle.h"
#include "engine/editing/cursor.h"
#include "engine/runtime/editor/editor_internal.h"
#include "engine/text/line_store.h"

namespace kov::runtime::editor {

namespace {

constexpr std::int32_t kLastColumn = 2048;

// Pushes what f gives for the current window, or 0 without one.
template <typename F> void PushOf(Run& run, F f)
{
    const text::WindowRecord* w = CurrentWindow();
    PushInt(run, w == nullptr ? 0 : static_cast<std::int32_t>(f(*w)));
}

void BuiltinGotoLine(Run& run)
{
    const std::int32_t n = PopArg(run);
    if (!run.rt.stop && CurrentWindow() != nullptr) {
        text::GotoLine(n);
    }
}

// GOTO_COL and GOTO_V_COL: columns count in the in-editing form, where every tab already
// stands expanded to its stop, so the on-screen column and the cursor column are one.
void BuiltinGotoCol(Run& run)
{
    const std::int32_t n = PopArg(run);
    if (!run.rt.stop && CurrentWindow() != nullptr) {
        text::GotoColumn(n);
    }
}

void BuiltinCLine(Run& run)
{
    PushOf(run, [](const text::WindowRecord& w) { return w.cursorLine.value; });
}
void BuiltinCCol(Run& run)
{
    PushOf(run, [](const text::WindowRecord& w) { return w.cursorColumn.value; });
}
void BuiltinCRow(Run& run)
{
    PushOf(run, [](const text::WindowRecord& w) { return w.cursorRow; });
}
void BuiltinCPage(Run& run)
{
    PushOf(run,
           [](const text::WindowRecord&) { return display::CursorPage(CurrentNumber()).page; });
}
void BuiltinPgLine(Run& run)
{
    PushOf(run,
           [](const text::WindowRecord&) { return display::CursorPage(CurrentNumber()).line; });
}
void BuiltinIndentLevel(Run& run)
{
    PushOf(run, [](const text::WindowRecord& w) { return w.indentLevel; });
}
void BuiltinEofInMem(Run& run)
{
    PushOf(run, [](const text::WindowRecord& w) { return w.buffer->eofInMemory != 0 ? 1 : 0; });
}
void BuiltinLinesInMem(Run& run)
{
    PushOf(run, [](const text::WindowRecord& w) { return w.buffer->lineCount; });
}
// LINE_STAT: the flags byte of the cursor line (bit 0: changed since loaded or saved).
void BuiltinLineStat(Run& run)
{
    PushOf(run, [](const text::WindowRecord& w) {
        return text::LineFlags(w.cursorLine, CurrentNumber());
    });
}
void BuiltinAtEof(Run& run)
{
    PushOf(run, [](const text::WindowRecord&) { return text::AtEof() ? 1 : 0; });
}
void BuiltinAtEol(Run& run)
{
    PushOf(run, [](const text::WindowRecord& w) {
        return w.cursorColumn.value > static_cast<std::int32_t>(CursorLineText().size()) ? 1 : 0;
    });
}

// SET_INDENT_LEVEL: the indent level becomes the cursor column.
void BuiltinSetIndentLevel(Run&)
{
    if (text::WindowRecord* w = CurrentWindow()) {
        w->indentLevel = static_cast<std::uint16_t>(w->cursorColumn.value);
    }
}

// CUR_CHAR: the character under the cursor; empty past the end of the line.
void BuiltinCurChar(Run& run)
{
    const text::WindowRecord* w = CurrentWindow();
    const std::string line = CursorLineText();
    const std::size_t col = w == nullptr ? 0 : static_cast<std::size_t>(w->cursorColumn.value);
    PushStr(run, col >= 1 && col <= line.size() ? std::string_view(line).substr(col - 1, 1)
                                                : std::string_view());
}

// Scans the cursor line from the cursor column while the characters' membership in set equals
// inSet; returns the characters passed and moves the cursor to where the scan stopped (a
// character's column, or the line length + 1). A cursor past the end of the line stays.
std::string ScanCursorLine(std::string_view set, bool inSet)
{
    text::WindowRecord* w = CurrentWindow();
    if (w == nullptr) {
        return {};
    }
    const std::string line = CursorLineText();
    const std::size_t from = static_cast<std::size_t>(w->cursorColumn.value - 1);
    if (from >= line.size()) {
        return {};
    }
    std::size_t to = from;
    while (to < line.size() && (set.find(line[to]) != std::string_view::npos) == inSet) {
        ++to;
    }
    text::GotoColumn(std::min<std::int32_t>(static_cast<std::int32_t>(to) + 1, kLastColumn));
    return line.substr(from, to - from);
}

void BuiltinGetWord(Run& run)
{
    const std::string set = PopStr(run);
    PushStr(run, run.rt.stop ? std::string() : ScanCursorLine(set, false));
}
void BuiltinGetWordIn(Run& run)
{
    const std::string set = PopStr(run);
    PushStr(run, run.rt.stop ? std::string() : ScanCursorLine(set, true));
}
void BuiltinForwardTill(Run& run)
{
    const std::string set = PopStr(run);
    if (!run.rt.stop) {
        (void)ScanCursorLine(set, false);
    }
}
void BuiltinForwardTillNot(Run& run)
{
    const std::string set = PopStr(run);
    if (!run.rt.stop) {
        (void)ScanCursorLine(set, true);
    }
}

const EditorBuiltin kCursorBuiltins[] = {
    {"GOTO_LINE", &BuiltinGotoLine},
    {"GOTO_COL", &BuiltinGotoCol},
    {"GOTO_V_COL", &BuiltinGotoCol},
    {"C_LINE", &BuiltinCLine, true},
    {"C_COL", &BuiltinCCol, true},
    {"V_COL", &BuiltinCCol, true},
    {"C_ROW", &BuiltinCRow, true},
    {"C_PAGE", &BuiltinCPage, true},
    {"PG_LINE", &BuiltinPgLine, true},
    {"AT_EOF", &BuiltinAtEof, true},
    {"AT_EOL", &BuiltinAtEol, true},
    {"CUR_CHAR", &BuiltinCurChar, true},
    {"INDENT_LEVEL", &BuiltinIndentLevel, true},
    {"SET_INDENT_LEVEL", &BuiltinSetIndentLevel},
    {"EOF_IN_MEM", &BuiltinEofInMem, true},
    {"LINES_IN_MEM", &BuiltinLinesInMem, true},
    {"LINE_STAT", &BuiltinLineStat, true},
    {"GET_WORD", &BuiltinGetWord},
    {"GET_WORD_IN", &BuiltinGetWordIn},
    {"FORWARD_TILL", &BuiltinForwardTill},
    {"FORWARD_TILL_NOT", &BuiltinForwardTillNot},
};

} // namespace

std::span<const EditorBuiltin> CursorBuiltins()
{
    return kCursorBuiltins;
}

} // namespace kov::runtime::editor
