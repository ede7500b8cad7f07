// What the controls of KOVTOOLS share: the library's module handle, the class check every export
// makes first, message boxes, and the dialog font the engine owns.
#pragma once

#include <windows.h>

namespace kov::controls {

inline constexpr const char* kProductCaption = "Kovara for Windows";

// The library's own module (set when it is loaded).
HINSTANCE Module();

// True when `window` is a window whose class name is `className` (compared without case).
bool HasClass(HWND window, const char* className);

// Shows a modal message box and returns its answer.
int Message(HWND owner, const char* text, const char* caption, UINT flags);

// The dialog font provider: GET_KOV_DLG_FONT of the loaded KOVLIB, or nothing.
using FontProvider = HFONT(WINAPI*)();
FontProvider FindDialogFontProvider();

// The provider's font, or the default GUI font when there is no provider or it gives none.
HFONT DialogFont(FontProvider provider);

// Copies at most `capacity` - 1 characters of `text` (null counts as empty) and terminates.
void CopyText(char* target, size_t capacity, const char* text);

// Fills a rectangle with one colour.
void FillSolid(HDC dc, const RECT& rect, COLORREF colour);

// A two-pixel bevel: `light` on the top and left edges, `dark` on the bottom and right.
void TwoPixelBevel(HDC dc, const RECT& r, COLORREF light, COLORREF dark);

// The object kept in window extra bytes 0..3.
template <typename T> T* ObjectOf(HWND window)
{
    return reinterpret_cast<T*>(GetWindowLongPtrA(window, 0));
}

// Registers one of the library's window classes with 4 extra bytes for its object and the arrow
// cursor unless `cursor` is given; when that fails, says "Can't register <name> class".
bool RegisterControlClass(HINSTANCE module, const char* name, WNDPROC procedure, UINT style,
                          HBRUSH background, HCURSOR cursor = nullptr);

// Window classes, registered when the library loads and removed when it is freed; each returns
// false (after its own message box) when its class cannot be registered.
bool RegisterToolboxClass(HINSTANCE module);
bool RegisterBitButtonClass(HINSTANCE module);
bool RegisterStatusClass(HINSTANCE module);
bool RegisterPopupClass(HINSTANCE module);
bool RegisterSpinClass(HINSTANCE module);
void UnregisterClasses(HINSTANCE module);

} // namespace kov::controls
