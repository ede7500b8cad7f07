// Printing an editor window on the test prefix's PostScript printer: a 130-line text with header,
// footer and line numbers, copies collated, the marked block, the progress dialog and its
// Cancel, and jobs that cannot print. The PostScript is read back as text, page by page, with
// Ghostscript and poppler's pdftotext, which Wine starts as the Unix programs they are.
#include <windows.h>

#include <commdlg.h>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "engine/shell/print_layout.h"
#include "engine/shell/win32/printing.h"
#include "engine/text/buffer_record.h"
#include "tests/controls/win32/controls_fixture.h"
#include "tests/engine/shell/win32/shell_fixture.h"

namespace kov::shell::win32 {
namespace {

// The header and footer macro: the header names the page, the copy count of the print dialog
// record and the first line and rows of the page record; the footer the settings' face. The
// texts go into the page record byte by byte (an ASCIIZ field is one byte an element).
constexpr const char* kPrintMacros =
    "MACRO_FILE PRINT;\n"
    "STRUCT PD { INT size; INT owner; INT mode; INT names; INT dc; INT flags; WORD from;\n"
    "  WORD to; WORD min; WORD max; WORD copies; }\n"
    "STRUCT PS { INT flags; INT hrow; INT frow; INT lm; INT rm; INT tm; INT bm; INT num;\n"
    "  ASCIIZ face[36]; INT points; INT charset; }\n"
    "STRUCT PG { INT window; WORD reserved; ASCIIZ header[128]; ASCIIZ footer[128]; INT line;\n"
    "  INT page; WORD cw; WORD lh; WORD cols; WORD rows; }\n"
    "VOID PUT(INT at, STR s) { INT i; for (i = 1; i <= LENGTH(s); i++) {\n"
    "  MEMB(at + i - 1, ASCII(COPY(s, i, 1))); } MEMB(at + LENGTH(s), 0); }\n"
    "MACRO TRANSHF(STRUCT PD pd, STRUCT PS ps, STRUCT PG pg) {\n"
    "  PUT(&pg.header, 'Kovara page ' + STR(pg.page) + ' copies ' + STR(pd.copies) +\n"
    "      ' from ' + STR(pg.line) + ' rows ' + STR(pg.rows));\n"
    "  PUT(&pg.footer, 'Footer of page ' + STR(pg.page) + ' in window ' + STR(pg.window));\n"
    "}\n";

// One printed page read back: its header line, the numbered text lines (number, line), and
// whether the footer is there.
struct ReadPage
{
    std::string header;
    int headerPage = 0, copies = 0, from = 0, rows = 0;
    std::vector<std::pair<int, int>> lines;
    bool footer = false;
};

// The pages of a PostScript file as pdftotext lays them out.
std::vector<ReadPage> ParsePages(const std::string& text)
{
    std::vector<ReadPage> pages;
    std::stringstream all(text);
    std::string pageText;
    while (std::getline(all, pageText, '\f')) {
        if (pageText.find_first_not_of(" \n") == std::string::npos) {
            continue;
        }
        ReadPage page;
        std::stringstream rows(pageText);
        std::string row;
        while (std::getline(rows, row)) {
            if (const std::size_t at = row.find("Kovara page "); at != std::string::npos) {
                page.header = row.substr(row.find_first_not_of(' '));
                std::sscanf(row.c_str() + at, "Kovara page %d copies %d from %d rows %d",
                            &page.headerPage, &page.copies, &page.from, &page.rows);
            } else if (row.find("Footer of page " + std::to_string(page.headerPage)) !=
                       std::string::npos) {
                page.footer = true;
            } else if (const std::size_t at = row.find("text line "); at != std::string::npos) {
                int number = 0;
                std::sscanf(row.c_str(), "%d", &number);
                page.lines.emplace_back(number, std::atoi(row.c_str() + at + 10));
            }
        }
        pages.push_back(page);
    }
    return pages;
}

// The Unix path of a Windows path, through Wine's own conversion.
std::string UnixPath(const fs::path& path)
{
    using Convert = char*(CDECL*)(LPCWSTR);
    const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!convert) {
        return {};
    }
    char* unix = convert(path.wstring().c_str());
    std::string result = unix ? unix : "";
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// Runs a shell command line of the Unix side and waits for it. Wine cannot wait for a Unix
// process, so the command leaves a mark when it is done.
void RunUnix(const std::string& command, const fs::path& mark)
{
    fs::remove(mark);
    std::string line = "/bin/sh -c \"" + command + "; touch '" + UnixPath(mark) + "'\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA("Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &si, &pi)) {
        return;
    }
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    for (int i = 0; i < 600 && !fs::exists(mark); ++i) {
        Sleep(100);
    }
}

// The text of a PostScript file, its pages separated by form feeds.
std::string PostScriptText(const fs::path& file)
{
    const fs::path pdf = fs::path(file).replace_extension(".pdf");
    const fs::path text = fs::path(file).replace_extension(".txt");
    fs::remove(text);
    RunUnix("ps2pdf '" + UnixPath(file) + "' '" + UnixPath(pdf) + "' && pdftotext -layout '" +
                UnixPath(pdf) + "' '" + UnixPath(text) + "'",
            fs::path(file).replace_extension(".done"));
    return ReadFile(text);
}

