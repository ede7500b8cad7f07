// The page layout of a print job and the records it shares with macros.
#include "engine/shell/print_layout.h"

#include <algorithm>
#include <cstring>

namespace kov::shell {
namespace {

// Lays text out on pages measured in character cells and drives a print job over an abstract
// device. RunPrintJob measures the device, derives the page figures and walks the range page by
// page; PrintPage fills a PageInfoRecord, has the device put the macro's header and footer into
// it, then draws the rows. The current line is handed from page to page, and a Pass holds what one
// run over the range shares. The records exchanged with macros are plain little-endian byte
// blocks, so their fields are read and written at fixed offsets.
constexpr char kTab = '\t';
// The cast gives the same value that a byte of 255 has in a line, whether char is signed or not,
// so PrintableLine can compare the two directly.
constexpr char kFiller = static_cast<char>(255);
constexpr char kFormFeed = '\f';

std::int32_t ReadInt32(const std::uint8_t* p)
{
    // Widening to unsigned before the shift matters: a high byte of 0x80 or more shifted by 24 as
    // an int would run into the sign bit. FF FF FF FF gives -1.
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                     std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
}

void WriteInt32(std::uint8_t* p, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

void WriteInt16(std::uint8_t* p, int value)
{
    // Keeps the low 16 bits, low byte first: 278 is 0x0116 and is stored as 16 01.
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

// Offsets in the page information record's block (the size word is at 0).
constexpr std::size_t kWindowAt = 2;
constexpr std::size_t kHeaderAt = 8;
constexpr std::size_t kFooterAt = kHeaderAt + PageInfoRecord::kTextBytes;
constexpr std::size_t kLineAt = kFooterAt + PageInfoRecord::kTextBytes;
constexpr std::size_t kPageAt = kLineAt + 4;
constexpr std::size_t kCharWidthAt = kPageAt + 4;
constexpr std::size_t kLineHeightAt = kCharWidthAt + 2;
constexpr std::size_t kColumnsAt = kLineHeightAt + 2;
constexpr std::size_t kRowsAt = kColumnsAt + 2;
// Rows end at 280, the size word plus 278 data bytes; a field resized without adjusting kDataBytes
// stops the build here.
static_assert(kRowsAt + 2 == PageInfoRecord::kBlockBytes);

std::string TextAt(const std::uint8_t* p)
{
    const auto* chars = reinterpret_cast<const char*>(p);
    // The bound keeps a text that was left without a NUL from running on into the next field.
    return std::string(chars, strnlen(chars, PageInfoRecord::kTextBytes - 1));
}

void SetTextAt(std::uint8_t* p, std::string_view text)
{
    // Clearing the whole field first removes the tail of a longer earlier text and supplies the
    // NUL, since at most 127 bytes are copied over it.
    std::memset(p, 0, PageInfoRecord::kTextBytes);
    if (!text.empty()) {
        std::memcpy(p, text.data(), std::min(text.size(), PageInfoRecord::kTextBytes - 1));
    }
}

// Where the printed range starts and how wide its line numbers are.
struct RangeStart
{
    std::int32_t firstLine = 1;
    int numberWidth = 0;
};

RangeStart FindRangeStart(const PrintJob& job, PrintText& text, const PrintBlock& block)
{
    RangeStart start;
    if (job.selection && block.kind != 0) {
        start.firstLine = block.firstLine;
        switch (job.settings.numbering) {
        case kNumberBufferLines:
            start.numberWidth = DecimalDigits(block.lastLine);
            break;
        case kNumberFromBlock:
            start.numberWidth = DecimalDigits(std::int64_t(block.lastLine) - block.firstLine + 1);
            break;
        default:
            break;
        }
        return start;
    }
    // With nothing read yet, 1000 lines are assumed, which gives a width of 4. Otherwise the count
    // is estimated: 4000 bytes read in 100 lines average 40, so a file of 1000000 bytes is taken
    // as 25000 lines, width 5.
    std::int64_t total = 1000;
    if (const auto whole = text.WholeLineCount()) {
        total = *whole;
    } else if (text.LinesRead() > 0) {
        const std::int64_t average = std::max<std::int64_t>(1, text.BytesRead() / text.LinesRead());
        total = text.FileSize() / average;
    }
    start.numberWidth = DecimalDigits(total);
    return start;
}

// The state of one pass over the range.
struct Pass
{
    const PrintJob& job;
    PrintText& text;
    PrintDevice& device;
    const PrintMetrics& metrics;
    const PageFigures& figures;
    PrintBlock block;
    bool blockRange = false; // the range is the marked block's lines
    RangeStart start;
};

// Whether line n lies past the range. A line the text cannot supply ends it too, so that a
// file that stops giving lines cannot make pages without end.
bool PastRange(Pass& pass, std::int32_t n, bool exists)
{
    if (pass.blockRange) {
        return n == pass.block.lastLine + 1 || (!exists && n > pass.block.lastLine);
    }
    // Asked again at each line, because reading on can bring the rest of the text into memory;
    // from then on the count decides instead of exists.
    if (const auto whole = pass.text.WholeLineCount()) {
        return n >= *whole + 1;
    }
    return !exists;
}

std::string NumberText(std::int64_t number, int width)
{
    std::string digits = std::to_string(number);
    // The width is a minimum: 7 at width 3 gets two leading spaces, while a number longer than an
    // estimated width is printed whole.
    if (static_cast<int>(digits.size()) < width) {
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
    }
    return digits;
}

// Prints one page from line `line`; moves line past the last one printed. True when the range
// is done.
bool PrintPage(Pass& pass, std::int32_t& line, std::int32_t pageNumber)
{
    const PrintSettings& s = pass.job.settings;
    const PrintMetrics& m = pass.metrics;
    PageInfoRecord page;
    page.Fill(pass.job.window, line, pageNumber, m.charWidth, m.lineHeight, pass.figures.columns,
              pass.figures.rows);
    // Has to follow Fill, which clears both texts. The macro gets its turn whatever the flags say;
    // they decide only whether its texts are drawn.
    pass.device.PageTexts(page);
    const int x = m.charWidth * s.leftMargin;
    if (s.flags & kPrintHeader) {
        pass.device.Text(x, m.lineHeight * s.headerRow, page.Header());
    }
    if (s.flags & kPrintFooter) {
        pass.device.Text(x, m.height - m.lineHeight * s.footerRow - 1, page.Footer());
    }
    const std::string pageBreak = pass.text.PageBreakString();
    const bool columnar = pass.block.kind == 2;
    for (int i = 1; i <= pass.figures.rows; ++i) {
        std::string raw;
        const bool exists = pass.text.Line(line, raw);
        bool breakFound = false;
        // The break is looked for in the full line, before the block's columns are cut out, so one
        // outside those columns still ends the page.
        std::string shown = PrintableLine(std::move(raw), pageBreak,
                                          (s.flags & kPrintEndPageAtBreak) != 0, breakFound);
        if (PastRange(pass, line, exists)) {
            return true;
        }
        if (columnar) {
            // Columns are 1-based and inclusive: 3 to 5 of "abcdefg" gives "cde". A line that ends
            // before the first column prints as an empty row.
            const auto first = static_cast<std::size_t>(std::max(1, pass.block.firstColumn));
            const auto last = static_cast<std::size_t>(std::max(0, pass.block.lastColumn));
            shown = first > shown.size() || last < first
                        ? std::string()
                        : shown.substr(first - 1, std::min(last, shown.size()) - first + 1);
        }
        const int y = m.lineHeight * (i + pass.figures.top);
        if (s.numbering == kNumberBufferLines || s.numbering == kNumberFromBlock) {
            std::int64_t number = line;
            if (s.numbering == kNumberFromBlock && pass.blockRange) {
                number = std::int64_t(line) - pass.block.firstLine + 1;
            }
            pass.device.Text(0, y, NumberText(number, pass.start.numberWidth));
        }
        // Long lines are cut, not wrapped. RunPrintJob has refused figures below 1, so the cast
        // cannot turn a negative column count into a huge one.
        if (shown.size() > static_cast<std::size_t>(pass.figures.columns)) {
            shown.resize(static_cast<std::size_t>(pass.figures.columns));
        }
        pass.device.Text(x, y, shown);
        ++line;
        // The line has been counted by now, so the next page starts with the one after the break.
        if (breakFound) {
            return false;
        }
    }
    return false;
}

} // namespace

PrintSettings ReadPrintSettings(const std::uint8_t* record)
{
    PrintSettings s;
    s.flags = static_cast<std::uint32_t>(ReadInt32(record));
    s.headerRow = ReadInt32(record + 4);
    s.footerRow = ReadInt32(record + 8);
    s.leftMargin = ReadInt32(record + 12);
    s.rightMargin = ReadInt32(record + 16);
    s.topMargin = ReadInt32(record + 20);
    s.bottomMargin = ReadInt32(record + 24);
    s.numbering = static_cast<std::uint16_t>(ReadInt32(record + 28));
    const auto* face = reinterpret_cast<const char*>(record + 32);
    s.faceName.assign(face, strnlen(face, 31));
    s.pointSize10 = static_cast<std::uint16_t>(ReadInt32(record + 68));
    s.charSet = static_cast<std::uint8_t>(ReadInt32(record + 72));
    return s;
}

int PrinterFontHeight(int logPixelsY, std::uint16_t pointSize10)
{
    // The division drops the tenths and adding 36, half of 72, rounds: 105 at 600 pixels per inch
    // is 10 points, 6036 / 72 = 83, returned as -83.
    const std::int64_t points = pointSize10 / 10;
    return -static_cast<int>((std::int64_t(logPixelsY) * points + 36) / 72);
}

std::string PrintFileName(std::string_view fileName)
{
    const std::size_t base = fileName.find_last_of("\\/:");
    const std::size_t dot = fileName.rfind('.');
    std::string name(fileName);
    // A dot counts only in the last path component: "a.b/readme" becomes "a.b/readme.PRN", and
    // "text.old.txt" becomes "text.old.PRN".
    if (dot != std::string_view::npos && (base == std::string_view::npos || dot > base)) {
        name.resize(dot);
    }
    return name + ".PRN";
}

int DecimalDigits(std::int64_t n)
{
    int digits = 1;
    for (n = n < 0 ? -n : n; n >= 10; n /= 10) {
        ++digits;
    }
    return digits;
}

PageInfoRecord::PageInfoRecord()
{
    WriteInt16(bytes_.data(), kDataBytes);
}

void PageInfoRecord::Fill(std::int32_t window, std::int32_t line, std::int32_t page, int charWidth,
                          int lineHeight, int columns, int rows)
{
    WriteInt32(&bytes_[kWindowAt], window);
    SetHeader({});
    SetFooter({});
    WriteInt32(&bytes_[kLineAt], line);
    WriteInt32(&bytes_[kPageAt], page);
    WriteInt16(&bytes_[kCharWidthAt], charWidth);
    WriteInt16(&bytes_[kLineHeightAt], lineHeight);
    WriteInt16(&bytes_[kColumnsAt], columns);
    WriteInt16(&bytes_[kRowsAt], rows);
}

std::string PageInfoRecord::Header() const
{
    return TextAt(&bytes_[kHeaderAt]);
}

std::string PageInfoRecord::Footer() const
{
    return TextAt(&bytes_[kFooterAt]);
}

void PageInfoRecord::SetHeader(std::string_view text)
{
    SetTextAt(&bytes_[kHeaderAt], text);
}

void PageInfoRecord::SetFooter(std::string_view text)
{
    SetTextAt(&bytes_[kFooterAt], text);
}

PageFigures ComputePageFigures(const PrintSettings& settings, const PrintMetrics& metrics)
{
    PageFigures f;
    f.top = std::max(settings.topMargin, settings.headerRow);
    f.bottom = std::max(settings.bottomMargin, settings.footerRow);
    // Without a measured font the divisions below would be by zero; columns and rows stay 0, which
    // RunPrintJob reports as NoRoom.
    if (metrics.charWidth <= 0 || metrics.lineHeight <= 0) {
        return f;
    }
    const std::int64_t columns = std::int64_t(metrics.width / metrics.charWidth) -
                                 settings.leftMargin - settings.rightMargin;
    const std::int64_t rows =
        std::int64_t(metrics.height / metrics.lineHeight) - f.top - f.bottom - 1;
    // The upper limit fits the 16-bit fields of the page record; margins larger than the page give
    // -1, which is refused like 0.
    f.columns = static_cast<int>(std::clamp<std::int64_t>(columns, -1, 0x7FFF));
    f.rows = static_cast<int>(std::clamp<std::int64_t>(rows, -1, 0x7FFF));
    return f;
}

std::string PrintableLine(std::string line, std::string_view pageBreak, bool cut, bool& breakFound)
{
    breakFound = false;
    // Done before the replacement below, since a break string holding a form feed would not be
    // found once that has become a space.
    if (cut && !pageBreak.empty()) {
        const std::size_t at = line.find(pageBreak);
        if (at != std::string::npos) {
            line.erase(at, pageBreak.size());
            breakFound = true;
        }
    }
    for (char& c : line) {
        if (c == kTab || c == kFiller || c == kFormFeed) {
            c = ' ';
        }
    }
    return line;
}

PrintOutcome RunPrintJob(const PrintJob& job, PrintText& text, PrintDevice& device)
{
    const PrintMetrics metrics = device.Measure();
    const PageFigures figures = ComputePageFigures(job.settings, metrics);
    if (figures.rows < 1 || figures.columns < 1) {
        return PrintOutcome::NoRoom;
    }
    if (!device.StartDoc()) {
        return PrintOutcome::Failed;
    }
    const int copies = std::max(1, job.copies);
    // Three collated copies make three passes with each page printed once; uncollated they make
    // one pass with each page printed three times.
    const int outer = job.collate ? copies : 1;
    const int inner = job.collate ? 1 : copies;
    bool failed = false;
    for (int pass = 0; pass < outer && !failed && !device.Cancelled(); ++pass) {
        Pass p{job, text, device, metrics, figures, text.Block(), false, {}};
        p.blockRange = job.selection && p.block.kind != 0;
        p.start = FindRangeStart(job, text, p.block);
        std::int32_t first = p.start.firstLine;
        bool done = false;
        for (std::int32_t page = 1; !done && !failed && !device.Cancelled(); ++page) {
            std::int32_t next = first;
            // Each copy starts again from first. Only after the last copy does first move on to
            // where the page ended.
            for (int copy = 0; copy < inner && !failed && !device.Cancelled(); ++copy) {
                if (!device.StartPage()) {
                    failed = true;
                    break;
                }
                device.Progress(page, first);
                next = first;
                done = PrintPage(p, next, page);
                if (!device.EndPage()) {
                    failed = true;
                }
            }
            first = next;
        }
    }
    // Tested before failed, so a job that was both cancelled and failed reports Cancelled and its
    // document is ended.
    if (device.Cancelled()) {
        device.EndDoc();
        return PrintOutcome::Cancelled;
    }
    if (failed || !device.EndDoc()) {
        return PrintOutcome::Failed;
    }
    return PrintOutcome::Done;
}

} // namespace kov::shell
