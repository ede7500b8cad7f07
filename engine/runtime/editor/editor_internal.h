// Helpers the editor built-in families share: argument and result shortcuts, the current
// window, and the tables each family hands to the registration.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/runtime/dispatch.h"
#include "engine/text/window_table.h"

namespace kov::runtime::editor {

// One built-in of a family: its vocabulary name, handler, and whether it only reads state (no
// display refresh follows it then).
struct EditorBuiltin
{
    std::string_view name;
    Handler handler;
    bool readsOnly = false;
};

std::span<const EditorBuiltin> TextBuiltins();
std::span<const EditorBuiltin> CursorBuiltins();
std::span<const EditorBuiltin> SearchBuiltins();

// Binds the system variables of editing, search and display.
void RegisterEditingVariables();

inline std::string PopStr(Run& run, std::uint16_t capacity = kMaxString)
{
    return run.rt.stack.PopString(capacity);
}
inline void PushStr(Run& run, std::string_view s)
{
    run.rt.stack.PushString(s.substr(0, kMaxString));
}

// The current window, or null when the window table is not set up (no built-in then acts).
inline text::WindowRecord* CurrentWindow()
{
    text::WindowRecord* w = text::Windows().current;
    return w != nullptr && w->buffer != nullptr ? w : nullptr;
}
inline int CurrentNumber()
{
    return text::Windows().currentNumber;
}

// The cursor line of the current window in in-editing form (empty when it does not exist).
std::string CursorLineText();

} // namespace kov::runtime::editor
