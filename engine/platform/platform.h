// The set of platform services the engine core calls, and the one place they are installed.
#pragma once

#include "engine/platform/break_key.h"
#include "engine/platform/display_notify.h"
#include "engine/platform/memory_status.h"
#include "engine/platform/messages.h"
#include "engine/platform/ticks.h"

namespace kov::platform {

// Pointers to the installed implementation of each concern; none is ever null.
struct Services
{
    MessageService* messages;
    BreakKey* breakKey;
    DisplayNotify* display;
    TickSource* ticks;
    MemoryStatus* memory;
};

// The services in force. Until something is installed, quiet defaults answer: notifications
// are dropped, messages go to standard error, the break key is never pressed.
const Services& Current();

// Installs a set of services; a null member keeps the quiet default for that concern.
void Install(const Services& services);

// Shortcuts for the core.
inline MessageService& Messages()
{
    return *Current().messages;
}
inline DisplayNotify& Display()
{
    return *Current().display;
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

} // namespace kov::platform
