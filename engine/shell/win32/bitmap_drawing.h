// Drawing bitmaps into a device context: a device bitmap as it is, a 256-colour device-
// independent bitmap through its own palette, and a 16-colour bitmap resource with one colour
// of its table replaced (the window-state bitmaps drawn in the button face's colour).
#pragma once

#include <windows.h>

namespace kov::shell::win32 {

// Placement flags: bit 0 centres the bitmap vertically on y, bit 1 horizontally on x.
inline constexpr UINT kCentreVertically = 1;
inline constexpr UINT kCentreHorizontally = 2;

// Copies bitmap at (x, y) with SRCCOPY; false when either handle is missing.
bool DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y, UINT flags);

// Draws a device-independent bitmap (a BITMAPINFO with its colour table and the bits behind it)
// at (x, y) through a palette made of its colour table.
bool DrawBitmap256(HDC dc, const BITMAPINFO* image, int x, int y);

// The bitmap resource name of module, or null when it has none.
const BITMAPINFO* BitmapResource(HMODULE module, LPCSTR name);

// Draws a 16-colour bitmap resource as DrawBitmap does, with entry `entry` of its colour table
// replaced by colour.
bool DrawRecolouredBitmap(HDC dc, const BITMAPINFO* image, int x, int y, UINT flags, int entry,
                          COLORREF colour);

// The width and height of a bitmap resource (0 for none).
SIZE BitmapSize(const BITMAPINFO* image);

// Draws a 16-colour bitmap resource found by name as DrawRecolouredBitmap does: in this
// library's own resources, else through the control library's resource registry. False when no
// module has it.
bool DrawNamedBitmap(HDC dc, LPCSTR name, int x, int y, UINT flags, int entry, COLORREF colour);

// FETCHBITMAP of the control library: a bitmap the caller deletes, null without the library.
HBITMAP FetchBitmap(LONG kind, LPCSTR reference);

} // namespace kov::shell::win32
