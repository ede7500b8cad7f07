// The platform record: one implementation of each concern the engine asks of the operating
// and window system, and the one place the record is installed. Each concern has a quiet
// default, so the engine runs with nothing installed: no windows, messages on standard error,
// the break key never pressed, an in-process clipboard, a recording status window, the
// system's clock, libraries and (US) key names.
#pragma once

#include "engine/platform/break_key.h"
#include "engine/platform/clipboard.h"
#include "engine/platform/frame.h"
#include "engine/platform/key_input.h"
#include "engine/platform/key_names.h"
#include "engine/platform/libraries.h"
#include "engine/platform/memory_status.h"
#include "engine/platform/messages.h"
#include "engine/platform/progress.h"
#include "engine/platform/status_window.h"
#include "engine/platform/ticks.h"
#include "engine/platform/views.h"
#include "engine/platform/window_services.h"

namespace kov::platform {

// One pointer for each concern; a null member stands for the quiet default of that concern.
struct Platform
{
    MessageService* messages = nullptr;
    BreakKey* breakKey = nullptr;
    TickSource* ticks = nullptr;
    MemoryStatus* memory = nullptr;
    Clipboard* clipboard = nullptr;
    StatusWindow* status = nullptr;
    ProgressFeedback* progress = nullptr;
    Views* views = nullptr;
    FrameWindow* frame = nullptr;
    KeyInput* keyInput = nullptr;
    KeyNameSource* keyNames = nullptr;
    WindowServices* windowServices = nullptr;
    LibraryLoader* libraries = nullptr;
};

// The record in force, every member filled (with the quiet defaults where nothing was given).
const Platform& Current();

// Installs a record; each null member takes the quiet default of its concern.
void Install(const Platform& record);

// True when the record's views are shown by a window system: without one nothing is painted
// and the display keeps no window state up to date.
bool HasWindowSystem();

// Shortcuts for the engine.
inline MessageService& Messages()
{
    return *Current().messages;
}
inline BreakKey& Break()
{
    return *Current().breakKey;
}
inline TickSource& Ticks()
{
    return *Current().ticks;
}
inline MemoryStatus& Memory()
{
    return *Current().memory;
}
inline Clipboard& SystemClipboard()
{
    return *Current().clipboard;
}
inline StatusWindow& Status()
{
    return *Current().status;
}
inline ProgressFeedback& Progress()
{
    return *Current().progress;
}
inline Views& ViewsOf()
{
    return *Current().views;
}
inline FrameWindow& Frame()
{
    return *Current().frame;
}
inline KeyInput& Keyboard()
{
    return *Current().keyInput;
}
inline KeyNameSource& KeyNames()
{
    return *Current().keyNames;
}
inline WindowServices& WindowSystem()
{
    return *Current().windowServices;
}
inline LibraryLoader& Libraries()
{
    return *Current().libraries;
}

} // namespace kov::platform
