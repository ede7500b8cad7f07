// Finding, reading, replacing, inserting, deleting and erasing the lines of a buffer.
#include "engine/text/line_store.h"

#include "engine/platform/platform.h"
#include "engine/text/change_observer.h"
#include "engine/text/engine_state.h"
#include "engine/text/file_load.h"
#include "engine/text/line_record.h"
#include "engine/text/line_store_internal.h"
#include "engine/text/page_heap.h"
#include "engine/text/undo.h"
#include "engine/text/window_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kov::text {
namespace {

// Lines read beyond the one asked for, and how many when moving to the end of the file.
constexpr std::int32_t kReadAhead = 500;
constexpr std::int32_t kReadAheadToEnd = 100000;
// Added to the line number instead of the read-ahead when the buffer holds no lines yet.
constexpr std::int32_t kReadFirst = 50;
// Lines between two progress reports, and in InsertLines also between two checks for vacant pages.
constexpr std::int32_t kProgressStep = 50;

// While this holds, FindLine has to pass line by line, because each line's comment state depends
// on the one before it.
bool HighlightingActive(const BufferRecord& b)
{
    return SettingOn(Setting::KEYWORD_HIGHLIGHTING) && !b.highlight.keywords.empty();
}

bool DocumentMode(const WindowRecord& w)
{
    // Only the value 2 counts pages; InsertLines sets 1 for a while to switch the counting off.
    return w.documentMode == 2;
}

std::uint8_t FlagsOf(const VmHandle& h)
{
    const auto* r = static_cast<const LineRecordHeader*>(VmLock(h));
    if (!r)
        return 0;
    const std::uint8_t flags = r->flags;
    VmUnlock(h);
    return flags;
}

void LowerValidThrough(BufferRecord& b, LineNumber n)
{
    // The mark is only ever lowered here, so an edit far down does not hide an earlier one further
    // up.
    if (b.highlight.validThrough > n)
        b.highlight.validThrough = n;
}

// Marks the buffer changed; the first change of a shown buffer asks for a new caption.
void MarkChanged(const WindowRecord& w, BufferRecord& b)
{
    if (!b.changed && w.shown)
        StoreState().titleRefresh = true;
    b.changed = 1;
}

// Moves a line number the way inserting `added` lines at n moves it.
void ShiftForInsert(LineNumber& line, LineNumber n, std::int32_t added)
{
    if (line >= n)
        line += added;
}

// Moves a line number the way deleting d lines n..m moves it: lines inside collapse to
// `inside`, lines after m move up.
void ShiftForDelete(LineNumber& line, LineNumber m, std::int32_t d, LineNumber inside)
{
    // Deleting 5 to 7 (m = 7, d = 3) with inside = 5 turns 6 into 5 and 9 into 6. There is no test
    // against n, so callers must leave out lines before the deleted range, which would collapse as
    // well.
    line = line <= m ? inside : line - d;
}

} // namespace

// A nil side stands for the end of the buffer, so firstLine or lastLine is set in place of a link;
// with both nil the buffer becomes empty. The line count and the cached line are left to the
// caller.
void JoinLines(BufferRecord& b, const VmHandle& left, const VmHandle& right)
{
    if (VmIsNil(left))
        b.firstLine = right;
    else
        SetNextLine(left, right);
    if (VmIsNil(right))
        b.lastLine = left;
    else
        SetPreviousLine(right, left);
}

bool RoomForLines(std::int64_t count)
{
    // An empty line record takes 24 bytes.
    constexpr std::int64_t kPerPage = kPageUsable / 24;
    // Rounds up, so one line more than fills a page asks for two pages. This is the least the
    // lines can need, as it counts them as empty.
    const std::int64_t pages = (count + kPerPage - 1) / kPerPage;
    return pages <= std::int64_t(VmVacantPages()) - kPagesKeptFree;
}

