// A print job over a real buffer and the compiled header and footer macro: the macro reads the
// print dialog, settings and page records it is handed and writes the page texts, the value
// stack is left as it was, and a buffer's block, tabs and lazily read lines print as they should.
#include <cstring>
#include <fstream>

#include "engine/runtime/runtime.h"
#include "engine/settings/engine_values.h"
#include "engine/shell/print_text.h"
#include "engine/text/file_load.h"
#include "engine/text/line_store.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/shell/print_recorder.h"

namespace kov::runtime::testing {
namespace {

using shell::testing::RecordingDevice;

// The records as the macro language describes them (the Windows print dialog record has its
// copy count at offset 32).
constexpr const char* kRecords =
    "STRUCT PD { INT size; INT owner; INT mode; INT names; INT dc; INT flags; WORD from;\n"
    "  WORD to; WORD min; WORD max; WORD copies; }\n"
    "STRUCT PS { INT flags; INT hrow; INT frow; INT lm; INT rm; INT tm; INT bm; INT num;\n"
    "  ASCIIZ face[36]; INT points; INT charset; }\n"
    "STRUCT PG { INT window; WORD reserved; ASCIIZ header[128]; ASCIIZ footer[128]; INT line;\n"
    "  INT page; WORD cw; WORD lh; WORD cols; WORD rows; }\n";

// Writes the page texts from what the records hold. An ASCIIZ field reads and writes one byte
// per element, so the texts are put in place byte by byte.
constexpr const char* kHeaderMacro =
    "VOID PUT(INT at, STR s) { INT i; for (i = 1; i <= LENGTH(s); i++) {\n"
    "  MEMB(at + i - 1, ASCII(COPY(s, i, 1))); } MEMB(at + LENGTH(s), 0); }\n"
    "MACRO TRANSHF(STRUCT PD pd, STRUCT PS ps, STRUCT PG pg) {\n"
    "  PUT(&pg.header, 'Page ' + STR(pg.page) + ' from ' + STR(pg.line) + ' x' +\n"
    "      STR(pd.copies) + ' ' + MEMSTR(&ps.face, 11));\n"
    "  PUT(&pg.footer, STR(pg.rows) + ' rows of ' + STR(pg.cols) + ' in window ' +\n"
    "      STR(pg.window));\n}\n";

class PrintTextTest : public EngineTest
{
protected:
    PrintTextTest()
    {
        std::memset(printDialog, 0, sizeof printDialog);
        printDialog[32] = 4; // four copies
        std::memset(settingsRecord, 0, sizeof settingsRecord);
        std::strcpy(reinterpret_cast<char*>(settingsRecord + 32), "Courier New");
        job.settings = shell::ReadPrintSettings(settingsRecord);
        job.settings.flags = shell::kPrintHeader | shell::kPrintFooter;
        job.settings.headerRow = 1;
        job.settings.footerRow = 1;
        job.settings.leftMargin = 4;
        job.settings.numbering = shell::kNumberBufferLines;
        job.window = 1;
        device.metrics = {10, 20, 800, 200}; // 10 line slots: 7 rows
    }

    // The device's page texts come from the macro, with the two records as the export has them.
    void UseMacro()
    {
        device.pageTexts = [this](shell::PageInfoRecord& page) {
            shell::MacroStructure pd(rt.addresses, printDialog, sizeof printDialog);
            shell::MacroStructure ps(rt.addresses, settingsRecord, sizeof settingsRecord);
            shell::RunPageTextsMacro(rt, pd.Address(), ps.Address(), page);
        };
    }

    static void Lines(int count)
    {
        for (int n = 1; n <= count; ++n) {
            text::PutLine("text " + std::to_string(n), text::LineNumber(n), 1, false);
        }
    }
    std::vector<std::string> Rows(std::size_t page) const { return device.Column(page, 40); }

