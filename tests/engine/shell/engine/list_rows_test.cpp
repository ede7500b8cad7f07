// The rows of a list window without a window system: rows from a buffer window's lines after a
// base line, the display macro (and one that fails), heading rows, column values, type-ahead and
// the skipping of heading rows; CREATE_KOV_LIST2 answers 0 without windows, with ERROR_LEVEL
// 1100 for a window that does not exist.
#include "engine/shell/builtins/list_rows.h"

#include <string>
#include <vector>

#include "engine/settings/engine_values.h"
#include "engine/text/line_store.h"
#include "tests/engine/engine_fixture.h"

namespace kov::runtime::testing {
namespace {

using shell::ListColumn;
using shell::ListState;

const std::string kHeading(shell::kHeadingKey);

class ListRowsTest : public EngineTest
{
protected:
    // Window 1 holds the lines; the list shows them from base line 0.
    void Lines(const std::vector<std::string>& lines)
    {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ASSERT_TRUE(text::PutLine(lines[i], text::LineNumber(std::int32_t(i + 1)), 1, false));
        }
        ASSERT_TRUE(shell::SetListSource(list, 1));
        list.rt = &rt;
        count = static_cast<int>(lines.size());
    }

    std::string Row(int row)
    {
        std::string text;
        return shell::FetchListRow(list, row, text) ? text : "<none>";
    }

