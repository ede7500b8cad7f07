// The clipboard exports of KOVLIB.DLL, for other modules and macros: the marked block into a
// block of global memory and such a block into the buffer, and the three clipboard operations
// that are also built-ins of the macro language.
#pragma once

#include <windows.h>

extern "C" {

// The marked block of the current window as text with CR LF line ends and a NUL in a new block
// of global memory of size bytes (8 of them kept in reserve), made as small as the text when
// shrink is set; the block goes to *memory (the caller frees it). 0 done; 2 the text did not
// fit (the block holds the lines that fit); 100 no memory; 1 the memory could not be locked.
LONG WINAPI TEXTTOBUFFER(HGLOBAL* memory, LONG size, LONG shrink);
// The text of a block of global memory (up to its NUL) inserted at the cursor as one undoable
// change, marked as a stream block. 1 inserted; 0 for no block, a block that cannot be locked,
// or text that could not be inserted.
LONG WINAPI BUFFERTOTEXT(HGLOBAL memory);
// The marked block onto the clipboard (0, or 2, 5, 6: see the built-in WIN3_COPY).
LONG WINAPI WIN3_COPY();
// The clipboard's text at the cursor (0, or 100, 101, 102: see the built-in WIN3_PASTE).
LONG WINAPI WIN3_PASTE();
// 1 the clipboard holds text, 2 OEM text only, 0 none.
LONG WINAPI WIN3_CLIPBOARD();

} // extern "C"
