// Painting rows: base slots, the end-of-file row, tabs, blocks, found text, runs, markers, the
// margin line, the focus rectangle, and what happens with bad sizes and offsets.
#include "display_fixture.h"

#include "engine/display/painter.h"
#include "engine/display/scroll_bars.h"
#include "engine/display/update_cycle.h"

namespace kov::display::testing {
namespace {

using text::LineNumber;

// Each test starts with one current window of 40 x 10 cells. The slots have distinct colours
// because RowSlots finds a slot by comparing a run's colours with the slot table; two enabled
// slots with equal colours would be read as the lower one.
class PainterTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        DistinctColours();
        window = OpenWindow(40, 10);
    }
    // Empties the recording first, so the checks see the calls of this paint alone. It does not
    // reset what the painter remembers about the screen, which the leading-blanks test relies on.
    // Line and row are independent: the caller pairs them.
    void Paint(int line, int row)
    {
        View(window).Clear();
        PaintLine(window, nullptr, LineNumber(line), ScreenRow(row));
    }
    // Flags of 0 switch a slot on and -1 switches it off. DistinctColours sets colours but leaves
    // the flags alone, so a test turns on the optional slots it needs.
    void EnableSlot(int slot, std::int16_t flags = 0)
    {
        GlobalColours()[std::size_t(slot)].flags = flags;
    }
    int window = 0;
};

TEST_F(PainterTest, EofRowShowsMarkerInSlot5OrStaysBlankWhenDisabled)
{
    Fill(window, {"alpha", "beta"});
    W(window).cursorLine = LineNumber(1);
    Paint(3, 3);
    EXPECT_EQ(RowText(window, 3), ">> EOF <<");
    EXPECT_EQ(RowSlots(window, 3), "555555555");

    EnableSlot(kSlotEof, -1);
    Paint(3, 3);
    EXPECT_TRUE(TextsOnRow(window, 3).empty());
    // The row is still cleared, in the normal background.
    const auto fills = View(window).surface.Calls(DrawCall::Kind::Fill);
    ASSERT_FALSE(fills.empty());
    // The gutter has its own fill, which comes first in a paint (the next test reads it with
    // front()), so the last fill is the one checked for the row.
    EXPECT_EQ(fills.back().background, SlotOf(W(window), kSlotNormal).background);
    // Beyond the EOF row nothing is drawn as text either.
    Paint(4, 4);
    EXPECT_TRUE(TextsOnRow(window, 4).empty());
}

TEST_F(PainterTest, BaseSlotsFollowLineStateInOrder)
{
    Fill(window, {"plain", "changed", "x\fy", "cursor", "attr"});
    // Flags must be set after Fill, which resets the flags of each line it stores to 0.
    text::SetLineFlags(LineNumber(2), window, text::kLineChanged);
    text::SetLineAttribute(LineNumber(5), window, MakeAttribute(20, 0));
    W(window).cursorLine = LineNumber(4);
    W(window).cursorRow = 4;
    EnableSlot(kSlotChanged);
    EnableSlot(kSlotChangedGutter);
    EnableSlot(kSlotPageBreak);
    EnableSlot(kSlotCursorLine);
    EnableSlot(20);

    struct Case
    {
        int line;
        std::string slots;
        int gutterSlot;
    };
    // Each line has one reason for its slot: none, changed, a form feed, the cursor, its own
    // attribute. Letters continue after 9, so slot 20 reads as 'k' (a is 10). The changed line and
    // the line with an attribute also colour the gutter, with slots 18 and 20; the page break and
    // the cursor line leave it at 0.
    const Case cases[] = {
        {1, "00000", 0}, {2, "4444444", 18}, {3, "333", 0}, {4, "666666", 0}, {5, "kkkk", 20},
    };
    for (const Case& c : cases) {
        Paint(c.line, c.line);
        EXPECT_EQ(RowSlots(window, c.line), c.slots) << "line " << c.line;
        const DrawCall gutter = View(window).surface.Calls(DrawCall::Kind::Fill).front();
        EXPECT_EQ(gutter.rect, (platform::PixelRect{0, (c.line - 1) * 16, 12, c.line * 16}));
        EXPECT_EQ(gutter.background, SlotOf(W(window), c.gutterSlot).background)
            << "line " << c.line;
    }
    EXPECT_EQ(W(window).lastPaintedLine, LineNumber(4));
    EXPECT_EQ(W(window).lastPaintedRow, 4);

    // In document mode a page-break line is not shown specially.
    W(window).documentMode = 2;
    // The page-break slot is still enabled here, so the mode alone sends the line back to slot 0.
    Paint(3, 3);
    EXPECT_EQ(RowSlots(window, 3), "000");
}

