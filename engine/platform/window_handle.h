// The handle of a window of the window system, as every seam passes it: a Windows HWND on
// Windows, a made-up number in the headless implementations. 0 is no window.
#pragma once

#include <cstdint>

namespace kov::platform {

using WindowHandle = std::uintptr_t;

} // namespace kov::platform
