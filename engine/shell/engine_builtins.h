// The one place that binds every built-in the engine's parts carry out into the interpreter's
// dispatch tables, so that each engine host (kovrun, the Windows editor, tests) gets all of them.
#pragma once

namespace kov::runtime {

// Binds the editor, window, key, file and shell built-ins; safe to call more than once.
void InstallEngineBuiltins();

} // namespace kov::runtime
