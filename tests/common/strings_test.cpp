// Tests of the short-string and long-string operations, tab expansion included.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/short_string.h"
#include "common/text_string.h"

namespace kov {
namespace {

// A string rather than a char, so that "a\t" + kF joins text; adding a char to a literal would
// move a pointer instead.
const std::string kF(1, static_cast<char>(kFillerByte)); // one filler byte

TEST(ShortStringTest, AssignAndAppendCutAt255)
{
    ShortString s(std::string(300, 'x'));
    EXPECT_EQ(s.Size(), 255u);
    s.Assign("abc");
    s.Append(std::string(400, 'y'));
    EXPECT_EQ(s.Size(), 255u);
    EXPECT_EQ(s.View().substr(0, 4), "abcy");
    // A full string ignores a further character without reporting it, so callers have to check the
    // size themselves.
    s.Append('z');
    EXPECT_EQ(s.Size(), 255u);
    ShortString limited("abcdef", 4);
    EXPECT_EQ(limited.View(), "abcd");
    // The 5 limits the total length, not the number of characters added: four are there, so one of
    // "xyz" fits.
    limited.Append("xyz", 5);
    EXPECT_EQ(limited.View(), "abcdx");
}

TEST(ShortStringTest, Operations)
{
    ShortString s("ab Cz 1\xe4");
    // Capitals are made from a to z and nothing else; the byte 0xE4 must pass unchanged whatever
    // the locale.
    StrUpper(s);
    EXPECT_EQ(s.View(), "AB CZ 1\xe4");

    s.Assign("keep \t" + kF + "  \t");
    StrTrimRight(s);
    EXPECT_EQ(s.View(), "keep");

    s.Assign(" 7 ");
    // Blanks on both sides become zeros, so the length stays the same and " 7 " turns into "070".
    StrBlanksToZeros(s);
    EXPECT_EQ(s.View(), "070");

    EXPECT_TRUE(StrEquals(ShortString("abc"), ShortString("abc")));
    EXPECT_FALSE(StrEquals(ShortString("abc"), ShortString("abcd")));
    EXPECT_FALSE(StrEquals(ShortString("abc"), ShortString("abC")));
}

TEST(ShortStringTest, WordCount)
{
    // Words are separated by spaces alone, in runs of any length. A tab belongs to the word, which
    // makes "a\tb" one word.
    const struct
    {
        const char* text;
        int words;
    } cases[] = {{"", 0}, {"   ", 0}, {"one", 1}, {"  one  ", 1}, {"a b  c", 3}, {"a\tb", 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(StrWordCount(ShortString(c.text)), c.words) << '"' << c.text << '"';
    }
}

TEST(TextStringTest, PlaceLaysTheRecordOutInAnOuterBlock)
{
    // The record is two 16-bit fields, length then capacity, followed by the text: 4 bytes plus 8.
    // The alignment suits those fields.
    alignas(2) unsigned char block[4 + 8];
    std::memset(block, 0xEE, sizeof block);
    TextString* s = TextString::Place(block, 8);
    TsCopy(*s, "0123456789");
    EXPECT_EQ(s->View(), "01234567");
    EXPECT_EQ(block[0] | (block[1] << 8), 8); // length
    EXPECT_EQ(block[2] | (block[3] << 8), 8); // capacity
    // The text fills the block to its last byte, so there is no room for a terminating zero and
    // the length field alone marks the end.
    EXPECT_EQ(std::memcmp(block + 4, "01234567", 8), 0);
    // At takes the bytes as an existing record and keeps their length, whereas Place sets up a new
    // one with the given capacity.
    EXPECT_EQ(TextString::At(block)->Length(), 8);
}

TEST(TextStringTest, Sub)
{
    // Positions count from 1. A position below 1 or past the end, or a count of 0 or less, gives
    // an empty result, and a count running past the end is shortened.
    const struct
    {
        int position;
        int count;
        const char* expected;
    } cases[] = {{1, 3, "HEL"}, {2, 100, "ELLO"}, {5, 1, "O"}, {6, 1, ""},
                 {0, 3, ""},    {-1, 3, ""},      {3, 0, ""},  {2, -4, ""}};
    for (const auto& c : cases) {
        // The old text "junk" shows that an empty result really clears the destination.
        TextBuffer<16> d("junk");
        TsSub(d, "HELLO", c.position, c.count);
        EXPECT_EQ(d.View(), c.expected) << c.position << "," << c.count;
        ShortString shortDest("junk");
        TsSubToShort(shortDest, "HELLO", c.position, c.count);
        EXPECT_EQ(shortDest.View(), c.expected);
    }
    TextBuffer<2> small;
    TsSub(small, "HELLO", 2, 4);
    EXPECT_EQ(small.View(), "EL");
}

TEST(TextStringTest, InsertHonoursCapacityAndPosition)
{
    TextBuffer<8> s("abcdef");
    // Text that doesn't fit is refused whole, not cut as TsAppend does. The next insertion makes 6
    // + 2 = 8 characters, exactly the capacity, and is accepted.
    TsInsert(s, "XYZ", 2); // would make 9 characters
    EXPECT_EQ(s.View(), "abcdef");
    TsInsert(s, "XY", 2);
    EXPECT_EQ(s.View(), "aXYbcdef");

    TextBuffer<16> t("abc");
    // Position 0 does nothing, while a position past the end, such as 99, appends.
    TsInsert(t, "!", 0);
    EXPECT_EQ(t.View(), "abc");
    TsInsert(t, "!", 99);
    EXPECT_EQ(t.View(), "abc!");
    TsInsert(t, "<", 1);
    EXPECT_EQ(t.View(), "<abc!");
    // The view points into the buffer whose tail has to move to make room, so the text must be
    // secured before the move. "<a" + "<abc!" + "bc!" has 10 of 16 characters.
    TsInsert(t, t.View(), 3); // the text is the destination itself
    EXPECT_EQ(t.View(), "<a<abc!bc!");
}

TEST(TextStringTest, DeleteAppendAndFill)
{
    // A position outside the text, here 0 or 7, changes nothing. A count beyond the end stops
    // there, so 5,10 removes just "ef".
    const struct
    {
        int position;
        int count;
        const char* expected;
    } cases[] = {{2, 2, "adef"},   {5, 10, "abcd"}, {0, 1, "abcdef"},
                 {7, 1, "abcdef"}, {1, 6, ""},      {3, 0, "abcdef"}};
    for (const auto& c : cases) {
        TextBuffer<16> s("abcdef");
        TsDelete(s, c.position, c.count);
        EXPECT_EQ(s.View(), c.expected) << c.position << "," << c.count;
    }

    TextBuffer<5> s("abc");
    TsAppend(s, "defg");
    EXPECT_EQ(s.View(), "abcde");
    TsAppendChar(s, 'x');
    EXPECT_EQ(s.View(), "abcde");

    TextBuffer<6> f("ab");
    // The last argument is the length to reach, not the number to add: 4 adds two dots to "ab". A
    // smaller target cuts nothing, and 100 stops at the capacity of 6.
    TsFill(f, '.', 4);
    EXPECT_EQ(f.View(), "ab..");
    TsFill(f, '-', 2);
    EXPECT_EQ(f.View(), "ab..");
    TsFill(f, '-', 100);
    EXPECT_EQ(f.View(), "ab..--");
}

TEST(TextStringTest, ConversionsCut)
{
    TextBuffer<4> t;
    TsFromShort(t, ShortString("abcdef"));
    EXPECT_EQ(t.View(), "abcd");
    ShortString s;
    // The limit of 300 is above what a short string can hold, so the smaller bound of 255 applies.
    TsToShort(s, std::string(3000, 'q'), 300);
    EXPECT_EQ(s.Size(), 255u);
    TsToShort(s, "abcdef", 2);
    EXPECT_EQ(s.View(), "ab");
}

TEST(TextStringTest, CompareIsBytewiseUnsignedThenByLength)
{
    // The result is exactly -1, 0 or 1. The 0xFF row needs unsigned bytes: as a signed char it
    // would be -1 and sort before "a".
    const struct
    {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {{"abc", "abc", 0}, {"abc", "abd", -1}, {"b", "abc", 1},  {"ab", "abc", -1},
                 {"abc", "ab", 1},  {"", "", 0},        {"\xff", "a", 1}, {"", "a", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(TsCompare(c.a, c.b), c.expected) << c.a << " / " << c.b;
    }
}

TEST(TextStringTest, PosSearchesOnlyTheGivenRange)
{
    // Start and end count from 1, both included, and the whole match must lie between them: "cab"
    // occupies 3 to 5, so an end of 4 misses it. The result counts from the start of the text, not
    // of the range, and 0 means not found, also for an empty needle.
    const std::string text = "abcabcab";
    const struct
    {
        const char* needle;
        int start;
        int end;
        int expected;
    } cases[] = {{"abc", 1, 8, 1}, {"abc", 2, 8, 4},       {"abc", 5, 8, 0}, {"ab", 5, 8, 7},
                 {"cab", 1, 4, 0}, {"cab", 1, 5, 3},       {"b", 0, 99, 2},  {"", 1, 8, 0},
                 {"a", 8, 1, 0},   {"abcabcabc", 1, 99, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(TsPos(c.needle, text, c.start, c.end), c.expected)
            << c.needle << " " << c.start << ".." << c.end;
    }
    EXPECT_EQ(TsCharPos('c', text, 4, 8), 6);
    EXPECT_EQ(TsCharPos('z', text, 1, 8), 0);
}

TEST(TextStringTest, BlanksAndCase)
{
    TextBuffer<32> s("  a\t" + kF + " \t" + kF);
    TsTrimRight(s);
    EXPECT_EQ(s.View(), "  a");

    // Tabs and fillers count as blank here, but text with any other character, such as " x ",
    // stays untouched, outer spaces included.
    s = " \t" + kF + " ";
    TsBlankToEmpty(s);
    EXPECT_TRUE(s.Empty());
    s = " x ";
    TsBlankToEmpty(s);
    EXPECT_EQ(s.View(), " x ");

    s = "   one   two  three \t ";
    TsNormalizeSpaces(s);
    EXPECT_EQ(s.View(), "one two three");

    s = "MiXeD 1\xc4";
    TsUpper(s);
    EXPECT_EQ(s.View(), "MIXED 1\xc4");
    TsLower(s);
    EXPECT_EQ(s.View(), "mixed 1\xc4");

    // The length is given because construction from the literal alone would stop at the first zero
    // byte.
    s = std::string("a\0b\0", 4);
    TsZerosToSpaces(s);
    EXPECT_EQ(s.View(), "a b ");
}

// A format line with tab stops in columns 5 and 9.
const std::string kFormat = std::string("----") + kTabStopChar + "---" + kTabStopChar + "--";

TEST(TabExpansionTest, ExpandFillsToTheNextTabStop)
{
    // In "a\tb\tc" the first tab stands in column 2 and the next stop is 5, so fillers take
    // columns 3 and 4 and b lands on 5; likewise c lands on 9. The column follows its character:
    // stored column 3 is b and becomes 5. Without keepTabs the tabs and fillers are spaces of the
    // same width.
    const struct
    {
        const char* stored;
        bool keepTabs;
        int column;
        std::string expected;
        int expectedColumn;
    } cases[] = {
        {"a\tb\tc", true, 5, "a\t" + kF + kF + "b\t" + kF + kF + "c", 9},
        {"a\tb\tc", true, 3, "a\t" + kF + kF + "b\t" + kF + kF + "c", 5},
        {"a\tb\tc", true, 2, "a\t" + kF + kF + "b\t" + kF + kF + "c", 2},
        {"a\tb\tc", false, 5, "a   b   c", 9},
        {"\t", true, 1, "\t" + kF + kF + kF, 1},
        // Past the end of the format line nothing is filled.
        {"123456789\tx", true, 11, "123456789\tx", 11},
        {"abcdef\tx", true, 8, "abcdef\t" + kF + "x", 9},
        {"abcdefg\tx", true, 9, "abcdefg\tx", 9}, // the tab stands just before a stop
    };
    for (const auto& c : cases) {
        TextBuffer<64> s(c.stored);
        // The call changes the column in place, so it works on a copy of the constant table's
        // value.
        int column = c.column;
        TsExpandTabs(s, kFormat, column, c.keepTabs);
        EXPECT_EQ(s.View(), c.expected) << c.stored;
        EXPECT_EQ(column, c.expectedColumn) << c.stored;
    }
}

TEST(TabExpansionTest, CollapseThenExpandGivesTheSameLine)
{
    // The fillers match the stops of the format below; otherwise expanding could not restore this
    // line. Collapsing removes the five of them, so the 'e' moves from 14 to 9, and expanding
    // moves it back.
    const std::string editing = "a\t" + kF + kF + "bc\t" + kF + "d\t" + kF + "\t" + kF + "e";
    // Tab stops in columns 5, 9, 12 and 14.
    const std::string format = kFormat + kTabStopChar + "-" + kTabStopChar;
    TextBuffer<64> s(editing);
    int column = 14; // the 'e'
    TsCollapseTabs(s, column);
    EXPECT_EQ(s.View(), "a\tbc\td\t\te");
    EXPECT_EQ(column, 9);
    TsExpandTabs(s, format, column, true);
    EXPECT_EQ(s.View(), editing);
    EXPECT_EQ(column, 14);
}

TEST(TabExpansionTest, ColumnInsideTheFillerMovesToTheNextCharacter)
{
    TextBuffer<16> s("\t" + kF + kF + kF + "x");
    // Column 3 lies in the middle of the filler, which has no stored character. It goes to the x,
    // which stands in column 2 once the three fillers are gone.
    int column = 3;
    TsCollapseTabs(s, column);
    EXPECT_EQ(s.View(), "\tx");
    EXPECT_EQ(column, 2);
}

TEST(TabExpansionTest, ExpansionIsCutAt2049AndAtTheCapacity)
{
    std::string format;
    for (int i = 0; i < 5000; ++i) {
        // This puts stops in columns 4, 8, 12 and so on, so 1500 tabs ask for far more than the
        // line maximum. The large buffer shows that limit, the working text its own capacity.
        format.push_back(i % 4 == 3 ? kTabStopChar : '-');
    }
    const std::string tabs(1500, '\t');
    TextBuffer<8000> big(tabs);
    int column = 1;
    TsExpandTabs(big, format, column, true);
    EXPECT_EQ(big.Length(), kExpandedLineMaximum);

    WorkingText working(tabs);
    column = 1;
    TsExpandTabs(working, format, column, false);
    EXPECT_EQ(working.Length(), kTextStringWorkingCapacity);
    EXPECT_EQ(working.View().find_first_not_of(' '), std::string_view::npos);
}

TEST(TabExpansionTest, TabsAndFillersToSpaces)
{
    TextBuffer<32> s("a\t" + kF + kF + "b" + kF + "c");
    TsTabsToSpaces(s);
    EXPECT_EQ(s.View(), "a   b" + kF + "c"); // a filler not after a tab stays

    s = kF + kF + "a" + kF + "b" + kF;
    // Position 0 treats the runs at both ends of the text and leaves the filler between a and b.
    TsFillersToSpaces(s, 0);
    EXPECT_EQ(s.View(), "  a" + kF + "b ");

    s = "x\t" + kF + kF + "y" + kF;
    // Position 3 selects the run starting there, columns 3 and 4; the filler at the end, in column
    // 6, stays.
    TsFillersToSpaces(s, 3);
    EXPECT_EQ(s.View(), "x\t  y" + kF);
}

TEST(TabExpansionTest, IndentLineFillsTheCapacity)
{
    TextBuffer<10> s("old");
    TsIndentLine(s, false, kFormat);
    EXPECT_EQ(s.View(), std::string(10, ' '));
    // An empty format has no stops to fill towards, so a tab goes into every column. With the
    // stops at 5 and 9 the tabs stand in 1, 5 and 9, and the last run is cut after one filler at
    // the capacity of 10.
    TsIndentLine(s, true, "");
    EXPECT_EQ(s.View(), std::string(10, '\t'));
    TsIndentLine(s, true, kFormat);
    EXPECT_EQ(s.View(), "\t" + kF + kF + kF + "\t" + kF + kF + kF + "\t" + kF);
}

} // namespace
} // namespace kov
