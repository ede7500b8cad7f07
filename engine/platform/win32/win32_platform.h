// The platform record of the Windows engine: the concerns that have a Windows implementation
// (the message queue as key input, key names from the keyboard driver, LoadLibrary), the quiet
// defaults elsewhere until the Windows shell fills them in.
#pragma once

#include "engine/platform/platform.h"
#include "engine/platform/win32/win32_keys.h"

namespace kov::platform::win32 {

class Win32Platform
{
public:
    // The record; the shell replaces or adds members before it is installed.
    Platform Record();
    void Install();

    MessageQueueKeyInput keyInput;
    WindowsKeyNames keyNames;
};

} // namespace kov::platform::win32
