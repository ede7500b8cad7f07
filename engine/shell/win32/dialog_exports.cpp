// The dialog exports of KOVLIB.DLL. Every argument and result is 32 bits wide, as macros pass
// them; window, font and module handles are whole Windows handles.
#include <windows.h>

#include "engine/shell/win32/dialog_services.h"
#include "engine/shell/win32/shell_win32.h"

using namespace kov::shell::win32;

extern "C" {

HWND WINAPI CREATE_KOV_DLG(LPSTR name, LPCSTR helpContext, HWND owner, LONG flags)
{
    EnsureLibraryStarted();
    return CreateKovDialog(name, helpContext, owner, static_cast<DWORD>(flags));
}

HWND WINAPI CREATE_KOV_DLGEX(LPCSTR caption, LONG style, LONG x, LONG y, HWND owner, LONG flags)
{
    EnsureLibraryStarted();
    return CreateKovDialogEx(caption, static_cast<DWORD>(style), x, y, owner,
                             static_cast<DWORD>(flags));
}

// The unit switch is a byte: only its low 8 bits count.
HWND WINAPI CREATE_KOV_CTRL(LPCSTR className, LPCSTR text, LONG style, LONG x, LONG y, LONG width,
                            LONG height, HWND parent, LONG id, HINSTANCE instance, LONG units)
{
    EnsureLibraryStarted();
    return CreateKovControl(className, text, static_cast<DWORD>(style), x, y, width, height, parent,
                            id, instance, (units & 0xFF) == 1);
}

VOID WINAPI DESTROY_KOV_DLG(HWND dialog)
{
    DestroyKovDialog(dialog);
}

VOID WINAPI AUTO_SIZE_KOV_DLG(HWND window, LONG xOffset, LONG yOffset)
{
    AutoSizeKovDialog(window, xOffset, yOffset);
}

VOID WINAPI CENTER_KOV_DLG(HWND window, LONG onScreen)
{
    CenterKovDialog(window, (onScreen & 0xFF) != 0);
}

HFONT WINAPI GET_KOV_DLG_FONT()
{
    EnsureLibraryStarted();
    return DialogFont();
}

// The three measures go to 16-bit variables; the font handle is a whole 32-bit handle, so its
// variable must hold 32 bits (a macro's INT does). Null pointers are skipped.
VOID WINAPI GET_KOV_DLG_METRICS(LONG, WORD* rowHeight, WORD* charHeight, WORD* charWidth,
                                DWORD* font)
{
    EnsureLibraryStarted();
    const DialogMetrics& m = DialogFontMetrics();
    if (rowHeight) {
        *rowHeight = static_cast<WORD>(m.rowHeight);
    }
    if (charHeight) {
        *charHeight = static_cast<WORD>(m.charHeight);
    }
    if (charWidth) {
        *charWidth = static_cast<WORD>(m.charWidth);
    }
    if (font) {
        *font = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(DialogFont()));
    }
}

VOID WINAPI KOV_SET_3D()
{
    EnsureLibraryStarted();
    SetThreeDControls();
}

} // extern "C"
