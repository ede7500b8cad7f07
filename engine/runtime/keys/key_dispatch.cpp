// The path of a key through the engine: dispatch, typing, the pushed keys and ReadKey.
#include "engine/runtime/keys/key_dispatch.h"

#include "engine/editing/text_ops.h"
#include "engine/platform/platform.h"
#include "engine/runtime/keys/key_assignments.h"
#include "engine/runtime/keys/key_macro.h"
#include "engine/settings/engine_values.h"
#include "engine/text/window_table.h"

namespace kov::runtime::keys {

namespace {

// EVENT_MODE: with the filter bit set the event macro runs only for the events in the mask.
constexpr std::uint16_t kEventFilterBit = 0x8000;
constexpr std::uint16_t kKeyEvent = 8;

KeyDispatchCalls calls;
KeyState state;

// Acts on a found assignment.
void Act(Runtime& rt, const KeyAssignment& found)
{
    switch (found.kind) {
    case KeyKind::Command:
    case KeyKind::WindowCommand:
        if (found.command == kKeyRecordCommand) {
            KeyRecord(rt);
        } else {
            rt.Host().ExecuteCommand(found.command);
        }
        break;
    case KeyKind::KeyMacro:
        // A key bound to a recording does nothing while one plays.
        if (!Playing()) {
            const GlobalRecord& stored = rt.globals.Find(found.name, GlobalType::Str);
            if (stored.strValue != nullptr) {
                StartPlayback(rt, stored.strValue->View());
            }
        }
        break;
    case KeyKind::Macro:
        RunMacro(rt, found.name, false, false);
        break;
    }
}

// Runs the window's event macro for a key; true when the macro took the key.
bool EventMacroTakesKey(Runtime& rt, const text::WindowRecord& w)
{
    if (w.eventMacro.empty() || state.eventMacroRunning) {
        return false;
    }
    const bool filtered = (w.eventMode & kEventFilterBit) != 0;
    if (filtered && (w.eventMode & kKeyEvent) == 0) {
        return false;
    }
    // The macro may change the window (or close it): work on copies.
    const std::string macro = w.eventMacro;
    const std::uint32_t height = rt.stack.Height();
    if (filtered) {
        rt.stack.PushInt(kKeyEvent);
    }
    state.eventMacroRunning = true;
    RunMacro(rt, macro, false, true);
    state.eventMacroRunning = false;
    // Only a result the macro left counts; what lay on the stack before belongs to others.
    if (rt.stack.Height() <= height) {
        return false;
    }
    const std::int32_t result = rt.stack.PopInt();
    if (filtered && rt.stack.Height() > height) {
        (void)rt.stack.PopInt(); // the 8 the macro left
    }
    return result == 0;
}

} // namespace

KeyDispatchCalls& DispatchCalls()
{
    return calls;
}

KeyState& Keys()
{
    return state;
}

void ResetKeys()
{
    state = KeyState{};
    ClearAllKeyLists();
    ResetKeyMacros();
}

KeyCode CurrentKey()
{
    return {GetSetting(SettingId::KEY1), GetSetting(SettingId::KEY2)};
}

void SetCurrentKey(KeyCode key)
{
    SetSetting(SettingId::KEY1, key.code);
    SetSetting(SettingId::KEY2, key.flags);
}

void SavePreviousKey()
{
    SetSetting(SettingId::PREV_KEY1, GetSetting(SettingId::KEY1));
    SetSetting(SettingId::PREV_KEY2, GetSetting(SettingId::KEY2));
}

std::uint8_t CurrentMode()
{
    return GetSetting(SettingId::MODE);
}

void PushKey(std::uint16_t key)
{
    if (state.pushedCount < kPushedKeyCapacity) {
        state.pushed[state.pushedCount++] = key;
    }
}

bool DispatchKey(Runtime& rt, std::uint8_t mode, KeyCode key, std::int32_t lParam)
{
    if (!state.enabled) {
        return false;
    }
    const text::WindowTable& table = text::Windows();
    const text::WindowRecord* w = table.currentNumber != 0 ? table.current : nullptr;
    if (w != nullptr && w->shown != 0 && (w->attributes & text::kWindowMinimised) != 0 &&
        key.code == kVkReturn) {
        platform::Frame().RestoreDocumentWindow(table.currentNumber);
        return true;
    }
    const std::uint16_t word = key.Word();
    if (calls.windowCommand != nullptr && calls.windowCommand(word, lParam)) {
        return true;
    }
    const KeyAssignment* found = nullptr;
    if (mode == kModeEdit && w != nullptr) {
        if (const KeyList* own = WindowKeysIfAny(w->windowId)) {
            found = FindKey(*own, word, kModeEdit);
        }
    }
    if (found == nullptr) {
        found = FindKey(GlobalKeys(), word, mode);
    }
    if (found == nullptr) {
        return false;
    }
    // The action may change the lists (an assignment made by the macro it runs): act on a copy.
    const KeyAssignment action = *found;
    Act(rt, action);
    return true;
}

void ProcessTypedKey(Runtime& rt)
{
    const text::WindowTable& table = text::Windows();
    if (table.currentNumber != 0 && table.current != nullptr &&
        EventMacroTakesKey(rt, *table.current)) {
        return;
    }
    const std::uint8_t mode = CurrentMode();
    const KeyCode key = CurrentKey();
    if (DispatchKey(rt, mode, key, 0) || mode != kModeEdit) {
        return;
    }
    if (key.code == 0 || (key.code > 252 && key.flags != 0)) {
        return;
    }
    text::TypeCharacter(static_cast<char>(key.code));
}

bool ReadKey(Runtime& rt, bool wait)
{
    if (rt.ctrlBreak != 0) {
        SetCurrentKey({});
        DropPlayback();
        return false;
    }
    if (state.pushedCount > 0) {
        SetCurrentKey(KeyCode::FromWord(state.pushed[--state.pushedCount]));
        return true;
    }
    for (;;) {
        KeyInput& keyInput = platform::Keyboard();
        KeyMessage message;
        while (keyInput.Take(message)) {
            if (!message.IsKeyDown()) {
                SetCurrentKey(CharCode(message));
                return true;
            }
            const bool modifier = message.code == kVkShift || message.code == kVkControl ||
                                  message.code == kVkMenu || message.code == kVkCapital;
            const bool altSwitch =
                message.alt && (message.code == kVkTab || message.code == kVkEscape);
            if (!modifier && !altSwitch) {
                SetCurrentKey(KeyDownCode(message));
                return true;
            }
            keyInput.TranslateAndDispatch(message);
        }
        if (!wait) {
            return false;
        }
        if (!keyInput.WaitForMessage()) {
            // No key will ever come (a key script at its end, the program closing): the wait
            // is broken off as by the break key, so that a macro looping on keys ends too.
            SetCurrentKey({});
            rt.ctrlBreak = 1;
            rt.stop = true;
            return false;
        }
    }
}

bool HandleKeyDown(Runtime& rt, const KeyMessage& message)
{
    if (message.code == kVkCancel) {
        return false;
    }
    SavePreviousKey();
    const KeyCode key = KeyDownCode(message);
    SetCurrentKey(key);
    return DispatchKey(rt, CurrentMode(), key, message.lParam);
}

void HandleCharacter(Runtime& rt, const KeyMessage& message)
{
    SavePreviousKey();
    SetCurrentKey(CharCode(message));
    ProcessTypedKey(rt);
}

} // namespace kov::runtime::keys
