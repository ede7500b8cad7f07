// Shared by the shell's built-in files: the registration of each family and the helpers the
// loop services and the built-ins both use.
#pragma once

#include "engine/runtime/interpreter.h"
#include "engine/shell/window_commands.h"

namespace kov::shell {

void RegisterTimerBuiltins();
void RegisterMenuBuiltins();
void RegisterWindowCommandBuiltins();
void RegisterAttributeBuiltins();
void RegisterStatusBuiltins();
void RegisterSpellBuiltins();
void RegisterWindowServiceBuiltins();

// Option evaluation in the given runtime: macros run keeping results, globals read by name.
OptionEvaluator Evaluator(runtime::Runtime& rt);
// Whether the current window record can take a command that needs a document window.
bool DocumentUsable();
// The list of window number n (0: the global list); null for a window not in use, or when the
// window has no list and create is false.
CommandList* ListOfWindow(int window, bool create);

// Executes a window command record (a copy: the macros it runs may replace the original):
// the enabled test, the window event macro, then the command; always true.
bool ExecuteRecord(runtime::Runtime& rt, WindowCommand record, std::int32_t lParam);

// Writes an INT output variable of the run; false after a bad slot stopped the run.
inline bool StoreInt(runtime::Run& run, std::int32_t slot, std::int32_t value)
{
    std::int32_t* target = runtime::IntSlot(run, static_cast<unsigned>(slot));
    if (!target) {
        return false;
    }
    *target = value;
    return true;
}

// Binds a built-in by name; a name the vocabulary does not know is a programming error.
void Bind(std::string_view name, runtime::Handler handler, bool readsOnly = false);

} // namespace kov::shell
