// The update cycle, REDRAW and NEW_SCREEN, the text store's change notices, metrics and caret
// shapes.
#include "display_fixture.h"

#include "engine/display/caret.h"
#include "engine/display/update_cycle.h"
#include "engine/editing/blocks.h"

namespace kov::display::testing {
namespace {

using text::LineNumber;

// Checks which rows the display paints at once, which it only flags for later, and when those
// flags are worked off. Tests open recording windows, set cursor, buffer or repaint fields
// directly, run UpdateAllViews, Redraw or a paint function, and then look at the recorded calls.
// One Validate call stands for one painted row. The records pile up, so View(n).Clear() has to
// stand between the painting done as setup and the step under test. The window opened last is the
// current one, which decides what is painted immediately and what waits.
class UpdateCycleTest : public DisplayTest
{
protected:
    // Counts since the last Clear() of that window; a row painted twice counts twice.
    int PaintedRows(int n) { return int(View(n).Calls(WindowCall::Kind::Validate).size()); }
    // A painted window of 4 rows over 20 lines showing lines 9..12, and 13 partly.
    int OpenAtLine9()
    {
        const int n = OpenWindow(20, 4);
        FillNumbered(n, 20);
        // Cursor line and cursor row together fix the top line: 10 - 2 + 1 = 9. Changing one
        // without the other scrolls the window.
        W(n).cursorLine = LineNumber(10);
        W(n).cursorRow = 2;
        // This update also works off the repaint still due from opening and filling. A window due
        // for a whole repaint records no dirty rows, so the tests that use this helper depend on
        // it.
        UpdateAllViews(UpdateKind::Full);
        View(n).Clear();
        return n;
    }
};

TEST_F(UpdateCycleTest, RedrawRepaintsEveryWindowOfASharedBuffer)
{
    const int first = OpenWindow(20, 5);
    FillNumbered(first, 10);
    const int second = OpenWindow(20, 5);
    // The current window, second, takes over the buffer of first, so both now show the same ten
    // lines.
    ASSERT_TRUE(text::LinkWindow(first));
    UpdateAllViews(UpdateKind::Full);
    View(first).Clear();
    View(second).Clear();

    Redraw();
    // The current window at once, the other through its repaint-all flag and invalidation.
    EXPECT_EQ(PaintedRows(second), 5);
    EXPECT_EQ(W(first).repaintAll, 1);
    EXPECT_EQ(View(first).Calls(WindowCall::Kind::Invalidate).size(), 1u);
    // Being flagged is not enough for first to be painted; it is made current so that the next
    // update paints it and clears the flag.
    text::SelectWindow(first);
    UpdateAllViews(UpdateKind::Full);
    EXPECT_EQ(RowText(first, 5), "line 5");
    EXPECT_EQ(W(first).repaintAll, 0);

    // While the setting MODE is not 0, REDRAW does nothing; while deferred it only flags.
    View(first).Clear();
    SetSetting(SettingId::MODE, 1);
    Redraw();
    EXPECT_EQ(PaintedRows(first), 0);
    SetSetting(SettingId::MODE, 0);
    // MODE has to be 0 again before this step, or Redraw would not get as far as setting the flag.
    // With REFRESH 0 no row is painted, but repaintAll goes back to 1.
    SetSetting(SettingId::REFRESH, 0);
    Redraw();
    EXPECT_EQ(PaintedRows(first), 0);
    EXPECT_EQ(W(first).repaintAll, 1);
}

TEST_F(UpdateCycleTest, BlockRowsAndOtherViewsOfTheBuffer)
{
    const int first = OpenWindow(20, 5);
    FillNumbered(first, 10);
    const int second = OpenWindow(20, 5);
    ASSERT_TRUE(text::LinkWindow(first));
    W(second).cursorLine = LineNumber(3);
    W(second).cursorRow = 3;
    UpdateAllViews(UpdateKind::Full);
    // The block belongs to the buffer, so marking it through second marks it for first as well.
    text::BlockFields& block = W(second).buffer->block;
    block.status = text::kLineBlock;
    block.line1 = LineNumber(2);
    block.line2 = LineNumber(4);
    block.column1 = 1;
    block.column2 = 2048;
    View(first).Clear();
    View(second).Clear();
    // A first row of 256 or more paints the block's rows; each line is posted to the other view.
    PaintRows(second, nullptr, kBlockRows, 0, true);
    EXPECT_EQ(PaintedRows(second), 3);
    EXPECT_EQ(RowText(second, 2), "line 2");
    const auto posted = View(first).Calls(WindowCall::Kind::Post);
    ASSERT_EQ(posted.size(), 3u);
    // The message carries the line number, not a row, since the other view may be scrolled
    // differently and has to work out its own row.
    EXPECT_EQ(posted[0].a, int(kViewLineMessage));
    EXPECT_EQ(posted[0].b, 2);
    EXPECT_EQ(posted[2].b, 4);
    // Views in another link group are not told.
    W(first).linkGroup = 4;
    View(first).Clear();
    NotifyOtherViews(second, LineNumber(2));
    EXPECT_TRUE(View(first).Calls(WindowCall::Kind::Post).empty());
}

TEST_F(UpdateCycleTest, WindowColourTableOverridesTheGlobalOne)
{
    const int n = OpenWindow(20, 3);
    Fill(n, {"abc"});
    UpdateAllViews(UpdateKind::Full);
    // A window without a table of its own uses the global colours; setting this pointer switches
    // the whole window over, so each slot needs a value.
    W(n).colours = std::make_shared<std::array<std::uint8_t, text::kColourTableBytes>>();
    for (int slot = 0; slot < kSlotCount; ++slot)
        WriteSlot(*W(n).colours, slot, {0x112233, 0x445566, -1});
    // The fields are foreground, background and flags. Flags -1 disables a slot and 1 selects
    // bold, so after the loop only the normal slot is left enabled.
    WriteSlot(*W(n).colours, kSlotNormal, {0x010203, 0x040506, 1});
    View(n).Clear();
    PaintAllRows(n);
    const auto texts = TextsOnRow(n, 1);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].foreground, 0x010203u);
    EXPECT_EQ(texts[0].background, 0x040506u);
    EXPECT_EQ(texts[0].style, platform::FontStyle::Bold);
    // The EOF slot is disabled in this window's table: the row after the text stays blank.
    EXPECT_TRUE(TextsOnRow(n, 2).empty());
    EXPECT_EQ(ReadSlot(*W(n).colours, kSlotNormal).flags, 1);
}

