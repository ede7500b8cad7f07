// The toolbox's object and the operations its exports use; the window side (layout, the strip
// bitmap, painting, input, quick help, docking) is in toolbox_window.cpp.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace kov::controls::toolbox {

inline constexpr const char* kClassName = "KOToolbox";
inline constexpr WORD kSeparatorId = 6969;
inline constexpr UINT kHideCommand = 0x8800;
inline constexpr UINT_PTR kPopupTimer = 2;
inline constexpr UINT kPopupPeriod = 55;
inline constexpr int kBorder = 3;
inline constexpr int kCaptionThickness = 12;
inline constexpr size_t kTitleCapacity = 255;

// Style bits.
inline constexpr LONG kNoCaption = 0x0001;
inline constexpr LONG kFloatingChild = 0x0002;
inline constexpr LONG kNotSizable = 0x0004;
inline constexpr LONG kFitOwner = 0x0008;
inline constexpr LONG kGrayFrame = 0x1000;
inline constexpr LONG kFloatingPopup = 0x2000;

// Layout codes.
inline constexpr int kTop = 29;
inline constexpr int kBottom = 45;
inline constexpr int kLeft = 141;
inline constexpr int kRight = 77;
inline constexpr int kChildGrid = 2;
inline constexpr int kPopupGrid = 8192;

// Item states.
inline constexpr WORD kUp = 1;
inline constexpr WORD kDown = 2;
inline constexpr WORD kDisabled = 3;

// Key kinds.
inline constexpr LONG kByIndex = 1024;
inline constexpr LONG kById = 0;

// The menu-id record: twelve commands and the message sent before the menu opens.
enum MenuId
{
    kLeftVertical,
    kRightVertical,
    kTopHorizontal,
    kBottomHorizontal,
    kFloatingId,
    kRoving,
    kBigIcon,
    kSmallIcon,
    kSpare,
    kHideId,
    kEditId,
    kManagerId,
    kMenuOpenMessage,
    kMenuIdCount
};

struct Item
{
    WORD id = 0;
    WORD kind = 1; // 1 push button, any other value a latching button
    WORD state = kUp;
    std::string help1;
    std::string help2;
    int x = 0; // of its images in the strip bitmap
    int width = 0;
    int height = 0;
};

struct Toolbox
{
    HWND window = nullptr;
    HMENU menu = nullptr;
    LONG style = 0;
    HWND owner = nullptr;
    HWND mdiClient = nullptr;
    std::string title;
    int buttonWidth = 0;
    int buttonHeight = 0;
    int layout = 0;
    int perRow = 20;
    int caption = kCaptionThickness;
    std::string fontFace = "Arial";
    int fontWeight = FW_NORMAL;
    int fontHeight = 0;
    std::vector<Item> items;
    HBITMAP strip = nullptr; // three rows of button height: released, pressed, disabled
    int stripWidth = 0;
    int stripCapacity = 0;
    HWND rememberedFocus = nullptr;
    HWND rememberedActive = nullptr;
    HWND rememberedChild = nullptr;
    int pressed = -1;
    bool timerRunning = false;
    bool popupMode = false;
    bool menuOpen = false;
    DWORD lastMoveTime = 0;
    int itemAtMove = -1;
    int lastPopupItem = -1;
    HWND popup = nullptr;
    LONG menuIds[kMenuIdCount] = {};
};

// The toolbox object of a KOToolbox window, or null for any other window.
Toolbox* ToolboxOf(HWND window);

// The class check of the exports: a null handle is reported in a message box naming the
// operation; a foreign window gives null.
Toolbox* Checked(HWND window, const char* operation);

bool IsFloating(const Toolbox& box);
bool IsVertical(const Toolbox& box);

// The layout code of a style, 0 for a style that is none of the layouts.
int LayoutFromStyle(LONG style);

// Resizes the window so that every item fits (the non-client band included).
void FitWindow(Toolbox& box);

// A new item record: a separator (id 6969) is a third of a button along the row.
Item NewItem(const Toolbox& box, LONG id, LONG kind, LPCSTR help1, LPCSTR help2);

// Adds an item, drawing its three looks into the strip; `drawFace` draws the image or text
// into a cell. False when the strip cannot grow.
bool AddItem(Toolbox& box, Item item, const std::function<void(HDC, const RECT&)>& drawFace);

// Stops the quick-help timer and closes the popup.
void StopPopups(Toolbox& box);

// Builds the context menu (and copies the menu ids when they name a toolbox manager).
HMENU BuildMenu(Toolbox& box, const LONG* ids);

// The quick-help delay of all toolboxes.
void SetPopupDelay(unsigned milliseconds);

LRESULT CALLBACK ToolboxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace kov::controls::toolbox
