// Tests of the line operations and the window table.
#include "engine/text/change_observer.h"
#include "engine/text/line_record.h"
#include "engine/text/line_store.h"
#include "engine/text/window_table.h"

#include "test_support.h"

namespace kov::text {
namespace {

using testing::BufferTest;
using Texts = std::vector<std::string>;
using platform::headless::ProgressEvent;

// FindLine answers a request outside the buffer with the nearest existing line instead of failing,
// so callers have to compare the returned number with the one they asked for.
TEST_F(BufferTest, FindLineClampsToTheBuffer)
{
    // The empty buffer is the one case with a nil handle. The number is still 1, so the number
    // alone does not prove that a line exists.
    FoundLine empty = FindLine(LineNumber(5), win);
    EXPECT_TRUE(VmIsNil(empty.handle));
    EXPECT_EQ(empty.number, LineNumber(1));

    Fill({"a", "b", "c"});
    const struct
    {
        int asked, found;
    } cases[] = {{0, 1}, {-4, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {1000, 3}, {2, 2}};
    for (const auto& c : cases) {
        const FoundLine f = FindLine(LineNumber(c.asked), win);
        EXPECT_EQ(f.number, LineNumber(c.found)) << c.asked;
        EXPECT_FALSE(VmIsNil(f.handle));
        // The cache holds the clamped number, not the asked one: after the request for 1000 it is
        // 3.
        EXPECT_EQ(Buf().cachedLineNumber, LineNumber(c.found));
    }
    EXPECT_EQ(GetLineText(LineNumber(4), win), "");
    EXPECT_EQ(GetLineText(LineNumber(2), win), "b");
}

TEST_F(BufferTest, PutLineBeyondTheEndPadsWithEmptyLines)
{
    Fill({"one", "two", "three"});
    ASSERT_TRUE(PutLine("ten", LineNumber(10), win, false));
    EXPECT_EQ(Lines(), (Texts{"one", "two", "three", "", "", "", "", "", "", "ten"}));
    EXPECT_EQ(Buf().lineCount, 10);
    EXPECT_EQ(Buf().changed, 1);
    for (int i = 4; i <= 10; ++i)
        EXPECT_EQ(LineFlags(LineNumber(i), win) & kLineChanged, kLineChanged);
}

// Five and six characters both fit the block of size 24, and seven need one of size 32. Only that
// last step may change the handle.
TEST_F(BufferTest, ReplacingReusesTheBlockWhenTheRoundedSizeIsTheSame)
{
    Fill({"12345"});
    const VmHandle five = FindLine(LineNumber(1), win).handle;
    EXPECT_EQ(five.size, 24);
    // The attribute is set before both replacements, so the final check shows that it survives the
    // move to a new block as well as the rewrite in place.
    SetLineAttribute(LineNumber(1), win, 7);
    ASSERT_TRUE(PutLine("123456", LineNumber(1), win, false));
    EXPECT_EQ(FindLine(LineNumber(1), win).handle, five);
    ASSERT_TRUE(PutLine("1234567", LineNumber(1), win, false));
    const VmHandle seven = FindLine(LineNumber(1), win).handle;
    EXPECT_EQ(seven.size, 32);
    EXPECT_EQ(GetLineText(LineNumber(1), win), "1234567");
    EXPECT_EQ(LineAttribute(LineNumber(1), win), 7);
}

// A line that outgrows its block moves, and both its neighbours and the buffer's list ends must
// then point to the new block. The order 1, 3, 2 covers the first line, the last line, and a
// middle line whose two neighbours have already moved.
TEST_F(BufferTest, ReplacedBlocksKeepTheListLinked)
{
    Fill({"a", "b", "c"});
    ASSERT_TRUE(PutLine(std::string(100, 'x'), LineNumber(1), win, false));
    ASSERT_TRUE(PutLine(std::string(200, 'y'), LineNumber(3), win, false));
    ASSERT_TRUE(PutLine(std::string(300, 'z'), LineNumber(2), win, false));
    EXPECT_EQ(Lines(),
              (Texts{std::string(100, 'x'), std::string(300, 'z'), std::string(200, 'y')}));
    // Walk the links backwards from the last line.
    WorkingText text;
    VmHandle h = Buf().lastLine;
    std::string backwards;
    // The previous link of the first line is nil, which ends the walk. A stale back link would
    // show up as a wrong or missing letter in the result.
    while (!VmIsNil(h)) {
        ReadLineRecord(h, text);
        backwards += text.View().substr(0, 1);
        h = PreviousLine(h);
    }
    EXPECT_EQ(backwards, "yzx");
}

// Truncation depends on the window as well as on the setting: window 0 keeps its blanks while the
// setting is still on, and an ordinary window keeps them only once it is off.
TEST_F(BufferTest, BlankLinesAreTruncatedExceptInWindowZero)
{
    const std::string blanks = "  \t  ";
    ASSERT_TRUE(PutLine(blanks, LineNumber(1), win, false));
    EXPECT_EQ(GetLineText(LineNumber(1), win), "");
    ASSERT_TRUE(PutLine(blanks, LineNumber(1), 0, false));
    EXPECT_EQ(GetLineText(LineNumber(1), 0), blanks);
    SetSetting(Setting::TRUNCATE_SPACES, 0);
    ASSERT_TRUE(PutLine(blanks, LineNumber(2), win, false));
    EXPECT_EQ(GetLineText(LineNumber(2), win), blanks);
}

TEST_F(BufferTest, TabsAreStoredBareAndExpandedToTheFormatLineStops)
{
    // Tab stops at columns 5 and 9.
    Buf().formatLine = std::string("....\x10...\x10", 9);
    const std::string filler(1, '\xFF');
    // The 0xFF fillers stand for the columns a tab skips. "ab" takes columns 1 and 2, the tab
    // column 3 and one filler column 4, so "c" lands on the stop at 5. The next tab is column 6,
    // two fillers take 7 and 8, and "d" lands on 9.
    const std::string editing = "ab\t" + filler + "c\t" + filler + filler + "d";
    ASSERT_TRUE(PutLine(editing, LineNumber(1), win, false));
    WorkingText stored;
    ReadLineRecord(FindLine(LineNumber(1), win).handle, stored);
    // PutLine drops the fillers, so the record does not depend on the tab stops. GetLineText works
    // them out again from the format line on each read.
    EXPECT_EQ(stored.View(), "ab\tc\td");
    EXPECT_EQ(GetLineText(LineNumber(1), win), editing);
    SetSetting(Setting::TAB_EXPAND, 0);
    // With TAB_EXPAND at 0 the tab and its fillers both come back as spaces: two before "c" and
    // three before "d", which keeps the same columns.
    EXPECT_EQ(GetLineText(LineNumber(1), win), "ab  c   d");
    // Without a format line tabs are left alone.
    Buf().formatLine.reset();
    EXPECT_EQ(GetLineText(LineNumber(1), win), "ab\tc\td");
}

// Positions at or after the insertion line move down by the number of new lines, and positions
// before it stay. With two lines inserted at 3, the cursor goes from 4 to 6 and the mark on 5 to
// 7, while the mark on 2 is untouched.
TEST_F(BufferTest, InsertLinesMovesCursorMarksAndBlock)
{
    Fill({"1", "2", "3", "4", "5"});
    Win().cursorLine = LineNumber(4);
    Buf().markStackCount = 1;
    Buf().markStack[0][0].line = LineNumber(5);
    Buf().markStack[0][1].line = LineNumber(2);
    Buf().markStack[6][1].line = LineNumber(4);
    Buf().block = BlockFields{1, LineNumber(3), LineNumber(4), 1, 1, LineNumber(3), 1, 0};
    ASSERT_TRUE(InsertLines(LineNumber(3), 2, win, false));
    EXPECT_EQ(Lines(), (Texts{"1", "2", "", "", "3", "4", "5"}));
    EXPECT_EQ(Win().cursorLine, LineNumber(6));
    EXPECT_EQ(Buf().markStack[0][0].line, LineNumber(7));
    EXPECT_EQ(Buf().markStack[0][1].line, LineNumber(2));
    // Numbered marks beyond the stack's count follow the text as well.
    EXPECT_EQ(Buf().markStack[6][1].line, LineNumber(6));
    EXPECT_EQ(Buf().block.line1, LineNumber(5));
    EXPECT_EQ(Buf().block.line2, LineNumber(6));
    EXPECT_EQ(Buf().block.anchorLine, LineNumber(5));
    // Inserting past the end pads first; the new lines start at the asked number.
    ASSERT_TRUE(InsertLines(LineNumber(10), 2, win, false));
    EXPECT_EQ(Buf().lineCount, 11);
    ASSERT_TRUE(InsertLines(LineNumber(1), 1, win, false));
    EXPECT_EQ(Lines().front(), "");
    EXPECT_EQ(Lines()[1], "1");
}

// Positions below the deleted range move up by the number of lines removed, and a position inside
// it goes to the first deleted line. Deleting 4 to 6 takes a cursor on 8 to 5; deleting 3 and 4
// takes a cursor on 4 to 3.
TEST_F(BufferTest, DeleteLinesAdjustsCursorMarksAndBlock)
{
    struct Case
    {
        int first, count;
        int cursorBefore, cursorAfter;
        int block1, block2;         // block before
        // When the expected status is 0 the two line numbers after it are not compared, so their
        // values in that row have no effect.
        int status, after1, after2; // block after
    };
    const Case cases[] = {
        // The whole block is deleted: it is switched off.
        {4, 3, 8, 5, 4, 6, 0, 4, 6},
        // Lines above the block: it moves up.
        {1, 2, 8, 6, 4, 6, 1, 2, 4},
        // The block's first lines are deleted: it starts at the deletion.
        {3, 2, 4, 3, 4, 6, 1, 3, 4},
        // Lines below: nothing moves.
        {8, 2, 3, 3, 4, 6, 1, 4, 6},
        // Past the end: nothing happens.
        {20, 2, 3, 3, 4, 6, 1, 4, 6},
    };
    for (const Case& c : cases) {
        // Each case needs exactly ten lines, so what the previous case left is removed first. On
        // the first pass the buffer is empty and the count is 0.
        DeleteLines(LineNumber(1), Buf().lineCount, win, false, false);
        Fill({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
        Win().cursorLine = LineNumber(c.cursorBefore);
        Buf().markStackCount = 0;
        Buf().markStack[9][1].line = LineNumber(c.cursorBefore);
        Buf().block = BlockFields{
            1, LineNumber(c.block1), LineNumber(c.block2), 1, 1, LineNumber(c.block1), 1, 1};
        DeleteLines(LineNumber(c.first), c.count, win, false, false);
        // The count is cut to the lines that exist from the first one on. For first 20 the second
        // term is 10 - 20 + 1 = -9, which the outer max turns into 0.
        const int removed = std::max(0, std::min(c.count, 10 - c.first + 1));
        EXPECT_EQ(Buf().lineCount, 10 - removed) << c.first;
        EXPECT_EQ(Win().cursorLine, LineNumber(c.cursorAfter)) << c.first;
        // A numbered mark moves as the cursor does, whatever the stack's count.
        EXPECT_EQ(Buf().markStack[9][1].line, LineNumber(c.cursorAfter)) << c.first;
        EXPECT_EQ(Buf().block.status, c.status) << c.first;
        if (c.status) {
            EXPECT_EQ(Buf().block.line1, LineNumber(c.after1)) << c.first;
            EXPECT_EQ(Buf().block.line2, LineNumber(c.after2)) << c.first;
        }
    }
    // The remaining lines are the right ones.
    DeleteLines(LineNumber(1), Buf().lineCount, win, false, false);
    Fill({"1", "2", "3", "4", "5"});
    DeleteLines(LineNumber(2), 2, win, false, false);
    EXPECT_EQ(Lines(), (Texts{"1", "4", "5"}));
    // The last line goes first and then the first one, so each end of the list is moved once
    // before the only remaining line is deleted.
    DeleteLines(LineNumber(3), 1, win, false, false);
    DeleteLines(LineNumber(1), 1, win, false, false);
    EXPECT_EQ(Lines(), (Texts{"4"}));
    EXPECT_EQ(GetLineText(LineNumber(1), win), "4");
    DeleteLines(LineNumber(1), 1, win, false, false);
    // Deleting the only line must clear both ends of the list, or a later lookup would start from
    // a freed block.
    EXPECT_TRUE(VmIsNil(Buf().firstLine));
    EXPECT_TRUE(VmIsNil(Buf().lastLine));
}

TEST_F(BufferTest, ReadOnlyBuffersDoNotChange)
{
    Fill({"a"});
    Buf().readOnly = 1;
    EXPECT_FALSE(PutLine("b", LineNumber(1), win, false));
    EXPECT_FALSE(InsertLines(LineNumber(1), 1, win, false));
    // The result of DeleteLines is not looked at here, so the unchanged text below is what shows
    // that it did nothing.
    DeleteLines(LineNumber(1), 1, win, false, false);
    EXPECT_EQ(Lines(), (Texts{"a"}));
}

TEST_F(BufferTest, DocumentModeCountsPages)
{
    Fill({"a", "\f", "b", "c", "\fnext", "d"});
    Win().documentMode = 2;
    FindLine(LineNumber(1), win);
    FindLine(LineNumber(4), win);
    EXPECT_EQ(Buf().pageNumber, 2);
    EXPECT_EQ(Buf().pageBreakLine, LineNumber(1));
    FindLine(LineNumber(6), win);
    EXPECT_EQ(Buf().pageNumber, 3);
    EXPECT_EQ(Buf().pageBreakLine, LineNumber(4));
    FindLine(LineNumber(3), win);
    EXPECT_EQ(Buf().pageNumber, 2);
    EXPECT_EQ(Buf().pageBreakLine, LineNumber(-1));
}

TEST_F(BufferTest, TheObserverHearsOfChangedLines)
{
    // The recorder ignores the window argument and keeps the calls in order, so a missing, extra
    // or swapped notification makes the comparison fail.
    struct Recorder final : ChangeObserver
    {
        void LineChanged(int, LineNumber line) override { heard.push_back("line " + Text(line)); }
        void LinesChangedFrom(int, LineNumber line) override
        {
            heard.push_back("from " + Text(line));
        }
        static std::string Text(LineNumber n) { return std::to_string(n.value); }
        std::vector<std::string> heard;
    } recorder;
    Fill({"a", "b"});
    // The observer is set after Fill, so the initial lines are not recorded. A replaced line is
    // reported alone, while a deletion reports everything from its first line on, because all
    // later lines change number.
    ObserveChanges(&recorder);
    ASSERT_TRUE(PutLine("x", LineNumber(2), win, false));
    DeleteLines(LineNumber(1), 1, win, false, false);
    // The recorder is a local object, so it is detached before the test ends, and also before the
    // insertion below could add to its list.
    ObserveChanges(nullptr);
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"line 2", "from 1"}));
    // Long insertions report progress every 50 lines.
    const int before = platform.progress.Count(ProgressEvent::Kind::Progress);
    // 120 lines give two reports, and the remaining 20 give none. The count is compared with its
    // earlier value because previous operations may have reported too.
    ASSERT_TRUE(InsertLines(LineNumber(1), 120, win, false));
    EXPECT_EQ(platform.progress.Count(ProgressEvent::Kind::Progress) - before, 2);
}

TEST_F(BufferTest, AtEofLooksAtTheCursor)
{
    Fill({"abc", "de"});
    Win().cursorLine = LineNumber(2);
    // "de" has two characters, so column 2 is still on the "e" and column 3 is the first position
    // behind the text.
    Win().cursorColumn = Column(2);
    EXPECT_FALSE(AtEof());
    Win().cursorColumn = Column(3);
    EXPECT_TRUE(AtEof());
    Win().cursorLine = LineNumber(3);
    Win().cursorColumn = Column(1);
    EXPECT_TRUE(AtEof());
    // The cursor is still past the last line, but with this flag at 0 the end of the buffer does
    // not count as the end of the file.
    Buf().eofInMemory = 0;
    EXPECT_FALSE(AtEof());
    Buf().eofInMemory = 1;
}

TEST_F(BufferTest, ManyLinesThroughTheSwapFile)
{
    for (int i = 1; i <= 20000; ++i)
        ASSERT_TRUE(PutLine("line " + std::to_string(i), LineNumber(i), win, false));
    // The reads below prove something only if pages really left memory, so the test first makes
    // sure that the swap file was written.
    EXPECT_GT(VmStats().swapWrites, 0u);
    // Steps of 997 from 20000 down to 60 make 21 widely spaced lookups.
    for (int i = 20000; i >= 1; i -= 997)
        ASSERT_EQ(GetLineText(LineNumber(i), win), "line " + std::to_string(i));
    // Jumps whose nearest start is the first line, the last line or the cached line, either way.
    for (int i : {2, 19998, 3, 10000, 19000, 500, 15000, 14999, 1, 19999, 20000, 7})
        ASSERT_EQ(GetLineText(LineNumber(i), win), "line " + std::to_string(i));
    EraseLines();
    EXPECT_EQ(Buf().lineCount, 0);
    // Pages are numbered from 1. State 0 on each page ever used shows that erasing gave back all
    // the blocks.
    for (int page = 1; page <= VmStats().pageHighWater; ++page)
        EXPECT_EQ(VmPageState(page), 0) << page;
}

TEST_F(BufferTest, TheLineReaderWalksBothWaysAcrossSwappedPagesAndFollowsEdits)
{
    // Lines replaced out of order land on other pages than their neighbours.
    constexpr int kLines = 20000;
    for (int i = 1; i <= kLines; ++i)
        ASSERT_TRUE(PutLine("line " + std::to_string(i), LineNumber(i), win, false));
    // Every seventh line from 3 on gets a text too long for its old block, so a walk in line order
    // has to change pages back and forth.
    for (int i = 3; i <= kLines; i += 7)
        ASSERT_TRUE(PutLine("longer line number " + std::to_string(i), LineNumber(i), win, false));
    const Texts expected = Lines();
    EXPECT_GT(VmStats().swapWrites, 0u);
    {
        // The inner scope destroys the reader before EraseLines runs, so a lock it still holds is
        // given back by then.
        LineReader reader(win);
        std::string_view text;
        for (int i = 1; i <= kLines; ++i) {
            ASSERT_TRUE(reader.Stored(LineNumber(i), text)) << i;
            ASSERT_EQ(text, expected[static_cast<std::size_t>(i - 1)]) << i;
            // Reading through the reader moves the buffer's cached position too, so the two agree
            // after each step.
            ASSERT_EQ(Buf().cachedLineNumber, LineNumber(i));
        }
        // The reader does not clamp as FindLine does: a line past the end is reported as false.
        EXPECT_FALSE(reader.Stored(LineNumber(kLines + 1), text));
        for (int i = kLines; i >= 1; --i) {
            ASSERT_TRUE(reader.Stored(LineNumber(i), text)) << i;
            ASSERT_EQ(text, expected[static_cast<std::size_t>(i - 1)]) << i;
        }
        // An edit between two reads moves the buffer's cached position: the reader finds the
        // line afresh.
        ASSERT_TRUE(reader.Stored(LineNumber(100), text));
        // The reader gives up its lock before the edits replace blocks. It can still be used
        // afterwards.
        reader.Release();
        ASSERT_TRUE(PutLine("changed", LineNumber(101), win, false));
        ASSERT_TRUE(PutLine("changed too", LineNumber(4000), win, false));
        ASSERT_TRUE(reader.Stored(LineNumber(101), text));
        EXPECT_EQ(text, "changed");
        ASSERT_TRUE(reader.Stored(LineNumber(4000), text));
        EXPECT_EQ(text, "changed too");
    }
    // Every lock was given back: the lines can all be freed.
    EraseLines();
    for (int page = 1; page <= VmStats().pageHighWater; ++page)
        EXPECT_EQ(VmPageState(page), 0) << page;
}

// The fixture adds nothing to BufferTest; it only gives the window table tests a suite name of
// their own.
class WindowTableTest : public BufferTest
{};

TEST_F(WindowTableTest, TheHundredAndTwentyNinthWindowFails)
{
    // Window 1 exists from the start, so the loop counts from 2 to fill the table.
    for (int i = 2; i <= kMaxWindows; ++i)
        ASSERT_TRUE(NewWindow()) << i;
    EXPECT_EQ(Windows().count, kMaxWindows);
    // A window in the middle is selected so that the checks below would notice a failed NewWindow
    // that still changed the current window.
    SelectWindow(7);
    const std::uint16_t id = Windows().current->windowId;
    SetErrorLevel(0);
    EXPECT_FALSE(NewWindow());
    EXPECT_EQ(ErrorLevel(), 1001);
    EXPECT_EQ(Windows().currentNumber, 7);
    EXPECT_EQ(Windows().current->windowId, id);
    EXPECT_EQ(Windows().count, kMaxWindows);
}

TEST_F(WindowTableTest, NewWindowsGetFreshIdsAndAnEmptyBuffer)
{
    // This reference is used again after NewWindow, so adding a window must not move the existing
    // records.
    const WindowRecord& first = *Window(1);
    ASSERT_TRUE(NewWindow());
    const WindowRecord& second = *Window(2);
    EXPECT_EQ(Windows().currentNumber, 2);
    EXPECT_NE(first.windowId, second.windowId);
    EXPECT_NE(first.buffer->bufferId, second.buffer->bufferId);
    EXPECT_EQ(second.buffer->fileName, kNoFileName);
    // The default line terminator is carriage return followed by line feed.
    EXPECT_EQ(second.buffer->terminator[0], 13);
    EXPECT_EQ(second.buffer->terminator[1], 10);
    EXPECT_EQ(second.rightMargin, 2048);
    EXPECT_EQ(second.indentLevel, 1);
    EXPECT_EQ(second.buffer->eofInMemory, 1);
    EXPECT_EQ(Window(0)->buffer->fileName, kScratchBufferName);
}

TEST_F(WindowTableTest, LinkedWindowsShareTheirBuffer)
{
    Fill({"shared"});
    ASSERT_TRUE(NewWindow());
    ASSERT_TRUE(PutLine("own", LineNumber(1), 2, false));
    SetErrorLevel(0);
    // Window 2 is the current one, so this would link it to itself. Window 0 is refused as a
    // partner as well.
    EXPECT_FALSE(LinkWindow(2));
    EXPECT_EQ(ErrorLevel(), 1100);
    EXPECT_FALSE(LinkWindow(0));
    const std::uint16_t id = Windows().current->windowId;
    ASSERT_TRUE(LinkWindow(1));
    EXPECT_EQ(Windows().current->buffer, Window(1)->buffer);
    // Linking replaces only the buffer: the window keeps its id and number, and its metrics are
    // marked as changed.
    EXPECT_EQ(Windows().current->windowId, id);
    EXPECT_EQ(Windows().current->number, 2);
    EXPECT_EQ(Windows().current->metricsChanged, 1);
    // The link count is the number of windows beyond the first, so two windows on one buffer give
    // 1 and an unshared buffer has 0.
    EXPECT_EQ(Window(1)->buffer->linkCount, 1);
    ASSERT_TRUE(PutLine("changed", LineNumber(1), 2, false));
    EXPECT_EQ(GetLineText(LineNumber(1), 1), "changed");

    // Unlinking gives the current window a new, empty buffer and does not copy the text, which
    // stays with window 1.
    UnlinkWindow();
    EXPECT_NE(Windows().current->buffer, Window(1)->buffer);
    EXPECT_EQ(Window(1)->buffer->linkCount, 0);
    EXPECT_EQ(Windows().currentBuffer->lineCount, 0);
    EXPECT_EQ(GetLineText(LineNumber(1), 1), "changed");
}

TEST_F(WindowTableTest, DeletingAWindowRenumbersTheOthers)
{
    ASSERT_TRUE(NewWindow());
    ASSERT_TRUE(PutLine("two", LineNumber(1), 2, false));
    ASSERT_TRUE(NewWindow());
    ASSERT_TRUE(PutLine("three", LineNumber(1), 3, false));
    // Deleting the middle one of three windows moves window 3 into its place, so the current
    // number stays 2 but now means the window with "three".
    SelectWindow(2);
    DeleteWindow();
    EXPECT_EQ(Windows().count, 2);
    EXPECT_EQ(Windows().currentNumber, 2);
    EXPECT_EQ(Window(2)->number, 2);
    EXPECT_EQ(GetLineText(LineNumber(1), 2), "three");
    // Deleting the last window wraps to window 1.
    DeleteWindow();
    EXPECT_EQ(Windows().currentNumber, 1);
    // Deleting a window that shares its buffer leaves the buffer to the other one.
    Fill({"kept"});
    ASSERT_TRUE(NewWindow());
    ASSERT_TRUE(LinkWindow(1));
    DeleteWindow();
    EXPECT_EQ(Windows().count, 1);
    EXPECT_EQ(GetLineText(LineNumber(1), 1), "kept");
    EXPECT_EQ(Window(1)->buffer->linkCount, 0);
    // Window 0 is never removed.
    SelectWindow(0);
    // Number 0 wraps to the last window, here 1, so SelectWindow cannot reach window 0. The three
    // fields below are therefore set by hand, and they have to agree with each other.
    EXPECT_EQ(Windows().currentNumber, 1);
    Windows().currentNumber = 0;
    Windows().current = Window(0);
    Windows().currentBuffer = Window(0)->buffer;
    ASSERT_TRUE(PutLine("scratch", LineNumber(1), 0, false));
    const std::uint16_t id = Window(0)->buffer->bufferId;
    DeleteWindow();
    EXPECT_NE(Window(0), nullptr);
    // Deleting window 0 swaps in a fresh buffer instead: the window remains, but the buffer id is
    // new and the text is gone.
    EXPECT_NE(Window(0)->buffer->bufferId, id);
    EXPECT_EQ(Window(0)->buffer->lineCount, 0);
}

TEST_F(WindowTableTest, SelectWindowWraps)
{
    ASSERT_TRUE(NewWindow());
    ASSERT_TRUE(NewWindow());
    const struct
    {
        // Numbers out of range are not taken modulo the count. With three windows anything above 3
        // goes to 1 and anything below 1 goes to 3, so -5 selects 3, where a modulo would give 1.
        int asked, selected;
    } cases[] = {{1, 1}, {3, 3}, {4, 1}, {0, 3}, {-5, 3}, {2, 2}};
    for (const auto& c : cases) {
        SelectWindow(c.asked);
        EXPECT_EQ(Windows().currentNumber, c.selected) << c.asked;
        EXPECT_EQ(Windows().currentBuffer, Window(c.selected)->buffer);
    }
}

} // namespace
} // namespace kov::text