TEST_F(UpdateCycleTest, NewScreenRepaintsAllWindowsNowOrAtTheNextCycle)
{
    const int a = OpenWindow(20, 3);
    const int b = OpenWindow(20, 3);
    UpdateAllViews(UpdateKind::Full);
    // Cleared by hand so that the 1 expected further down can only come from NewScreen.
    W(a).repaintAll = 0;
    SetSetting(SettingId::REFRESH, 0);
    NewScreen();
    EXPECT_TRUE(Display().repaintAllPending);
    EXPECT_EQ(host.frameInvalidations, 0);
    // Turning REFRESH on paints nothing by itself; the pending request is carried out by the next
    // update, even a light one.
    SetSetting(SettingId::REFRESH, 1);
    UpdateAllViews(UpdateKind::Light);
    EXPECT_FALSE(Display().repaintAllPending);
    EXPECT_EQ(host.frameInvalidations, 1);
    EXPECT_EQ(W(a).repaintAll, 1); // not current: painted when it next updates
    EXPECT_EQ(W(b).repaintAll, 0);
    // With REFRESH on, the frame is invalidated inside the call and nothing stays pending, so the
    // count rises without another update.
    NewScreen();
    EXPECT_EQ(host.frameInvalidations, 2);
    EXPECT_FALSE(Display().repaintAllPending);
}

