// The resource registry: modules that others register, searched newest first for named bitmaps.
#pragma once

#include <windows.h>

namespace kov::controls {

// Finds the bitmap a reference names: "MODULE^&%NAME" in that loaded module (a name of digits is
// an integer id), any other name in the registered modules (newest first) and then in the
// program's own module. With `fallback`, a reference that finds nothing gives this library's
// "NO_BITMAP". The caller owns the bitmap; 0 when there is none.
HBITMAP LoadNamedBitmap(const char* reference, bool fallback);

// This library's "NO_BITMAP", or 0.
HBITMAP LoadFallbackBitmap();

} // namespace kov::controls
