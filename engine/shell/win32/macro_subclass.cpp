// SUBCLASS_WITH_MACRO on Windows: every message of a subclassed window goes to its macro first,
// which either answers it or lets the window's previous procedure have it.
#include <windows.h>

#include <string>

#include "engine/runtime/runtime.h"
#include "engine/shell/builtins/macro_hooks.h"
#include "engine/shell/win32/common_dialogs.h"
#include "engine/shell/win32/shell_win32.h"

namespace kov::shell::win32 {
namespace {

std::uint32_t Handle(HWND window)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window));
}

// The subclass procedure: the macro receives the address of the answer variable, the window,
// the message, wParam, lParam and the data text. A result of 0 passes the message on; any other
// answers it with the answer variable. WM_DESTROY always goes on, after the window's previous
// procedure has been put back.
LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    HookNode* node = Hooks().Find(Handle(window));
    if (node == nullptr || node->dialog) {
        return 0;
    }
    const auto previous = reinterpret_cast<WNDPROC>(static_cast<std::uintptr_t>(node->target));
    std::int32_t result = 0;
    std::int32_t answer = 0;
    if (runtime::Runtime* rt = Shell().rt) {
        const std::string macro = node->macro;
        const std::string data = node->data;
        const runtime::FarAddress answerAddress =
            rt->addresses.Register(&answer, sizeof answer, runtime::RegionKind::Raw);
        result = RunHookMacro(
            *rt, *node, macro,
            {static_cast<std::int32_t>(answerAddress), static_cast<std::int32_t>(Handle(window)),
             static_cast<std::int32_t>(message), static_cast<std::int32_t>(wParam),
             static_cast<std::int32_t>(lParam)},
            &data);
        if (answerAddress != 0) {
            rt->addresses.Unregister(answerAddress);
        }
    }
    if (message == WM_DESTROY) {
        Hooks().Remove(Handle(window));
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        return CallWindowProcA(previous, window, message, wParam, lParam);
    }
    if (result == 0) {
        return CallWindowProcA(previous, window, message, wParam, lParam);
    }
    return answer;
}

} // namespace

void SubclassWindowWithMacro(platform::WindowHandle handle, std::string_view macro,
                             std::string_view data)
{
    HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
    if (!IsWindow(window) || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId() ||
        Hooks().Find(Handle(window)) != nullptr) {
        return;
    }
    HookNode node;
    node.window = Handle(window);
    node.macro = std::string(macro.substr(0, kSubclassMacroMax));
    node.data = std::string(data.substr(0, kSubclassDataMax));
    node.target = static_cast<std::uint32_t>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    if (node.target == 0) {
        return;
    }
    Hooks().Add(std::move(node));
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc));
}

} // namespace kov::shell::win32
