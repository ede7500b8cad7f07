// KOVC.EXE: the compiler as a Windows program without a main window. It shows the modeless
// progress dialog, lets it work while sources are read, turns "Abort" into error 300 and, unless
// -W was given, waits for "Ok" at the end. The compile work is the driver of the library.
#include "common/environment.h"
#include "compiler/driver.h"

#include <windows.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int kButton = 2;

struct DialogState
{
    bool working = true;
    bool abortRequested = false;
    bool finished = false;
};

DialogState g_state;

INT_PTR CALLBACK ProgressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        // Return reaches the dialog as IDOK (the default button's id) or as the focused
        // button's own id; either ends the run, as Esc and a click do.
        if (LOWORD(wParam) == kButton || LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
            (g_state.working ? g_state.abortRequested : g_state.finished) = true;
            return TRUE;
        }
        break;
    case WM_CLOSE:
        (g_state.working ? g_state.abortRequested : g_state.finished) = true;
        return TRUE;
    default:
        break;
    }
    (void)dialog;
    return FALSE;
}

void CenterOnScreen(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Shows a run in the dialog; the lines also go to standard output when it is redirected.
class DialogUi : public kov::compiler::DriverUi
{
public:
    explicit DialogUi(HWND dialog) : dialog_(dialog) {}

    void OutputLine(const std::string& line) override
    {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }

    void SetField(int field, const std::string& text) override
    {
        if (dialog_ != nullptr) {
            SetDlgItemTextA(dialog_, field, text.c_str());
        }
    }

    // Takes one pending message, if any, and dispatches it unless the dialog handles it.
    bool Pump() override
    {
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (dialog_ == nullptr || !IsDialogMessageA(dialog_, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        return g_state.abortRequested;
    }

private:
    HWND dialog_;
};

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    try {
        // The 3-D controls library of old Windows versions does not exist on Win32: dialogs
        // get their look from the system, so nothing is loaded here.
        HWND dialog = CreateDialogParamA(instance, "KOVCWDLG", nullptr, ProgressDialogProc, 0);
        if (dialog != nullptr) {
            SetWindowTextA(dialog, " Kovara Macro Compiler V7.00");
            CenterOnScreen(dialog);
            ShowWindow(dialog, SW_SHOWNORMAL);
            UpdateWindow(dialog);
        }
        std::vector<std::string> args;
        for (int i = 1; i < __argc; ++i) {
            args.emplace_back(__argv[i]);
        }
        DialogUi ui(dialog);
        kov::compiler::Driver driver(ui);
        const int code = driver.Run(args, kov::EnvironmentValue("KOVC_INC"));
        std::fflush(stdout);
        g_state.working = false;
        if (dialog != nullptr && !driver.NoWait() && !g_state.abortRequested) {
            SetDlgItemTextA(dialog, kButton, "Ok");
            SendMessageA(dialog, DM_SETDEFID, kButton, 0);
            MSG msg;
            while (!g_state.finished && GetMessageA(&msg, nullptr, 0, 0) > 0) {
                if (!IsDialogMessageA(dialog, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessageA(&msg);
                }
            }
        }
        if (dialog != nullptr) {
            DestroyWindow(dialog);
        }
        return code;
    } catch (const std::bad_alloc&) {
        MessageBoxA(nullptr, "ERROR:  Insufficient memory!", "KOVC", MB_OK | MB_ICONSTOP);
        return 1;
    }
}