bool IsPageBreak(std::string_view text)
{
    const std::string& pageString = StoreState().pageString;
    return !pageString.empty() && text.find(pageString) != std::string_view::npos;
}

// Returns the line nearest to n that exists, so callers must compare the returned number with the
// one they asked for. It also moves the cached line there, and with it the page number and comment
// state, and may read more of the file first.
FoundLine FindLine(LineNumber n, int window)
{
    WindowRecord& w = *Window(window);
    BufferRecord& b = *w.buffer;
    if (n.value <= 0) {
        n = LineNumber(1);
        b.highlight.carriedState = 0;
    }
    if (n.value > b.lineCount && !b.eofInMemory) {
        const bool toEnd = StoreState().cursorToEnd;
        const std::int64_t total =
            b.lineCount > 0 ? std::int64_t(n.value) + (toEnd ? kReadAheadToEnd : kReadAhead)
                            : std::int64_t(n.value) + kReadFirst;
        // The sum is made in 64 bits, since a line number near the top of the range would overflow
        // 32, and is then cut to what the call takes.
        const std::int64_t more = std::min<std::int64_t>(total - b.lineCount, 0x7FFFFFFF);
        const VmHandle oldLast = b.lastLine;
        const LineNumber oldCount(b.lineCount);
        (void)ReadMoreLines(window, static_cast<std::int32_t>(more));
        // The line asked for lies after the old last line, which is often nearer than the
        // cache (left where it was, or moved to the new last line): the walk starts there when
        // no page numbers or comment states ride on the cache. Reading to the end would
        // otherwise walk over every line read once more.
        const std::int32_t fromCache = std::abs(b.cachedLineNumber - n);
        if (!VmIsNil(oldLast) && n > oldCount && n - oldCount < fromCache && !DocumentMode(w) &&
            !HighlightingActive(b)) {
            b.cachedLine = oldLast;
            b.cachedLineNumber = oldCount;
        }
    }
    if (VmIsNil(b.cachedLine)) {
        b.cachedLine = b.firstLine;
        b.cachedLineNumber = LineNumber(1);
        b.pageNumber = 1;
        b.pageBreakLine = LineNumber(0);
    }
    // An empty buffer gives a nil handle with number 1, so comparing the number alone is not
    // enough.
    if (VmIsNil(b.firstLine))
        return {VmHandle{}, LineNumber(1)};

    const bool document = DocumentMode(w);
    const bool highlighting = HighlightingActive(b);
    const std::string& pageString = StoreState().pageString;
    if (n.value == 1) {
        b.cachedLine = b.firstLine;
        b.cachedLineNumber = LineNumber(1);
        b.pageNumber = 1;
        b.pageBreakLine = LineNumber(0);
        b.highlight.carriedState = 0;
    } else if (!document && !highlighting && n.value < b.lineCount) {
        // No page numbers or comment states ride on the walk: start from the cache, the first
        // or the last line, whichever is nearest, and follow the links a page at a time.
        if (b.cachedLineNumber.value > b.lineCount) {
            b.cachedLine = b.lastLine;
            b.cachedLineNumber = LineNumber(b.lineCount);
        }
        std::int32_t distance = std::abs(b.cachedLineNumber.value - n.value);
        if (n.value - 1 < distance) {
            b.cachedLine = b.firstLine;
            b.cachedLineNumber = LineNumber(1);
            distance = n.value - 1;
        }
        if (b.lineCount - n.value < distance) {
            b.cachedLine = b.lastLine;
            b.cachedLineNumber = LineNumber(b.lineCount);
            distance = b.lineCount - n.value;
        }
        const bool forward = b.cachedLineNumber < n;
        std::int32_t walked = 0;
        b.cachedLine = WalkLines(b.cachedLine, distance, forward, walked);
        // The number moves by the links really followed, which keeps it paired with the cached
        // handle when the walk stops early.
        b.cachedLineNumber = LineNumber(b.cachedLineNumber.value + (forward ? walked : -walked));
    } else if (document || highlighting || n.value < b.lineCount) {
        while (b.cachedLineNumber > n) {
            if (b.cachedLineNumber.value > b.lineCount) {
                b.cachedLine = b.lastLine;
                b.cachedLineNumber = LineNumber(b.lineCount);
                continue;
            }
            // Going back over a break line takes away the page it had added. This has to be tested
            // before the cached line moves. The break before it has not been looked up, so its
            // line becomes -1.
            if (document && LineContains(b.cachedLine, pageString)) {
                --b.pageNumber;
                b.pageBreakLine = LineNumber(-1);
            }
            --b.cachedLineNumber;
            b.cachedLine = PreviousLine(b.cachedLine);
            if (highlighting) {
                // The carried state belongs to the line before the cached one, so it needs a look
                // one link further back; the first line starts with 0.
                const VmHandle before = PreviousLine(b.cachedLine);
                b.highlight.carriedState = VmIsNil(before) ? 0 : FlagsOf(before);
            }
        }
        while (b.cachedLineNumber < n) {
            const VmHandle next = NextLine(b.cachedLine);
            // The walk ends at the last line, and the number returned is then smaller than n.
            if (VmIsNil(next))
                break;
            if (highlighting) {
                // FIXME: the end state of lines beyond the highlighting-valid-through line is
                // recomputed here once syntax highlighting exists.
                b.highlight.carriedState = FlagsOf(b.cachedLine);
            }
            b.cachedLine = next;
            ++b.cachedLineNumber;
            if (document && LineContains(next, pageString)) {
                ++b.pageNumber;
                b.pageBreakLine = b.cachedLineNumber - 1;
            }
        }
    } else {
        // The last line, or beyond it: outside document mode and highlighting the walk
        // would end there, so jump.
        b.cachedLine = b.lastLine;
        b.cachedLineNumber = LineNumber(b.lineCount);
    }
    if (b.pageNumber <= 1) {
        b.pageNumber = 1;
        b.pageBreakLine = LineNumber(0);
    }
    return {b.cachedLine, b.cachedLineNumber};
}

