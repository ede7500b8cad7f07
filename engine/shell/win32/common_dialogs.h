// The common dialogs and windows whose messages go to macros: the window services that
// subclass a window with a macro, and the checks a record from a macro passes before Windows
// is given it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "engine/platform/window_handle.h"

namespace kov::shell::win32 {

// SUBCLASS_WITH_MACRO: from now on every message of the window goes to the macro first. A
// window of another thread, or one already hooked, is refused: two nodes for one window would
// send both procedures' lookups to the newer one.
void SubclassWindowWithMacro(platform::WindowHandle window, std::string_view macro,
                             std::string_view data);

// Checks the pointers of a record a macro hands to a common dialog. Memory the engine handed
// to macros is known with its size: a record in it must hold the whole Windows record, and
// every pointer it carries must then point into the engine's blocks too (texts ending in them,
// buffers cut to them), so that a wrong field is refused instead of letting Windows write past
// a block. A record elsewhere (a caller in C) is taken as it is. A refusal is shown on the
// message line, naming the export and the field.
class RecordCheck
{
public:
    RecordCheck(const char* exportName, const void* record, std::uint32_t size);
    bool Ok() const { return ok_; }
    // A NUL-terminated text (doubleNul: a list ended by an empty text); null is allowed.
    void Text(const char* text, const char* field, bool doubleNul = false);
    // A text or a resource number (below 65536) naming a template.
    void Name(const char* name, const char* field);
    // A buffer of size bytes Windows writes to; size is cut to the block. Null is allowed
    // unless required.
    void Buffer(void* buffer, DWORD& size, const char* field, bool required = false);
    // A block of exactly size bytes (null allowed unless required).
    void Fixed(const void* block, std::uint32_t size, const char* field, bool required);

private:
    void Refuse(std::string_view why, const char* field);
    const char* export_;
    bool macroMemory_ = false;
    bool ok_ = true;
};

} // namespace kov::shell::win32