TEST_F(UpdateCycleTest, LightUpdatesBecomeFullOnTheSixthInARowAndLinkGroupsUpdateTogether)
{
    const int a = OpenWindow(20, 3);
    FillNumbered(a, 3);
    UpdateAllViews(UpdateKind::Full);
    // A light update leaves the status line alone, so this flag shows which kind of update really
    // ran: it survives five light ones and is cleared by the sixth.
    W(a).statusStale = 1;
    for (int i = 1; i <= 5; ++i) {
        UpdateAllViews(UpdateKind::Light);
        EXPECT_EQ(W(a).statusStale, 1) << i;
    }
    UpdateAllViews(UpdateKind::Light);
    EXPECT_EQ(W(a).statusStale, 0);

    const int b = OpenWindow(20, 3);
    FillNumbered(b, 3);
    const int c = OpenWindow(20, 3);
    // c was opened last and is current. a joins its link group while b stays outside.
    W(a).linkGroup = W(c).linkGroup = 7;
    UpdateAllViews(UpdateKind::Full);
    EXPECT_EQ(host.active, W(c).child);
    // Both windows are equally due for a repaint, so the link group alone decides: a is painted
    // along with the current c, and b keeps waiting.
    W(a).repaintLevel = 2;
    W(b).repaintLevel = 2;
    View(a).Clear();
    View(b).Clear();
    UpdateAllViews(UpdateKind::Full);
    EXPECT_EQ(PaintedRows(a), 3);
    EXPECT_EQ(PaintedRows(b), 0);
}

TEST_F(UpdateCycleTest, DirtyRowsPaintOnlyVisibleLines)
{
    const int n = OpenAtLine9();
    MarkLinesDirty(n, LineNumber(1), LineNumber(9));
    MarkLinesDirty(n, LineNumber(12), LineNumber(0));
    EXPECT_TRUE(RowIsDirty(W(n), ScreenRow(1)));
    EXPECT_FALSE(RowIsDirty(W(n), ScreenRow(2)));
    EXPECT_TRUE(RowIsDirty(W(n), ScreenRow(4)));
    EXPECT_TRUE(RowIsDirty(W(n), ScreenRow(5)));
    EXPECT_EQ(W(n).highestDirtyRow, 5);
    PaintDirtyRows(n, nullptr);
    EXPECT_EQ(RowText(n, 1), "line 9");
    EXPECT_EQ(RowText(n, 4), "line 12");
    // Rows 1, 4 and 5; the clean rows 2 and 3 are skipped. Painting also resets highestDirtyRow,
    // so a second call would find nothing to do.
    EXPECT_EQ(PaintedRows(n), 3);
    EXPECT_EQ(W(n).highestDirtyRow, 0);
    // A window due for a whole repaint records nothing.
    W(n).repaintLevel = 2;
    MarkLinesDirty(n, LineNumber(10), LineNumber(10));
    EXPECT_FALSE(RowIsDirty(W(n), ScreenRow(2)));
}

TEST_F(UpdateCycleTest, TextStoreChangesRepaintTheirRowsAtTheNextUpdate)
{
    const int n = OpenAtLine9();
    ASSERT_TRUE(text::PutLine("changed", LineNumber(11), n, false));
    ASSERT_TRUE(text::PutLine("out of view", LineNumber(3), n, false));
    UpdateAllViews(UpdateKind::Full);
    EXPECT_EQ(PaintedRows(n), 1);
    EXPECT_EQ(RowText(n, 3), "changed");
    // Deleting a line repaints every row from it down.
    View(n).Clear();
    text::DeleteLines(LineNumber(12), 1, n, false, false);
    UpdateAllViews(UpdateKind::Full);
    EXPECT_EQ(PaintedRows(n), 2);
    EXPECT_EQ(RowText(n, 4), "line 13");
    // Once the display is reset it no longer observes the text store.
    ResetDisplayState();
    EXPECT_NE(&text::Changes(), &DirtyRowObserver());
}

