// The macro error box on screen, and the cancel key as the break key.
#include "engine/shell/win32/error_box_win32.h"

#include <windows.h>

#include <string>

#include "engine/shell/win32/shell_win32.h"

namespace kov::shell::win32 {
namespace {

// The key's state is asked of Windows directly: the key-down message of Ctrl-Break waits in the
// queue behind the macro that is running. A press counts once, however long the key is held.
class CancelKey final : public platform::BreakKey
{
public:
    bool Pressed() override
    {
        const SHORT state = GetAsyncKeyState(VK_CANCEL);
        const bool down = (state & 0x8000) != 0;
        const bool pressed = (down && !wasDown_) || (state & 1) != 0;
        wasDown_ = down;
        return pressed;
    }

private:
    bool wasDown_ = false;
};

// While the Ctrl-Break question is up, the cancel key's own messages are kept from the box: a
// dialog takes Ctrl-Break for Cancel, so the press that raised the question (still in the queue)
// or its repeats would close the box before it is read.
HHOOK questionHook = nullptr;

LRESULT CALLBACK KeepCancelKeyFromBox(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && msg && msg->wParam == VK_CANCEL &&
        (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_CHAR)) {
        return 1;
    }
    return CallNextHookEx(questionHook, code, wParam, lParam);
}

} // namespace

bool ShowMacroErrorBox(std::string_view caption, std::string_view text, bool yesNo)
{
    HWND focus = GetFocus();
    const std::string c(caption), t(text);
    const UINT style = MB_ICONSTOP | MB_TASKMODAL | (yesNo ? MB_YESNO : MB_OK);
    HHOOK hook = nullptr;
    if (yesNo && !questionHook) {
        hook = questionHook =
            SetWindowsHookExA(WH_MSGFILTER, &KeepCancelKeyFromBox, nullptr, GetCurrentThreadId());
    }
    const int answer = MessageBoxA(Shell().frame, t.c_str(), c.c_str(), style);
    if (hook) {
        UnhookWindowsHookEx(hook);
        questionHook = nullptr;
    }
    if (focus && IsWindow(focus)) {
        SetFocus(focus);
    }
    return answer == IDYES;
}

platform::BreakKey& WindowsBreakKey()
{
    static CancelKey key;
    return key;
}

} // namespace kov::shell::win32
