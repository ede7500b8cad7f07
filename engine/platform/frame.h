// The frame window and its document windows, as the engine asks the window system for them:
// MDI activation, repainting the frame, moving, showing and restoring document windows,
// closing the frame, posting window commands and the command line of a handed-over launch.
// Without a window system there are no such windows and every request is ignored.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/platform/surface.h"
#include "engine/platform/window_handle.h"

namespace kov::platform {

class FrameWindow
{
public:
    virtual ~FrameWindow() = default;
    // The child window that is active in the frame (0 when none), and activating one.
    virtual WindowHandle ActiveChild() { return 0; }
    virtual void ActivateChild(WindowHandle /*child*/) {}
    // Marks the frame's whole client area for painting.
    virtual void InvalidateFrame() {}
    // Moves a child window to rect (frame client pixels); false when it cannot.
    virtual bool MoveChild(WindowHandle /*child*/, const PixelRect& /*rect*/) { return false; }
    // Shows window number n (creating its document window when it has none).
    virtual void ShowDocumentWindow(int /*window*/) {}
    // Restores the minimised document window of window number n.
    virtual void RestoreDocumentWindow(int /*window*/) {}
    // Destroys the frame window, which ends the message loop.
    virtual void CloseFrame() {}
    // Posts WM_COMMAND for a window command found by its key; false when there is no frame to
    // post to, and the command is then executed at once.
    virtual bool PostWindowCommand(std::uint16_t /*id*/, std::int32_t /*lParam*/) { return false; }
    // The program's command line replaced while a handed-over one is processed (the argument
    // count follows it, the default arguments are off), and put back afterwards.
    virtual void UseCommandLine(std::string_view /*commandLine*/) {}
    virtual void RestoreCommandLine() {}
};

} // namespace kov::platform