void GetLine(TextString& text, LineNumber line, int window)
{
    text.Clear();
    const FoundLine found = FindLine(line, window);
    // For a number past the end FindLine gives the last line, whose text must not be returned as
    // that of the missing one; text stays empty.
    if (VmIsNil(found.handle) || found.number != line)
        return;
    (void)ReadLineRecord(found.handle, text);
    const BufferRecord& b = *Buffer(window);
    // Lines are stored with tabs unfilled, so columns are right only after expansion, which starts
    // at column 1. Expansion can lengthen the text, hence the cut after it. Buffers with fixed
    // line length are returned as stored.
    if (b.formatLine && b.fixedLineLength == 0) {
        int column = 1;
        TsExpandTabs(text, *b.formatLine, column, SettingOn(Setting::TAB_EXPAND));
        if (text.Length() > kMaxLineLength)
            text.SetLength(kMaxLineLength);
    }
}

std::string GetLineText(LineNumber line, int window)
{
    TextBuffer<kExpandedLineMaximum> text;
    GetLine(text, line, window);
    return text.Str();
}

// Turns the text into stored form, the reverse of what GetLine does, and leaves the replacing to
// PutStoredLine. Buffers with fixed line length skip this, and window 0 keeps lines of blanks as
// they are.
bool PutLine(std::string_view input, LineNumber n, int window, bool recordUndo)
{
    const BufferRecord& b = *Buffer(window);
    if (b.readOnly)
        return false;
    WorkingText text(input);
    if (b.fixedLineLength == 0) {
        if (SettingOn(Setting::TRUNCATE_SPACES) && window != 0)
            TsBlankToEmpty(text);
        if (SettingOn(Setting::TAB_EXPAND)) {
            int column = 1;
            TsCollapseTabs(text, column);
        }
    }
    return PutStoredLine(text, n, window, recordUndo);
}

