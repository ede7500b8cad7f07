// Inserting, typing, splitting and deleting at the cursor, with undo groups around each.
#include "engine/editing/text_ops.h"

#include "engine/editing/blocks.h"
#include "engine/editing/buffer_search.h"
#include "engine/editing/editing_internal.h"
#include "engine/editing/reformat.h"
#include "engine/editing/text_limits.h"

#include <algorithm>

namespace kov::text {

using namespace detail;

namespace {

// Turns the filler bytes at the start of text into spaces.
void LeadingFillersToSpaces(std::string& text)
{
    // These fillers belonged to a tab left behind on the other side of a cut; as spaces they keep
    // their width without it.
    for (char& ch : text) {
        if (!IsFiller(ch))
            break;
        ch = ' ';
    }
}

// Moves an end of a stream block that lies on line at or after col to line to, where col maps
// to column toCol.
void MoveStreamEnd(LineNumber& line, std::uint16_t& column, LineNumber at, int col, LineNumber to,
                   int toCol)
{
    // An end at column 8 with col 5 and toCol 1 lands on column 4; ends before col stay on the old
    // line.
    if (line == at && column >= col) {
        line = to;
        column = static_cast<std::uint16_t>(column - col + toCol);
    }
}

// The line the window's cursor stands on, and its buffer, for one edit.
struct Edit
{
    // The line and column are copies taken at the start, while w and b are references. After a
    // cursor move, e.line still names the line the edit began on and e.w.cursorLine the new one.
    int window = CurrentNumber();
    WindowRecord& w = CurrentWindow();
    BufferRecord& b = *w.buffer;
    LineNumber line = w.cursorLine;
    int col = w.cursorColumn.value;
};

} // namespace

// Builds the col - 1 blank columns that go in front of text. With a format line and no fixed line
// length they come from the indent line and may hold tabs; otherwise they are spaces.
std::string EmptyLineFiller(int window, int col)
{
    const BufferRecord& b = *Buffer(window);
    std::string filler;
    if (b.formatLine && b.fixedLineLength == 0 && col > 1) {
        TextBuffer<kExpandedLineMaximum> indent;
        TsIndentLine(indent, SettingOn(Setting::TAB_EXPAND), *b.formatLine);
        filler = indent.Str().substr(0, static_cast<std::size_t>(col - 1));
        // A tab cut short at col would expand past it: it becomes spaces.
        if (col <= indent.Length() && IsFiller(indent[col]))
            BreakTabAt(filler, Length(filler));
        // BreakTabAt acts only on a filler, so a tab that is itself the last character kept is
        // handled here. With col 5, a tab at 4 and its filler at 5, the tab becomes a space.
        if (!filler.empty() && filler.back() == '\t' && col <= indent.Length() &&
            IsFiller(indent[col]))
            filler.back() = ' ';
    }
    // Covers an indent line shorter than col - 1 as well as the case without one; col 1 gives an
    // empty string.
    PadTo(filler, col - 1);
    return filler;
}

int ExpandedLength(int window, std::string_view prefix)
{
    const BufferRecord& b = *Buffer(window);
    // Without tab expansion one character is one column.
    if (!b.formatLine || b.fixedLineLength != 0)
        return static_cast<int>(prefix.size());
    TextBuffer<kExpandedLineMaximum> text(prefix);
    int column = 1;
    if (SettingOn(Setting::TAB_EXPAND))
        TsCollapseTabs(text, column);
    // Both passes start counting at column 1.
    column = 1;
    TsExpandTabs(text, *b.formatLine, column, SettingOn(Setting::TAB_EXPAND));
    return text.Length();
}

// The new line is built apart and stored only once its length fits, so a line that is too long
// leaves the text and the cursor alone, sets the error level and returns false. Empty text
// succeeds without marking an edit.
bool InsertText(std::string_view t, bool recordUndo)
{
    if (t.empty())
        return true;
    Edit e;
    UndoScope undo(e.window);
    e.b.editSinceCursorRecord = 1;
    ++EditingOf(e.w).editsSinceWrapCheck;
    ClearFoundHighlight();

    const int c = e.col;
    const int n = static_cast<int>(t.size());
    const bool insert = runtime::Values().insertMode;
    std::string line = GetLineText(e.line, e.window);
    std::string text(t);
    // The cursor may stand beyond the end of the line. With 10 characters and c 20, the line is
    // filled to 19 so that the text starts at column 20; the length is checked first, before any
    // filling.
    if (c > Length(line) + 1) {
        if (c - 1 + n > kMaxLineLength) {
            SetErrorLevel(kErrorLineTooLong);
            return false;
        }
        if (line.empty())
            line = EmptyLineFiller(e.window, c);
        else
            PadTo(line, c - 1);
    } else if (c <= Length(line) && IsFiller(line[c - 1])) {
        if (insert) {
            // The tab and its fillers before c become spaces; a tab after the new text keeps
            // the rest of the line at its tab stop.
            int start = c - 1;
            // Walks back to the tab itself. For a tab at column 1 with fillers 2 to 8 and c 5,
            // columns 1 to 4 become spaces, and the added tab takes over the fillers from column 5
            // on.
            while (start > 1 && IsFiller(line[start - 1]))
                --start;
            for (int i = start; i < c; ++i)
                line[i - 1] = ' ';
            text += '\t';
        } else {
            BreakTabAt(line, c);
        }
    }

    std::string result;
    if (insert) {
        result = line.substr(0, static_cast<std::size_t>(c - 1)) + text +
                 line.substr(static_cast<std::size_t>(c - 1));
    } else {
        // A tab at the first replaced column, or one that reaches past the last, is turned into
        // spaces so that no fillers are left without their tab.
        TabToSpaces(line, c);
        BreakTabAt(line, c + n);
        result = line;
        // Overtyping past the end lengthens the line: 10 characters, c 9 and n 5 replace 2 and
        // give 13.
        const int replaced = std::min(n, Length(line) - (c - 1));
        result.replace(static_cast<std::size_t>(c - 1), static_cast<std::size_t>(replaced), text);
    }
    if (Length(result) > kMaxLineLength) {
        SetErrorLevel(kErrorLineTooLong);
        return false;
    }
    // Measured in expanded columns, because the text may hold tabs. A tab put in at column 3 with
    // the next stop at 9 gives newCol 9, and block ends behind it shift by 6, not 1. A tab added
    // to text above lies outside the measured part.
    const int newCol =
        ExpandedLength(e.window,
                       std::string_view(result).substr(0, static_cast<std::size_t>(c - 1 + n))) +
        1;
    if (!PutLine(result, e.line, e.window, recordUndo))
        return false;
    BlockFields& k = e.b.block;
    // Overtyping leaves later text in its columns, so only an insertion moves the block ends.
    if (insert && k.status == kStreamBlock) {
        const int growth = newCol - c;
        if (k.line1 == e.line && k.column1 >= c)
            k.column1 = static_cast<std::uint16_t>(k.column1 + growth);
        if (k.line2 == e.line && k.column2 >= c)
            k.column2 = static_cast<std::uint16_t>(k.column2 + growth);
    }
    e.w.cursorColumn = Column(std::min(newCol, static_cast<int>(kMaxLineLength)));
    e.w.offsetCheckPending = 1;
    AfterCursorMove();
    RepaintLines(e.window, e.line, e.line);
    return true;
}

void TypeCharacter(char ch)
{
    Edit e;
    if (e.window == 0 || !e.w.shown)
        return;
    bool blockDeleted = false;
    if (e.b.block.status != kNoBlock && !PersistentBlocks() && TypingOverwritesBlock()) {
        UndoScope undo(e.window);
        (void)DeleteBlock(e.window);
        blockDeleted = true;
        e.b.clearedByReset = 1;
    }
    const int length = Length(GetLineText(e.w.cursorLine, e.window));
    // Overtyping beyond the end of the line wraps first, so that the character goes in where the
    // reformat leaves the cursor.
    const bool wrapFirst = WordWrapStyle() && e.w.wordWrap && !runtime::Values().insertMode &&
                           e.w.cursorColumn.value > length;
    if (wrapFirst)
        Reformat(e.w.cursorLine, ReformatOptions{});
    (void)InsertText(std::string(1, ch), e.b.clearedByReset != 0);
    // This flag is passed as recordUndo for the next character. While typing "ab cd", the space
    // sets it, c is stored with undo recording and d without it.
    e.b.clearedByReset = (ch == ' ' || blockDeleted) ? 1 : 0;
    if (!e.w.wordWrap)
        return;
    WindowEditing& state = EditingOf(e.w);
    const int newLength = Length(GetLineText(e.w.cursorLine, e.window));
    // A cursor past the margin wraps at once. When only text behind the cursor sticks out,
    // WORD_WRAP_STYLE puts the check off; without that style it wraps at once too.
    if (e.w.cursorColumn.value > e.w.rightMargin || wrapFirst ||
        (!WordWrapStyle() && newLength > e.w.rightMargin)) {
        Reformat(e.w.cursorLine, ReformatOptions{});
    } else {
        if (newLength > e.w.rightMargin)
            state.wrapPending = true;
        // A wrap that was put off waits until more than 20 edits have been counted, so not every
        // keystroke reformats.
        if (state.editsSinceWrapCheck > 20)
            RunPendingWrap();
    }
}

void SplitLine()
{
    Edit e;
    // In overtype mode no text is split; the cursor just goes to the start of the next line.
    if (!runtime::Values().insertMode) {
        e.w.cursorLine += 1;
        RowDown(e.w);
        e.w.cursorColumn = Column(1);
        AfterCursorMove();
        return;
    }
    const std::string line = GetLineText(e.line, e.window);
    const int indent = std::max<int>(e.w.indentLevel, 1);
    // A split at column 1 moves the whole line down unindented. Elsewhere the tail starts at the
    // indent level: "abcdef" split at column 4 with indent 3 leaves "abc" and puts "def" at column
    // 3.
    const int startCol = e.col == 1 ? 1 : indent;
    std::string tail;
    if (e.col <= Length(line))
        tail = line.substr(static_cast<std::size_t>(e.col - 1));
    LeadingFillersToSpaces(tail);
    const std::string newLine =
        tail.empty() ? std::string() : EmptyLineFiller(e.window, startCol) + tail;
    if (Length(newLine) > kMaxLineLength) {
        SetErrorLevel(kErrorLineTooLong);
        return;
    }
    // Changed only below the last early return, so the saved value is put back at the end.
    const std::uint8_t wrap = e.w.wordWrap;
    e.w.wordWrap = 0;
    {
        UndoScope undo(e.window);
        // Inside the text a new line follows the cursor line; at the end of the file an empty
        // cursor line gets an empty line before it, and otherwise the next line appears when
        // text is put into it.
        const bool atEnd = IsLastLine(e.b, e.line);
        if (!atEnd)
            (void)InsertLines(e.line + 1, 1, e.window, true);
        else if (line.empty())
            (void)InsertLines(e.line, 1, e.window, true);
        if (!tail.empty()) {
            (void)PutLine(line.substr(0, static_cast<std::size_t>(e.col - 1)), e.line, e.window,
                          true);
            (void)PutLine(newLine, e.line + 1, e.window, true);
        }
        BlockFields& k = e.b.block;
        // When an empty line went in before an empty last line, no text was cut and there is
        // nothing to map.
        if (k.status == kStreamBlock && !(atEnd && line.empty())) {
            MoveStreamEnd(k.line1, k.column1, e.line, e.col, e.line + 1, startCol);
            MoveStreamEnd(k.line2, k.column2, e.line, e.col, e.line + 1, startCol);
        }
        e.w.cursorLine = e.line + 1;
        RowDown(e.w);
        e.w.cursorColumn = Column(startCol);
        e.b.editSinceCursorRecord = 1;
    }
    e.w.wordWrap = wrap;
    ClearFoundHighlight();
    AfterCursorMove();
    // The new line number is included even when the buffer does not hold that line yet.
    RepaintLines(e.window, e.line, LineNumber(std::max(e.b.lineCount, e.line.value + 1)));
}

// Inside the text up to count characters go, a tab with its fillers counting as one. At or beyond
// the end of the line the next line is joined on instead, whatever the count.
bool DeleteChars(int count)
{
    Edit e;
    if (count <= 0)
        return false;
    std::string line = GetLineText(e.line, e.window);
    UndoScope undo(e.window);
    e.b.editSinceCursorRecord = 1;
    ClearFoundHighlight();
    if (e.col <= Length(line)) {
        // On a filler the tab is first cut into spaces, so only the columns from the cursor on are
        // deleted.
        BreakTabAt(line, e.col);
        std::size_t end = static_cast<std::size_t>(e.col - 1);
        // A tab with 3 fillers followed by x loses all 5 characters for count 2.
        for (int i = 0; i < count && end < line.size(); ++i) {
            const bool tab = line[end] == '\t';
            ++end;
            while (tab && end < line.size() && IsFiller(line[end]))
                ++end;
        }
        line.erase(static_cast<std::size_t>(e.col - 1), end - static_cast<std::size_t>(e.col - 1));
        const bool ok = PutLine(line, e.line, e.window, true);
        RepaintLines(e.window, e.line, e.line);
        return ok;
    }
    if (IsLastLine(e.b, e.line))
        return false;
    // Brings the next line's text to the cursor column: 5 characters and column 8 are filled to 7.
    PadTo(line, e.col - 1);
    const std::string joined = line + GetLineText(e.line + 1, e.window);
    if (Length(joined) > kMaxLineLength) {
        SetErrorLevel(kErrorLineTooLong);
        return false;
    }
    // Taken before the lines change, so the ends are mapped from the old numbering; an end at
    // column 3 of the next line goes to 10 when the cursor is at 8.
    const BlockFields k = e.b.block;
    if (!PutLine(joined, e.line, e.window, true))
        return false;
    DeleteLines(e.line + 1, 1, e.window, true, true);
    if (k.status == kStreamBlock) {
        // The block's ends on the joined line move up with its text.
        BlockFields moved = k;
        const LineNumber next = e.line + 1;
        for (auto [end, col] :
             {std::pair{&moved.line1, &moved.column1}, std::pair{&moved.line2, &moved.column2}}) {
            if (*end == next) {
                *end = e.line;
                *col = static_cast<std::uint16_t>(*col + e.col - 1);
            } else if (*end > next) {
                *end -= 1;
            }
        }
        if (moved.anchorLine > e.line)
            moved.anchorLine -= 1;
        e.b.block = moved;
    }
    RepaintLines(e.window, e.line, LineNumber(std::max(e.b.lineCount, e.line.value)));
    return true;
}

void BackSpace()
{
    Edit e;
    if (e.line.value <= 1 && e.col <= 1)
        return;
    UndoScope undo(e.window);
    // Called before the cursor moves, while it is still where the key was pressed.
    RecordCursor(e.window);
    bool joined = false;
    std::string line;
    // At column 1 the cursor goes to the end of the previous line, where DeleteChars then joins
    // the two lines. In overtype mode it only moves.
    if (e.col == 1) {
        e.w.cursorLine = e.line - 1;
        RowUp(e.w);
        line = GetLineText(e.w.cursorLine, e.window);
        e.w.cursorColumn = Column(Length(line) + 1);
        joined = true;
    } else {
        line = GetLineText(e.line, e.window);
        e.w.cursorColumn = Column(e.col - 1);
    }
    const int col = e.w.cursorColumn.value;
    if (runtime::Values().insertMode) {
        if (joined) {
            (void)DeleteChars(1);
        } else if (col <= Length(line)) {
            // Steps back to the tab so that it goes as a whole: with a tab at 1 and fillers 2 to
            // 8, backspace at column 9 deletes from column 1.
            int at = col;
            while (at > 1 && IsFiller(line[at - 1]))
                --at;
            e.w.cursorColumn = Column(at);
            (void)DeleteChars(1);
        }
    } else if (!joined && col <= Length(line)) {
        // Overtype mode blanks the character and keeps the rest in place. The two calls cover a
        // filler and the tab itself, so the line keeps its width.
        BreakTabAt(line, col);
        TabToSpaces(line, col);
        line[col - 1] = ' ';
        (void)PutLine(line, e.line, e.window, true);
        e.b.editSinceCursorRecord = 1;
    }
    ClearFoundHighlight();
    AfterCursorMove();
    RepaintLines(e.window, e.w.cursorLine, e.line);
}

void DeleteCursorLine()
{
    Edit e;
    ClearFoundHighlight();
    DeleteLines(e.line, 1, e.window, true, true);
    // The lines below move up, so a full view's worth from here is repainted; a window without
    // visible rows counts as one row.
    RepaintLines(e.window, e.line, e.line + std::max<int>(e.w.visibleRows, 1));
}

} // namespace kov::text
