// PRINTFROMWINDOW on GDI and the spooler: the printer font on the print dialog's device
// context, the progress dialog, the abort procedure, and a print device for the portable job.
#include "engine/shell/win32/printing.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "engine/shell/print_layout.h"
#include "engine/shell/print_text.h"
#include "engine/shell/win32/shell_win32.h"
#include "engine/text/buffer_record.h"
#include "engine/text/window_table.h"

namespace kov::shell::win32 {
namespace {

// The job now printing: one at a time, on the engine's thread.
struct JobState
{
    bool running = false;
    bool cancelled = false;
    HWND dialog = nullptr;
    HWND owner = nullptr;
};

JobState job;
PrintPageWatcher pageWatcher = nullptr;

// The progress dialog: Close greyed; any command (Cancel, or Esc) cancels the job.
INT_PTR CALLBACK ProgressProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        return TRUE;
    case WM_COMMAND:
        job.cancelled = true;
        if (job.owner) {
            EnableWindow(job.owner, TRUE);
        }
        DestroyWindow(dialog);
        job.dialog = nullptr;
        return TRUE;
    default:
        return FALSE;
    }
}

// Takes the waiting messages while the job prints; FALSE once it is cancelled, so that the
// driver drops the job. A quit message is put back for the main loop and cancels the job.
BOOL CALLBACK AbortProc(HDC, int)
{
    MSG msg;
    while (!job.cancelled && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            job.cancelled = true;
            break;
        }
        if (!job.dialog || !IsDialogMessageA(job.dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return job.cancelled ? FALSE : TRUE;
}

// The print dialog's device context as the job's printer.
class GdiPrinter final : public PrintDevice
{
public:
    GdiPrinter(HDC dc, HFONT font, std::string document, std::string output,
               runtime::FarAddress printDialog, runtime::FarAddress settings)
        : dc_(dc), font_(font), document_(std::move(document)), output_(std::move(output)),
          printDialog_(printDialog), settings_(settings)
    {}

    PrintMetrics Measure() override
    {
        TEXTMETRICA tm{};
        PrintMetrics m;
        if (GetTextMetricsA(dc_, &tm)) {
            m.charWidth = tm.tmAveCharWidth;
            m.lineHeight = tm.tmHeight + tm.tmExternalLeading;
        }
        m.width = GetDeviceCaps(dc_, HORZRES);
        m.height = GetDeviceCaps(dc_, VERTRES);
        return m;
    }
    bool StartDoc() override
    {
        DOCINFOA info{};
        info.cbSize = sizeof info;
        info.lpszDocName = document_.c_str();
        info.lpszOutput = output_.empty() ? nullptr : output_.c_str();
        return ::StartDocA(dc_, &info) > 0;
    }
    bool EndDoc() override { return ::EndDoc(dc_) > 0; }
    bool StartPage() override
    {
        if (::StartPage(dc_) <= 0) {
            return false;
        }
        if (font_) {
            SelectObject(dc_, font_);
        }
        return true;
    }
    bool EndPage() override
    {
        const bool ended = ::EndPage(dc_) > 0;
        // Drivers need not call the abort procedure; the dialog is served after every page.
        AbortProc(dc_, 0);
        return ended;
    }
    void Progress(std::int32_t page, std::int32_t line) override
    {
        if (job.dialog) {
            const std::string text =
                "Page " + std::to_string(page) + "  Line " + std::to_string(line);
            SetDlgItemTextA(job.dialog, kPrintPageText, text.c_str());
            UpdateWindow(job.dialog);
        }
        if (pageWatcher) {
            pageWatcher(job.dialog, page);
        }
    }
    void PageTexts(PageInfoRecord& page) override
    {
        if (runtime::Runtime* rt = Shell().rt) {
            RunPageTextsMacro(*rt, printDialog_, settings_, page);
        }
    }
    void Text(int x, int y, std::string_view text) override
    {
        if (!text.empty()) {
            TextOutA(dc_, x, y, text.data(), static_cast<int>(text.size()));
        }
    }
    bool Cancelled() override { return job.cancelled; }

private:
    HDC dc_;
    HFONT font_;
    std::string document_;
    std::string output_;
    runtime::FarAddress printDialog_;
    runtime::FarAddress settings_;
};

// "to " device " on " port, from the DEVNAMES record.
std::string Destination(const DEVNAMES* names)
{
    if (!names) {
        return {};
    }
    const auto* base = reinterpret_cast<const char*>(names);
    return std::string("to ") + (base + names->wDeviceOffset) + " on " +
           (base + names->wOutputOffset);
}

// The copies the job makes itself. A device mode asking the driver for copies is reset to one,
// so that the driver does not repeat every page the job already repeats.
int TakeCopies(HDC dc, const PRINTDLGA& record, DEVMODEA* mode)
{
    int copies = record.nCopies;
    if ((record.Flags & PD_USEDEVMODECOPIES) && mode) {
        copies = mode->dmCopies;
    }
    if (mode && (mode->dmFields & DM_COPIES) && mode->dmCopies > 1) {
        std::vector<std::uint8_t> single(mode->dmSize + mode->dmDriverExtra);
        std::memcpy(single.data(), mode, single.size());
        auto* reset = reinterpret_cast<DEVMODEA*>(single.data());
        reset->dmCopies = 1;
        ResetDCA(dc, reset);
    }
    return copies;
}

} // namespace

void SetPrintPageWatcher(PrintPageWatcher watcher)
{
    pageWatcher = watcher;
}

LONG PrintFromWindow(HWND owner, int window, PRINTDLGA* printDialog, const std::uint8_t* settings)
{
    text::BufferRecord* buffer = text::Buffer(window);
    if (!printDialog || !settings || !printDialog->hDC || !buffer || job.running) {
        return 0;
    }
    runtime::Runtime* rt = Shell().rt;
    HDC dc = printDialog->hDC;
    PrintJob print;
    print.settings = ReadPrintSettings(settings);
    print.window = window;
    print.collate = (printDialog->Flags & PD_COLLATE) != 0;
    print.selection = (printDialog->Flags & PD_SELECTION) != 0;
    const std::string document = buffer->fileName;

    auto* names = static_cast<DEVNAMES*>(printDialog->hDevNames ? GlobalLock(printDialog->hDevNames)
                                                                : nullptr);
    auto* mode =
        static_cast<DEVMODEA*>(printDialog->hDevMode ? GlobalLock(printDialog->hDevMode) : nullptr);
    print.copies = TakeCopies(dc, *printDialog, mode);

    // The printer font; when it cannot be made, the device context's own font serves.
    HFONT font = CreateFontA(
        PrinterFontHeight(GetDeviceCaps(dc, LOGPIXELSY), print.settings.pointSize10), 0, 0, 0, 0,
        FALSE, FALSE, FALSE, print.settings.charSet, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
        DRAFT_QUALITY, FIXED_PITCH, print.settings.faceName.c_str());
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;

    job = JobState{};
    job.running = true;
    job.owner = owner;
    if (owner) {
        EnableWindow(owner, FALSE);
    }
    SetAbortProc(dc, AbortProc);
    HINSTANCE resources = Shell().instance ? Shell().instance : GetModuleHandleA(nullptr);
    job.dialog = CreateDialogParamA(resources, "PRINT", owner, ProgressProc, 0);
    if (job.dialog) {
        SetDlgItemTextA(job.dialog, kPrintDocumentText, document.c_str());
        SetDlgItemTextA(job.dialog, kPrintDestinationText, Destination(names).c_str());
        ShowWindow(job.dialog, SW_SHOW);
        UpdateWindow(job.dialog);
    }

    const std::string output =
        (printDialog->Flags & PD_PRINTTOFILE) ? PrintFileName(document) : std::string();
    PrintOutcome outcome = PrintOutcome::Failed;
    {
        // The records as the header macro is handed them, for the length of the job.
        std::unique_ptr<MacroStructure> pd, ps;
        if (rt) {
            pd = std::make_unique<MacroStructure>(rt->addresses, printDialog, sizeof *printDialog);
            ps = std::make_unique<MacroStructure>(rt->addresses, settings, kPrintSettingsBytes);
        }
        GdiPrinter printer(dc, font, document, output, pd ? pd->Address() : 0,
                           ps ? ps->Address() : 0);
        BufferPrintText text(window);
        outcome = RunPrintJob(print, text, printer);
    }

    if (!job.cancelled) {
        if (owner) {
            EnableWindow(owner, TRUE);
        }
        if (job.dialog) {
            DestroyWindow(job.dialog);
        }
    }
    job.dialog = nullptr;
    job.running = false;
    if (mode) {
        GlobalUnlock(printDialog->hDevMode);
    }
    if (names) {
        GlobalUnlock(printDialog->hDevNames);
    }
    if (oldFont) {
        SelectObject(dc, oldFont);
    }
    if (font) {
        DeleteObject(font);
    }
    if (outcome == PrintOutcome::NoRoom) {
        platform::Messages().ShowWarning(
            "Printing", "The margins leave no room for text on the page: nothing was printed.");
    }
    return outcome == PrintOutcome::Done ? 1 : 0;
}

} // namespace kov::shell::win32