// Replaces the text in the same record when the block size does not change, otherwise puts a new
// record in its place. Either way the line is flagged as changed and keeps its attribute, and the
// cached line ends up on n.
bool PutStoredLine(std::string_view input, LineNumber n, int window, bool recordUndo)
{
    WindowRecord& w = *Window(window);
    BufferRecord& b = *w.buffer;
    if (b.readOnly)
        return false;
    if (n.value <= 0)
        n = LineNumber(1);
    // Copied before anything else happens, so input may point into a record that is changed or
    // freed below.
    const WorkingText text(input);
    FoundLine found = FindLine(n, window);
    if (VmIsNil(found.handle) || found.number != n) {
        if (!InsertLines(n, 1, window, recordUndo))
            return false;
        found = FindLine(n, window);
        if (VmIsNil(found.handle) || found.number != n)
            return false;
    }
    const VmHandle old = found.handle;
    WorkingText oldText;
    const std::uint8_t oldFlags = ReadLineRecord(old, oldText);
    const bool undo = recordUndo && SettingOn(Setting::UNDO_STAT);

    const std::uint32_t size = LineBlockSize(text.Length());
    VmHandle line = old;
    // Sizes are compared after rounding: 20 and 22 characters both take 40 bytes and are swapped
    // in place, while 23 take 48 and need a new record.
    if (size == old.size) {
        auto* r = static_cast<LineRecordHeader*>(VmLockForWrite(old));
        r->length = r->capacity = text.Length();
        std::memcpy(r->Text(), text.Data(), text.Length());
        r->flags |= kLineChanged;
        VmUnlock(old);
    } else {
        const auto* r = static_cast<const LineRecordHeader*>(VmLock(old));
        const VmHandle previous = r->previous;
        const VmHandle next = r->next;
        const std::uint8_t attribute = r->attribute;
        VmUnlock(old);
        // The new record is made before the old one is unlinked, so when there is no room the
        // buffer still has its old line.
        line = NewLineRecord(text, oldFlags | kLineChanged, attribute, previous, next);
        if (VmIsNil(line))
            return false;
        JoinLines(b, previous, line);
        JoinLines(b, line, next);
        VmHandle gone = old;
        VmFree(gone);
    }
    // FindLine left the page number standing at line n, so a break gained or lost by this line is
    // applied to it directly.
    if (DocumentMode(w)) {
        const bool was = IsPageBreak(oldText);
        const bool is = IsPageBreak(text);
        if (was && !is) {
            --b.pageNumber;
            b.pageBreakLine = LineNumber(-1);
        } else if (!was && is) {
            ++b.pageNumber;
            b.pageBreakLine = n - 1;
        }
    }
    if (undo)
        RecordLine(oldText, kUndoLineReplaced, n, window, oldFlags);
    // A changed line can open or close a comment, so highlighting holds at most up to the line
    // before it.
    LowerValidThrough(b, n - 1);
    // The cache may still name the old record, which has been freed if the size changed.
    b.cachedLine = line;
    b.cachedLineNumber = n;
    MarkChanged(w, b);
    Changes().LineChanged(window, n);
    return true;
}

