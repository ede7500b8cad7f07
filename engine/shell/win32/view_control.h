// The view control (KovViewBox): a read-only view of a buffer window inside a dialog, painted
// by the engine's painter as a document window is, with the mouse, scroll bars and navigation
// keys of an editor window and no editing.
#pragma once

#include <windows.h>

#include "engine/platform/views.h"
#include "engine/platform/window_services.h"

namespace kov::shell::win32 {

// The timer of a held mouse button in a view.
inline constexpr UINT_PTR kViewMouseTimer = 2;

// Registers the class KovViewBox; false when it could not be registered.
bool RegisterViewControlClass();
// CREATE_KOV_LIST: a view of window request.window in request.parent; 0 when it could not be
// made (no such buffer window, with ERROR_LEVEL 1100; no memory; no parent).
HWND CreateViewControl(const platform::ListRequest& request);
// The text area of a view control, or null for any other window.
platform::ViewWindow* ViewControlOf(platform::WindowHandle handle);

} // namespace kov::shell::win32