TEST_F(PainterTest, StreamBlockMarksMiddleLinesWholeAndCursorLineUsesSlot7)
{
    Fill(window, {"", "", "abcdefgh", "middle line", "xyz"});
    text::BufferRecord& b = *W(window).buffer;
    b.block.status = 3;
    b.block.line1 = LineNumber(3);
    b.block.column1 = 5;
    b.block.line2 = LineNumber(5);
    b.block.column2 = 2;
    W(window).cursorLine = LineNumber(1);
    W(window).cursorRow = 1;
    Paint(3, 3);
    EXPECT_EQ(RowSlots(window, 3), "00001111");
    Paint(4, 4);
    EXPECT_EQ(RowSlots(window, 4), "11111111111");
    Paint(5, 5);
    EXPECT_EQ(RowSlots(window, 5), "110");

    // A columnar block with its last column before its first marks nothing.
    b.block.status = 2;
    b.block.column1 = 6;
    b.block.column2 = 3;
    Paint(4, 4);
    EXPECT_EQ(RowSlots(window, 4), "00000000000");

    // On the cursor line the block uses slot 7 when it is enabled.
    b.block.column1 = 2;
    b.block.column2 = 3;
    W(window).cursorLine = LineNumber(4);
    W(window).cursorRow = 4;
    EnableSlot(kSlotCursorBlock);
    Paint(4, 4);
    // Columns 2 and 3 take slot 7. The rest stays in slot 0 although the cursor is here, because
    // the cursor-line slot was not enabled in this test.
    EXPECT_EQ(RowSlots(window, 4), "07700000000");
}

TEST_F(PainterTest, FoundTextSpansLinesInSlot2OnlyInItsBuffer)
{
    Fill(window, {"one two", "three", "four five"});
    text::Editing().found = {W(window).buffer->bufferId, 1, 5, 3, 4};
    Paint(1, 1);
    EXPECT_EQ(RowSlots(window, 1), "0000222");
    Paint(2, 2);
    EXPECT_EQ(RowSlots(window, 2), "22222");
    Paint(3, 3);
    EXPECT_EQ(RowSlots(window, 3), "222200000");
    // The positions still fit the text, so the differing buffer number is the only reason the
    // colour goes away.
    text::Editing().found.bufferId = W(window).buffer->bufferId + 1;
    Paint(2, 2);
    EXPECT_EQ(RowSlots(window, 2), "00000");
}

TEST_F(PainterTest, TabsShowAsSpacesUnlessDisplayTabsIsOn)
{
    text::WindowRecord& w = W(window);
    // Tab stops are the char(16) entries, at columns 9 and 17. The tab after "a" starts in column
    // 2 and so fills the seven cells up to column 8, with "b" in column 9.
    w.buffer->formatLine = std::string(8, ' ') + char(16) + std::string(7, ' ') + char(16);
    Fill(window, {"a\tb"});
    Paint(1, 1);
    EXPECT_EQ(RowText(window, 1), "a       b");
    SetSetting(SettingId::DISPLAY_TABS, 1);
    Paint(1, 1);
    // The seven cells are kept: one holds the tab itself and six hold the filler character, so the
    // columns after it do not shift.
    EXPECT_EQ(RowText(window, 1), std::string("a\t") + std::string(6, char(255)) + "b");
}

TEST_F(PainterTest, RunsMergeBlanksAcrossStylesAndBoldIsDrawnTwiceWithoutBoldFont)
{
    // Keywords only turn bold: the blanks next to them share their slot and join their runs.
    Fill(window, {"ab cd  ef"});
    HighlightDefinition d;
    // The list is in capitals because a definition that is not case sensitive compares upper-cased
    // text.
    d.keywords[0] = " AB CD ";
    // Only the style is applied, so keywords keep the slot of the text around them. That lets a
    // blank, which looks the same in either style, join the bold run before it: "ab cd  " is one
    // run of seven cells.
    d.keywordColour = kApplyStyle | (1 << 5);
    DefineHighlighting("T", d);
    W(window).buffer->highlight.keywords = "T";
    Paint(1, 1);
    const auto runs = TextsOnRow(window, 1);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "ab cd  ");
    EXPECT_EQ(runs[0].style, platform::FontStyle::Bold);
    EXPECT_EQ(runs[1].text, "ef");
    EXPECT_EQ(runs[1].style, platform::FontStyle::Normal);

    View(window).surface.hasBoldFont = false;
    Paint(1, 1);
    const auto twice = TextsOnRow(window, 1);
    ASSERT_EQ(twice.size(), 3u);
    EXPECT_EQ(twice[0].style, platform::FontStyle::Normal);
    EXPECT_FALSE(twice[0].transparent);
    // Bold is imitated by a second pass one pixel to the right. It has to be transparent, since an
    // opaque one would wipe out the first. LayOut skips transparent runs, so RowText does not see
    // the text twice.
    EXPECT_EQ(twice[1].x, twice[0].x + 1);
    EXPECT_TRUE(twice[1].transparent);
    EXPECT_EQ(twice[1].text, "ab cd  ");
}

