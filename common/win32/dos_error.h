// Translation of Win32 error codes into the DOS error numbers the file units report.
#pragma once

namespace kov::detail {

// The DOS error number for a GetLastError value (the low codes are the DOS numbers already).
int DosErrorFromWin32(unsigned long error);
// The same for the error of the last failed Win32 call.
int LastDosError();

} // namespace kov::detail
