// The layout of a printed text: the print settings record a macro builds, the page information
// record the header and footer macro fills, the page figures in character cells, and the print
// job that puts the lines of the text (or of its marked block) on pages, with header, footer and
// line numbers, copy after copy, over an abstract printing device.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kov::shell {

// Flags of the print settings record.
inline constexpr std::uint32_t kPrintEndPageAtBreak = 0x04; // a page-break line ends the page
inline constexpr std::uint32_t kPrintHeader = 0x10;
inline constexpr std::uint32_t kPrintFooter = 0x20;

// Line numbering of the print settings record.
inline constexpr std::uint16_t kNumberNone = 0;
inline constexpr std::uint16_t kNumberBufferLines = 1;
inline constexpr std::uint16_t kNumberFromBlock = 2;

// The print settings record: 32-bit fields at offsets 0..28, the face name at 32 (at most 31
// characters used), the point size x 10 at 68, the character set at 72.
inline constexpr std::size_t kPrintSettingsBytes = 76;

struct PrintSettings
{
    std::uint32_t flags = 0;
    std::int32_t headerRow = 0;
    std::int32_t footerRow = 0;
    std::int32_t leftMargin = 0;
    std::int32_t rightMargin = 0;
    std::int32_t topMargin = 0;
    std::int32_t bottomMargin = 0;
    std::uint16_t numbering = kNumberNone;
    std::string faceName;
    std::uint16_t pointSize10 = 0;
    std::uint8_t charSet = 0;
};

// Decodes the kPrintSettingsBytes bytes of a settings record.
PrintSettings ReadPrintSettings(const std::uint8_t* record);

// The height a printer font is asked for at logPixelsY: minus the whole points (the tenths
// dropped) in device units, rounded as MulDiv rounds.
int PrinterFontHeight(int logPixelsY, std::uint16_t pointSize10);

// The file a print-to-file job writes: fileName with its extension replaced by ".PRN".
std::string PrintFileName(std::string_view fileName);

// The number of decimal digits of n (at least 1).
int DecimalDigits(std::int64_t n);

// The page information record: a 16-bit size (278), then the window number (32 bit), 2 bytes
// not written, the header and footer texts (128 bytes each, NUL-terminated), the page's first
// line, the page number (32 bit each), character width, line height, columns and rows (16 bit).
class PageInfoRecord
{
public:
    static constexpr std::uint16_t kDataBytes = 278;
    static constexpr std::size_t kTextBytes = 128;

    // The record with its size word and everything else zero.
    PageInfoRecord();

    // The block as the macro sees it: the size word, then the data.
    std::uint8_t* Block() { return bytes_.data(); }
    const std::uint8_t* Block() const { return bytes_.data(); }
    static constexpr std::size_t kBlockBytes = 2 + kDataBytes;

    // Writes the page's fields and clears both texts; the reserved bytes keep what they hold.
    void Fill(std::int32_t window, std::int32_t line, std::int32_t page, int charWidth,
              int lineHeight, int columns, int rows);
    // The texts the macro wrote, up to the first NUL (at most 127 characters).
    std::string Header() const;
    std::string Footer() const;
    void SetHeader(std::string_view text);
    void SetFooter(std::string_view text);

private:
    std::array<std::uint8_t, kBlockBytes> bytes_{};
};

// What the device measures with the printer font selected, in device units.
struct PrintMetrics
{
    int charWidth = 0;  // average character width
    int lineHeight = 0; // height plus external leading
    int width = 0;      // of the printable area
    int height = 0;
};

// The page figures in character cells. Text rows sit below the larger of the top margin and the
// header row and above the larger of the bottom margin and the footer row: row i (from 1) is
// drawn at y = lineHeight x (top + i), so the last of them ends at or above the footer's row.
struct PageFigures
{
    int columns = 0; // width div charWidth - left margin - right margin
    int rows = 0;    // height div lineHeight - top - bottom - 1
    int top = 0;
    int bottom = 0;
};

PageFigures ComputePageFigures(const PrintSettings& settings, const PrintMetrics& metrics);

// The marked block of the text being printed.
struct PrintBlock
{
    std::uint8_t kind = 0; // 0 none, 1 line, 2 columnar, 3 stream
    std::int32_t firstLine = 0;
    std::int32_t lastLine = 0;
    int firstColumn = 1; // in the in-editing form, 1-based
    int lastColumn = 1;
};

// The text a job prints, read line by line as the pages are filled.
class PrintText
{
public:
    virtual ~PrintText() = default;
    // Line n in the in-editing form; false (and empty) when it does not exist.
    virtual bool Line(std::int32_t n, std::string& text) = 0;
    // The line count while the whole text is in memory; nothing while more is still to be read.
    virtual std::optional<std::int32_t> WholeLineCount() = 0;
    // For a text not wholly in memory: its size in bytes, and the bytes and lines read so far.
    virtual std::int64_t FileSize() = 0;
    virtual std::int64_t BytesRead() = 0;
    virtual std::int32_t LinesRead() = 0;
    virtual PrintBlock Block() = 0;
    // The page-break string; empty when there is none.
    virtual std::string PageBreakString() = 0;
};

// The printer as the job sees it. Every call reports failure through its result; the device
// keeps the cancelled state (set from its progress dialog while it prints).
class PrintDevice
{
public:
    virtual ~PrintDevice() = default;
    // Measures the printer font: called once before the document starts.
    virtual PrintMetrics Measure() = 0;
    virtual bool StartDoc() = 0;
    // Ends the document; false when the printer could not take it (its output failed).
    virtual bool EndDoc() = 0;
    // Starts a page with the printer font selected.
    virtual bool StartPage() = 0;
    virtual bool EndPage() = 0;
    // The page and line now printing, for the progress dialog.
    virtual void Progress(std::int32_t page, std::int32_t line) = 0;
    // The header and footer macro: it writes the texts into the page record.
    virtual void PageTexts(PageInfoRecord& page) = 0;
    virtual void Text(int x, int y, std::string_view text) = 0;
    virtual bool Cancelled() = 0;
};

// One print job.
struct PrintJob
{
    PrintSettings settings;
    std::int32_t window = 0;
    int copies = 1;         // below 1 prints one copy
    bool collate = false;   // copy after copy of the whole text, else each page copies times
    bool selection = false; // print the marked block only (when the text has one)
};

enum class PrintOutcome : std::uint8_t
{
    Done,      // every page was handed to the printer
    Failed,    // the document or a page could not be started or ended
    Cancelled, // the user cancelled it
    NoRoom,    // the margins leave no printable row or column; nothing was started
};

// Runs the job: the document is started, the range is printed page by page for each copy, and
// the document is ended unless a page failed (a cancelled job is ended too).
PrintOutcome RunPrintJob(const PrintJob& job, PrintText& text, PrintDevice& device);

// The text of row n as it is printed: tabs and filler bytes become spaces, form feeds become
// spaces, and with cut the first page-break string is taken out (breakFound tells whether there
// was one).
std::string PrintableLine(std::string line, std::string_view pageBreak, bool cut, bool& breakFound);

} // namespace kov::shell