TEST_F(PainterTest, UnchangedLeadingBlanksAreSkippedOnlyWhenTheSameRowIsRepainted)
{
    Fill(window, {"      indented", "      other"});
    Paint(1, 1);
    ASSERT_EQ(TextsOnRow(window, 1).size(), 1u);
    EXPECT_EQ(TextsOnRow(window, 1)[0].text, "      indented");
    // Same line and row as before, so the six blanks already on screen are left out and the text
    // starts 6 * 8 = 48 pixels into the text area.
    Paint(1, 1);
    ASSERT_EQ(TextsOnRow(window, 1).size(), 1u);
    EXPECT_EQ(TextsOnRow(window, 1)[0].text, "indented");
    EXPECT_EQ(TextsOnRow(window, 1)[0].x, kGutterPixels + 6 * kCellWidth);
    // Another row, or the same row after a full repaint, is drawn whole.
    Paint(2, 2);
    EXPECT_EQ(TextsOnRow(window, 2)[0].text, "      other");
    View(window).Clear();
    // Painting through PaintRows drops the memory of what the row showed, so the blanks are drawn
    // again.
    PaintRows(window, nullptr, 1, 1, false);
    EXPECT_EQ(TextsOnRow(window, 1)[0].text, "      indented");
}

TEST_F(PainterTest, MarkersPickTheNumberedMarkOrMarker11ForTwoHits)
{
    Fill(window, {"a", "b", "c", "d"});
    SetSetting(SettingId::SHOW_MARKERS, 1);
    text::BufferRecord& b = *W(window).buffer;
    // The first index is the entry, counted from 0; the second picks the stack position (0) or the
    // numbered mark (1). Index 2 is therefore mark 3.
    b.markStack[2][1].line = LineNumber(1); // numbered mark 3
    b.markStack[0][0].line = LineNumber(2); // stack position of entry 1
    b.markStackCount = 1;
    b.markStack[4][1].line = LineNumber(3); // numbered mark 5 and a stack position below it
    b.markStack[0][0].line = LineNumber(3);
    b.markStack[1][1].line = LineNumber(4); // numbered marks 2 and 7
    b.markStack[6][1].line = LineNumber(4);
    b.markStack[5][0].line = LineNumber(4); // stack entry 6 is beyond MARK_STACK_COUNT

    const struct
    {
        int line;
        int marker;
    } cases[] = {{1, 3}, {3, 11}, {4, 2}};
    for (const auto& c : cases) {
        Paint(c.line, c.line);
        const auto markers = View(window).surface.Calls(DrawCall::Kind::Marker);
        ASSERT_EQ(markers.size(), 1u) << "line " << c.line;
        EXPECT_EQ(markers[0].marker, c.marker) << "line " << c.line;
        EXPECT_EQ(markers[0].x, 1);
        EXPECT_EQ(markers[0].y, (c.line - 1) * 16 + 8);
    }
    b.markStack[0][0].line = LineNumber(2);
    Paint(2, 2);
    ASSERT_EQ(View(window).surface.Calls(DrawCall::Kind::Marker).size(), 1u);
    // A stack position without a numbered mark shows marker 0.
    EXPECT_EQ(View(window).surface.Calls(DrawCall::Kind::Marker)[0].marker, 0);
    SetSetting(SettingId::SHOW_MARKERS, 0);
    Paint(1, 1);
    EXPECT_TRUE(View(window).surface.Calls(DrawCall::Kind::Marker).empty());
}

