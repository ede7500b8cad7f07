// The list of recovery files found at start-up that no running editor owns: the user recovers,
// discards or keeps them for later.
#pragma once

#include <windows.h>

namespace kov::shell::win32 {

// The dialog template's name and its control ids.
inline constexpr const char* kRecoveryDialog = "KOVRECOVER";
inline constexpr int kRecoveryList = 2401;
inline constexpr int kRecoverButton = 2402;
inline constexpr int kDiscardButton = 2403;

// When there are recovery files whose editor is gone, shows their list over owner and acts on
// the user's choice: Recover opens the chosen ones (all are chosen at first), Discard deletes
// them, Later (or closing the box) leaves the rest for the next start. Returns the number of
// buffers recovered.
int OfferRecovery(HINSTANCE instance, HWND owner);

} // namespace kov::shell::win32
