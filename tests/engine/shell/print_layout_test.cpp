// The page layout of print jobs over a recording device: which lines go on which page, the
// header, footer and line-number positions, copies and collation, the marked block, and the
// job's outcome when the device fails or the user cancels.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/shell/print_layout.h"
#include "tests/engine/shell/print_recorder.h"

namespace kov::shell::testing {
namespace {

// A text held in lines; whole unless told otherwise.
class LinesText : public PrintText
{
public:
    explicit LinesText(int count, const std::string& prefix = "line ")
    {
        for (int i = 1; i <= count; ++i) {
            lines.push_back(prefix + std::to_string(i));
        }
    }
    bool Line(std::int32_t n, std::string& text) override
    {
        ++reads;
        const bool exists = n >= 1 && n <= static_cast<std::int32_t>(lines.size());
        text = exists ? lines[static_cast<std::size_t>(n - 1)] : std::string();
        return exists;
    }
    std::optional<std::int32_t> WholeLineCount() override
    {
        if (!whole) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(lines.size());
    }
    std::int64_t FileSize() override { return fileSize; }
    std::int64_t BytesRead() override { return bytesRead; }
    std::int32_t LinesRead() override { return linesRead; }
    PrintBlock Block() override { return block; }
    std::string PageBreakString() override { return "\f"; }

    std::vector<std::string> lines;
    bool whole = true;
    std::int64_t fileSize = 0;
    std::int64_t bytesRead = 0;
    std::int32_t linesRead = 0;
    PrintBlock block;
    int reads = 0;
};

// Pages of 10 line slots: header on slot 1, footer on the last, rows 1..7 on slots 2..8.
class PrintLayoutTest : public ::testing::Test
{
protected:
    PrintLayoutTest()
    {
        device.metrics = {10, 20, 800, 200};
        job.settings.flags = kPrintHeader | kPrintFooter;
        job.settings.headerRow = 1;
        job.settings.footerRow = 1;
        job.settings.topMargin = 1;
        job.settings.bottomMargin = 1;
        job.settings.leftMargin = 6;
        job.settings.numbering = kNumberBufferLines;
        job.window = 3;
        device.pageTexts = [](PageInfoRecord& page) {
            std::int32_t number = 0;
            std::memcpy(&number, page.Block() + 2 + 266, 4);
            page.SetHeader("header " + std::to_string(number));
            page.SetFooter("footer " + std::to_string(number));
        };
    }

    // The text rows of page p (0-based), without numbers, header or footer.
    std::vector<std::string> Rows(std::size_t p) const
    {
        std::vector<std::string> rows;
        for (const auto& [at, text] : device.pages.at(p).texts) {
            if (at.second == 60 && at.first != 20 && at.first != 200 - 20 - 1) {
                rows.push_back(text);
            }
        }
        return rows;
    }
    // Page numbers and first lines in the order they were printed, as "page:line".
    std::string Order() const
    {
        std::string order;
        for (const RecordedPage& p : device.pages) {
            order += std::to_string(p.page) + ":" + std::to_string(p.firstLine) + " ";
        }
        return order;
    }