TEST_F(PainterTest, MarginLineAndFocusRectangle)
{
    Fill(window, {"text"});
    W(window).rightMargin = 10;
    EnableSlot(kSlotRightMargin, -1);
    Paint(1, 1);
    EXPECT_TRUE(View(window).surface.Calls(DrawCall::Kind::DottedLine).empty());
    EnableSlot(kSlotRightMargin);
    Paint(1, 1);
    auto lines = View(window).surface.Calls(DrawCall::Kind::DottedLine);
    ASSERT_EQ(lines.size(), 1u);
    // The line stands at the right edge of column 10, 80 pixels into the text area.
    EXPECT_EQ(lines[0].rect.left, kGutterPixels + 10 * kCellWidth);
    EXPECT_EQ(lines[0].foreground, SlotOf(W(window), kSlotRightMargin).foreground);
    // A margin scrolled out of view is not drawn.
    W(window).leftOffset = 10;
    Paint(1, 1);
    EXPECT_TRUE(View(window).surface.Calls(DrawCall::Kind::DottedLine).empty());
    W(window).leftOffset = 0;

    SetSetting(SettingId::CL_FOCUS_RECT, 1);
    W(window).cursorLine = LineNumber(1);
    Paint(1, 1);
    const auto focus = View(window).surface.Calls(DrawCall::Kind::Focus);
    ASSERT_EQ(focus.size(), 1u);
    // The rectangle covers the whole client width, gutter included, and one row's height.
    EXPECT_EQ(focus[0].rect, (platform::PixelRect{0, 0, W(window).clientWidth, 16}));
    Paint(2, 2);
    EXPECT_TRUE(View(window).surface.Calls(DrawCall::Kind::Focus).empty());
}

TEST_F(PainterTest, DeferredPaintingOnlyMarksTheRowDirty)
{
    Fill(window, {"a", "b", "c"});
    UpdateAllViews(UpdateKind::Full); // the new window's first full paint
    SetSetting(SettingId::REFRESH, 0);
    View(window).Clear();
    // With REFRESH at 0 the request is not lost: the row is marked, and the update after REFRESH
    // returns to 1 paints it and clears the mark.
    PaintLine(window, nullptr, LineNumber(2), ScreenRow(2));
    EXPECT_TRUE(View(window).surface.calls.empty());
    EXPECT_TRUE(RowIsDirty(W(window), ScreenRow(2)));
    SetSetting(SettingId::REFRESH, 1);
    UpdateAllViews(UpdateKind::Full);
    EXPECT_EQ(RowText(window, 2), "b");
    EXPECT_FALSE(RowIsDirty(W(window), ScreenRow(2)));
    // Both counts must return to 0, or the update would leave the caret hidden or a surface not
    // given back.
    EXPECT_EQ(View(window).caretHidden, 0);
    EXPECT_EQ(View(window).surfacesOut, 0);
}

TEST_F(PainterTest, MissingSurfaceWarnsAndDrawsNothing)
{
    Fill(window, {"a"});
    View(window).surfaceFails = true;
    Paint(1, 1);
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].title, "WARNING");
    EXPECT_EQ(messages.records[0].text, "GetDC 2 = 0");
}

TEST_F(PainterTest, LongLinesAndOffsetsNear2048StayInsideTheWindow)
{
    // A highlighted line of 2048 characters: keywords, an open string and a comment to the end.
    std::string longLine;
    while (longLine.size() < 2000)
        longLine += "int x1 ";
    longLine.resize(2000, ' ');
    longLine += "\"open /* x";
    longLine.resize(2048, 'x');
    Fill(window, {longLine, "short"});
    HighlightDefinition d;
    d.keywords[0] = " INT ";
    d.triggers = "\"/";
    d.delimiters = "\"";
    d.blockComments[0] = {"/*", "*/", kApplySlot};
    d.keywordColour = d.stringColour = d.numberColour = kApplySlot;
    DefineHighlighting("LONG", d);
    W(window).buffer->highlight.keywords = "LONG";
    text::WindowRecord& w = W(window);
    // 2040 + 40 visible columns would reach 2080, so the offset must come back to 2008.
    w.leftOffset = 2040;
    w.cursorColumn = text::Column(2048);
    View(window).Clear();
    PaintRows(window, nullptr, 1, 10, false);
    // The offset is pulled back so that offset + visible columns stays within 2048.
    EXPECT_EQ(w.leftOffset, 2048 - w.visibleColumns);
    EXPECT_EQ(RowText(window, 1), longLine.substr(std::size_t(w.leftOffset)));
    EXPECT_EQ(RowSlots(window, 1), std::string(std::size_t(w.visibleColumns), 'f'));
    const platform::PixelRect bounds = View(window).surface.Bounds();
    EXPECT_GE(bounds.left, 0);
    EXPECT_GE(bounds.top, 0);
    EXPECT_LE(bounds.right, w.clientWidth);
    EXPECT_LE(bounds.bottom, w.clientHeight);
    EXPECT_TRUE(TextsOnRow(window, 2).empty()); // "short" lies left of the view
}

