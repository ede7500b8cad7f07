// Menu built-ins over the macro menu store; a bad handle stops the macro with error 20, a full
// store with error 21.
#include "engine/settings/engine_values.h"
#include "engine/shell/builtins/shell_families.h"
#include "engine/shell/shell_state.h"

namespace kov::shell {
namespace {

using runtime::PopArg;
using runtime::PushInt;
using runtime::Run;

// Connects the MENU_ macro built-ins to the shell's menu store. Each handler pops its arguments
// last to first, gives up if the run has stopped, calls the store and hands the status to Check,
// which turns it into a macro error or an error level. The reading built-ins push a result only
// when Check returns true. The handlers keep no state of their own; the menus live in
// Shell().menus.
constexpr int kErrorBadMenu = 20;
constexpr int kErrorNoMenus = 21;
constexpr std::uint16_t kNoMemory = 1002;

// Turns a store status into the run's error; true when the built-in may go on.
bool Check(Run& run, MenuStatus status)
{
    switch (status) {
    case MenuStatus::Ok:
        return true;
    case MenuStatus::BadHandle:
        runtime::Fail(run, kErrorBadMenu);
        return false;
    case MenuStatus::NoHandles:
        runtime::Fail(run, kErrorNoMenus);
        return false;
    case MenuStatus::NoMemory:
        // The menu stays as it was; the macro learns of it as of any engine operation that
        // found no memory.
        runtime::Values().errorLevel = kNoMemory;
        return false;
    }
    // Reached only by a status outside the cases above, which counts as a failure.
    return false;
}

void BuiltinMenuCreate(Run& run)
{
    std::int32_t handle = 0;
    const MenuStatus status = Shell().menus.Create(handle);
    // Pushed before the status is checked, so the handle is on the stack whatever Create reported.
    PushInt(run, handle);
    (void)Check(run, status);
}

void BuiltinMenuCount(Run& run)
{
    const std::int32_t menu = PopArg(run);
    // The test follows the pop, so the store is not asked once the run has stopped, and nothing is
    // pushed.
    if (run.rt.stop) {
        return;
    }
    std::int32_t count = 0;
    if (Check(run, Shell().menus.Count(menu, count))) {
        PushInt(run, count);
    }
}

void BuiltinMenuItemStr(Run& run)
{
    // The macro passes menu, item, field; the last argument is on top of the stack, so the pops
    // run backwards. Swapping two of them would compile and address the wrong item.
    const std::int32_t field = PopArg(run);
    const std::int32_t item = PopArg(run);
    const std::int32_t menu = PopArg(run);
    if (run.rt.stop) {
        return;
    }
    std::string text;
    if (Check(run, Shell().menus.Text(menu, item, field, text))) {
        run.rt.stack.PushString(text);
    }
}

void BuiltinMenuItemInt(Run& run)
{
    const std::int32_t field = PopArg(run);
    const std::int32_t item = PopArg(run);
    const std::int32_t menu = PopArg(run);
    if (run.rt.stop) {
        return;
    }
    std::int32_t value = 0;
    if (Check(run, Shell().menus.Value(menu, item, field, value))) {
        PushInt(run, value);
    }
}

void BuiltinMenuCreateItem(Run& run)
{
    const std::int32_t menu = PopArg(run);
    if (!run.rt.stop) {
        (void)Check(run, Shell().menus.CreateItem(menu));
    }
}

void BuiltinMenuSetItem(Run& run)
{
    MenuItem fields;
    // The macro passes menu, item, three texts, then three values. Counting down puts the last
    // value, popped first, into value[2], and the texts are filled the same way.
    for (int i = 2; i >= 0; --i) {
        fields.value[std::size_t(i)] = PopArg(run);
    }
    for (int i = 2; i >= 0; --i) {
        fields.text[std::size_t(i)] = run.rt.stack.PopString();
    }
    const std::int32_t item = PopArg(run);
    const std::int32_t menu = PopArg(run);
    // The item reaches the store only when all eight arguments have been popped and the run goes
    // on, so a stopped run does not write a partly filled one.
    if (!run.rt.stop) {
        (void)Check(run, Shell().menus.SetItem(menu, item, fields));
    }
}

void BuiltinMenuDelete(Run& run)
{
    const std::int32_t menu = PopArg(run);
    if (!run.rt.stop) {
        (void)Check(run, Shell().menus.Delete(menu));
    }
}

void BuiltinMenuSetInt(Run& run)
{
    const std::int32_t value = PopArg(run);
    const std::int32_t field = PopArg(run);
    const std::int32_t item = PopArg(run);
    const std::int32_t menu = PopArg(run);
    if (!run.rt.stop) {
        (void)Check(run, Shell().menus.SetValue(menu, item, field, value));
    }
}

void BuiltinMenuSetStr(Run& run)
{
    // The text is the last argument, so it has to come off the stack before the three integers.
    const std::string text = run.rt.stack.PopString();
    const std::int32_t field = PopArg(run);
    const std::int32_t item = PopArg(run);
    const std::int32_t menu = PopArg(run);
    if (!run.rt.stop) {
        (void)Check(run, Shell().menus.SetText(menu, item, field, text));
    }
}

} // namespace

void RegisterMenuBuiltins()
{
    Bind("MENU_CREATE", &BuiltinMenuCreate);
    // The true marks a built-in that only reads the store; those that create, change or delete
    // keep the default false.
    Bind("MENU_COUNT", &BuiltinMenuCount, true);
    Bind("MENU_ITEM_STR", &BuiltinMenuItemStr, true);
    Bind("MENU_ITEM_INT", &BuiltinMenuItemInt, true);
    Bind("MENU_CREATE_ITEM", &BuiltinMenuCreateItem);
    Bind("MENU_SET_ITEM", &BuiltinMenuSetItem);
    Bind("MENU_DELETE", &BuiltinMenuDelete);
    Bind("MENU_SET_INT", &BuiltinMenuSetInt);
    Bind("MENU_SET_STR", &BuiltinMenuSetStr);
}

} // namespace kov::shell
