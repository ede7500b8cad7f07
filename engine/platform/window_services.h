// The window-system answers behind the shell's Windows-service built-ins: handles, views and
// lists inside dialogs, subclassing and passing an event on. Without a window system every
// answer is what a missing window gives.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/platform/window_handle.h"

namespace kov::platform {

// The arguments of CREATE_KOV_LIST and CREATE_KOV_LIST2.
struct ListRequest
{
    std::string_view name;
    std::int32_t window = 0;
    std::int32_t style = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    WindowHandle parent = 0;
    std::int32_t id = 0;
};

class WindowServices
{
public:
    virtual ~WindowServices() = default;
    // Handles of the application instance, the MDI client and the frame window.
    virtual WindowHandle AppHandle() { return 0; }
    virtual WindowHandle ClientHandle() { return 0; }
    virtual WindowHandle FrameHandle() { return 0; }
    // A view of a buffer window (CREATE_KOV_LIST) and a list window (CREATE_KOV_LIST2) in a
    // dialog: the new window's handle, 0 when it could not be created.
    virtual WindowHandle CreateView(const ListRequest& /*request*/) { return 0; }
    virtual WindowHandle CreateList(const ListRequest& /*request*/) { return 0; }
    // Sends every message of the window to the macro first.
    virtual void SubclassWithMacro(WindowHandle /*window*/, std::string_view /*macro*/,
                                   std::string_view /*data*/)
    {}
    // The message the hooking macro is handling goes on to the window's own procedure.
    virtual void PassEventThrough() {}
};

} // namespace kov::platform