    std::uint8_t printDialog[66];
    std::uint8_t settingsRecord[shell::kPrintSettingsBytes];
    shell::PrintJob job;
    RecordingDevice device;
};

TEST_F(PrintTextTest, TheHeaderMacroReadsTheRecordsAndWritesThePageTexts)
{
    ASSERT_TRUE(Compile("PRINT", std::string("MACRO_FILE PRINT;\n") + kRecords + kHeaderMacro));
    ASSERT_TRUE(LoadMacroFile(rt, "PRINT"));
    Lines(9);
    UseMacro();
    rt.stack.PushInt(77); // something of the caller's that must stay
    shell::BufferPrintText buffer(1);
    EXPECT_EQ(shell::RunPrintJob(job, buffer, device), shell::PrintOutcome::Done);
    EXPECT_EQ(Boxes(), "");
    ASSERT_EQ(device.pages.size(), 2u);
    EXPECT_EQ(device.pages[0].texts.at({20, 40}), "Page 1 from 1 x4 Courier New");
    EXPECT_EQ(device.pages[0].texts.at({179, 40}), "7 rows of 76 in window 1");
    EXPECT_EQ(device.pages[1].texts.at({20, 40}), "Page 2 from 8 x4 Courier New");
    EXPECT_EQ(Rows(1), (std::vector<std::string>{"Page 2 from 8 x4 Courier New", "text 8", "text 9",
                                                 "7 rows of 76 in window 1"}));
    EXPECT_EQ(rt.stack.Height(), 4u);
    EXPECT_EQ(PopInt(), 77);
    // The page record and the copies were registered only while the macro ran.
    const std::size_t regions = rt.addresses.RegionCount();
    device.pages.clear();
    EXPECT_EQ(shell::RunPrintJob(job, buffer, device), shell::PrintOutcome::Done);
    EXPECT_EQ(rt.addresses.RegionCount(), regions);
}

TEST_F(PrintTextTest, WithoutTheMacroThePagesPrintWithEmptyTextsAndTheStackStays)
{
    Lines(3);
    UseMacro();
    shell::BufferPrintText buffer(1);
    EXPECT_EQ(shell::RunPrintJob(job, buffer, device), shell::PrintOutcome::Done);
    EXPECT_EQ(rt.values.errorLevel, 5001);
    EXPECT_EQ(rt.stack.Height(), 0u);
    ASSERT_EQ(device.pages.size(), 1u);
    EXPECT_EQ(device.pages[0].texts.at({20, 40}), "");
    EXPECT_EQ(Rows(0)[1], "text 1");
}

TEST_F(PrintTextTest, TheBufferGivesItsBlockTabsAndLinesReadAsThePagesReachThem)
{
    // A file longer than the first read, so that the pages read the rest of it.
    std::string file;
    for (int n = 1; n <= 3000; ++n) {
        file += "line\t" + std::to_string(n) + "\n";
    }
    const std::string path = (dir / "long.txt").string();
    std::ofstream(path, std::ios::binary) << file;
    text::BufferRecord& b = *text::Buffer(1);
    b.fileType = text::kFileTypeDetect;
    ASSERT_TRUE(text::LoadFile(path, 50, false));
    shell::BufferPrintText buffer(1);
    ASSERT_FALSE(buffer.WholeLineCount().has_value());
    job.settings.flags = 0;
    EXPECT_EQ(shell::RunPrintJob(job, buffer, device), shell::PrintOutcome::Done);
    EXPECT_EQ(device.pages.size(), 429u); // 3000 lines at 7 a page
    EXPECT_EQ(Rows(0).front(), "line 1");
    EXPECT_EQ(Rows(428).back(), "line 3000");
    EXPECT_EQ(device.Column(428, 0).back(), "3000");
    EXPECT_EQ(b.eofInMemory, 1);

    // A columnar block, printed as the selection, given with its lines in either order.
    b.block.status = 2;
    b.block.line1 = text::LineNumber(12);
    b.block.line2 = text::LineNumber(10);
    b.block.column1 = 6;
    b.block.column2 = 7;
    job.selection = true;
    device.pages.clear();
    EXPECT_EQ(shell::RunPrintJob(job, buffer, device), shell::PrintOutcome::Done);
    ASSERT_EQ(device.pages.size(), 1u);
    EXPECT_EQ(Rows(0), (std::vector<std::string>{"10", "11", "12"}));
    EXPECT_EQ(device.Column(0, 0), (std::vector<std::string>{"10", "11", "12"}));
}

} // namespace
} // namespace kov::runtime::testing
