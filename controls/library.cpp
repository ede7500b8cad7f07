// The library's entry: registers the window classes when KOVTOOLS is loaded, and the helpers the
// controls share.
#include "controls/library.h"

#include <cstring>
#include <initializer_list>
#include <string>

namespace kov::controls {
namespace {

// Null until DllMain stores the handle on process attach, ahead of the class registrations; popup
// creation and the fallback bitmap read it through Module().
HINSTANCE libraryModule = nullptr;

} // namespace

HINSTANCE Module()
{
    return libraryModule;
}

bool HasClass(HWND window, const char* className)
{
    if (window == nullptr || !IsWindow(window)) {
        return false;
    }
    // GetClassNameA truncates to 63 characters plus the terminator, so a longer `className` could
    // never match.
    char name[64] = {};
    if (GetClassNameA(window, name, sizeof name) == 0) {
        return false;
    }
    return lstrcmpiA(name, className) == 0;
}

int Message(HWND owner, const char* text, const char* caption, UINT flags)
{
    return MessageBoxA(owner, text, caption, flags);
}

FontProvider FindDialogFontProvider()
{
    // Neither loads KOVLIB nor adds a reference to it, so the pointer found here is valid only
    // while something else keeps KOVLIB loaded.
    HMODULE engine = GetModuleHandleA("KOVLIB");
    if (engine == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<FontProvider>(
        reinterpret_cast<void*>(GetProcAddress(engine, "GET_KOV_DLG_FONT")));
}

HFONT DialogFont(FontProvider provider)
{
    HFONT font = provider != nullptr ? provider() : nullptr;
    // The result is either the engine's font or a stock object, so callers must not delete it.
    return font != nullptr ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void CopyText(char* target, size_t capacity, const char* text)
{
    if (capacity == 0) {
        return;
    }
    // Leaves room for the terminator: with a capacity of 8, a text of 10 characters gives 7 and
    // the null goes to index 7.
    size_t length = text != nullptr ? strnlen(text, capacity - 1) : 0;
    if (length != 0) {
        memcpy(target, text, length);
    }
    target[length] = '\0';
}

void FillSolid(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void TwoPixelBevel(HDC dc, const RECT& r, COLORREF light, COLORREF dark)
{
    // Each pass moves one pixel inwards; for a 10 by 10 rectangle at 0,0 the second top strip is
    // {1, 1, 9, 2}. The dark strips come last and so own the top-right and bottom-left corners
    // they share with the light ones.
    for (int i = 0; i < 2; ++i) {
        FillSolid(dc, RECT{r.left + i, r.top + i, r.right - i, r.top + i + 1}, light);
        FillSolid(dc, RECT{r.left + i, r.top + i, r.left + i + 1, r.bottom - i}, light);
        FillSolid(dc, RECT{r.left + i, r.bottom - i - 1, r.right - i, r.bottom - i}, dark);
        FillSolid(dc, RECT{r.right - i - 1, r.top + i, r.right - i, r.bottom - i}, dark);
    }
}

bool RegisterControlClass(HINSTANCE module, const char* name, WNDPROC procedure, UINT style,
                          HBRUSH background, HCURSOR cursor)
{
    WNDCLASSA wc{};
    wc.style = style;
    wc.lpfnWndProc = procedure;
    // The slot ObjectOf reads at offset 0; the quick-help popup keeps two words there instead.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = module;
    wc.hCursor = cursor != nullptr ? cursor : LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    if (RegisterClassA(&wc) != 0) {
        return true;
    }
    const std::string text = std::string("Can't register ") + name + " class";
    Message(nullptr, text.c_str(), kProductCaption, MB_OK | MB_ICONSTOP);
    return false;
}

void UnregisterClasses(HINSTANCE module)
{
    // Windows does not remove a DLL's classes when it unloads, so a newly added class must be
    // listed here under its exact registered name.
    for (const char* name : {"KOToolbox", "KOVBitButton", "KOVStat", "KOQHelpPopup", "KOVSPIN"}) {
        UnregisterClassA(name, module);
    }
}

} // namespace kov::controls

using namespace kov::controls;

// Registers every class at load; the spin control's class is the one the library cannot do
// without (dialog templates name it), so only its failure fails the load.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        libraryModule = instance;
        DisableThreadLibraryCalls(instance);
        RegisterToolboxClass(instance);
        RegisterBitButtonClass(instance);
        RegisterStatusClass(instance);
        RegisterPopupClass(instance);
        // After FALSE, LoadLibrary calls DllMain again with DLL_PROCESS_DETACH, which removes the
        // classes already registered.
        return RegisterSpinClass(instance) ? TRUE : FALSE;
    }
    if (reason == DLL_PROCESS_DETACH) {
        UnregisterClasses(instance);
    }
    return TRUE;
}
