// The editor built-ins on the current window: text, lines, cursor, search, and the editor commands.
#pragma once

#include <span>
#include <string>

namespace kov::runtime::editor {

// Binds these built-ins into the interpreter's dispatch tables; called once at start-up.
void RegisterEditorBuiltins();

// What the editor part answers for the rest of the engine; the engine assembly installs these.
// Carries out editor command number command on the current window (operation 57) and refreshes
// the display.
void ExecuteEditorCommand(int command);
// The display refresh after a page-4 built-in or an editor command: the update cycle of the
// current window, which paints only what was marked dirty.
void RefreshDisplay();
// At the end of the outermost run every undo group a macro left open is closed, so that what
// it changed is one undoable step and later edits start groups of their own.
void CloseOpenUndoGroups();
// EXPAND_TABS takes its tab stops from the current buffer's format line; false for a buffer
// without one or of fixed-length records.
bool ReadFormatLine(std::string& text);

// What binding the editor commands by name found wrong: a name the vocabulary does not know as
// a command, a command of the vocabulary without a binding, two bindings on one number. Empty
// when every command is bound once.
std::span<const std::string> EditorCommandProblems();

} // namespace kov::runtime::editor
