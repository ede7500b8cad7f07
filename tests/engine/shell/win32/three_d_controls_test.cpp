// The 3-D controls library as the dialog services find it by name beside the program: a stand-in
// library of that name registers, KOV_SET_3D switches it on, and controls and engine dialogs then
// use it; a version too old counts as no library, and without one KOV_SET_3D changes nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/shell/win32/dialog_services.h"

namespace kov::shell::win32 {
namespace {

std::string FakeLog()
{
    HMODULE fake = GetModuleHandleA("CTL3DV2.DLL");
    if (!fake) {
        return "<not loaded>";
    }
    using Log = const char*(WINAPI*)();
    const auto log =
        reinterpret_cast<Log>(reinterpret_cast<void*>(GetProcAddress(fake, "FAKE3D_LOG")));
    return log ? log() : "<no log>";
}

// The stand-in library's brush for control colours.
constexpr COLORREF kFakeBrushColour = RGB(0, 128, 128);

// An engine dialog with one edit control, the colour of the brush the dialog answers for it.
COLORREF EditColour(HWND& dialog)
{
    dialog = CreateKovDialogEx("3-D", WS_POPUP | WS_CAPTION, 0, 0, nullptr, 0);
    HWND edit = CreateKovControl("EDIT", "x", WS_BORDER, 1, 1, 10, 1, dialog, 10, nullptr, true);
    HDC dc = GetDC(edit);
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageA(
        dialog, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit)));
    ReleaseDC(edit, dc);
    LOGBRUSH b{};
    GetObjectA(brush, sizeof b, &b);
    return b.lbColor;
}

TEST(ThreeDControlsTest, TheLibraryBesideTheProgramIsRegisteredAndUsedOnceSwitchedOn)
{
    StartDialogServices();
    ASSERT_TRUE(ThreeDLibraryLoaded());
    EXPECT_EQ(FakeLog(), "register,autosubclass,");
    // Not yet switched on: controls are not subclassed and the colours are the window's own.
    HWND dialog = nullptr;
    EXPECT_NE(EditColour(dialog), kFakeBrushColour);
    EXPECT_EQ(FakeLog(), "register,autosubclass,");
    DestroyKovDialog(dialog);
    SetThreeDControls();
    EXPECT_EQ(EditColour(dialog), kFakeBrushColour);
    EXPECT_EQ(FakeLog(), "register,autosubclass,subclassctl,ctlcolor,");
    DestroyKovDialog(dialog);
    ThreeDColourChange();
    EXPECT_EQ(FakeLog(), "register,autosubclass,subclassctl,ctlcolor,colorchange,");
    StopDialogServices();
    EXPECT_EQ(GetModuleHandleA("CTL3DV2.DLL"), nullptr);
}

TEST(ThreeDControlsTest, AVersionBelowNineCountsAsNoLibrary)
{
    SetEnvironmentVariableA("KOV_FAKE_CTL3D_VERSION", "8");
    _putenv("KOV_FAKE_CTL3D_VERSION=8");
    StartDialogServices();
    EXPECT_FALSE(ThreeDLibraryLoaded());
    // The library was freed again; switching on does nothing.
    EXPECT_EQ(GetModuleHandleA("CTL3DV2.DLL"), nullptr);
    SetThreeDControls();
    HWND dialog = nullptr;
    EXPECT_NE(EditColour(dialog), kFakeBrushColour);
    DestroyKovDialog(dialog);
    StopDialogServices();
}

} // namespace
} // namespace kov::shell::win32