    ListState list;
    int count = 0;
};

TEST_F(ListRowsTest, RowsAreLinesAfterTheBaseLineThroughTheDisplayMacro)
{
    Lines({"/N=one", "/N=two", "/N=three"});
    EXPECT_EQ(Row(0), "/N=one");
    EXPECT_EQ(Row(2), "/N=three");
    EXPECT_EQ(Row(3), "<none>");
    EXPECT_EQ(Row(-1), "<none>");
    list.baseLine = 1;
    EXPECT_EQ(Row(0), "/N=two");
    EXPECT_EQ(Row(2), "<none>");
    list.baseLine = 0;

    ASSERT_TRUE(Compile("LR", "STR UP(STR row) { RETURN(CAPS(row) + '/X=1'); }\n"
                              "STR BAD(STR row) { INT z = 0; RETURN(STR(1 / z)); }\n"));
    ASSERT_TRUE(LoadMacroFile(rt, "LR"));
    list.displayMacro = "LR^UP";
    EXPECT_EQ(Row(1), "/N=TWO/X=1");
    EXPECT_EQ(rt.stack.Height(), 0u);
    // A display macro that fails shows its error once and is then left out.
    list.displayMacro = "LR^BAD";
    EXPECT_EQ(Row(0), "/N=one");
    EXPECT_EQ(Row(1), "/N=two");
    EXPECT_EQ(host.captions.size(), 1u);
    EXPECT_TRUE(list.displayMacroFailed);
    EXPECT_EQ(rt.stack.Height(), 0u);
    EXPECT_FALSE(rt.stop);

    // A source window that is gone: no rows, reported once.
    text::SwitchToWindow(1);
    text::DeleteWindow();
    EXPECT_EQ(Row(0), "<none>");
    EXPECT_TRUE(list.invalidReported);
    EXPECT_FALSE(shell::ListSourceAlive(list));
}

TEST_F(ListRowsTest, ColumnsHeadingsAndSearchCandidates)
{
    std::uint8_t bytes[shell::kColumnDescriptorBytes] = {'/', 'T', 'X', '=', 0};
    bytes[33] = 0x34;
    bytes[34] = 0x12;
    bytes[35] = 200;
    bytes[37] = 6;
    const ListColumn outline = shell::ColumnFromDescriptor(bytes);
    EXPECT_EQ(outline.key, "/TX=");
    EXPECT_EQ(outline.x, 0x1234);
    EXPECT_EQ(outline.width, 200);
    EXPECT_EQ(outline.kind, 6);

    EXPECT_TRUE(shell::IsHeadingRow("/N=a" + kHeading + "Group"));
    EXPECT_EQ(shell::HeadingCaption(kHeading + "Group"), "Group");
    EXPECT_EQ(shell::HeadingCaption(kHeading + "~"), "~");
    // The key alone marks a row that cannot be selected, though it draws no heading.
    EXPECT_TRUE(shell::IsHeadingRow(kHeading));
    EXPECT_EQ(shell::HeadingCaption(kHeading), "");

    const struct
    {
        std::uint8_t kind;
        std::string value;
        std::string text;
    } cases[] = {
        {0, "  plain", "  plain"},
        {2, "/K1=65/K2=4", "Ctrl+A"},
        {2, "/K1=0/K2=0", ""},
        {5, "/FT=0/FC=255/TX=styled", "styled"},
        {6, "/TX=&File && more/IN=2", "File && more"},
    };
    for (const auto& c : cases) {
        ListColumn column;
        column.kind = c.kind;
        EXPECT_EQ(shell::ColumnText(column, c.value), c.text) << int(c.kind) << " " << c.value;
    }
    EXPECT_EQ(shell::OutlineLevel("/IN=0"), 1);
    EXPECT_EQ(shell::OutlineLevel("/IN=3"), 3);
}

TEST_F(ListRowsTest, TypeAheadFindsTheFirstRowInAnyCaseAndDropsACharacterThatMatchesNone)
{
    Lines({kHeading + "Fruit", "/N=  apple", "/N=Avocado", "/N=abacus", "/N=Abc"});
    list.flags |= shell::kListTypeAhead;
    ListColumn name;
    name.key = "/N=";
    list.columns.push_back(name);
    list.searchColumn = 1;
    const struct
    {
        char ch;
        int row;
        std::string stored;
    } steps[] = {
        {'a', 1, "a"},   // leading blanks are passed over
        {'B', 3, "ab"},  // the row's own spelling
        {'c', 4, "Abc"}, // "abacus" no longer matches
        {'x', -1, "Abc"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(shell::TypeAheadSearch(list, count, s.ch), s.row) << s.ch;
        EXPECT_EQ(list.typeAhead, s.stored) << s.ch;
    }
    EXPECT_EQ(list.lastMatchedRow, 4);
    // The whole row is searched with column 0.
    list.searchColumn = 0;
    list.typeAhead.clear();
    EXPECT_EQ(shell::TypeAheadSearch(list, count, '/'), 1);
}

TEST_F(ListRowsTest, HeadingRowsPassTheFocusOnInTheDirectionOfTheMove)
{
    Lines({kHeading + "A", "/N=1", kHeading + "B", kHeading + "~", "/N=4", kHeading + "C"});
    const struct
    {
        int lastFocused;
        int row;
        int target;
    } cases[] = {
        {1, 2, 4},   // moving down over two headings
        {4, 3, 1},   // moving up
        {-1, 0, 1},  // row 0 searches forward
        {4, 5, 4},   // the last row: nothing below, the nearest above
        {-1, 1, -1}, // a row that is no heading
    };
    for (const auto& c : cases) {
        list.lastFocusedRow = c.lastFocused;
        EXPECT_EQ(shell::SkipHeadingRows(list, c.row, count), c.target) << c.row;
    }
    EXPECT_EQ(list.flags & shell::kListNoSelectableRow, 0);
}

TEST_F(ListRowsTest, AListOfHeadingsOnlyStopsSkippingAfterTheFirstAttempt)
{
    Lines({kHeading + "A", kHeading + "B", kHeading + "C"});
    list.lastFocusedRow = 0;
    EXPECT_EQ(shell::SkipHeadingRows(list, 1, count), 0);
    EXPECT_NE(list.flags & shell::kListNoSelectableRow, 0);
    EXPECT_EQ(shell::SkipHeadingRows(list, 2, count), -1);
    // Choosing the source again re-enables it (the list's re-base message clears the flag).
    list.flags = 0;
    EXPECT_EQ(shell::SkipHeadingRows(list, 2, count), 0);
}

TEST_F(ListRowsTest, CreateKovList2WithoutAWindowSystemAnswersZero)
{
    const std::string make = "INT T { RETURN(CREATE_KOV_LIST2('l', PARSE_INT('/W=', MPARM_STR), "
                             "0, 0, 0, 9, 9, 0, 1)); }";
    Values().errorLevel = 0;
    EXPECT_EQ(RunInt(make, "T /W=1"), 0);
    EXPECT_EQ(Values().errorLevel, 0);
    EXPECT_EQ(RunInt(make, "T /W=9"), 0);
    EXPECT_EQ(Values().errorLevel, 1100);
}

} // namespace
} // namespace kov::runtime::testing
