// What the message loop (kovrun's, or the frame's on Windows) and the key dispatcher call of the
// shell's portable services: the time stamps, the timer service, the handed-over command lines
// and the window commands. What the window system does for them (posting a window command,
// replacing the program's command line) is the platform frame's.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/runtime/runtime.h"

namespace kov::shell {

// The runtime the shell runs engine-called macros in (timers, window commands found by key).
// Every shell built-in and every loop call below also attaches the runtime it is given.
void AttachRuntime(runtime::Runtime& rt);

// The current tick count (the platform's tick source).
std::int32_t Now();

// Time stamps: a key-down taken from the queue (also an event), any message, a display update.
void NoteKeyDown();
void NoteMessage();
void NoteDisplayUpdate();

// Services the timer events with the current tick count and key mode (the MODE setting); does
// nothing when the tick has not changed since the last service.
void ServiceTimers(runtime::Runtime& rt);

// A later launcher's command line: queued at the head, the empty text ignored.
bool HandOverCommandLine(std::string_view commandLine);
// Runs "PARMLOAD /M=1" once for each queued command line, newest first.
void ProcessCommandLines(runtime::Runtime& rt);

// Executes window command id: looked up in the current window's list, then the global list.
// False when no record has that id.
bool ExecuteWindowCommand(runtime::Runtime& rt, std::uint16_t id, std::int32_t lParam);

// The key dispatcher's first look: a key that is a window command's key in the current
// window's list, else in the global list, posts that command to the frame, or executes it when
// there is no frame to post to. True when one was found.
bool WindowCommandForKey(std::uint16_t key, std::int32_t lParam);

// The current window's event macro (EVENT_MACRO) for an event: it runs only when its event
// mask (EVENT_MODE) selects events (bit 15) and has maskBit; value is pushed for it and the
// macro runs keeping results. False when it ran and returned 0 (it took the event).
bool OfferWindowEvent(runtime::Runtime& rt, std::int32_t value, std::uint16_t maskBit);

// The WCMDISENABLED test: window 0 is the global list; an id without a record counts as
// enabled.
bool WindowCommandEnabled(runtime::Runtime& rt, int window, std::uint16_t id);

} // namespace kov::shell
