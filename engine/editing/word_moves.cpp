// Word and tab-stop moves of the cursor in the current window.
#include "engine/editing/word_moves.h"

#include "engine/editing/blocks.h"
#include "engine/editing/buffer_search.h"
#include "engine/editing/cursor.h"
#include "engine/editing/editing_internal.h"
#include "engine/editing/text_ops.h"

#include <algorithm>

namespace kov::text {

using namespace detail;

namespace {

// True for a character of WORD_DELIMITS; a tab's filler counts as the tab.
bool IsDelimiter(char c)
{
    const std::string& d = Editing().wordDelimits;
    return d.find(IsFiller(c) ? '\t' : c) != std::string::npos;
}

// Puts the cursor at column col of its line, as any cursor move does.
void MoveToColumn(int col)
{
    // Callers may pass a column one past the line's end or beyond the limit; the clamp keeps the
    // result between 1 and kMaxLineLength.
    col = std::clamp(col, 1, static_cast<int>(kMaxLineLength));
    GotoColumn(col);
    CurrentWindow().cursorColumn = Column(col);
    AfterCursorMove();
}

// The format line of the current buffer, or null.
const std::string* FormatLine()
{
    const BufferRecord& b = CurrentBuffer();
    return b.formatLine ? &*b.formatLine : nullptr;
}

// Columns count from 1, so column col is format[col - 1]. The range test comes first, which makes
// a column outside the format line simply no stop instead of a bad index.
bool IsTabStop(const std::string& format, int col)
{
    return col >= 1 && col <= Length(format) && format[col - 1] == kTabStopChar;
}

} // namespace

// Goes left until the character before the cursor is a delimiter and the one at the cursor is not.
// From column 6, past the end of "ab cd", it passes 5 and stops at 4, on the 'c', when the space
// is the only delimiter there.
void WordLeft()
{
    WindowRecord& w = CurrentWindow();
    int col = w.cursorColumn.value;
    if (col == 1) {
        if (w.cursorLine.value <= 1)
            return;
        w.cursorLine -= 1;
        RowUp(w);
        col = Length(GetLineText(w.cursorLine, CurrentNumber())) + 1;
        w.cursorColumn = Column(col);
    }
    const std::string line = GetLineText(w.cursorLine, CurrentNumber());
    // The cursor can stand far beyond the text. Pulling it back to one past the end keeps line[col
    // - 2] inside the string; an empty line gives column 1 and skips the search.
    col = std::min(col, Length(line) + 1);
    if (col > 1) {
        // The step comes before the test, so a cursor already at the start of a word leaves it for
        // the word before.
        do {
            --col;
        } while (col > 1 && (!IsDelimiter(line[col - 2]) ||
                             (col <= Length(line) && IsDelimiter(line[col - 1]))));
    }
    ClearFoundHighlight();
    MoveToColumn(col);
}

void WordRight()
{
    ClearFoundHighlight();
    WindowRecord& w = CurrentWindow();
    const std::string line = GetLineText(w.cursorLine, CurrentNumber());
    int col = w.cursorColumn.value;
    if (col > Length(line)) {
        CursorDown(1);
        FirstWord();
        return;
    }
    // Stops on a delimiter followed by a non-delimiter, or on the last character, so the target is
    // always one further. In "ab cd" from column 1 it stops at 3 and the cursor goes to 4; without
    // a further word it lands just past the end.
    while (col < Length(line) && (!IsDelimiter(line[col - 1]) || IsDelimiter(line[col])))
        ++col;
    MoveToColumn(col + 1);
}

void FirstWord()
{
    // Only spaces, tabs and tab fillers are skipped here, not WORD_DELIMITS, so leading
    // punctuation counts as the first word.
    ClearFoundHighlight();
    const std::string line = GetLineText(CurrentWindow().cursorLine, CurrentNumber());
    int col = 1;
    while (col <= Length(line) &&
           (line[col - 1] == ' ' || line[col - 1] == '\t' || IsFiller(line[col - 1])))
        ++col;
    MoveToColumn(col);
}

void TabRight()
{
    if (runtime::Values().insertMode) {
        (void)InsertText("\t", true);
        return;
    }
    int col = CurrentWindow().cursorColumn.value;
    if (col >= kMaxLineLength)
        return;
    // Moving off the current column first keeps a cursor on a tab stop from finding that same
    // stop. The search ends at the format line's last column even if no stop is there; beyond that
    // column each call moves one column.
    ++col;
    if (const std::string* format = FormatLine())
        while (col < Length(*format) && !IsTabStop(*format, col))
            ++col;
    MoveToColumn(col);
}

void TabLeft()
{
    int col = CurrentWindow().cursorColumn.value;
    if (col <= 1)
        return;
    --col;
    // From beyond the format line's end the search runs back to its last stop, and ends at column
    // 1 when there is none.
    if (const std::string* format = FormatLine())
        while (col > 1 && !IsTabStop(*format, col))
            --col;
    MoveToColumn(col);
}

void Indent()
{
    TabRight();
    WindowRecord& w = CurrentWindow();
    // Read after the move, since the level must be the column where the tab left the cursor.
    w.indentLevel = static_cast<std::uint16_t>(w.cursorColumn.value);
}

void Undent()
{
    TabLeft();
    WindowRecord& w = CurrentWindow();
    w.indentLevel = static_cast<std::uint16_t>(w.cursorColumn.value);
}

} // namespace kov::text