TEST_F(UpdateCycleTest, MetricsFromTheNormalFont)
{
    const int n = OpenWindow(10, 5);
    text::WindowRecord& w = W(n);
    View(n).windowRect = {30, 40, 500, 400};
    // The client area is 95 by 87 pixels. Less the 12 at the left, 83 pixels hold 10 columns of 8
    // and a part of 3, giving 11; 87 pixels hold 5 rows of 16, and the remaining 7 do not count.
    Resize(n, 12 + 8 * 10 + 3, 5 * 16 + 7);
    EXPECT_EQ(w.windowX, 30);
    EXPECT_EQ(w.windowY, 40);
    EXPECT_EQ(w.charWidth, 8);
    EXPECT_EQ(w.charHeight, 16);
    EXPECT_EQ(w.visibleColumns, 11); // a partly visible column counts
    EXPECT_EQ(w.visibleRows, 5);
    // The focus rectangle setting makes each row one pixel higher, so 170 pixels give 170 / 17 =
    // 10 rows.
    SetSetting(SettingId::CL_FOCUS_RECT, 1);
    Resize(n, 100, 170);
    EXPECT_EQ(w.charHeight, 17);
    EXPECT_EQ(w.visibleRows, 10);
    View(n).surface.measureFails = true;
    EXPECT_FALSE(ComputeMetrics(w, nullptr));
    ASSERT_FALSE(messages.records.empty());
    EXPECT_EQ(messages.records.back().text, "Select Object 1 = 0");
    // measureFails is still set, yet the GetDC message is the one reported: the surface is
    // obtained before anything is measured on it.
    View(n).surfaceFails = true;
    EXPECT_FALSE(ComputeMetrics(w, nullptr));
    EXPECT_EQ(messages.records.back().text, "GetDC 1 = 0");
}

TEST_F(UpdateCycleTest, CaretShapesFollowTheInsertAndOverwriteStyles)
{
    const int n = OpenWindow(20, 5);
    text::WindowRecord& w = W(n);
    w.cursorColumn = text::Column(4);
    w.cursorRow = 2;
    Display().borderSize = 1;
    const struct
    {
        bool insert;
        int style;
        // Without 128 the caret is as high as the cell, 16, and the style picks its width. With
        // 128 it is as wide as the cell, 8, and the low bits pick its height.
        int width, height;
    } cases[] = {{true, 0, 2, 16},     {false, 3, 8, 16},     {false, 1, 4, 16},
                 {false, 2, 2, 16},    {true, 128 | 1, 8, 8}, {true, 128 | 3, 8, 16},
                 {true, 128 | 9, 8, 2}};
    for (const auto& c : cases) {
        runtime::Values().insertMode = c.insert;
        (c.insert ? Display().insCursor : Display().ovrCursor) = std::uint8_t(c.style);
        View(n).Clear();
        CreateTextCaret(n);
        const auto made = View(n).Calls(WindowCall::Kind::CreateCaret);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].a, c.width) << c.style;
        EXPECT_EQ(made[0].b, c.height) << c.style;
        const auto placed = View(n).Calls(WindowCall::Kind::PlaceCaret);
        ASSERT_EQ(placed.size(), 1u);
        // Column 4 has three cells of 8 pixels before it, so x is 24 + 11 = 35.
        EXPECT_EQ(placed[0].a, 8 * 3 + 11);
        // The caret stands on the bottom edge of row 2, at 32: a height of 16 starts at y 16, a
        // height of 8 at 24 and a height of 2 at 30.
        EXPECT_EQ(placed[0].b, 2 * 16 - c.height);
    }
    // Without the focus the caret is not moved.
    View(n).focus = false;
    View(n).Clear();
    PlaceCaret(n);
    EXPECT_TRUE(View(n).Calls(WindowCall::Kind::PlaceCaret).empty());
}

TEST_F(UpdateCycleTest, DocumentModeStatusShowsPageAndLineWithinIt)
{
    const int n = OpenWindow(20, 5);
    Fill(n, {"a", "b", "\f", "c", "d", "\f", "e", "f"});
    W(n).documentMode = 2;
    (void)text::FindLine(LineNumber(1), n); // page counting starts from the top
    W(n).cursorLine = LineNumber(8);
    W(n).cursorRow = 5;
    PaintAllRows(n);
    EXPECT_EQ(host.statusKind, 'P');
    EXPECT_EQ(host.status1, 3);
    EXPECT_EQ(host.status2, 3); // lines 6 (the break), 7, 8
    // In mode 1 the same cursor is reported by its line in the whole text, 8.
    W(n).documentMode = 1;
    PaintAllRows(n);
    EXPECT_EQ(host.statusKind, 'L');
    EXPECT_EQ(host.status1, 8);
}

} // namespace
} // namespace kov::display::testing
