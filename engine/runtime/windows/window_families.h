// What the window, file, mark and buffer-variable built-in files share: their register
// functions, the binding tables and the current window and buffer.
#pragma once

#include <span>
#include <string_view>

#include "engine/runtime/dispatch.h"
#include "engine/text/window_table.h"

namespace kov::runtime::windows {

// One built-in and whether it only reads engine state (no display refresh follows it).
struct BuiltinEntry
{
    std::string_view name;
    Handler handler;
    bool readsOnly = false;
};

// Binds every entry; the names come from the vocabulary.
void Bind(std::span<const BuiltinEntry> entries);
void Bind(std::span<const SystemVariableHandler> entries);

void RegisterWindowFamily();
void RegisterBufferFileFamily();
void RegisterMarkFamily();
void RegisterBufferVariables();

// The current window and its buffer (window 0 when no editing window is current).
inline text::WindowRecord& CurrentWindow()
{
    return *text::Windows().current;
}
inline text::BufferRecord& CurrentBuffer()
{
    return *text::Windows().currentBuffer;
}

// Error level of a window number that names no window.
inline constexpr std::uint16_t kBadWindowNumber = 1100;

} // namespace kov::runtime::windows
