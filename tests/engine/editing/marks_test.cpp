// Tests of the numbered marks, the mark stack and the mark records.
#include "engine/editing/cursor.h"
#include "engine/editing/marks.h"

#include "editing_test_support.h"

namespace kov::text {
namespace {

// Checks that marks pushed on the stack, numbered marks and whole mark records bring back the
// position they were given, and that bad slots change nothing. Every test starts from fifteen
// equal lines with persistent blocks on, and looks at the mark storage of the buffer as well as at
// the cursor.
class MarksTest : public testing::EditingTest
{
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        Set(Setting::PERSISTENT_BLOCKS, 1);
        Fill(testing::Texts(15, "some text here"));
    }
};

TEST_F(MarksTest, EleventhPushDropsTheOldestAndPopsReturnInReverse)
{
    for (int line = 1; line <= 11; ++line) {
        Cursor(line, line);
        MarkPos();
    }
    EXPECT_EQ(Buf().markStackCount, 10);
    for (int line = 11; line >= 2; --line) {
        GotoMark();
        EXPECT_EQ(Line(), line);
        EXPECT_EQ(Col(), line);
    }
    EXPECT_EQ(Buf().markStackCount, 0);
    // With the stack empty, GotoMark must leave the cursor where it is.
    Cursor(14, 3);
    GotoMark();
    EXPECT_EQ(Line(), 14);
    EXPECT_EQ(Col(), 3);
}

TEST_F(MarksTest, PopMarkDropsWithoutMoving)
{
    Cursor(3, 4);
    MarkPos();
    Cursor(5, 6);
    MarkPos();
    PopMark();
    EXPECT_EQ(Buf().markStackCount, 1);
    EXPECT_EQ(Line(), 5);
    GotoMark();
    EXPECT_EQ(Line(), 3);
    EXPECT_EQ(Col(), 4);
    PopMark();
    EXPECT_EQ(Buf().markStackCount, 0);
}

TEST_F(MarksTest, NumberedMarksAndBadSlots)
{
    Cursor(7, 2);
    // Slot 3 is not set yet, so the cursor stays.
    GetMark(3, 2);
    EXPECT_EQ(Line(), 7);
    EXPECT_EQ(Col(), 2);
    SetMark(3, 2);
    // Slots 0 and 11 lie just outside the range; the loop below proves that neither write landed
    // in a neighbouring slot.
    SetMark(0, 2);
    SetMark(11, 2);
    Cursor(1, 1);
    GetMark(11, 2);
    EXPECT_EQ(Line(), 1);
    GetMark(3, 2);
    EXPECT_EQ(Line(), 7);
    EXPECT_EQ(Col(), 2);
    for (int k = 1; k <= kMarkStackEntries; ++k) {
        if (k != 3) {
            EXPECT_EQ(Buf().markStack[k - 1][1].line.value, 0) << k;
        }
    }
}

TEST_F(MarksTest, MarkRecordsReachEverySlot)
{
    // The row is kept in one byte, so 0x1FF reads back as 0xFF, while the left offset keeps its
    // sign.
    SetMarkRecord(4, 3, 9, 12, 0x1FF, -3);
    const MarkRecord r = GetMarkRecord(4, 3);
    EXPECT_EQ(r.line, 9);
    EXPECT_EQ(r.column, 12);
    EXPECT_EQ(r.row, 0xFF);
    EXPECT_EQ(r.leftOffset, -3);
    // Position 3 is no stack entry and no numbered mark.
    EXPECT_EQ(Buf().markStackCount, 0);
    EXPECT_EQ(Buf().markStack[3][1].line.value, 0);
    GetMark(4, 3);
    EXPECT_EQ(Line(), 9);
    EXPECT_EQ(Col(), 12);
    // Slot 0 and position 4 are out of range and must write nothing; reading slot 11 gives an
    // empty record.
    SetMarkRecord(0, 1, 5, 5, 5, 5);
    SetMarkRecord(1, 4, 5, 5, 5, 5);
    const MarkRecord none = GetMarkRecord(11, 1);
    EXPECT_EQ(none.line, 0);
    EXPECT_EQ(GetMarkRecord(1, 1).line, 0);
}

} // namespace
} // namespace kov::text
