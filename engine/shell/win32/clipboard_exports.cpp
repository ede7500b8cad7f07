// The clipboard exports of KOVLIB.DLL over the shell's clipboard conversions.
#include "engine/shell/win32/clipboard_exports.h"

#include <cstring>
#include <string>

#include "engine/shell/builtins/clipboard_text.h"
#include "engine/shell/win32/shell_win32.h"

using kov::shell::win32::EnsureLibraryStarted;
using kov::shell::win32::WindowsClipboard;

extern "C" {

LONG WINAPI TEXTTOBUFFER(HGLOBAL* memory, LONG size, LONG shrink)
{
    EnsureLibraryStarted();
    // The result is cleared first, so the caller finds null there after each of the failure
    // returns below.
    if (memory) {
        *memory = nullptr;
    }
    // A negative size turns into a huge unsigned one, which the allocation then refuses with 100.
    const auto bytes = static_cast<DWORD>(size);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!block) {
        return 100;
    }
    char* target = static_cast<char*>(GlobalLock(block));
    if (!target) {
        GlobalFree(block);
        return 1;
    }
    std::string text;
    const int result = kov::shell::BlockToText(bytes, text);
    // The conversion keeps 8 bytes in reserve: the NUL always fits.
    std::memcpy(target, text.data(), text.size());
    target[text.size()] = '\0';
    GlobalUnlock(block);
    // Only the low byte of shrink counts: 0x100 leaves the block at its full size.
    if (shrink & 0xFF) {
        // The block is unlocked before it is resized. A failed GlobalReAlloc leaves the old block
        // valid, so the text is then returned in the larger one.
        if (HGLOBAL smaller = GlobalReAlloc(block, text.size() + 1, GMEM_MOVEABLE)) {
            block = smaller;
        }
    }
    if (memory) {
        *memory = block;
    } else {
        // A caller that passes no place for the handle still gets the result code, and the block
        // is released here because nobody else could free it.
        GlobalFree(block);
    }
    return result;
}

LONG WINAPI BUFFERTOTEXT(HGLOBAL memory)
{
    EnsureLibraryStarted();
    if (!memory) {
        return 0;
    }
    const char* source = static_cast<const char*>(GlobalLock(memory));
    if (!source) {
        return 0;
    }
    // The search for the NUL stops at the block's size, so a block without one is taken whole.
    const std::string text(source, strnlen(source, GlobalSize(memory)));
    const bool inserted = kov::shell::TextToBuffer(text);
    GlobalUnlock(memory);
    return inserted ? 1 : 0;
}

LONG WINAPI WIN3_COPY()
{
    EnsureLibraryStarted();
    return kov::shell::CopyBlockToClipboard(WindowsClipboard());
}

LONG WINAPI WIN3_PASTE()
{
    EnsureLibraryStarted();
    return kov::shell::PasteFromClipboard(WindowsClipboard());
}

LONG WINAPI WIN3_CLIPBOARD()
{
    EnsureLibraryStarted();
    return kov::shell::ClipboardTextState(WindowsClipboard());
}

} // extern "C"
