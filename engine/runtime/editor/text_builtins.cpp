// Text built-ins on the current window: inserting text, reading and replacing the cursor line,
// deleting characters, wrapping and sorting lines, the highlight range, repainting one line and
// defining a syntax-highlighting language.
#include <algorithm>
#include <array>
#include <vector>

#include "common/short_string.h"
#include "engine/display/dirty_rows.h"
#include "engine/display/display_state.h"
#include "engine/display/highlight.h"
#include "engine/display/painter.h"
#include "engine/editing/editing_state.h"
#include "engine/editing/reformat.h"
#include "engine/editing/text_ops.h"
#include "engine/runtime/builtin_args.h"
#include "engine/runtime/editor/editor_internal.h"
#include "engine/text/line_store.h"
#include "engine/text/undo.h"

namespace kov::runtime::editor {

namespace {

// TEXT(s): inserted or typed over at the cursor by INSERT_MODE; a line that would pass 2048
// characters stays as it is with ERROR_LEVEL 1003.
void BuiltinText(Run& run)
{
    const std::string s = PopStr(run);
    if (!run.rt.stop && CurrentWindow() != nullptr) {
        (void)text::InsertText(s, true);
    }
}

// PUT_LINE(s): the cursor line's text becomes s (in-editing form), as one undoable change.
void BuiltinPutLine(Run& run)
{
    const std::string s = PopStr(run);
    text::WindowRecord* w = CurrentWindow();
    if (run.rt.stop || w == nullptr) {
        return;
    }
    const int n = CurrentNumber();
    text::BeginUndoGroup(n);
    (void)text::PutLine(s, w->cursorLine, n, true);
    text::EndUndoGroup(n);
}

void BuiltinGetLine(Run& run)
{
    PushStr(run, CursorLineText());
}

// GET_V_LINE: the cursor line as the window shows it, each tab and the filler after it up to
// its stop written as spaces.
void BuiltinGetVLine(Run& run)
{
    std::string line = CursorLineText();
    for (char& c : line) {
        if (c == '\t' || c == text::kFillerChar) {
            c = ' ';
        }
    }
    PushStr(run, line);
}

// DEL_CHARS(n): n characters at the cursor; nothing for n of 0 or less.
void BuiltinDelChars(Run& run)
{
    const std::int32_t n = PopArg(run);
    if (!run.rt.stop && n > 0 && CurrentWindow() != nullptr) {
        (void)text::DeleteChars(std::min(n, text::kMaxLineLength + 1));
    }
}

// WORD_WRAP_LINE(join, next): reformats the paragraph from the cursor line; join non-zero joins
// short lines as well as wrapping long ones, next non-zero runs "TEXT^NEXT_PARAGRAPH" after it.
void BuiltinWordWrapLine(Run& run)
{
    const auto [join, next] = PopArgs<IntArg, IntArg>(run);
    text::WindowRecord* w = CurrentWindow();
    if (run.rt.stop || w == nullptr) {
        return;
    }
    text::ReformatOptions options;
    options.joinAll = join != 0;
    options.nextParagraph = next != 0;
    (void)text::Reformat(w->cursorLine, options);
}

// QSORT_LINES(first, last, fromCol, toCol, descending, ignoreCase): sorts lines first..last of
// the current buffer by their columns fromCol..toCol (toCol 0 or less: to the line end), keeping
// lines with equal keys in their order. The whole sort is one undo group.
void BuiltinQsortLines(Run& run)
{
    const auto [firstArg, lastArg, fromColArg, toCol, descendingArg, ignoreCaseArg] =
        PopArgs<IntArg, IntArg, IntArg, IntArg, IntArg, IntArg>(run);
    const std::int32_t first = std::max(firstArg, 1);
    std::int32_t last = lastArg;
    const std::int32_t fromCol = std::max(fromColArg, 1);
    const bool descending = descendingArg != 0;
    const bool ignoreCase = ignoreCaseArg != 0;
    text::WindowRecord* w = CurrentWindow();
    if (run.rt.stop || w == nullptr) {
        return;
    }
    const int n = CurrentNumber();
    (void)text::FindLine(text::LineNumber(last), n);
    last = std::min(last, w->buffer->lineCount);
    if (last <= first) {
        return;
    }
    struct Row
    {
        std::string key;
        std::string text;
    };
    std::vector<Row> rows;
    for (std::int32_t i = first; i <= last; ++i) {
        Row r;
        r.text = text::GetLineText(text::LineNumber(i), n);
        const std::size_t from = static_cast<std::size_t>(fromCol - 1);
        if (from < r.text.size()) {
            const std::size_t count = toCol > 0 && toCol >= fromCol
                                          ? static_cast<std::size_t>(toCol - fromCol + 1)
                                          : std::string::npos;
            r.key = r.text.substr(from, count);
        }
        if (ignoreCase) {
            StrUpper(r.key);
        }
        rows.push_back(std::move(r));
    }
    std::stable_sort(rows.begin(), rows.end(), [descending](const Row& a, const Row& b) {
        return descending ? b.key < a.key : a.key < b.key;
    });
    text::BeginUndoGroup(n);
    for (std::int32_t i = first; i <= last; ++i) {
        const std::string& t = rows[static_cast<std::size_t>(i - first)].text;
        if (t != text::GetLineText(text::LineNumber(i), n)) {
            (void)text::PutLine(t, text::LineNumber(i), n, true);
        }
    }
    text::EndUndoGroup(n);
}

// SET_HIGHLIGHT(line1, col1, line2, col2): shows that range of the current buffer (columns
// inclusive) as found text; a first line of 0 or less takes the highlight away.
void BuiltinSetHighlight(Run& run)
{
    const auto [line1, col1, line2, col2] = PopArgs<IntArg, IntArg, IntArg, IntArg>(run);
    text::WindowRecord* w = CurrentWindow();
    if (run.rt.stop || w == nullptr) {
        return;
    }
    const int n = CurrentNumber();
    text::FoundText& found = text::Editing().found;
    if (found.bufferId != 0) {
        display::MarkLinesDirty(n, text::LineNumber(found.firstLine),
                                text::LineNumber(found.lastLine));
    }
    if (line1 <= 0) {
        found = text::FoundText{};
        return;
    }
    found.bufferId = w->buffer->bufferId;
    found.firstLine = line1;
    found.firstColumn = col1;
    found.lastLine = std::max(line1, line2);
    found.lastColumn = col2;
    display::MarkLinesDirty(n, text::LineNumber(found.firstLine), text::LineNumber(found.lastLine));
}

// DISPLAY_LINE: paints the cursor line now.
void BuiltinDisplayLine(Run&)
{
    if (text::WindowRecord* w = CurrentWindow()) {
        display::PaintLine(CurrentNumber(), nullptr, w->cursorLine,
                           display::ScreenRow(w->cursorRow));
    }
}

// SET_KEYWORDS(name, 28 more): defines or replaces the highlighting language name; buffers that
// use it are coloured afresh.
void BuiltinSetKeywords(Run& run)
{
    using Definition = display::HighlightDefinition;
    Definition d;
    auto colour = [&run] { return static_cast<std::uint16_t>(PopArg(run)); };
    d.numberColour = colour();
    d.numberCharacters = PopStr(run);
    for (int k = 1; k >= 0; --k) {
        Definition::BlockComment& c = d.blockComments[static_cast<std::size_t>(k)];
        c.colour = colour();
        c.close = PopStr(run);
        c.open = PopStr(run);
    }
    for (int k = 1; k >= 0; --k) {
        Definition::LineComment& c = d.lineComments[static_cast<std::size_t>(k)];
        c.rule = static_cast<std::int16_t>(PopArg(run));
        c.colour = colour();
        c.text = PopStr(run);
    }
    d.escapes = PopStr(run);
    d.stringColour = colour();
    d.delimiters = PopStr(run);
    d.symbolColour = colour();
    d.symbols = PopStr(run);
    d.keywordColour = colour();
    d.wordCharacters = PopStr(run);
    for (int k = 3; k >= 0; --k) {
        d.keywords[static_cast<std::size_t>(k)] = PopStr(run);
    }
    d.triggers = PopStr(run);
    d.prefix = PopStr(run);
    d.caseSensitive = PopArg(run) != 0;
    const std::string name = PopStr(run);
    if (run.rt.stop || name.empty()) {
        return;
    }
    display::DefineHighlighting(name, std::move(d));
    for (int n = 0; n <= text::Windows().count; ++n) {
        text::WindowRecord* w = text::Window(n);
        if (w != nullptr && w->buffer != nullptr && !w->buffer->highlight.keywords.empty()) {
            w->buffer->highlight.validThrough = text::LineNumber(0);
            w->repaintAll = 1;
        }
    }
}

const EditorBuiltin kTextBuiltins[] = {
    {"TEXT", &BuiltinText},
    {"PUT_LINE", &BuiltinPutLine},
    {"GET_LINE", &BuiltinGetLine, true},
    {"GET_V_LINE", &BuiltinGetVLine, true},
    {"DEL_CHARS", &BuiltinDelChars},
    {"WORD_WRAP_LINE", &BuiltinWordWrapLine},
    {"QSORT_LINES", &BuiltinQsortLines},
    {"SET_HIGHLIGHT", &BuiltinSetHighlight},
    {"DISPLAY_LINE", &BuiltinDisplayLine},
    {"SET_KEYWORDS", &BuiltinSetKeywords},
};

} // namespace

std::span<const EditorBuiltin> TextBuiltins()
{
    return kTextBuiltins;
}

} // namespace kov::runtime::editor