// Puts count empty lines before line n, or fills the buffer up to n first when it is shorter. When
// memory runs out on the way, the lines already made stay, are recorded for undo and reported to
// the observer, and the result is false.
bool InsertLines(LineNumber n, std::int32_t count, int window, bool recordUndo)
{
    WindowRecord& w = *Window(window);
    BufferRecord& b = *w.buffer;
    if (b.readOnly)
        return false;
    if (count <= 0)
        return true;
    if (n.value <= 0)
        n = LineNumber(1);
    // Lines that cannot all be made are not begun: a line number near the top of the range
    // would otherwise fill the store before the last of them.
    if (!RoomForLines(std::max<std::int64_t>(std::int64_t(n.value) - b.lineCount, 0) + count)) {
        SetErrorLevel(1002);
        return false;
    }
    const std::uint16_t documentMode = w.documentMode;
    // Keeps FindLine below from counting pages while the lines are being linked in. The old mode
    // is put back at the end, so a new way out of this function must restore it too.
    w.documentMode = 1;
    const bool undo = recordUndo && SettingOn(Setting::UNDO_STAT);
    if (undo)
        BeginUndoGroup(window);
    // Saved now because MarkChanged overwrites it; the undo record carries it.
    const std::uint8_t changedBefore = b.changed;
    Changes().LinesChangedFrom(window, LineNumber(std::min(n.value, b.lineCount)));

    std::int32_t added = 0;
    bool ok = true; // false once a line record could not be placed
    const LineNumber firstNew = n.value > b.lineCount ? LineNumber(b.lineCount + 1) : n;
    // Padding (and the first new line when the buffer is shorter) goes after the last line.
    while (ok && b.lineCount < n.value) {
        // The vacant pages are checked at the first line and then at every fiftieth. Too few gives
        // a nil handle, which is treated like a failed allocation.
        const VmHandle line = added % kProgressStep == 0 && !RoomForLines(1)
                                  ? VmHandle{}
                                  : NewLineRecord({}, kLineChanged, 0, b.lastLine, VmHandle{});
        if (VmIsNil(line)) {
            ok = false;
            break;
        }
        JoinLines(b, b.lastLine, line);
        JoinLines(b, line, VmHandle{});
        ++b.lineCount;
        ++added;
        b.cachedLine = line;
        b.cachedLineNumber = LineNumber(b.lineCount);
        LowerValidThrough(b, b.cachedLineNumber - 1);
        if (added % kProgressStep == 0)
            platform::Progress().Progress(added, count);
    }
    const bool padded = added > 0;
    std::int32_t remaining = padded ? count - 1 : count;
    LineNumber at = padded ? n + 1 : n;
    if (ok && remaining > 0) {
        // New lines go before the line now numbered `at` (or after the last line).
        const FoundLine anchor = at.value <= b.lineCount ? FindLine(at, window) : FoundLine{};
        // The anchor stays the same while each new line goes directly before it, so the lines end
        // up in order. Its previous link is read afresh each time because the line just added is
        // now there.
        for (std::int32_t i = 0; i < remaining; ++i, ++at) {
            const VmHandle previous =
                VmIsNil(anchor.handle) ? b.lastLine : PreviousLine(anchor.handle);
            const VmHandle line = added % kProgressStep == 0 && !RoomForLines(1)
                                      ? VmHandle{}
                                      : NewLineRecord({}, kLineChanged, 0, previous, anchor.handle);
            if (VmIsNil(line)) {
                ok = false;
                break;
            }
            JoinLines(b, previous, line);
            JoinLines(b, line, anchor.handle);
            ++b.lineCount;
            ++added;
            b.cachedLine = line;
            b.cachedLineNumber = at;
            LowerValidThrough(b, at - 1);
            if (added % kProgressStep == 0)
                platform::Progress().Progress(added, count);
        }
    }

    if (added > 0) {
        // The cursor moves only when it is below n: on n it stays there, on the first new line,
        // while marks and block lines at n move down with their text.
        if (w.cursorLine > n)
            w.cursorLine += added;
        // Every entry follows the text: numbered marks and record positions live in entries
        // beyond the stack's count too.
        for (auto& entry : b.markStack)
            for (MarkPosition& p : entry)
                ShiftForInsert(p.line, n, added);
        ShiftForInsert(b.block.line1, n, added);
        ShiftForInsert(b.block.line2, n, added);
        ShiftForInsert(b.block.anchorLine, n, added);
    }
    if (!ok)
        SetErrorLevel(1002);
    // One record covers all the lines, written after the loops so that it holds the number really
    // added, even when memory ran out.
    if (undo) {
        if (added > 0)
            RecordLinesInserted(firstNew, added, changedBefore, window);
        EndUndoGroup(window);
    }
    if (added > 0) {
        MarkChanged(w, b);
        Changes().LinesInserted(window, firstNew, added);
    }
    w.documentMode = documentMode;
    return ok;
}

