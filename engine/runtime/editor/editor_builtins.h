// The editor built-ins on the current window: text, lines, cursor, search, and the editor commands.
#pragma once

namespace kov::runtime::editor {

// Binds these built-ins into the interpreter's dispatch tables; called once at start-up.
void RegisterEditorBuiltins();

} // namespace kov::runtime::editor
