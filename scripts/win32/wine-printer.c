/* Adds a PostScript printer to the Wine prefix that prints to files, for the printing tests:
   the generic PPD that winspool.drv carries as a resource is written to the printer driver
   folder, installed with Wine's PostScript driver, and a printer on port FILE: is added and
   made the default. Run once per prefix; an existing printer of that name is kept.
   Exit code 0 when the printer is there afterwards, else the step that failed (1-5). */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#define PRINTER_NAME "Kovara PostScript"
#define DRIVER_NAME "Kovara PostScript Driver"

/* Writes the PPD resource of winspool.drv to path; FALSE when it is not there. */
static BOOL WritePpd(const char* path)
{
    HMODULE spool = LoadLibraryExA("winspool.drv", NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (!spool)
        return FALSE;
    HRSRC found = FindResourceA(spool, MAKEINTRESOURCEA(1), "PPDFILE");
    HGLOBAL loaded = found ? LoadResource(spool, found) : NULL;
    const void* data = loaded ? LockResource(loaded) : NULL;
    DWORD size = found ? SizeofResource(spool, found) : 0;
    BOOL written = FALSE;
    if (data && size) {
        HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD done = 0;
            written = WriteFile(file, data, size, &done, NULL) && done == size;
            CloseHandle(file);
        }
    }
    FreeLibrary(spool);
    return written;
}

int main(void)
{
    HANDLE printer = NULL;
    char name[] = PRINTER_NAME;
    if (OpenPrinterA(name, &printer, NULL)) {
        ClosePrinter(printer);
        return SetDefaultPrinterA(PRINTER_NAME) ? 0 : 5;
    }

    char folder[MAX_PATH];
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryA(NULL, NULL, 1, (BYTE*)folder, sizeof folder, &needed)) {
        fprintf(stderr, "wine-printer: no printer driver folder (%lu)\n", GetLastError());
        return 1;
    }
    char ppd[MAX_PATH];
    snprintf(ppd, sizeof ppd, "%s\\KOVARAPS.PPD", folder);
    if (!WritePpd(ppd)) {
        fprintf(stderr, "wine-printer: could not write the PPD to %s\n", ppd);
        return 2;
    }

    DRIVER_INFO_3A driver;
    memset(&driver, 0, sizeof driver);
    driver.cVersion = 3;
    driver.pName = DRIVER_NAME;
    driver.pEnvironment = NULL;
    driver.pDriverPath = "wineps.drv";
    driver.pDataFile = ppd;
    driver.pConfigFile = "wineps.drv";
    driver.pDefaultDataType = "RAW";
    if (!AddPrinterDriverExA(NULL, 3, (BYTE*)&driver, APD_COPY_NEW_FILES)) {
        fprintf(stderr, "wine-printer: AddPrinterDriverEx failed (%lu)\n", GetLastError());
        return 3;
    }

    PRINTER_INFO_2A info;
    memset(&info, 0, sizeof info);
    info.pPrinterName = PRINTER_NAME;
    info.pPortName = "FILE:";
    info.pDriverName = DRIVER_NAME;
    info.pPrintProcessor = "WinPrint";
    info.pDatatype = "RAW";
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    printer = AddPrinterA(NULL, 2, (BYTE*)&info);
    if (!printer) {
        fprintf(stderr, "wine-printer: AddPrinter failed (%lu)\n", GetLastError());
        return 4;
    }
    ClosePrinter(printer);
    if (!SetDefaultPrinterA(PRINTER_NAME)) {
        fprintf(stderr, "wine-printer: SetDefaultPrinter failed (%lu)\n", GetLastError());
        return 5;
    }
    return 0;
}
