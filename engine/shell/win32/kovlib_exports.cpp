// The exports of KOVLIB.DLL. DllMain only keeps the instance handle: the library's own
// initialisation (fonts, virtual memory, the engine, the registry) runs from the first export
// that needs it, outside Windows' loader lock.
#include <windows.h>

#include <algorithm>
#include <string>

#include "engine/runtime/dll_registry.h"
#include "engine/shell/builtins/shell_loop.h"
#include "engine/shell/scrambler.h"
#include "engine/shell/shell_state.h"
#include "engine/shell/win32/bitmap_drawing.h"
#include "engine/shell/win32/printing.h"
#include "engine/shell/win32/shell_win32.h"
#include "engine/text/file_load.h"
#include "engine/text/line_store.h"
#include "engine/text/window_table.h"

using namespace kov;
using kov::shell::win32::EnsureLibraryStarted;
using kov::shell::win32::Shell;

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        Shell().instance = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

LONG WINAPI KOV_GO(LPCSTR commandLine, LONG showCommand)
{
    return kov::shell::win32::Go(commandLine, static_cast<int>(showCommand));
}

LONG WINAPI KOV_GETHINSTANCE()
{
    return static_cast<LONG>(reinterpret_cast<LONG_PTR>(Shell().instance));
}

LONG WINAPI KOV_GETFRAMEHANDLE()
{
    return static_cast<LONG>(reinterpret_cast<LONG_PTR>(Shell().frame));
}

LONG WINAPI KOV_REGISTERDLL(LPCSTR name)
{
    if (!name) {
        return 0;
    }
    EnsureLibraryStarted();
    return static_cast<LONG>(runtime::EngineDllRegistry().Register(name, false));
}

LONG WINAPI BUFFERLOADFILE(LPCSTR name, LONG value, LONG erase)
{
    if (!name) {
        return 0;
    }
    EnsureLibraryStarted();
    std::string file(name);
    file.resize(std::min<std::size_t>(file.size(), 255));
    const int window = text::Windows().currentNumber;
    if ((erase & 0xFF) != 0) {
        text::BufferEraseNoReset(window);
    }
    return text::LoadFile(file, value, false) ? 1 : 0;
}

LONG WINAPI WCMDISENABLED(LONG window, LONG id)
{
    EnsureLibraryStarted();
    runtime::Runtime* rt = Shell().rt;
    if (!rt) {
        return 1;
    }
    return kov::shell::WindowCommandEnabled(*rt, static_cast<int>(window & 0xFFFF),
                                            static_cast<std::uint16_t>(id))
               ? 1
               : 0;
}

LONG WINAPI GETSHIFTUPTIME()
{
    return static_cast<LONG>(Shell().shiftTime);
}

LONG WINAPI GETCTRLUPTIME()
{
    return static_cast<LONG>(Shell().ctrlTime);
}

LONG WINAPI GETALTUPTIME()
{
    return static_cast<LONG>(Shell().altTime);
}

LONG WINAPI BUFFERERASENORESET()
{
    EnsureLibraryStarted();
    text::BufferEraseNoReset(text::Windows().currentNumber);
    return 1;
}

// The string scrambler on two long strings of the macro language, passed by reference.
LONG WINAPI ENCRYPTSTR(TextString* text, const TextString* key)
{
    if (!text || !key) {
        return 0;
    }
    kov::shell::EncryptStr(*text, *key);
    return 1;
}

LONG WINAPI DECYPHERSTR(TextString* text, const TextString* key)
{
    if (!text || !key) {
        return 0;
    }
    kov::shell::DecypherStr(*text, *key);
    return 1;
}

// Bitmaps into a device context: the last argument holds y in its high word and, for
// DRAWBITMAP, the placement flags in its low word.
LONG WINAPI DRAWBITMAP(HDC dc, HBITMAP bitmap, LONG x, LONG yAndFlags)
{
    return kov::shell::win32::DrawBitmap(dc, bitmap, static_cast<short>(x),
                                         static_cast<short>(HIWORD(yAndFlags)), LOWORD(yAndFlags))
               ? 1
               : 0;
}

LONG WINAPI DRAWBITMAP256(HDC dc, const BITMAPINFO* image, LONG x, LONG y)
{
    return kov::shell::win32::DrawBitmap256(dc, image, static_cast<short>(x),
                                            static_cast<short>(HIWORD(y)))
               ? 1
               : 0;
}

// The library's exit entry of old: the unload actions run when KOV_GO returns.
LONG WINAPI WEP(LONG)
{
    return 1;
}

// Prints a window with the print dialog record and the print settings record.
LONG WINAPI PRINTFROMWINDOW(HWND owner, LONG window, PRINTDLGA* printDialog, const BYTE* settings)
{
    EnsureLibraryStarted();
    return kov::shell::win32::PrintFromWindow(owner, static_cast<int>(window & 0xFFFF), printDialog,
                                              settings);
}

} // extern "C"
