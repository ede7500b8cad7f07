// The dialog services of the engine library: the dialog font and its metrics, dialogs built from
// templates or as empty KovXDlg windows, controls measured in dialog-font units, sizing and
// centring, and the 3-D controls library when it is installed. Macros reach them through the
// library's exports (CREATE_KOV_DLG and the rest); C++ callers use the functions below.
//
// What every dialog built here does: its owner (and the window active at creation) is disabled
// while it exists and enabled again when it goes; every WM_COMMAND it receives is posted to its
// owner as WM_USER with the same wParam and lParam; the system menu's Close posts WM_USER with
// kCloseRequest to the owner instead of closing (a modeless template dialog closes itself); a
// template dialog publishes its help context in the global "!KOVHELP_CONTEXT" while active, and a
// modeless one is the current modeless dialog (MODELESS_DIALOG) whose keys the message loop
// routes through IsDialogMessage.
#pragma once

#include <windows.h>

#include <cstdint>

namespace kov::shell::win32 {

// Creation flags.
inline constexpr DWORD kDialogNoAutoSize = 0x1;
inline constexpr DWORD kDialogNoCentre = 0x2;
inline constexpr DWORD kDialogCentreOnScreen = 0x4;
inline constexpr DWORD kDialogOwnerStaysEnabled = 0x8;
inline constexpr DWORD kDialogFromTemplate = 0x10; // CREATE_KOV_DLG: the name is a template
inline constexpr DWORD kDialogModeless = 0x10000;  // template dialogs only

// Messages: the dialog's commands arrive at its owner as kDialogCommand; wParam kCloseRequest
// (lParam 0) asks the owner to close the dialog. kReleaseOwner gives the owner back.
inline constexpr UINT kDialogCommand = WM_USER;
inline constexpr WPARAM kCloseRequest = 999;
inline constexpr UINT kReleaseOwner = WM_USER + 201;

// The class of the empty engine dialog windows.
inline constexpr const char* kEngineDialogClass = "KovXDlg";

// The dialog font's measures in pixels.
struct DialogMetrics
{
    int rowHeight = 0;  // character height + 6
    int charHeight = 0; // tmHeight + 1
    int charWidth = 0;  // tmAveCharWidth
};

// Creates the dialog font, registers KovXDlg and looks for the 3-D controls library; run once
// at library start. StopDialogServices undoes it.
void StartDialogServices();
void StopDialogServices();

HFONT DialogFont();
const DialogMetrics& DialogFontMetrics();

// CREATE_KOV_DLG: with kDialogFromTemplate, name is a template name, "module^template" naming the
// module (the caller's text is then changed in place to the template name alone); otherwise the
// caption of an empty dialog. Null on failure.
HWND CreateKovDialog(char* name, const char* helpContext, HWND owner, DWORD flags);
// CREATE_KOV_DLGEX: a KovXDlg window owned by owner, of the given style at (x, y).
HWND CreateKovDialogEx(const char* caption, DWORD style, int x, int y, HWND owner, DWORD flags);
// CREATE_KOV_CTRL: a child control; with inDialogUnits, position and size are in dialog-font
// characters and rows (x * width + 1, y * row height + 1, width * char width, height * char
// height).
HWND CreateKovControl(const char* className, const char* text, DWORD style, int x, int y, int width,
                      int height, HWND parent, int id, HINSTANCE instance, bool inDialogUnits);
// DESTROY_KOV_DLG: gives the owner back, then destroys the dialog.
void DestroyKovDialog(HWND dialog);
// AUTO_SIZE_KOV_DLG: the client area reaches one pixel beyond the furthest child.
void AutoSizeKovDialog(HWND window, int xOffset, int yOffset);
// CENTER_KOV_DLG: on the screen, or a quarter of the free space into the owner.
void CenterKovDialog(HWND window, bool onScreen);
// KOV_SET_3D: switches 3-D controls on when the 3-D library is loaded; nothing otherwise.
void SetThreeDControls();

// Tells the 3-D library that the system colours changed (the frame's WM_SYSCOLORCHANGE).
void ThreeDColourChange();

// The current modeless dialog, null when none.
HWND CurrentModelessDialog();

// The number of dialog state records alive (each dialog holds one from creation to its last
// message).
int LiveDialogStates();
// True when the 3-D controls library was found and registered.
bool ThreeDLibraryLoaded();

} // namespace kov::shell::win32
