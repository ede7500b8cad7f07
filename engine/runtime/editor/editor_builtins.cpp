// The editor built-ins on the current window: text, lines, cursor, search, and the editor commands.
#include "engine/runtime/editor/editor_builtins.h"

namespace kov::runtime::editor {

void RegisterEditorBuiltins() {}

} // namespace kov::runtime::editor
