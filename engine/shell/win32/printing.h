// Printing an editor window on a Windows printer: the printer font, the document and its pages
// through GDI and the spooler, the "PRINT" progress dialog with its Cancel button and the abort
// procedure that keeps the application's messages flowing while the job prints. Which lines go
// on which page is the portable print layout's work.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <cstdint>

namespace kov::shell::win32 {

// Ids of the progress dialog "PRINT".
inline constexpr int kPrintDocumentText = 401;
inline constexpr int kPrintDestinationText = 402;
inline constexpr int kPrintNowText = 403;
inline constexpr int kPrintPageText = 404;

// PRINTFROMWINDOW: prints window number `window` on the printer of the print dialog record
// with the settings record (76 bytes); 1 when the whole job was handed to the printer, 0 when
// it failed, was cancelled or the records are missing.
LONG PrintFromWindow(HWND owner, int window, PRINTDLGA* printDialog, const std::uint8_t* settings);

// Called with the progress dialog after each page has been started and announced in it (tests
// take its picture and press Cancel through it); null for none.
using PrintPageWatcher = void (*)(HWND progressDialog, std::int32_t page);
void SetPrintPageWatcher(PrintPageWatcher watcher);

} // namespace kov::shell::win32