    RecordingDevice device;
    PrintJob job;
};

TEST_F(PrintLayoutTest, CopiesCollatedRepeatTheDocumentAndUncollatedRepeatEachPage)
{
    struct Case
    {
        bool collate;
        int copies;
        const char* order;
    };
    const Case cases[] = {
        {true, 2, "1:1 2:8 3:15 1:1 2:8 3:15 "},
        {false, 2, "1:1 1:1 2:8 2:8 3:15 3:15 "},
        {false, 1, "1:1 2:8 3:15 "},
        // No copies asked for is one copy.
        {true, 0, "1:1 2:8 3:15 "},
    };
    for (const Case& c : cases) {
        LinesText text(20);
        device = RecordingDevice();
        device.metrics = {10, 20, 800, 200};
        device.pageTexts = [](PageInfoRecord& page) { page.SetHeader("h"); };
        job.collate = c.collate;
        job.copies = c.copies;
        EXPECT_EQ(RunPrintJob(job, text, device), PrintOutcome::Done);
        EXPECT_EQ(Order(), c.order) << c.collate << " " << c.copies;
        // Every repetition of a page holds the same lines.
        for (const RecordedPage& p : device.pages) {
            EXPECT_EQ(p.texts.begin()->second, "h");
            const auto row1 = p.texts.find({40, 60});
            ASSERT_NE(row1, p.texts.end());
            EXPECT_EQ(row1->second, "line " + std::to_string(p.firstLine));
        }
        EXPECT_EQ(device.log.substr(0, 4), "doc,");
        EXPECT_TRUE(device.log.ends_with("endpage,enddoc,"));
    }
}

TEST_F(PrintLayoutTest, HeaderFooterNumbersAndRowsSitInTheirCells)
{
    LinesText text(9);
    EXPECT_EQ(RunPrintJob(job, text, device), PrintOutcome::Done);
    ASSERT_EQ(device.pages.size(), 2u);
    const RecordedPage& first = device.pages[0];
    // Header at the left margin on its row, footer footerRow lines above the page's end.
    EXPECT_EQ(first.texts.at({20, 60}), "header 1");
    EXPECT_EQ(first.texts.at({200 - 20 - 1, 60}), "footer 1");
    // Row i at y = lineHeight x (top + i), its number right-aligned at x = 0.
    EXPECT_EQ(first.texts.at({40, 0}), "1");
    EXPECT_EQ(first.texts.at({40, 60}), "line 1");
    EXPECT_EQ(first.texts.at({160, 60}), "line 7");
    EXPECT_EQ(Rows(0).size(), 7u);
    EXPECT_EQ(Rows(1), (std::vector<std::string>{"line 8", "line 9"}));
    EXPECT_EQ(device.pages[1].texts.at({20, 60}), "header 2");
    // Without the header and footer flags the macro still runs but nothing is drawn for them.
    job.settings.flags = 0;
    device = RecordingDevice();
    device.metrics = {10, 20, 800, 200};
    int calls = 0;
    device.pageTexts = [&](PageInfoRecord& page) {
        ++calls;
        page.SetHeader("never shown");
    };
    EXPECT_EQ(RunPrintJob(job, text, device), PrintOutcome::Done);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(device.pages[0].texts.count({20, 60}), 0u);
}

TEST_F(PrintLayoutTest, ATextEndingOnTheLastRowGetsOneMorePageWithOnlyHeaderAndFooter)
{
    LinesText text(14);
    EXPECT_EQ(RunPrintJob(job, text, device), PrintOutcome::Done);
    ASSERT_EQ(device.pages.size(), 3u);
    EXPECT_EQ(Rows(1).back(), "line 14");
    EXPECT_TRUE(Rows(2).empty());
    EXPECT_EQ(device.pages[2].texts.size(), 2u);
    EXPECT_EQ(device.pages[2].firstLine, 15);
}

TEST_F(PrintLayoutTest, APageBreakLineEndsItsPageAndIsPrintedWithoutTheBreak)
{
    LinesText text(9);
    text.lines[2] = "third\fline";
    text.lines[4] = "tab\there\xff\xff";
    job.settings.flags |= kPrintEndPageAtBreak;
    EXPECT_EQ(RunPrintJob(job, text, device), PrintOutcome::Done);
    ASSERT_EQ(device.pages.size(), 2u);
    EXPECT_EQ(Rows(0), (std::vector<std::string>{"line 1", "line 2", "thirdline"}));
    EXPECT_EQ(Rows(1).front(), "line 4");
    EXPECT_EQ(Rows(1)[1], "tab here  ");
    // Without the flag the form feed is a blank and the page goes on.
    job.settings.flags = kPrintHeader;
    device.pages.clear();
    EXPECT_EQ(RunPrintJob(job, text, device), PrintOutcome::Done);
    EXPECT_EQ(Rows(0)[2], "third line");
    EXPECT_EQ(Rows(0).size(), 7u);
}

TEST_F(PrintLayoutTest, TheMarkedBlockIsTheRangeWithItsOwnNumbersAndColumns)
{
    LinesText text(150);
    text.lines[101] = "ab"; // line 102, shorter than the block's first column
    text.block = {2, 100, 110, 3, 5};
    job.selection = true;
    job.settings.numbering = kNumberFromBlock;
    EXPECT_EQ(RunPrintJob(job, text, device), PrintOutcome::Done);
    ASSERT_EQ(device.pages.size(), 2u);
    EXPECT_EQ(device.pages[0].firstLine, 100);
    // The columns 3..5 of each line; the numbers count from the block, as wide as "11".
    const std::vector<std::string> rows = Rows(0);
    EXPECT_EQ(rows[0], "ne ");
    EXPECT_EQ(rows[2], "");
    EXPECT_EQ(device.Column(0, 0).front(), " 1");
    EXPECT_EQ(device.Column(1, 0).back(), "11");
    EXPECT_EQ(device.pages[1].firstLine, 107);
    EXPECT_EQ(Rows(1).size(), 4u);

    // Buffer numbers of a line block: as wide as the block's last line.
    text.block = {1, 8, 12, 1, 2048};
    job.settings.numbering = kNumberBufferLines;
    device.pages.clear();
    EXPECT_EQ(RunPrintJob(job, text, device), PrintOutcome::Done);
    ASSERT_EQ(device.pages.size(), 1u);
    EXPECT_EQ(device.Column(0, 0), (std::vector<std::string>{" 8", " 9", "10", "11", "12"}));
    EXPECT_EQ(Rows(0).front(), "line 8");

    // Without the selection the whole text prints; a columnar block still cuts the columns.
    text.block = {2, 1, 2, 1, 4};
    job.selection = false;
    device.pages.clear();
    EXPECT_EQ(RunPrintJob(job, text, device), PrintOutcome::Done);
    EXPECT_EQ(device.pages.size(), 22u);
    EXPECT_EQ(Rows(0).front(), "line");
    EXPECT_EQ(device.Column(0, 0).front(), "  1");
}

TEST_F(PrintLayoutTest, TheNumberWidthOfATextNotWhollyReadIsEstimated)
{
    struct Case
    {
        std::int64_t size, bytes;
        std::int32_t lines;
        const char* first;
    };
    const Case cases[] = {
        {1000000, 1000, 100, "     1"}, // 1,000,000 / 10 bytes a line: 100,000 lines
        {50, 0, 0, "   1"},             // nothing read yet: 1000
    };
    for (const Case& c : cases) {
        LinesText text(3);
        text.whole = false;
        text.fileSize = c.size;
        text.bytesRead = c.bytes;
        text.linesRead = c.lines;
        device.pages.clear();
        // The text stops giving lines after line 3, which ends the range.
        EXPECT_EQ(RunPrintJob(job, text, device), PrintOutcome::Done);
        ASSERT_EQ(device.pages.size(), 1u);
        EXPECT_EQ(device.Column(0, 0).front(), c.first);
        EXPECT_EQ(Rows(0).size(), 3u);
    }
}

TEST_F(PrintLayoutTest, MarginsThatLeaveNoRowOrColumnStartNothing)
{
    LinesText text(5);
    struct Case
    {
        int top, bottom, left, right;
    };
    // 10 line slots and 80 columns.
    const Case cases[] = {{5, 4, 0, 0}, {0, 0, 40, 40}, {1, 1, 90, 0}, {20, 0, 0, 0}};
    for (const Case& c : cases) {
        job.settings.topMargin = c.top;
        job.settings.bottomMargin = c.bottom;
        job.settings.leftMargin = c.left;
        job.settings.rightMargin = c.right;
        device.log.clear();
        EXPECT_EQ(RunPrintJob(job, text, device), PrintOutcome::NoRoom);
        EXPECT_EQ(device.log, "");
    }
    // A device that measures nothing has no room either.
    job.settings = PrintSettings();
    device.metrics = {};
    EXPECT_EQ(RunPrintJob(job, text, device), PrintOutcome::NoRoom);
}

TEST_F(PrintLayoutTest, AFailingDeviceEndsTheJobWithoutEndingTheDocument)
{
    struct Case
    {
        bool startDoc;
        int startPage, endPage;
        bool endDoc;
        const char* log;
    };
    const Case cases[] = {
        {true, 0, 0, false, "doc,"},
        {false, 2, 0, false, "doc,page,endpage,nopage,"},
        {false, 0, 2, false, "doc,page,endpage,page,endpage,"},
        // The output failed when the printer took the document.
        {false, 0, 0, true,
         "doc,page,endpage,page,endpage,page,endpage,page,endpage,page,endpage,"
         "page,endpage,enddoc,"},
    };
    for (const Case& c : cases) {
        LinesText text(20);
        device = RecordingDevice();
        device.metrics = {10, 20, 800, 200};
        device.failStartDoc = c.startDoc;
        device.failStartPage = c.startPage;
        device.failEndPage = c.endPage;
        device.failEndDoc = c.endDoc;
        job.copies = 2;
        job.collate = true;
        EXPECT_EQ(RunPrintJob(job, text, device), PrintOutcome::Failed);
        EXPECT_EQ(device.log, c.log);
    }
}

TEST_F(PrintLayoutTest, CancellingStopsThePagesButEndsTheDocument)
{
    LinesText text(20);
    device.cancelAfterPage = 2;
    device.failEndPage = 2; // a driver may fail the page the cancel dropped
    job.copies = 3;
    job.collate = false;
    EXPECT_EQ(RunPrintJob(job, text, device), PrintOutcome::Cancelled);
    EXPECT_EQ(device.pages.size(), 2u);
    EXPECT_EQ(device.log, "doc,page,endpage,page,endpage,enddoc,");
}

TEST(PrintRecords, SettingsPageRecordFontHeightAndFileName)
{
    std::uint8_t record[kPrintSettingsBytes] = {};
    const std::int32_t fields[] = {0x34, 2, 3, 8, 1, 4, 5, 0x10002};
    std::memcpy(record, fields, sizeof fields);
    std::memset(record + 32, 'F', 35); // longer than the 31 characters used
    record[68] = 105;
    record[72] = 0xFF;
    record[73] = 0x01;
    const PrintSettings s = ReadPrintSettings(record);
    EXPECT_EQ(s.flags, 0x34u);
    EXPECT_EQ(s.headerRow, 2);
    EXPECT_EQ(s.footerRow, 3);
    EXPECT_EQ(s.leftMargin, 8);
    EXPECT_EQ(s.rightMargin, 1);
    EXPECT_EQ(s.topMargin, 4);
    EXPECT_EQ(s.bottomMargin, 5);
    EXPECT_EQ(s.numbering, kNumberFromBlock); // the low 16 bits
    EXPECT_EQ(s.faceName, std::string(31, 'F'));
    EXPECT_EQ(s.pointSize10, 105);
    EXPECT_EQ(s.charSet, 0xFF);

    // 10 and 10.5 points are both 10 points high.
    EXPECT_EQ(PrinterFontHeight(300, 100), -42);
    EXPECT_EQ(PrinterFontHeight(300, 105), -42);
    EXPECT_EQ(PrinterFontHeight(96, 120), -16);

    PageInfoRecord page;
    page.Fill(7, 130, 3, 25, 48, 80, 60);
    page.SetHeader(std::string(200, 'h'));
    const std::uint8_t* b = page.Block();
    EXPECT_EQ(b[0] | b[1] << 8, 278);
    EXPECT_EQ(b[2], 7);
    EXPECT_EQ(b[2 + 6], 'h');
    EXPECT_EQ(b[2 + 6 + 127], 0);
    EXPECT_EQ(page.Header().size(), 127u);
    EXPECT_EQ(b[2 + 262] | b[2 + 263] << 8, 130);
    EXPECT_EQ(b[2 + 266], 3);
    EXPECT_EQ(b[2 + 270], 25);
    EXPECT_EQ(b[2 + 272], 48);
    EXPECT_EQ(b[2 + 274], 80);
    EXPECT_EQ(b[2 + 276], 60);

    const std::pair<const char*, const char*> names[] = {
        {"C:\\SRC\\A.TXT", "C:\\SRC\\A.PRN"},
        {"C:\\SRC.D\\NOTES", "C:\\SRC.D\\NOTES.PRN"},
        {"/home/u/a.b.c", "/home/u/a.b.PRN"},
        {"?No-File?", "?No-File?.PRN"},
    };
    for (const auto& [name, expected] : names) {
        EXPECT_EQ(PrintFileName(name), expected);
    }
}

} // namespace
} // namespace kov::shell::testing