// The progress dialog as the page watcher saw it.
struct Watched
{
    int pages = 0;
    int cancelAtPage = 0; // press Cancel when the job's n-th page starts
    std::string pageText; // the dialog's page field at the first page
    std::string documentText, destinationText, caption;
    bool ownerDisabled = false;
    std::string picture; // where the dialog's picture was written, once
    bool takePicture = false;
};
Watched watched;

void WatchPage(HWND dialog, std::int32_t)
{
    ++watched.pages;
    if (!dialog) {
        return;
    }
    char text[256] = {};
    if (watched.pages == 1) {
        GetDlgItemTextA(dialog, kPrintPageText, text, sizeof text);
        watched.pageText = text;
        GetDlgItemTextA(dialog, kPrintDocumentText, text, sizeof text);
        watched.documentText = text;
        GetDlgItemTextA(dialog, kPrintDestinationText, text, sizeof text);
        watched.destinationText = text;
        GetWindowTextA(dialog, text, sizeof text);
        watched.caption = text;
        watched.ownerDisabled = !IsWindowEnabled(Shell().frame);
        if (watched.takePicture) {
            SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            Sleep(100);
            watched.picture =
                controls::test::WritePng(controls::test::Capture(dialog), "print_progress.png");
        }
    }
    if (watched.pages == watched.cancelAtPage) {
        PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    }
}

class PrintingTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Compile("PRINT", kPrintMacros);
        std::string text;
        for (int n = 1; n <= 130; ++n) {
            text += "text line " + std::to_string(n) + "\r\n";
        }
        file = WriteText("listing.txt", text);
        Start("\"" + file.string() + "\"");
        ASSERT_EQ(text::Windows().count, 1);

        printDialog.lStructSize = sizeof printDialog;
        printDialog.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
        ASSERT_TRUE(PrintDlgA(&printDialog))
            << "no default printer (error " << CommDlgExtendedError() << ")";
        printDialog.Flags = PD_PRINTTOFILE;
        printDialog.nCopies = 1;

        const std::int32_t fields[] = {static_cast<std::int32_t>(kPrintHeader | kPrintFooter),
                                       1,
                                       1,
                                       5,
                                       0,
                                       2,
                                       2,
                                       kNumberBufferLines};
        std::memcpy(settings, fields, sizeof fields);
        SetFace("Courier New");
        settings[68] = 100; // 10 points
        watched = Watched();
        SetPrintPageWatcher(WatchPage);
    }

    void TearDown() override
    {
        SetPrintPageWatcher(nullptr);
        DeleteDC(printDialog.hDC);
        GlobalFree(printDialog.hDevMode);
        GlobalFree(printDialog.hDevNames);
        ShellTest::TearDown();
    }

    void SetFace(const char* face)
    {
        std::memset(settings + 32, 0, 36);
        std::strncpy(reinterpret_cast<char*>(settings + 32), face, 35);
    }
    void SetField(int offset, std::int32_t value) { std::memcpy(settings + offset, &value, 4); }

    LONG Print() { return PrintFromWindow(Shell().frame, 1, &printDialog, settings); }
    fs::path Output() const { return dir / "listing.PRN"; }

    // The pages of the output, checked against the header's own figures: each page starts at
    // the line its header names and holds its rows (or the rest of the range), numbered.
    std::vector<ReadPage> Pages(int first, int last, bool fromBlock = false)
    {
        const std::vector<ReadPage> pages = ParsePages(PostScriptText(Output()));
        for (const ReadPage& p : pages) {
            EXPECT_TRUE(p.footer) << p.header;
            EXPECT_GT(p.rows, 10) << p.header;
            const int expected = std::min(p.rows, last - p.from + 1);
            if (expected <= 0) {
                EXPECT_TRUE(p.lines.empty()) << p.header;
                continue;
            }
            EXPECT_EQ(static_cast<int>(p.lines.size()), expected) << p.header;
            if (static_cast<int>(p.lines.size()) != expected) {
                continue;
            }
            EXPECT_EQ(p.lines.front().second, p.from) << p.header;
            EXPECT_EQ(p.lines.back().second, p.from + expected - 1) << p.header;
            const int offset = fromBlock ? first - 1 : 0;
            EXPECT_EQ(p.lines.front().first, p.from - offset) << p.header;
            EXPECT_EQ(p.lines.back().first, p.from + expected - 1 - offset) << p.header;
        }
        return pages;
    }

    fs::path file;
    PRINTDLGA printDialog{};
    std::uint8_t settings[kPrintSettingsBytes] = {};
};