// Deletes line n again and again, as the following line moves up to that number each time, and
// stops early when there is none left. Marks, cursor and block are adjusted once at the end, by
// the number d really deleted.
void DeleteLines(LineNumber n, std::int32_t count, int window, bool recordUndo, bool recordBlock)
{
    WindowRecord& w = *Window(window);
    BufferRecord& b = *w.buffer;
    if (count <= 0 || b.readOnly)
        return;
    if (n.value <= 0)
        n = LineNumber(1);
    const bool undo = recordUndo && SettingOn(Setting::UNDO_STAT);
    if (undo) {
        BeginUndoGroup(window);
        // The block is recorded before the deletion can move its lines or drop it.
        if (recordBlock && b.block.status != 0)
            RecordBlock(window);
    }
    const bool document = DocumentMode(w);
    WorkingText text;
    std::int32_t d = 0;
    for (; d < count; ++d) {
        // Usually no walk is needed, as the cache was left on n in the last round. When the lines
        // in memory run out but the file has more, FindLine reads on, so the deletion can go
        // beyond what was loaded.
        const FoundLine found = FindLine(n, window);
        if (VmIsNil(found.handle) || found.number != n)
            break;
        VmHandle line = found.handle;
        const auto* r = static_cast<const LineRecordHeader*>(VmLock(line));
        // Links, flags and text are copied out under the lock, because they are needed after the
        // record is unlocked and freed.
        const VmHandle previous = r->previous;
        const VmHandle next = r->next;
        const std::uint8_t flags = r->flags;
        const bool needText = undo || document;
        if (needText)
            text.Assign(std::string_view(r->Text(), r->length));
        VmUnlock(line);
        JoinLines(b, previous, next);
        if (document && IsPageBreak(text)) {
            --b.pageNumber;
            b.pageBreakLine = LineNumber(-1);
        }
        if (undo)
            RecordLine(text, kUndoLineDeleted, n, window, flags);
        VmFree(line);
        --b.lineCount;
        // The cached record has just been freed, so the cache moves to the line that now has
        // number n, or to the one before when the last line went.
        if (!VmIsNil(next)) {
            b.cachedLine = next;
            b.cachedLineNumber = n;
        } else {
            b.cachedLine = previous;
            b.cachedLineNumber = n - 1;
        }
        MarkChanged(w, b);
        LowerValidThrough(b, n - 1);
        if ((d + 1) % kProgressStep == 0)
            platform::Progress().Progress(d + 1, count);
    }
    if (d > 0) {
        // The last deleted line in old numbers. For n = 5 and d = 3 it is 7: a cursor on 6 goes to
        // 5 and one on 9 to 6.
        const LineNumber m = n + (d - 1);
        if (w.cursorLine > n)
            ShiftForDelete(w.cursorLine, m, d, n);
        for (auto& entry : b.markStack)
            for (MarkPosition& p : entry)
                if (p.line > n)
                    ShiftForDelete(p.line, m, d, n);
        BlockFields& k = b.block;
        // A block that lay wholly inside the deleted lines has nothing left to mark.
        if (k.status != 0 && k.line1 >= n && k.line2 <= m) {
            k.status = 0;
            k.marking = 0;
        } else {
            // The block shrinks to its surviving lines: its start moves to the line that followed
            // the deleted ones, its end to the one before them. Deleting 5 to 7 turns a block 6 to
            // 10 into 5 to 7, and a block 3 to 6 into 3 to 4.
            if (k.line1 > n)
                ShiftForDelete(k.line1, m, d, n);
            if (k.line2 >= n)
                ShiftForDelete(k.line2, m, d, n - 1);
            if (k.marking && k.anchorLine >= n)
                ShiftForDelete(k.anchorLine, m, d, n - 1);
        }
    }
    if (d > 0)
        Changes().LinesDeleted(window, n, d);
    Changes().LinesChangedFrom(window, n);
    if (undo)
        EndUndoGroup(window);
}

