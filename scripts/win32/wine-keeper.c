/* Keeps Wine's desktop process alive during a test run: one hidden window and a message loop.
   Ended by the wine server's shutdown at the end of the run. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)previous;
    (void)commandLine;
    (void)show;
    WNDCLASSA windowClass = {0};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "KovWineKeeper";
    if (!RegisterClassA(&windowClass))
        return 1;
    if (!CreateWindowA("KovWineKeeper", "KovWineKeeper", WS_OVERLAPPED, 0, 0, 10, 10, NULL, NULL,
                       instance, NULL))
        return 1;
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}
