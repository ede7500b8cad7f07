// The window-system answers behind the shell's Windows-service built-ins: handles, views and
// lists inside dialogs, subclassing and passing an event on. The Windows shell fills these in;
// headless each entry is empty and the built-in gives what a missing window gives.
#pragma once

#include <cstdint>
#include <string_view>

namespace kov::shell {

// The arguments of CREATE_KOV_LIST and CREATE_KOV_LIST2.
struct ListRequest
{
    std::string_view name;
    std::int32_t window = 0;
    std::int32_t style = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    std::int32_t parent = 0;
    std::int32_t id = 0;
};

struct WindowServices
{
    // Handles of the application instance, the MDI client and the frame window.
    std::int32_t (*appHandle)() = nullptr;
    std::int32_t (*clientHandle)() = nullptr;
    std::int32_t (*frameHandle)() = nullptr;
    // A view of a buffer window (CREATE_KOV_LIST) and a list window (CREATE_KOV_LIST2) in a
    // dialog: the new window's handle, 0 when it could not be created.
    std::int32_t (*createView)(const ListRequest& request) = nullptr;
    std::int32_t (*createList)(const ListRequest& request) = nullptr;
    // Sends every message of the window to the macro first.
    void (*subclassWithMacro)(std::int32_t window, std::string_view macro,
                              std::string_view data) = nullptr;
    // The message the hooking macro is handling goes on to the window's own procedure.
    void (*passEventThrough)() = nullptr;
};

WindowServices& WindowSystem();

} // namespace kov::shell
