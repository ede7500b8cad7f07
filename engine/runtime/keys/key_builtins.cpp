// The key built-ins: key assignment operations, reading, pushing and passing keys, key lookup
// and key names, bound into the interpreter's dispatch tables.
#include "engine/runtime/keys/key_builtins.h"

#include "engine/runtime/dispatch.h"
#include "engine/runtime/keys/key_assignments.h"
#include "engine/runtime/keys/key_dispatch.h"
#include "engine/runtime/keys/key_macro.h"
#include "engine/runtime/keys/key_names.h"
#include "engine/text/window_table.h"

namespace kov::runtime::keys {

namespace {

using vocabulary::Operation;

std::uint16_t KeyWord(std::int32_t value)
{
    return static_cast<std::uint16_t>(value);
}

KeyCode KeyOf(std::int32_t code, std::int32_t flags)
{
    return {static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(flags)};
}

// MACRO_TO_KEY(key, macro, mode) and GLOBAL_TO_KEY(key, global, mode).
template <KeyKind Kind> void OpNameToKey(Run& run)
{
    const auto mode = static_cast<std::uint8_t>(PopInt(run));
    const std::string name = run.rt.stack.PopString(kMaxKeyMacroName);
    const std::uint16_t key = KeyWord(PopInt(run));
    if (!run.rt.stop) {
        AssignName(GlobalKeys(), name, key, mode, Kind);
    }
}

// CMD_TO_KEY(key, command, mode).
void OpCmdToKey(Run& run)
{
    const auto mode = static_cast<std::uint8_t>(PopInt(run));
    const auto command = static_cast<std::uint16_t>(PopInt(run));
    const std::uint16_t key = KeyWord(PopInt(run));
    if (!run.rt.stop) {
        AssignCommand(GlobalKeys(), command, key, mode);
    }
}

// UNASSIGN_KEY(key, mode).
void OpUnassignKey(Run& run)
{
    const auto mode = static_cast<std::uint8_t>(PopInt(run));
    const std::uint16_t key = KeyWord(PopInt(run));
    if (!run.rt.stop) {
        RemoveKey(GlobalKeys(), key, mode);
    }
}

// KEY_TO_WINDOW(key, macro): the current window's list in mode 0; an empty name removes.
void OpKeyToWindow(Run& run)
{
    const std::string name = run.rt.stack.PopString(kMaxKeyMacroName);
    const std::uint16_t key = KeyWord(PopInt(run));
    const text::WindowRecord* w = text::Windows().current;
    if (run.rt.stop || w == nullptr) {
        return;
    }
    KeyList& list = WindowKeys(w->windowId);
    if (name.empty()) {
        RemoveKey(list, key, kModeEdit);
    } else {
        AssignName(list, name, key, kModeEdit, KeyKind::Macro);
    }
}

// WCMD_TO_KEY: this engine keeps window-command keys in the window-command table only.
void OpWcmdToKey(Run& run)
{
    Fail(run, 7);
}

// READ_KEY: the previous key is kept, then the next key is waited for.
void BuiltinReadKey(Run& run)
{
    SavePreviousKey();
    (void)ReadKey(run.rt, true);
}

// CHECK_KEY: 1 when a key was waiting (it is now in KEY1/KEY2), else 0.
void BuiltinCheckKey(Run& run)
{
    PushInt(run, ReadKey(run.rt, false) ? 1 : 0);
}

// PUSH_KEY(code, flags).
void BuiltinPushKey(Run& run)
{
    const std::int32_t flags = PopArg(run);
    const std::int32_t code = PopArg(run);
    if (!run.rt.stop) {
        PushKey(KeyOf(code, flags).Word());
    }
}

// PASS_KEY(code, flags): handles the key as if typed, then refreshes the display.
void BuiltinPassKey(Run& run)
{
    const std::int32_t flags = PopArg(run);
    const std::int32_t code = PopArg(run);
    if (run.rt.stop) {
        return;
    }
    SavePreviousKey();
    SetCurrentKey(KeyOf(code, flags));
    ProcessTypedKey(run.rt);
    if (Calls().refreshDisplay != nullptr) {
        Calls().refreshDisplay();
    }
}

// INQ_KEY(code, flags, mode, var name): 0 when unassigned, kind + 1 with the name in the
// variable for macros and keystroke macros, command + 256 for commands.
void BuiltinInqKey(Run& run)
{
    const std::int32_t slot = PopArg(run);
    const auto mode = static_cast<std::uint8_t>(PopArg(run));
    const std::int32_t flags = PopArg(run);
    const std::int32_t code = PopArg(run);
    if (run.rt.stop) {
        return;
    }
    StoreStrSlot(run, static_cast<unsigned>(slot), {});
    if (run.rt.stop) {
        return;
    }
    const std::uint16_t key = KeyOf(code, flags).Word();
    const KeyAssignment* found = nullptr;
    const text::WindowRecord* w = text::Windows().current;
    if ((mode & 0x7F) == 0 && w != nullptr) {
        if (const KeyList* own = WindowKeysIfAny(w->windowId)) {
            found = FindKey(*own, key, kModeEdit);
        }
    }
    if (found == nullptr) {
        found = FindKey(GlobalKeys(), key, mode);
    }
    if (found == nullptr) {
        PushInt(run, 0);
    } else if (found->kind == KeyKind::Macro || found->kind == KeyKind::KeyMacro) {
        StoreStrSlot(run, static_cast<unsigned>(slot), found->name);
        PushInt(run, static_cast<std::int32_t>(found->kind) + 1);
    } else {
        PushInt(run, found->command + 256);
    }
}

void BuiltinUnassignAllKeys(Run&)
{
    ClearKeys(GlobalKeys());
}

// MAKE_KEY_NAME(key).
void BuiltinMakeKeyName(Run& run)
{
    const std::uint16_t key = KeyWord(PopArg(run));
    if (!run.rt.stop) {
        run.rt.stack.PushString(KeyName(KeyCode::FromWord(key), 254));
    }
}

// PLAY_KEY_MACRO(code, flags, mode): the key as if pressed in that mode, without a message.
void BuiltinPlayKeyMacro(Run& run)
{
    const auto mode = static_cast<std::uint8_t>(PopArg(run));
    const std::int32_t flags = PopArg(run);
    const std::int32_t code = PopArg(run);
    if (!run.rt.stop) {
        (void)DispatchKey(run.rt, mode, KeyOf(code, flags), 0);
    }
}

// GET_RECORD_BUFFER: the events handed to the storing macro, as many whole ones as a string
// register holds; empty when no recording is being stored.
void BuiltinGetRecordBuffer(Run& run)
{
    const std::string& events = RecordBuffer();
    run.rt.stack.PushString(std::string_view(events).substr(0, kHandedOverEvents * kEventBytes));
}

// The editor command operation as bound before the key built-ins took KEY_RECORD from it.
Handler editorCommand = nullptr;

// Operation 57 b: KEY_RECORD needs the runtime (the storing macro runs in it); every other
// editor command goes on as before.
void OpEditorCommand(Run& run)
{
    if (HaveOperand(run, 1) && run.code[run.pc] == kKeyRecordCommand) {
        ++run.pc;
        if (!run.rt.stop) {
            KeyRecord(run.rt);
        }
        return;
    }
    editorCommand(run);
}

// Rebinds an operation the compiler emits; those on page 4 and 246 sit in their page's table.
void BindOperation(Operation op, Handler handler)
{
    const vocabulary::BuiltinNumber number = vocabulary::NumberOf(op);
    if (number.page == 0) {
        RegisterOperation(op, handler);
    } else if (Handler* slot = Dispatch().Slot(number)) {
        *slot = handler;
    }
}

} // namespace

void BindMacroKey(std::uint16_t key, std::uint8_t mode, std::string_view macro)
{
    AssignName(GlobalKeys(), macro, key, mode, KeyKind::Macro);
}

void RegisterKeyBuiltins()
{
    BindOperation(Operation::MacroToKey, &OpNameToKey<KeyKind::Macro>);
    BindOperation(Operation::GlobalToKey, &OpNameToKey<KeyKind::KeyMacro>);
    BindOperation(Operation::CmdToKey, &OpCmdToKey);
    BindOperation(Operation::UnassignKey, &OpUnassignKey);
    BindOperation(Operation::KeyToWindow, &OpKeyToWindow);
    BindOperation(Operation::WcmdToKey, &OpWcmdToKey);
    if (editorCommand == nullptr) {
        editorCommand = Dispatch().page0[vocabulary::NumberOf(Operation::EditorCommand).code];
        RegisterOperation(Operation::EditorCommand, &OpEditorCommand);
    }

    (void)RegisterBuiltin("READ_KEY", &BuiltinReadKey);
    (void)RegisterBuiltin("CHECK_KEY", &BuiltinCheckKey);
    (void)RegisterBuiltin("PUSH_KEY", &BuiltinPushKey);
    (void)RegisterBuiltin("PASS_KEY", &BuiltinPassKey);
    (void)RegisterBuiltin("INQ_KEY", &BuiltinInqKey);
    (void)RegisterBuiltin("UNASSIGN_ALL_KEYS", &BuiltinUnassignAllKeys);
    (void)RegisterBuiltin("MAKE_KEY_NAME", &BuiltinMakeKeyName);
    (void)RegisterBuiltin("PLAY_KEY_MACRO", &BuiltinPlayKeyMacro);
    (void)RegisterBuiltin("GET_RECORD_BUFFER", &BuiltinGetRecordBuffer, true);
}

} // namespace kov::runtime::keys
