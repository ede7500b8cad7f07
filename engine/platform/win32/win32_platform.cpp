// The platform record of the Windows engine.
#include "engine/platform/win32/win32_platform.h"

namespace kov::platform::win32 {

Platform Win32Platform::Record()
{
    Platform record;
    record.keyInput = &keyInput;
    record.keyNames = &keyNames;
    record.libraries = &NativeLibraries();
    return record;
}

void Win32Platform::Install()
{
    platform::Install(Record());
}

} // namespace kov::platform::win32
