// The paragraph engine behind word wrap.
#include "engine/editing/reformat.h"

#include "engine/editing/blocks.h"
#include "engine/editing/editing_internal.h"
#include "engine/editing/text_ops.h"

#include <algorithm>

namespace kov::text {

using namespace detail;

namespace {

// Wraps and joins lines downwards from a start line until the paragraph ends. Reformat does the
// work on one line at a time: a long line is broken and its rest becomes the next line to look at,
// while a short one takes up the next line and is looked at again. The cursor and the ends of a
// stream block are mapped along with each change. Typing leaves a wrap check pending in the
// window's editing bytes, and RunPendingWrap carries it out.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || IsFiller(c);
}

void TrimRight(std::string& s)
{
    while (!s.empty() && IsBlank(s.back()))
        s.pop_back();
}

// The column of the first character that is not blank (length + 1 when none).
int FirstWordColumn(const std::string& s)
{
    int col = 1;
    while (col <= Length(s) && IsBlank(s[col - 1]))
        ++col;
    return col;
}

// Holds the state a reformat changes and puts it back.
class ReformatScope
{
public:
    explicit ReformatScope(WindowRecord& w)
        : w_(w), refresh_(Setting::REFRESH, 0), insert_(runtime::Values().insertMode),
          wrap_(w.wordWrap)
    {
        Editing().reformatRunning = true;
        runtime::Values().insertMode = true;
        w.wordWrap = 0;
    }
    // Runs on every way out of the scope, so word wrap and insert mode come back and later
    // reformats are accepted again.
    ~ReformatScope()
    {
        w_.wordWrap = wrap_;
        runtime::Values().insertMode = insert_;
        Editing().reformatRunning = false;
    }
    ReformatScope(const ReformatScope&) = delete;
    ReformatScope& operator=(const ReformatScope&) = delete;

private:
    WindowRecord& w_;
    SettingScope refresh_;
    bool insert_;
    std::uint8_t wrap_;
};

// The column a continuation line of line starts at.
int ContinuationColumn(const WindowRecord& w, const std::string& line, int margin)
{
    // With the indent style set, the rest lines up with the first word of the line being broken.
    // Otherwise the indent level is used, at least 1, and column 1 when it lies past the margin:
    // indent 80 with margin 72 gives 1.
    if (EditingOf(w).indentStyle)
        return FirstWordColumn(line);
    const int indent = std::max<int>(w.indentLevel, 1);
    return indent > margin ? 1 : indent;
}

} // namespace

