// Blocks: marking, following and extending, and the copy, move and delete operations, which
// take the text of a block in the current window through the scratch buffer of window 0.
#include "engine/editing/blocks.h"

#include "engine/editing/editing_internal.h"
#include "engine/editing/text_limits.h"
#include "engine/platform/platform.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

namespace kov::text {

using namespace detail;

namespace {

// The last column of a stream block whose free end is at cursor column col.
int StreamEnd(int col)
{
    // With the mode on, the character under the cursor belongs to the block. Otherwise the block
    // stops just before it, so a cursor at column 1 gives 0, meaning that nothing of that line is
    // taken.
    return StreamBlockMode() ? col : col - 1;
}

std::string Sub(const std::string& line, int col, int count)
{
    // Columns count from 1. A start past the end must be caught here because substr throws for it,
    // while a count that runs past the end is simply cut short by substr.
    if (col < 1 || count <= 0 || col > static_cast<int>(line.size()))
        return {};
    return line.substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(count));
}

// Block lines between two updates of the progress display.
constexpr int kProgressStep = 20;

// Counts one block line done of total on the progress display.
void Progress(int done, int total)
{
    if (done % kProgressStep == 0)
        platform::Progress().Progress(done, total);
}

// Shows the wait cursor while a block operation runs, and ends its progress display.
class BusyScope
{
public:
    BusyScope() { platform::Progress().WaitCursor(true); }
    // Being a destructor, this also runs on the early returns of RunBlockOperation, so a refused
    // operation does not leave the wait cursor on.
    ~BusyScope()
    {
        platform::Progress().ProgressEnd();
        platform::Progress().WaitCursor(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

int LineCountOf(const BlockFields& k)
{
    return k.line2 - k.line1 + 1;
}

int WidthOf(const BlockFields& k)
{
    return k.column2 - k.column1 + 1;
}

// The text of block line i (0-based) of window's block k: the whole line, the columnar
// segment, or the stream block's part of the line. Tabs cut by the block's edges become spaces.
std::string BlockPiece(const BlockFields& k, int window, int i)
{
    std::string line = GetLineText(k.line1 + i, window);
    switch (k.status) {
    case kColumnBlock:
        // Both edges are broken before cutting, so that the segment neither starts nor ends in the
        // middle of a tab.
        BreakTabAt(line, k.column1);
        BreakTabAt(line, k.column2 + 1);
        return Sub(line, k.column1, WidthOf(k));
    case kStreamBlock: {
        const int n = LineCountOf(k);
        const int first = i == 0 ? k.column1 : 1;
        // In a block of one line, that line is first and last at once, so both edges apply to it.
        const bool last = i == n - 1;
        if (last)
            BreakTabAt(line, k.column2 + 1);
        if (i == 0)
            BreakTabAt(line, k.column1);
        // The last line may be shorter than the block's end column. If the end falls before the
        // first column, the count is zero or less and Sub returns an empty piece.
        const int end = last ? std::min<int>(k.column2, Length(line)) : Length(line);
        return Sub(line, first, end - first + 1);
    }
    default:
        return line;
    }
}

using PieceReader = std::function<std::string(int)>;

// A reader of the block's pieces. A block of the current buffer is first copied to the scratch
// buffer of window 0, so that the insertion may overlap the block's own lines.
PieceReader ReadBlock(const BlockFields& k, int source, bool throughScratch)
{
    // The block fields are captured by value, but the text is read from the source at each call.
    // This works because inserting into another buffer leaves the source lines as they are.
    if (!throughScratch)
        return [k, source](int i) { return BlockPiece(k, source, i); };
    // The scratch buffer holds one block at a time, and the returned reader depends on it until
    // the insertion is done. For a move within a buffer this copy must also be made before the
    // block is removed.
    EraseLines(0);
    const int n = LineCountOf(k);
    for (int i = 0; i < n; ++i) {
        (void)PutLine(BlockPiece(k, source, i), LineNumber(i + 1), 0, false);
        Progress(i + 1, n);
    }
    return [](int i) { return GetLineText(LineNumber(i + 1), 0); };
}

// The cursor of a window as a line and column, adjusted while a block is taken out.
struct Place
{
    // The removal functions take a Place by reference and shift it with the text. The caller then
    // writes it back to the window or uses it as the insertion point.
    LineNumber line;
    int col = 1;
};

// Removes window's columnar block, or blanks it (blank: tabs and fillers stay); the place is
// adjusted when it lay right of the removed columns.
void RemoveColumns(const BlockFields& k, int window, bool blank, Place& at)
{
    const int width = WidthOf(k);
    for (LineNumber n = k.line1; n <= k.line2; ++n) {
        std::string line = GetLineText(n, window);
        const std::string old = line;
        if (blank) {
            // Blanking stops at the end of the line, so short lines are not lengthened. The column
            // serves directly as an index into the string, less one.
            for (int c = k.column1; c <= std::min<int>(k.column2, Length(line)); ++c)
                if (line[c - 1] != '\t' && !IsFiller(line[c - 1]))
                    line[c - 1] = ' ';
        } else {
            BreakTabAt(line, k.column1);
            BreakTabAt(line, k.column2 + 1);
            // A line that ends before the block has nothing to remove. On a line that ends inside
            // the block, erase stops at the line's end.
            if (Length(line) >= k.column1)
                line.erase(static_cast<std::size_t>(k.column1 - 1),
                           static_cast<std::size_t>(width));
        }
        // Lines that the block did not change are not written back.
        if (line != old)
            (void)PutLine(line, n, window, true);
    }
    // Columns 5 to 8 removed are 4 wide, so a cursor at column 10 goes to 6. A cursor inside the
    // removed columns keeps its column, and blanking shifts nothing.
    if (!blank && at.line >= k.line1 && at.line <= k.line2 && at.col > k.column2)
        at.col -= width;
}

// Removes window's stream block, joining its first line's head with its last line's tail.
// False (nothing changed) when the joined line would be too long.
bool RemoveStream(const BlockFields& k, int window, Place& at)
{
    const int n = LineCountOf(k);
    std::string first = GetLineText(k.line1, window);
    const int c1 = k.column1;
    int c2 = k.column2;
    std::string joined;
    if (n == 1) {
        joined = first;
        BreakTabAt(joined, c1);
        BreakTabAt(joined, c2 + 1);
        // A stream block can be empty, with its end one column before its start; then nothing is
        // erased.
        if (Length(joined) >= c1 && c2 >= c1)
            joined.erase(static_cast<std::size_t>(c1 - 1), static_cast<std::size_t>(c2 - c1 + 1));
    } else {
        std::string last = GetLineText(k.line2, window);
        // The end is limited to the length of the last line, because substr throws for a start
        // past the end of the string. The cursor calculation below uses this limited value too.
        c2 = std::min(c2, Length(last));
        BreakTabAt(first, c1);
        BreakTabAt(last, c2 + 1);
        joined = first.substr(0, static_cast<std::size_t>(std::min(c1 - 1, Length(first)))) +
                 last.substr(static_cast<std::size_t>(std::max(c2, 0)));
        // The length is tested before the first write, which is what lets a refusal leave the
        // buffer as it was.
        if (Length(joined) > kMaxLineLength) {
            SetErrorLevel(kErrorLineTooLong);
            return false;
        }
    }
    (void)PutLine(joined, k.line1, window, true);
    // The joined text already stands on the block's first line, so only the n - 1 lines after it
    // go.
    if (n > 1)
        DeleteLines(k.line1 + 1, n - 1, window, true, false);

    // The cursor follows the character it stood on. With columns 5 to 8 removed from one line,
    // column 10 becomes 6, and a cursor inside the block falls back to column 5.
    if (n == 1) {
        if (at.line == k.line1 && at.col > c2)
            at.col -= std::max(c2 - c1 + 1, 0);
        else if (at.line == k.line1 && at.col > c1)
            at.col = c1;
    } else if (at.line == k.line1) {
        at.col = std::min(at.col, c1);
    } else if (at.line > k.line1 && at.line < k.line2) {
        at = {k.line1, c1};
    } else if (at.line == k.line2) {
        // The tail of the last line now starts at c1. With c1 = 10 and c2 = 4, a cursor at column
        // 7 was the third character of the tail and lands at 10 + (7 - 4 - 1) = 12.
        at.col = at.col > c2 ? c1 + (at.col - c2 - 1) : c1;
        at.line = k.line1;
    } else if (at.line > k.line2) {
        // One line fewer than the block's count disappears, since its first and last lines became
        // one.
        at.line -= n - 1;
    }
    return true;
}

// Removes window's block of any kind; the place is adjusted for the removed text.
bool RemoveBlock(const BlockFields& k, int window, bool blankColumns, Place& at)
{
    switch (k.status) {
    case kColumnBlock:
        RemoveColumns(k, window, blankColumns, at);
        return true;
    case kStreamBlock:
        return RemoveStream(k, window, at);
    default: {
        const int n = LineCountOf(k);
        DeleteLines(k.line1, n, window, true, false);
        if (at.line > k.line2)
            at.line -= n;
        else if (at.line >= k.line1)
            at.line = k.line1;
        return true;
    }
    }
}

// The line with segment inserted at column col (padded to width when text follows it).
std::string WithSegment(std::string line, int col, std::string segment, int width)
{
    BreakTabAt(line, col);
    PadTo(line, col - 1);
    // The segment is filled up to the block's width only when text follows, so that this text
    // moves right by the same amount on each line. At the end of a line no trailing spaces are
    // added.
    if (Length(line) >= col)
        PadTo(segment, width);
    line.insert(static_cast<std::size_t>(col - 1), segment);
    return line;
}

// Inserts the n pieces of a block of kind at place in the current window and returns the
// inserted block's fields; nothing when a line would pass 2048 characters.
std::optional<BlockFields> InsertPieces(const BlockFields& k, const PieceReader& piece, int n,
                                        Place at)
{
    // Each kind measures before it writes where lines are joined or widened, so a refusal here
    // leaves the target lines untouched. The reader may be asked for the same piece twice and must
    // give the same text.
    const int cur = CurrentNumber();
    BlockFields inserted;
    inserted.status = k.status;
    inserted.line1 = at.line;
    inserted.line2 = at.line + (n - 1);
    inserted.anchorLine = at.line;
    inserted.anchorColumn = static_cast<std::uint16_t>(at.col);
    switch (k.status) {
    case kColumnBlock: {
        const int width = WidthOf(k);
        // This first pass only measures. One line that is too long refuses the whole block, before
        // the second pass writes any of them.
        for (int i = 0; i < n; ++i)
            if (Length(WithSegment(GetLineText(at.line + i, cur), at.col, piece(i), width)) >
                kMaxLineLength) {
                SetErrorLevel(kErrorLineTooLong);
                return std::nullopt;
            }
        for (int i = 0; i < n; ++i) {
            (void)PutLine(WithSegment(GetLineText(at.line + i, cur), at.col, piece(i), width),
                          at.line + i, cur, true);
            Progress(i + 1, n);
        }
        inserted.column1 = static_cast<std::uint16_t>(at.col);
        // The end column is inclusive: 4 columns inserted at column 5 occupy 5 to 8.
        inserted.column2 = static_cast<std::uint16_t>(at.col + width - 1);
        return inserted;
    }
    case kStreamBlock: {
        // The cursor's line is split at the insertion column: the head goes before the first piece
        // and the tail after the last one. A line shorter than that column is padded first, so
        // both substr calls stay in range.
        std::string line = GetLineText(at.line, cur);
        BreakTabAt(line, at.col);
        PadTo(line, at.col - 1);
        const std::string head = line.substr(0, static_cast<std::size_t>(at.col - 1));
        const std::string tail = line.substr(static_cast<std::size_t>(at.col - 1));
        const std::string p0 = piece(0);
        inserted.column1 = static_cast<std::uint16_t>(at.col);
        if (n == 1) {
            const std::string joined = head + p0 + tail;
            if (Length(joined) > kMaxLineLength) {
                SetErrorLevel(kErrorLineTooLong);
                return std::nullopt;
            }
            (void)PutLine(joined, at.line, cur, true);
            // A piece of 3 characters at column 5 ends at column 7. An empty piece gives column 4,
            // the form of an empty stream block.
            inserted.column2 = static_cast<std::uint16_t>(at.col + Length(p0) - 1);
            return inserted;
        }
        const std::string pLast = piece(n - 1);
        // Only the two lines joined with existing text can grow; the pieces between them are taken
        // over as whole lines.
        if (Length(head + p0) > kMaxLineLength || Length(pLast + tail) > kMaxLineLength) {
            SetErrorLevel(kErrorLineTooLong);
            return std::nullopt;
        }
        (void)PutLine(head + p0, at.line, cur, true);
        (void)InsertLines(at.line + 1, n - 1, cur, true);
        // The first and last lines are written separately because they carry the head and the
        // tail.
        for (int i = 1; i < n - 1; ++i) {
            (void)PutLine(piece(i), at.line + i, cur, false);
            Progress(i + 1, n);
        }
        (void)PutLine(pLast + tail, at.line + (n - 1), cur, false);
        // The last piece starts at column 1 of its line, so its length is also its end column.
        inserted.column2 = static_cast<std::uint16_t>(Length(pLast));
        return inserted;
    }
    default:
        (void)InsertLines(at.line, n, cur, true);
        for (int i = 0; i < n; ++i) {
            (void)PutLine(piece(i), at.line + i, cur, false);
            Progress(i + 1, n);
        }
        inserted.column1 = 1;
        // A copied line block gets kLineBlockCopiedEnd, whereas marking one sets kLineBlockEnd.
        // The columns play no part in reading or removing a line block.
        inserted.column2 = kLineBlockCopiedEnd;
        return inserted;
    }
}

// Copy and Move insert at the cursor of the current window; Delete works on the source window and
// its cursor.
enum class BlockOperation : std::uint8_t
{
    Copy,
    Move,
    Delete,
};

// One block operation; see CopyBlock.
bool RunBlockOperation(BlockOperation op, int source)
{
    WindowRecord* sourceWindow = source >= 0 ? Window(source) : nullptr;
    if (!sourceWindow) {
        SetErrorLevel(kErrorBadWindow);
        return false;
    }
    BufferRecord& sb = *sourceWindow->buffer;
    // A source without a block returns false without setting an error level.
    if (sb.block.status == kNoBlock)
        return false;
    const int cur = CurrentNumber();
    WindowRecord& w = CurrentWindow();
    BufferRecord& b = *w.buffer;
    // Buffers are compared, not window numbers: two windows showing one buffer count as the same,
    // and the text then has to go through the scratch buffer.
    const bool same = &sb == &b;

    BusyScope busy;
    SettingScope refresh(Setting::REFRESH, 0);
    const int undoWindow = op == BlockOperation::Delete ? source : cur;
    UndoScope undo(undoWindow);
    RecordBlock(undoWindow);
    std::optional<UndoScope> sourceUndo;
    // A move between buffers changes both of them, so the source gets an undo scope and a block
    // record of its own.
    if (op == BlockOperation::Move && !same) {
        sourceUndo.emplace(source);
        RecordBlock(source);
    }

    // The cursor and block fields are changed only once the text is gone. When the removal is
    // refused, the block stays marked.
    if (op == BlockOperation::Delete) {
        WindowRecord& dw = *sourceWindow;
        Place at{dw.cursorLine, dw.cursorColumn.value};
        const BlockFields k = sb.block;
        if (!RemoveBlock(k, source, false, at))
            return false;
        dw.cursorLine = at.line;
        dw.cursorColumn = Column(at.col);
        sb.block.status = kNoBlock;
        sb.block.marking = 0;
        sb.editSinceCursorRecord = 1;
        StoreState().titleRefresh = true;
        RepaintLines(source, k.line1, LineNumber(std::max(sb.lineCount, k.line2.value)));
        return true;
    }

    // Text arriving from another buffer replaces the block marked here, as typing would. The
    // cursor is moved first because the insertion point is read from it below. If the removal is
    // refused, the insertion still goes ahead at the cursor.
    if (!same && !PersistentBlocks() && TypingOverwritesBlock() && b.block.status != kNoBlock) {
        Place at{w.cursorLine, w.cursorColumn.value};
        const BlockFields own = b.block;
        if (RemoveBlock(own, cur, false, at)) {
            w.cursorLine = at.line;
            w.cursorColumn = Column(at.col);
            b.block.status = kNoBlock;
            b.block.marking = 0;
        }
    }

    // This is a copy, since the block fields in the buffer are overwritten before the last use of
    // k.
    const BlockFields k = sb.block;
    const int n = LineCountOf(k);
    const std::uint8_t row = w.cursorRow;
    const std::uint16_t left = w.leftOffset;
    Place at{w.cursorLine, w.cursorColumn.value};
    const PieceReader piece = ReadBlock(k, source, same);
    if (op == BlockOperation::Move && same) {
        if (!RemoveBlock(k, cur, !ColumnMoveStyle(), at))
            return false;
    }
    const std::optional<BlockFields> inserted = InsertPieces(k, piece, n, at);
    if (!inserted)
        return false;
    // Between buffers the order is the reverse: the source loses its text only after the insertion
    // has succeeded, so a line that would be too long does not cost the user the block.
    if (op == BlockOperation::Move && !same) {
        Place sourceAt{sourceWindow->cursorLine, sourceWindow->cursorColumn.value};
        (void)RemoveBlock(k, source, false, sourceAt);
        sourceWindow->cursorLine = sourceAt.line;
        sourceWindow->cursorColumn = Column(sourceAt.col);
        sb.block.status = kNoBlock;
        sb.block.marking = 0;
        sb.editSinceCursorRecord = 1;
    }
    w.cursorLine = at.line;
    w.cursorColumn = Column(at.col);
    w.cursorRow = row;
    w.leftOffset = left;
    // The inserted text becomes the marked block of the current buffer. After a copy from another
    // buffer, the source keeps its own block as well.
    b.block = *inserted;
    b.editSinceCursorRecord = 1;
    StoreState().titleRefresh = true;
    // Within one buffer a move changes lines at both the old and the new place, so the repaint
    // starts at the upper of the two.
    RepaintLines(cur, std::min(at.line, k.line1),
                 LineNumber(std::max(b.lineCount, inserted->line2.value)));
    return true;
}

} // namespace

void MarkBlockDirty(int window)
{
    // This uses the block fields as they stand, so it has to be called before the block is cleared
    // or replaced, and again after a new range is set.
    const BufferRecord* b = Buffer(window);
    if (b && b->block.status != kNoBlock)
        RepaintLines(window, b->block.line1, b->block.line2);
}

void BlockOff()
{
    BufferRecord& b = CurrentBuffer();
    // The order matters: once the status is kNoBlock, MarkBlockDirty does nothing and the old
    // highlight would stay on the screen.
    MarkBlockDirty(CurrentNumber());
    b.block.status = kNoBlock;
    b.block.marking = 0;
}

void BeginBlock(int kind)
{
    const int cur = CurrentNumber();
    WindowRecord& w = CurrentWindow();
    BufferRecord& b = *w.buffer;
    BlockFields& k = b.block;
    if (b.editSinceCursorRecord)
        RecordCursor(cur);
    RecordBlock(cur);
    MarkBlockDirty(cur);
    b.editSinceCursorRecord = 1;
    // While a block is being marked, a second call only ends the marking. The block keeps its
    // range and kind, and the kind passed in is ignored.
    if (k.marking) {
        k.marking = 0;
        return;
    }
    const int col = w.cursorColumn.value;
    // The anchor is the end that stays fixed while FollowCursor moves the other one.
    k.line1 = k.line2 = k.anchorLine = w.cursorLine;
    k.anchorColumn = static_cast<std::uint16_t>(col);
    if (kind == kColumnBlock) {
        k.column1 = k.column2 = static_cast<std::uint16_t>(col);
    } else if (kind == kStreamBlock) {
        k.column1 = static_cast<std::uint16_t>(col);
        k.column2 = static_cast<std::uint16_t>(StreamEnd(col));
    } else {
        // Kinds other than columnar and stream are treated as a line block.
        kind = kLineBlock;
        k.column1 = 1;
        k.column2 = kLineBlockEnd;
    }
    k.status = static_cast<std::uint8_t>(kind);
    k.marking = 1;
    MarkBlockDirty(cur);
    StoreState().titleRefresh = true;
}

void EndBlock()
{
    // The range and status remain, so the block stays marked but no longer follows the cursor.
    CurrentBuffer().block.marking = 0;
}

void FollowCursor()
{
    const int cur = CurrentNumber();
    const WindowRecord& w = CurrentWindow();
    BlockFields& k = CurrentBuffer().block;
    if (!k.marking || k.status == kNoBlock)
        return;
    const BlockFields old = k;
    const int col = w.cursorColumn.value;
    const LineNumber line = w.cursorLine;
    if (k.status == kStreamBlock) {
        const bool before = line < k.anchorLine || (line == k.anchorLine && col < k.anchorColumn);
        k.column1 = static_cast<std::uint16_t>(before ? col : k.anchorColumn);
        k.column2 = static_cast<std::uint16_t>(StreamEnd(before ? k.anchorColumn : col));
    } else if (k.status == kLineBlock) {
        k.column1 = 1;
        k.column2 = kLineBlockEnd;
    }
    k.line1 = std::min(k.anchorLine, line);
    k.line2 = std::max(k.anchorLine, line);
    RepaintLines(cur, old.line1, k.line1);
    RepaintLines(cur, old.line2, k.line2);
    if (k.status == kColumnBlock) {
        k.column1 = static_cast<std::uint16_t>(std::min<int>(k.anchorColumn, col));
        k.column2 = static_cast<std::uint16_t>(std::max<int>(k.anchorColumn, col));
        // A changed column edge alters the highlight on each line of the block, not just at its
        // ends.
        if (k.column1 != old.column1 || k.column2 != old.column2)
            MarkBlockDirty(cur);
    } else if (k.status == kStreamBlock) {
        // The cursor may have moved along its line without changing the line range, and the stream
        // highlight ends there.
        RepaintLines(cur, line, line);
    }
}

void AfterCursorMove()
{
    const BlockFields& k = CurrentBuffer().block;
    // A block being marked grows with the cursor. A finished block is dropped by the move unless
    // blocks are persistent.
    if (k.marking)
        FollowCursor();
    else if (k.status != kNoBlock && !PersistentBlocks())
        BlockOff();
}

void ExtendBlockToCursor()
{
    const int cur = CurrentNumber();
    const WindowRecord& w = CurrentWindow();
    BlockFields& k = CurrentBuffer().block;
    if (k.status == kNoBlock)
        return;
    MarkBlockDirty(cur);
    const LineNumber line = w.cursorLine;
    const int col = w.cursorColumn.value;
    const bool nearFirst =
        line <= k.line1 || (line < k.line2 && std::abs(line - k.line1) <= std::abs(k.line2 - line));
    if (k.status == kStreamBlock) {
        // Distance is not used for a stream block: only a cursor at or before the start moves the
        // start. From anywhere else, even inside the block, the end moves to the cursor.
        if (line < k.line1 || (line == k.line1 && col <= k.column1)) {
            k.anchorLine = k.line2;
            // This reverses StreamEnd: the anchor is a cursor position, so with the mode off a
            // block ending at column 4 has its anchor at column 5.
            k.anchorColumn = static_cast<std::uint16_t>(k.column2 + (StreamBlockMode() ? 0 : 1));
            k.line1 = line;
            k.column1 = static_cast<std::uint16_t>(col);
        } else {
            k.anchorLine = k.line1;
            k.anchorColumn = k.column1;
            k.line2 = line;
            k.column2 = static_cast<std::uint16_t>(StreamEnd(col));
        }
    } else {
        if (nearFirst) {
            k.anchorLine = k.line2;
            k.line1 = line;
        } else {
            k.anchorLine = k.line1;
            k.line2 = line;
        }
        if (k.status == kColumnBlock) {
            // The columns follow the same rule as the lines, independently of them: in columns 10
            // to 20, a cursor at 14 moves the left edge. The opposite edge becomes the anchor.
            const bool nearLeft =
                col <= k.column1 || (col < k.column2 && col - k.column1 <= k.column2 - col);
            if (nearLeft) {
                k.anchorColumn = k.column2;
                k.column1 = static_cast<std::uint16_t>(col);
            } else {
                k.anchorColumn = k.column1;
                k.column2 = static_cast<std::uint16_t>(col);
            }
        }
    }
    // The old range was marked before the change and the new one is marked here, so lines that
    // left the block are repainted as well as those that joined it.
    MarkBlockDirty(cur);
}

bool CopyBlock(int source)
{
    return RunBlockOperation(BlockOperation::Copy, source);
}

bool MoveBlock(int source)
{
    return RunBlockOperation(BlockOperation::Move, source);
}

bool DeleteBlock(int source)
{
    // The current window's cursor plays no part unless source is the current window.
    return RunBlockOperation(BlockOperation::Delete, source);
}

} // namespace kov::text
