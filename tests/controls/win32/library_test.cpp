// The library as a whole: every export is found by its plain name, the window classes exist once
// it is loaded, and the status window takes the dialog font of the engine library when that is
// loaded (and the default font when it is not).
#include <windows.h>

#include <gtest/gtest.h>

#include "controls/kovtools.h"
#include "tests/controls/win32/controls_fixture.h"

namespace kov::controls::test {
namespace {

TEST(Library, EveryExportHasItsPlainName)
{
    // Not freed at the end, so the library and its window classes stay loaded for the rest of the
    // program.
    HMODULE library = LoadLibraryA("KOVTOOLS.DLL");
    ASSERT_NE(library, nullptr);
    // Kept by hand: a new export is checked only once its name is added here.
    const char* names[] = {
        "STATWINCREATE",
        "STATWINSHOW",
        "STATWINHIDE",
        "STATWINISVISIBLE",
        "STATWINMESSAGE",
        "STATWINLC",
        "STATWINPL",
        "STATWINL",
        "STATWINC",
        "STATWINMODE",
        "STATWINCAPS",
        "STATWINNUMLOCK",
        "STATWINRECORD",
        "STATWNDDISPATCHER",
        "REGISTERKOVRESOURCE",
        "FETCHBITMAP",
        "FETCHRESOURCE",
        "BUILDKOVBUTTON",
        "REBUILDKOVBUTTON",
        "BUILDKOVCOMBOBUTTON",
        "REBUILDKOVCOMBOBUTTON",
        "ENABLEKOVBUTTON",
        "DISABLEKOVBUTTON",
        "SHOWKOVBUTTON",
        "HIDEKOVBUTTON",
        "ISKOVBUTTONENABLED",
        "ISKOVBUTTONDISABLED",
        "ISKOVBUTTONSELECTED",
        "ISKOVBUTTONSTATIC",
        "GETSTATEOFKOVBUTTON",
        "SETSTATEOFKOVBUTTON",
        "MSHWNDASSOCIATESET",
        "MSHWNDASSOCIATEGET",
        "MSDWRANGESET",
        "MSDWRANGEGET",
        "MSWCURRENTPOSSET",
        "MSWCURRENTPOSGET",
        "MSFNOPEGSCROLLSET",
        "MSFNOPEGSCROLLGET",
        "MSFINVERTRANGESET",
        "MSFINVERTRANGEGET",
        "MSCRCOLORSET",
        "MSCRCOLORGET",
        "QHELPPOPUP",
        "QHELPPOPUPWNDPROC",
        "VMEXEC",
        "TOOLBOXCREATE",
        "TOOLBOXSHOW",
        "TOOLBOXHIDE",
        "TOOLBOXISVISIBLE",
        "TOOLBOXISFLOATING",
        "TOOLBOXGETTITLE",
        "TOOLBOXSETTITLE",
        "TOOLBOXSETFONT",
        "TOOLBOXADDBITMAPITEM",
        "TOOLBOXADDTEXTITEM",
        "TOOLBOXSETPOS",
        "TOOLBOXDISABLEITEM",
        "TOOLBOXENABLEITEM",
        "TOOLBOXGETITEMSTATE",
        "TOOLBOXSETITEMSTATE",
        "TOOLBOXGETITEMCOUNT",
        "TOOLBOXGETITEMID",
        "TOOLBOXSETPOPUPDELAY",
        "TOOLBOXGETMENU",
        "TOOLBOXDISPATCHER",
    };
    for (const char* name : names) {
        // The cast to void* lets the test compare and print the address, and `name` tells which
        // export is absent.
        EXPECT_NE(reinterpret_cast<void*>(GetProcAddress(library, name)), nullptr) << name;
    }
    // A 32-bit stdcall function would be decorated with the size of its parameters, here two of 4
    // bytes each.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(library, "STATWINCREATE@8")), nullptr)
        << "no decorated names";
    WNDCLASSA info{};
    for (const char* cls : {"KOToolbox", "KOVBitButton", "KOVStat", "KOQHelpPopup"}) {
        EXPECT_TRUE(GetClassInfoA(library, cls, &info)) << cls;
    }
    // Asked for with a null module, unlike the four classes above, so it must be found without
    // naming the library.
    EXPECT_TRUE(GetClassInfoA(nullptr, "KOVSPIN", &info)) << "a class for every module";
}

// Builds a new status window on each call, so the font is chosen afresh and loading the engine
// between two calls can show. If creation fails, the rectangle stays zero and the height is 0.
int StatusHeight(HWND parent)
{
    HWND status = STATWINCREATE(parent, 0);
    RECT rect{};
    GetWindowRect(status, &rect);
    DestroyWindow(status);
    return rect.bottom - rect.top;
}

TEST(Library, StatusWindowTakesTheEngineFont)
{
    Frame frame;
    // The first half needs the engine absent. An assertion stops the test here, as the default
    // font could not be measured otherwise.
    ASSERT_EQ(GetModuleHandleA("KOVLIB"), nullptr);
    HDC dc = GetDC(nullptr);
    TEXTMETRICA metrics{};
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    // The window is 8 pixels higher than the font: a font of height 13 gives 21.
    EXPECT_EQ(StatusHeight(frame.Handle()), 6 + metrics.tmHeight + 2) << "the default font";

    HMODULE engine = LoadLibraryA("KOVLIB.DLL");
    ASSERT_NE(engine, nullptr);
    using Provider = HFONT(WINAPI*)();
    // GetProcAddress returns a general function pointer, which has to be cast to the real
    // signature before the call.
    auto provider = reinterpret_cast<Provider>(
        reinterpret_cast<void*>(GetProcAddress(engine, "GET_KOV_DLG_FONT")));
    ASSERT_NE(provider, nullptr);
    // The font comes from the engine, so the test only selects it and does not delete it.
    old = SelectObject(dc, provider());
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // Guards the comparison below: with a font about as high as the default one, it would pass
    // without the engine's font being used.
    EXPECT_GE(metrics.tmHeight, 30);
    EXPECT_EQ(StatusHeight(frame.Handle()), 6 + metrics.tmHeight + 2) << "the engine's font";
    // Done last, when the status window that used the engine's font has already been destroyed by
    // StatusHeight.
    FreeLibrary(engine);
}

} // namespace
} // namespace kov::controls::test