TEST_F(PrintingTest, TwoCollatedCopiesOfA130LineTextWithHeaderFooterAndNumbers)
{
    printDialog.Flags |= PD_COLLATE;
    printDialog.nCopies = 2;
    watched.takePicture = true;
    ASSERT_EQ(Print(), 1);
    ASSERT_TRUE(fs::exists(Output()));
    const std::vector<ReadPage> pages = Pages(1, 130);
    ASSERT_FALSE(pages.empty());
    const int rows = pages[0].rows;
    const int perCopy = (130 + rows - 1) / rows + (130 % rows == 0 ? 1 : 0);
    ASSERT_EQ(static_cast<int>(pages.size()), 2 * perCopy);
    for (int i = 0; i < 2 * perCopy; ++i) {
        const int page = i % perCopy + 1;
        EXPECT_EQ(pages[i].header, "Kovara page " + std::to_string(page) + " copies 2 from " +
                                       std::to_string((page - 1) * rows + 1) + " rows " +
                                       std::to_string(rows));
    }
    EXPECT_EQ(pages[0].lines.front(), std::make_pair(1, 1));
    EXPECT_EQ(pages[perCopy - 1].lines.back(), std::make_pair(130, 130));

    // The progress dialog said what, where and which page, with the owner disabled meanwhile.
    EXPECT_EQ(watched.pages, 2 * perCopy);
    EXPECT_EQ(watched.caption, "Printing");
    EXPECT_EQ(watched.pageText, "Page 1  Line 1");
    EXPECT_EQ(fs::path(watched.documentText), file);
    EXPECT_EQ(watched.destinationText, "to Kovara PostScript on FILE:");
    EXPECT_TRUE(watched.ownerDisabled);
    EXPECT_FALSE(watched.picture.empty());
    EXPECT_TRUE(IsWindowEnabled(Shell().frame));
    EXPECT_EQ(FindWindowA(nullptr, "Printing"), nullptr);
}

TEST_F(PrintingTest, TheMarkedBlockPrintsAloneNumberedFromItsFirstLine)
{
    text::BufferRecord& b = *text::Buffer(1);
    b.block.status = 1;
    b.block.line1 = text::LineNumber(40);
    b.block.line2 = text::LineNumber(75);
    b.block.column1 = 1;
    b.block.column2 = 2048;
    printDialog.Flags |= PD_SELECTION;
    SetField(28, kNumberFromBlock);
    ASSERT_EQ(Print(), 1);
    const std::vector<ReadPage> pages = Pages(40, 75, true);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].lines.front(), std::make_pair(1, 40));
    EXPECT_EQ(pages[0].lines.back(), std::make_pair(36, 75));
}

TEST_F(PrintingTest, CancelInTheProgressDialogStopsTheJob)
{
    printDialog.nCopies = 5;
    watched.cancelAtPage = 2;
    EXPECT_EQ(Print(), 0);
    // The click was taken after the page it came in; no page was started after that.
    EXPECT_EQ(watched.pages, 2);
    EXPECT_EQ(FindWindowA(nullptr, "Printing"), nullptr);
    EXPECT_TRUE(IsWindowEnabled(Shell().frame));
    // The next job prints again.
    watched = Watched();
    printDialog.nCopies = 1;
    EXPECT_EQ(Print(), 1);
    EXPECT_GE(watched.pages, 3);
}

TEST_F(PrintingTest, JobsThatCannotPrintReportIt)
{
    // No copies asked for: one copy.
    printDialog.nCopies = 0;
    EXPECT_EQ(Print(), 1);
    const std::vector<ReadPage> one = Pages(1, 130);
    ASSERT_EQ(one.size(), static_cast<std::size_t>(watched.pages));
    EXPECT_EQ(one.back().lines.back().second, 130);

    // A face no printer has: the font mapper gives another, and the text prints in its cells.
    fs::remove(Output());
    SetFace("No Such Face At All");
    EXPECT_EQ(Print(), 1);
    EXPECT_FALSE(Pages(1, 130).empty());
    SetFace("Courier New");

    // Margins wider than the page: nothing starts, and the user is told.
    fs::remove(Output());
    SetField(12, 500);
    std::vector<std::string> boxes;
    {
        controls::test::MessageBoxAnswerer answer;
        EXPECT_EQ(Print(), 0);
        boxes = answer.Seen();
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Printing|The margins leave no room for text on the page: nothing was "
                        "printed.");
    EXPECT_FALSE(fs::exists(Output()));
    SetField(12, 5);

    // An output that fails while the document is written (a full disk), and one whose folder
    // does not exist.
    // (The link is made and taken away on the Unix side: Wine's own removal of a link to a
    // device does not come back.)
    RunUnix("ln -sf /dev/full '" + UnixPath(Output()) + "'", dir / "link.done");
    EXPECT_EQ(Print(), 0);
    RunUnix("rm -f '" + UnixPath(Output()) + "'", dir / "link.done");
    text::Buffer(1)->fileName = (dir / "no such folder" / "listing.txt").string();
    EXPECT_EQ(Print(), 0);

    // Missing records.
    EXPECT_EQ(PrintFromWindow(Shell().frame, 1, nullptr, settings), 0);
    EXPECT_EQ(PrintFromWindow(Shell().frame, 1, &printDialog, nullptr), 0);
    EXPECT_EQ(PrintFromWindow(Shell().frame, 9, &printDialog, settings), 0);
    EXPECT_TRUE(IsWindowEnabled(Shell().frame));
}

} // namespace
} // namespace kov::shell::win32