bool AtEof()
{
    const WindowRecord& w = *Windows().current;
    const BufferRecord& b = *w.buffer;
    WorkingText text;
    // Fetched before eofInMemory is tested, because fetching the line may read more of the file
    // and so change the answer.
    GetLine(text, w.cursorLine, Windows().currentNumber);
    if (!b.eofInMemory)
        return false;
    if (b.lineCount < w.cursorLine.value)
        return true;
    // The cursor has to be behind the last character: on a last line of 10 characters column 11 is
    // the end, column 10 is not.
    return b.lineCount == w.cursorLine.value && w.cursorColumn.value > text.Length();
}

void EraseLines(int window)
{
    BufferRecord& b = *Buffer(window);
    // The lines that follow one another on one page are gathered under one lock, then freed
    // (a page empties and goes only when no lock is held on it).
    std::vector<VmHandle> run;
    VmHandle line = b.firstLine;
    while (!VmIsNil(line)) {
        const auto* r = static_cast<const LineRecordHeader*>(VmLock(line));
        // The start of the page's data, from which the other records of the run are reached by
        // their offsets under the one lock.
        const char* data = reinterpret_cast<const char*>(r) - line.offset;
        run.assign(1, line);
        // Ends up as the first line on another page, or nil. It is a copy, so it outlives the
        // records freed below.
        VmHandle next = r->next;
        while (!VmIsNil(next) && next.page == line.page) {
            run.push_back(next);
            next = reinterpret_cast<const LineRecordHeader*>(data + next.offset)->next;
        }
        VmUnlock(line);
        VmFreeMany(run.data(), static_cast<int>(run.size()));
        line = next;
    }
    ForgetLines(b);
}

// Frees nothing: the records must already be gone, as after the loop in EraseLines, or nothing in
// the buffer will lead to them any more.
void ForgetLines(BufferRecord& b)
{
    VmClearHandle(b.firstLine);
    VmClearHandle(b.lastLine);
    VmClearHandle(b.cachedLine);
    b.lineCount = 0;
    b.cachedLineNumber = LineNumber(0);
}

void EraseLines()
{
    EraseLines(Windows().currentNumber);
}

void BufferEraseNoReset(int window)
{
    BufferRecord& b = *Buffer(window);
    CloseSourceFile(b);
    DiscardUndo(window);
    EraseLines(window);
}

void LineReader::Release()
{
    if (record_)
        VmUnlock(held_);
    // A null record means that no lock is held, so calling this again does nothing.
    record_ = nullptr;
}

// Moves the reader one line forward or back through the link of the record it holds, and takes the
// buffer's cache along as FindLine would. False sends Stored to FindLine.
bool LineReader::Step(LineNumber n)
{
    // FindLine walks link by link in document mode and with highlighting, keeping page numbers
    // and comment states: those walks are left to it, as are line 1 and lines not yet read.
    // Whether highlighting is on is taken when FindLine last found a line for the reader.
    if (!record_ || highlighting_ || n.value <= 1)
        return false;
    const WindowRecord& w = *window_;
    BufferRecord& b = *w.buffer;
    // The cache has to be where the reader left it. If another call has moved it since, the
    // position is looked up again.
    if (n.value > b.lineCount || DocumentMode(w) || b.cachedLine != held_ ||
        b.cachedLineNumber != number_)
        return false;
    VmHandle to;
    // The link is copied while the record is still locked, as the lock may be given up below.
    if (n == number_ + 1)
        to = record_->next;
    else if (n + 1 == number_)
        to = record_->previous;
    else
        return false;
    if (VmIsNil(to))
        return false;
    if (to.page == held_.page) {
        // The same page, locked already: its data area lies before the block held.
        const char* data = reinterpret_cast<const char*>(record_) - held_.offset;
        record_ = reinterpret_cast<const LineRecordHeader*>(data + to.offset);
    } else {
        VmUnlock(held_);
        record_ = static_cast<const LineRecordHeader*>(VmLock(to));
    }
    held_ = to;
    number_ = n;
    b.cachedLine = to;
    b.cachedLineNumber = n;
    if (b.pageNumber <= 1) {
        b.pageNumber = 1;
        b.pageBreakLine = LineNumber(0);
    }
    // If the new page could not be locked, record_ is null, no lock is held and Stored searches
    // afresh.
    return record_ != nullptr;
}

