// The list control KovListBox2: an outer window holding a standard owner-drawn list box whose
// rows are lines of a buffer window, drawn in columns by the outer window.
#pragma once

#include <windows.h>

#include "engine/platform/window_services.h"

namespace kov::shell::win32 {

inline constexpr const char* kListClass = "KovListBox2";

// The list's own messages.
inline constexpr UINT kListInnerHandle = WM_USER + 101;
inline constexpr UINT kListSetMetrics = WM_USER + 102;
inline constexpr UINT kListState = WM_USER + 103;
inline constexpr UINT kListAddColumn = WM_USER + 104;
inline constexpr UINT kListSetSource = WM_USER + 105;
inline constexpr UINT kListSetModes = WM_USER + 106;
inline constexpr UINT kListRepaint = WM_USER + 107;
inline constexpr UINT kListSourceNumber = WM_USER + 108;
inline constexpr UINT kListSetDisplayMacro = WM_USER + 109;
inline constexpr UINT kListSetKeyCommand = WM_USER + 110;
inline constexpr UINT kListSelectRow = WM_USER + 111;
// The command a double click sends to the list's parent in place of LBN_DBLCLK.
inline constexpr WPARAM kListDoubleClickCommand = 998;

// Registers the class (once); false when it could not be registered.
bool RegisterListClass();

// CREATE_KOV_LIST2: the list window, null when it could not be created (ERROR_LEVEL 1100 when
// the window number names no window).
HWND CreateListControl(const platform::ListRequest& request);

} // namespace kov::shell::win32
