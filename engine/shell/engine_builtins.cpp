// The one place that binds every built-in the engine's parts carry out.
#include "engine/shell/engine_builtins.h"

#include "engine/runtime/editor/editor_builtins.h"
#include "engine/runtime/files/file_builtins.h"
#include "engine/runtime/keys/key_builtins.h"
#include "engine/runtime/windows/window_builtins.h"
#include "engine/shell/builtins/shell_builtins.h"

namespace kov::runtime {

void InstallEngineBuiltins()
{
    static const bool installed = [] {
        editor::RegisterEditorBuiltins();
        windows::RegisterWindowBuiltins();
        keys::RegisterKeyBuiltins();
        files::RegisterFileBuiltins();
        shell::RegisterShellBuiltins();
        return true;
    }();
    (void)installed;
}

} // namespace kov::runtime
