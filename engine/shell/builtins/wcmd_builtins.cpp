// Window-command built-ins: adding, removing, finding and executing the records of the global
// list (window 0) and of the document windows' lists.
#include "engine/settings/engine_values.h"
#include "engine/shell/builtins/shell_families.h"
#include "engine/shell/builtins/shell_loop.h"
#include "engine/shell/shell_state.h"
#include "engine/text/window_table.h"

namespace kov::shell {
namespace {

using runtime::PopArg;
using runtime::PushInt;
using runtime::Run;

constexpr std::uint16_t kBadWindowNumber = 1100;

// The list of window number n, creating a window's list on demand; a window number not in use
// sets ERROR_LEVEL 1100 and gives null.
CommandList* ListFor(int window, bool create)
{
    if (window != 0 && !text::Window(window)) {
        runtime::Values().errorLevel = kBadWindowNumber;
        return nullptr;
    }
    return ListOfWindow(window, create);
}

// WCMD_ADD(window, id, flags, key 1, key 2, command, options).
void BuiltinWcmdAdd(Run& run)
{
    WindowCommand record;
    record.options = run.rt.stack.PopString(255);
    record.command = run.rt.stack.PopString(255);
    record.key2 = static_cast<std::uint16_t>(PopArg(run));
    record.key1 = static_cast<std::uint16_t>(PopArg(run));
    record.flags = static_cast<std::uint32_t>(PopArg(run));
    record.id = static_cast<std::uint16_t>(PopArg(run));
    const std::int32_t window = PopArg(run);
    if (run.rt.stop) {
        return;
    }
    // Keys that reach this command later run it in the runtime that added it.
    AttachRuntime(run.rt);
    if (CommandList* list = ListFor(window, true)) {
        list->Add(std::move(record));
    }
}

// WCMD_DEL(window, id).
void BuiltinWcmdDel(Run& run)
{
    const std::int32_t id = PopArg(run);
    const std::int32_t window = PopArg(run);
    if (run.rt.stop) {
        return;
    }
    if (CommandList* list = ListFor(window, false)) {
        list->Delete(static_cast<std::uint16_t>(id));
    }
}

// WCMD_CLEAR_LIST(window).
void BuiltinWcmdClearList(Run& run)
{
    const std::int32_t window = PopArg(run);
    if (run.rt.stop) {
        return;
    }
    if (CommandList* list = ListFor(window, false)) {
        list->Clear();
    }
}

// WCMD_FIND(window, id, var flags, var key 1, var key 2, var command, var options): 1 with the
// record's fields written to the variables, 0 (variables untouched) when the list has no such
// id.
void BuiltinWcmdFind(Run& run)
{
    const std::int32_t optionsSlot = PopArg(run);
    const std::int32_t commandSlot = PopArg(run);
    const std::int32_t key2Slot = PopArg(run);
    const std::int32_t key1Slot = PopArg(run);
    const std::int32_t flagsSlot = PopArg(run);
    const std::int32_t id = PopArg(run);
    const std::int32_t window = PopArg(run);
    if (run.rt.stop) {
        return;
    }
    CommandList* list = ListFor(window, false);
    const WindowCommand* r = list ? list->FindId(static_cast<std::uint16_t>(id)) : nullptr;
    if (!r) {
        PushInt(run, 0);
        return;
    }
    const WindowCommand record = *r;
    if (!StoreInt(run, flagsSlot, static_cast<std::int32_t>(record.flags)) ||
        !StoreInt(run, key1Slot, record.key1) || !StoreInt(run, key2Slot, record.key2)) {
        return;
    }
    runtime::StoreStrSlot(run, static_cast<unsigned>(commandSlot), record.command);
    runtime::StoreStrSlot(run, static_cast<unsigned>(optionsSlot), record.options);
    if (!run.rt.stop) {
        PushInt(run, 1);
    }
}

// WCMD_KEY(window, key): the id of the first record of that list with the key, 0 when none.
void BuiltinWcmdKey(Run& run)
{
    const std::int32_t key = PopArg(run);
    const std::int32_t window = PopArg(run);
    if (run.rt.stop) {
        return;
    }
    CommandList* list = ListFor(window, false);
    const WindowCommand* r = list ? list->FindKey(static_cast<std::uint16_t>(key)) : nullptr;
    PushInt(run, r ? r->id : 0);
}

// WCMD_EXECUTE(window, id, lParam): executes the record of that window's list, or of the global
// list when the window's list has none with that id.
void BuiltinWcmdExecute(Run& run)
{
    const std::int32_t lParam = PopArg(run);
    const std::int32_t id = PopArg(run);
    const std::int32_t window = PopArg(run);
    if (run.rt.stop) {
        return;
    }
    AttachRuntime(run.rt);
    const CommandList* list = ListFor(window, false);
    const WindowCommand* r = list ? list->FindId(static_cast<std::uint16_t>(id)) : nullptr;
    if (!r && window != 0) {
        r = Shell().commands.Global().FindId(static_cast<std::uint16_t>(id));
    }
    if (r) {
        (void)ExecuteRecord(run.rt, *r, lParam);
    }
}

void BuiltinWcmdLastLParam(Run& run)
{
    PushInt(run, Shell().commandLParam);
}

} // namespace

void RegisterWindowCommandBuiltins()
{
    Bind("WCMD_ADD", &BuiltinWcmdAdd);
    Bind("WCMD_DEL", &BuiltinWcmdDel);
    Bind("WCMD_CLEAR_LIST", &BuiltinWcmdClearList);
    Bind("WCMD_FIND", &BuiltinWcmdFind);
    Bind("WCMD_KEY", &BuiltinWcmdKey);
    Bind("WCMD_EXECUTE", &BuiltinWcmdExecute);
    Bind("WCMD_LAST_LPARAM", &BuiltinWcmdLastLParam);
}

} // namespace kov::shell