TEST_F(PainterTest, ZeroSizedWindowDrawsNothingOutsideIt)
{
    Fill(window, {"some text", "more"});
    // The sizes are: nothing at all, narrower than the gutter, lower than one row, far more rows
    // than a window may have, and beyond 16 bits. Drawing may not go past 0x7FFF even when the
    // window is wider.
    for (const auto& size : {std::pair{0, 0}, std::pair{5, 100}, std::pair{100, 3},
                             std::pair{30000, 30000}, std::pair{70000, 90000}}) {
        Resize(window, size.first, size.second);
        View(window).Clear();
        // Asks for one row more than the limit of 254 checked below, so the painter has to limit
        // the range itself.
        PaintRows(window, nullptr, 1, 255, false);
        PaintLine(window, nullptr, LineNumber(1), ScreenRow(1));
        const platform::PixelRect bounds = View(window).surface.Bounds();
        if (!View(window).surface.calls.empty()) {
            EXPECT_LE(bounds.right, std::min(size.first, 0x7FFF));
            EXPECT_GE(bounds.left, 0);
        }
        EXPECT_GE(W(window).cursorRow, 1);
        EXPECT_LE(W(window).visibleRows, 254);
    }
}

TEST_F(PainterTest, ScrollRangeUsesTheDivisorForLargeFiles)
{
    // Bare records are enough, as the scale is worked out from these few fields and no window is
    // opened.
    text::BufferRecord b;
    text::WindowRecord w;
    w.buffer = &b;
    w.visibleRows = 20;
    const struct
    {
        std::int32_t lines;
        // The divisor grows tenfold each time the line count passes 32000 times the current one,
        // which keeps the scaled range within 32000. For 32001 lines it is (32001 - 20) / 10 =
        // 3198.
        std::int32_t divisor;
    } cases[] = {{100, 1}, {32000, 1}, {32001, 10}, {320001, 100}, {3200001, 1000}};
    b.eofInMemory = 1;
    for (const auto& c : cases) {
        b.lineCount = c.lines;
        const VerticalScale s = ScaleOf(w);
        EXPECT_EQ(s.divisor, c.divisor) << c.lines;
        EXPECT_EQ(s.maximum, (c.lines - 20) / c.divisor) << c.lines;
    }
    // Partly read: estimated from the bytes per line read so far; nothing read: 1000 lines.
    b.eofInMemory = 0;
    b.lineCount = 100;
    b.sourcePosition = 1000;
    b.fileSize = 5000000;
    // 1000 bytes for 100 lines is 10 bytes a line, so 5000000 bytes are taken as 500000 lines,
    // which calls for divisor 100.
    EXPECT_EQ(ScaleOf(w).total, 500000);
    EXPECT_EQ(ScaleOf(w).divisor, 100);
    // No average can be formed from zero lines, hence the fixed total.
    b.lineCount = 0;
    EXPECT_EQ(ScaleOf(w).total, 1000);
    // A tiny file still has a range of at least 2.
    b.eofInMemory = 1;
    b.lineCount = 3;
    // 3 lines less 20 visible rows would be negative without the lower limit.
    EXPECT_EQ(ScaleOf(w).maximum, 2);
}

TEST_F(PainterTest, ScrollBarsFollowCursorAndOffset)
{
    FillNumbered(window, 100);
    text::WindowRecord& w = W(window);
    w.cursorLine = LineNumber(50);
    w.cursorRow = 5;
    w.leftOffset = 7;
    w.cursorColumn = text::Column(10);
    PaintRows(window, nullptr, 1, 10, false);
    RecordingViewWindow& v = View(window);
    EXPECT_EQ(v.rangeMin[0], 1);
    EXPECT_EQ(v.rangeMax[0], 100 - 10);
    EXPECT_EQ(v.position[0], 45);
    EXPECT_EQ(v.rangeMin[1], 0);
    EXPECT_EQ(v.rangeMax[1], 2048 - 40);
    EXPECT_EQ(v.position[1], 7);
    // The same paint also reports the cursor's line and column to the host.
    EXPECT_EQ(host.statusKind, 'L');
    EXPECT_EQ(host.status1, 50);
    EXPECT_EQ(host.status2, 10);
}

} // namespace
} // namespace kov::display::testing