// Needs a line held, since record_ is used untested. With most = 10 and 4 more linked lines on the
// page, it moves 4 lines on and returns 4; it also stops where Step refuses.
std::int32_t LineReader::SkipOnPage(std::int32_t most)
{
    std::int32_t skipped = 0;
    while (skipped < most && !VmIsNil(record_->next) && record_->next.page == held_.page &&
           Step(number_ + 1))
        ++skipped;
    return skipped;
}

// The view covers the whole data area of the page held and lasts only as long as the reader keeps
// that page locked.
std::string_view LineReader::PageData() const
{
    return std::string_view(reinterpret_cast<const char*>(record_) - held_.offset, VmPageUsable());
}

// Tries the cheap step to a neighbouring line first and falls back to a full search. The text is
// not copied: it points into the locked page, so it must be used before the reader moves on or is
// released.
bool LineReader::Stored(LineNumber n, std::string_view& text)
{
    if (!Step(n)) {
        // The old lock goes before the search, so the reader holds at most one page at a time.
        Release();
        ++finds_;
        const FoundLine found = FindLine(n, windowNumber_);
        window_ = Window(windowNumber_);
        highlighting_ = HighlightingActive(*window_->buffer);
        if (VmIsNil(found.handle) || found.number != n)
            return false;
        record_ = static_cast<const LineRecordHeader*>(VmLock(found.handle));
        if (!record_)
            return false;
        held_ = found.handle;
        number_ = n;
    }
    text = std::string_view(record_->Text(), record_->length);
    return true;
}

namespace {
// Calls f on the record under a lock, for exactly this line. If it does not exist f is not called,
// so the readers below return 0 and the setters change nothing.
template <typename F> void WithLine(LineNumber line, int window, bool write, F&& f)
{
    const FoundLine found = FindLine(line, window);
    if (VmIsNil(found.handle) || found.number != line)
        return;
    // The cast only gives both cases one type: an f that changes the record must come with write
    // set.
    void* p = write ? VmLockForWrite(found.handle) : const_cast<void*>(VmLock(found.handle));
    f(*static_cast<LineRecordHeader*>(p));
    VmUnlock(found.handle);
}
} // namespace

std::uint8_t LineFlags(LineNumber line, int window)
{
    std::uint8_t flags = 0;
    WithLine(line, window, false, [&](LineRecordHeader& r) { flags = r.flags; });
    return flags;
}

std::uint8_t LineAttribute(LineNumber line, int window)
{
    std::uint8_t attribute = 0;
    WithLine(line, window, false, [&](LineRecordHeader& r) { attribute = r.attribute; });
    return attribute;
}

void SetLineFlags(LineNumber line, int window, std::uint8_t flags)
{
    // Replaces all the flag bits at once, so a caller changing one bit must read the others first.
    // Neither the buffer's changed mark nor the undo record is touched.
    WithLine(line, window, true, [&](LineRecordHeader& r) { r.flags = flags; });
}

void SetLineAttribute(LineNumber line, int window, std::uint8_t attribute)
{
    WithLine(line, window, true, [&](LineRecordHeader& r) { r.attribute = attribute; });
}

} // namespace kov::text