bool Reformat(LineNumber start, const ReformatOptions& options)
{
    EditingState& e = Editing();
    if (e.reformatRunning)
        return false;
    const int cur = CurrentNumber();
    WindowRecord& w = CurrentWindow();
    BufferRecord& b = *w.buffer;
    // This run settles the owed check, whoever asked for it.
    EditingOf(w).wrapPending = false;
    EditingOf(w).editsSinceWrapCheck = 0;
    {
        ReformatScope scope(w);
        UndoScope undo(cur);
        const int margin = w.rightMargin > 0 ? w.rightMargin : kMaxLineLength;
        const LineNumber savedLine = w.cursorLine;
        LineNumber cl = w.cursorLine;
        int cc = w.cursorColumn.value;
        LineNumber n = start;
        for (;;) {
            const FoundLine found = FindLine(n, cur);
            if (VmIsNil(found.handle) || found.number != n)
                break;
            std::string line = GetLineText(n, cur);
            TrimRight(line);
            if (line.empty() || IsPageBreak(line))
                break;
            const bool endsParagraph =
                b.hardReturn != 0 && static_cast<std::uint8_t>(line.back()) == b.hardReturn;

            if (Length(line) > margin) {
                // Break at the last space at or before the margin, before its run of spaces.
                int space = std::min(margin + 1, Length(line));
                // The scan starts one past the margin, because a space there still lets a word end
                // exactly on it. With margin 10, "hello world again" is scanned from column 11
                // back to the space at 6, giving restStart 7 and headEnd 5: "hello" stays and
                // "world again" moves down.
                while (space >= 1 && line[space - 1] != ' ')
                    --space;
                const int restStart = space + 1;
                int headEnd = space - 1;
                while (headEnd >= 1 && line[headEnd - 1] == ' ')
                    --headEnd;
                const int cont = ContinuationColumn(w, line, margin);
                // A break needs a word before the space and text after it. A single word longer
                // than the margin has neither, so it stays long and the length check further down
                // ends the run.
                if (space >= 1 && headEnd >= 1 && FirstWordColumn(line) <= headEnd &&
                    restStart <= Length(line)) {
                    const std::string rest = line.substr(static_cast<std::size_t>(restStart - 1));
                    const std::string next = EmptyLineFiller(cur, cont) + rest;
                    (void)PutLine(line.substr(0, static_cast<std::size_t>(headEnd)), n, cur, true);
                    (void)InsertLines(n + 1, 1, cur, true);
                    (void)PutLine(next, n + 1, cur, true);
                    BlockFields& k = b.block;
                    if (k.status == kStreamBlock) {
                        // Stream block ends in the moved text go with it.
                        for (auto [end, col] :
                             {std::pair{&k.line1, &k.column1}, std::pair{&k.line2, &k.column2}}) {
                            // With restStart 7 and cont 1, an end at column 9 goes to column 3 of
                            // the next line.
                            if (*end == n && *col >= restStart) {
                                *end = n + 1;
                                *col = static_cast<std::uint16_t>(*col - restStart + cont);
                            }
                        }
                    }
                    // A cursor below moves down one line, and one in the moved text goes with it.
                    // One inside the dropped run of spaces is pulled back to just after the head:
                    // headEnd 5, restStart 9, column 8 becomes 6.
                    if (cl > n) {
                        cl += 1;
                    } else if (cl == n && cc >= restStart) {
                        cl = n + 1;
                        cc = cc - restStart + cont;
                    } else if (cl == n && cc > headEnd + 1) {
                        cc = headEnd + 1;
                    }
                    // The moved rest is examined next, as it may still be too long or have room
                    // for more words.
                    ++n;
                    continue;
                }
            }
            if (endsParagraph || !options.joinAll || Length(line) >= margin)
                break;
            if (b.eofInMemory && n.value >= b.lineCount)
                break;
            std::string next = GetLineText(n + 1, cur);
            TrimRight(next);
            if (next.empty() || IsPageBreak(next))
                break;
            const int word = FirstWordColumn(next);
            const std::string joined = line + ' ' + next.substr(static_cast<std::size_t>(word - 1));
            // Checked before anything is written, so a join that would not fit leaves both lines
            // alone.
            if (Length(joined) > kMaxLineLength)
                break;
            // Copied before the lines change, so both ends are still in the old numbering when
            // they are mapped.
            const BlockFields k = b.block;
            (void)PutLine(joined, n, cur, true);
            DeleteLines(n + 1, 1, cur, true, false);
            if (k.status == kStreamBlock) {
                // Stream block ends on the joined line move with its text.
                BlockFields moved = k;
                for (auto [end, col] : {std::pair{&moved.line1, &moved.column1},
                                        std::pair{&moved.line2, &moved.column2}}) {
                    if (*end == n + 1) {
                        *end = n;
                        *col =
                            static_cast<std::uint16_t>(std::max(*col - word, 0) + Length(line) + 2);
                    } else if (*end > n + 1) {
                        *end -= 1;
                    }
                }
                b.block = moved;
            }
            // The next line's indentation is replaced by one space. With 5 characters in line and
            // the first word of next at column 3, column 4 becomes 5 + 2 + 1 = 8; a cursor in the
            // indentation lands on the first word, column 7.
            if (cl == n + 1) {
                cl = n;
                cc = Length(line) + 2 + std::max(cc - word, 0);
            } else if (cl > n + 1) {
                cl -= 1;
            }
        }
        w.cursorLine = cl;
        w.cursorColumn = Column(std::clamp(cc, 1, static_cast<int>(kMaxLineLength)));
        const int row = w.cursorRow + (cl - savedLine);
        w.cursorRow = static_cast<std::uint8_t>(
            std::clamp(row, 1, std::max<int>(w.visibleRows > 0 ? w.visibleRows : 255, 1)));
        if (w.visibleColumns <= 0 || margin <= w.visibleColumns)
            w.leftOffset = 0;
        w.offsetCheckPending = 1;
        // Breaks and joins shift the lines below, so the repaint reaches the end of the buffer.
        RepaintLines(cur, start, LineNumber(std::max(b.lineCount, start.value)));
    }
    // Run after the scope has closed, so the macro sees the restored modes and can start a
    // reformat of its own.
    if (options.nextParagraph && e.runMacro)
        e.runMacro(kNextParagraphMacro);
    return true;
}

void WordWrapLine(bool nextParagraph)
{
    ReformatOptions options;
    options.joinAll = true;
    options.nextParagraph = nextParagraph;
    (void)Reformat(CurrentWindow().cursorLine, options);
}

void RunPendingWrap()
{
    WindowRecord& w = CurrentWindow();
    WindowEditing& state = EditingOf(w);
    state.editsSinceWrapCheck = 0;
    // The edit count is reset even when nothing is owed. With word wrap off the pending flag stays
    // set, so the check still runs once wrap is on again.
    if (!state.wrapPending || !w.wordWrap)
        return;
    state.wrapPending = false;
    (void)Reformat(w.cursorLine, ReformatOptions{});
}

} // namespace kov::text
