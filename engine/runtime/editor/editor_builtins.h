// The editor built-ins on the current window: text, lines, cursor, search, and the editor commands.
#pragma once

namespace kov::runtime::editor {

// Binds these built-ins into the interpreter's dispatch tables; called once at start-up.
void RegisterEditorBuiltins();

// Puts the macro-runner and break-key seams into the editing state, where a reset of that state
// took them out; every editor command and display refresh does it too.
void JoinEngine();

} // namespace kov::runtime::editor
