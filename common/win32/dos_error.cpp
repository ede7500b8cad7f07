// Translation of Win32 error codes into DOS error numbers.
#include "common/win32/dos_error.h"

#include <windows.h>

#include "common/buffered_file.h"

namespace kov::detail {

int DosErrorFromWin32(unsigned long error)
{
    switch (error) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_ALREADY_EXISTS:
        return kDosFileExists;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        return kDosPathNotFound;
    case ERROR_DISK_FULL:
        return 39; // disk full, as ERROR_HANDLE_DISK_FULL
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return kDosNotEnoughMemory;
    case ERROR_DIR_NOT_EMPTY:
        return kDosAccessDenied;
    case ERROR_NEGATIVE_SEEK:
        return kDosInvalidParameter;
    default:
        // Codes up to 88 are the DOS error numbers themselves.
        return error <= 88 ? static_cast<int>(error) : 31;
    }
}

int LastDosError()
{
    return DosErrorFromWin32(GetLastError());
}

} // namespace kov::detail
