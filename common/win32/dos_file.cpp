// The platform's raw file calls over the Win32 file API. The 16-bit handle numbers of the
// buffered file record are slots of a table of system handles, numbered from 5 as DOS
// numbered them, because Win32 handle values need not fit in 16 bits.
#include <windows.h>

#include <mutex>
#include <vector>

#include "common/buffered_file.h"
#include "common/platform_internal.h"
#include "common/win32/dos_error.h"

namespace kov::detail {

namespace {

constexpr DosHandle kFirstHandle = 5;
constexpr std::size_t kHandleSlots = 4096;

struct HandleTable
{
    std::mutex lock;
    std::vector<HANDLE> slots = std::vector<HANDLE>(kHandleSlots, INVALID_HANDLE_VALUE);
};

HandleTable& Table()
{
    static HandleTable table;
    return table;
}

// Stores a system handle in a free slot; closes it and fails with 4 when none is free.
int AdoptHandle(HANDLE system, DosHandle& handle)
{
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    for (std::size_t i = kFirstHandle; i < kHandleSlots; ++i) {
        if (table.slots[i] == INVALID_HANDLE_VALUE) {
            table.slots[i] = system;
            handle = static_cast<DosHandle>(i);
            return 0;
        }
    }
    CloseHandle(system);
    return kDosTooManyFiles;
}

// The system handle of a slot, INVALID_HANDLE_VALUE when it is not open.
HANDLE SystemHandle(DosHandle handle)
{
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    return handle < kHandleSlots ? table.slots[handle] : INVALID_HANDLE_VALUE;
}

// Opens name with CreateFile, refusing directories as DOS does.
int OpenName(const std::string& name, DWORD access, DWORD share, DWORD disposition,
             DosHandle& handle)
{
    const DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return kDosAccessDenied;
    }
    HANDLE system = CreateFileA(name.c_str(), access, share, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (system == INVALID_HANDLE_VALUE) {
        return LastDosError();
    }
    return AdoptHandle(system, handle);
}

// Without deny-write others may read, write, rename and delete, as DOS compatibility mode
// allowed; deny-write leaves them only reading.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

} // namespace

int PlatformOpen(const std::string& path, DosAccess access, bool denyWrite, DosHandle& handle)
{
    const DWORD rights = access == DosAccess::Read    ? GENERIC_READ
                         : access == DosAccess::Write ? GENERIC_WRITE
                                                      : GENERIC_READ | GENERIC_WRITE;
    return OpenName(path, rights, denyWrite ? FILE_SHARE_READ : kShareAll, OPEN_EXISTING, handle);
}

int PlatformCreate(const std::string& path, DosHandle& handle)
{
    return OpenName(path, GENERIC_READ | GENERIC_WRITE, kShareAll, CREATE_ALWAYS, handle);
}

int PlatformRead(DosHandle handle, void* buffer, std::uint32_t count, std::uint32_t& bytesRead)
{
    HANDLE system = SystemHandle(handle);
    if (system == INVALID_HANDLE_VALUE) {
        return kDosInvalidHandle;
    }
    auto* out = static_cast<char*>(buffer);
    while (bytesRead < count) {
        DWORD got = 0;
        if (!ReadFile(system, out + bytesRead, count - bytesRead, &got, nullptr)) {
            const DWORD error = GetLastError();
            if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) {
                break;
            }
            return DosErrorFromWin32(error);
        }
        if (got == 0) {
            break;
        }
        bytesRead += got;
    }
    return 0;
}

int PlatformWrite(DosHandle handle, const void* buffer, std::uint32_t count,
                  std::uint32_t& bytesWritten)
{
    HANDLE system = SystemHandle(handle);
    if (system == INVALID_HANDLE_VALUE) {
        return kDosInvalidHandle;
    }
    const auto* in = static_cast<const char*>(buffer);
    while (bytesWritten < count) {
        DWORD put = 0;
        if (!WriteFile(system, in + bytesWritten, count - bytesWritten, &put, nullptr)) {
            const DWORD error = GetLastError();
            // A full disk is reported the DOS way: fewer bytes written, no error.
            if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
                break;
            }
            return DosErrorFromWin32(error);
        }
        if (put == 0) {
            break;
        }
        bytesWritten += put;
    }
    return 0;
}

int PlatformClose(DosHandle handle)
{
    HANDLE system = INVALID_HANDLE_VALUE;
    {
        HandleTable& table = Table();
        std::lock_guard<std::mutex> guard(table.lock);
        if (handle < kHandleSlots) {
            system = table.slots[handle];
            table.slots[handle] = INVALID_HANDLE_VALUE;
        }
    }
    if (system == INVALID_HANDLE_VALUE) {
        return kDosInvalidHandle;
    }
    return CloseHandle(system) ? 0 : LastDosError();
}

int PlatformCommit(DosHandle handle)
{
    HANDLE system = SystemHandle(handle);
    if (system == INVALID_HANDLE_VALUE) {
        return kDosInvalidHandle;
    }
    return FlushFileBuffers(system) ? 0 : LastDosError();
}

int PlatformSeek(DosHandle handle, int method, std::int32_t offset, std::int32_t& newPosition)
{
    HANDLE system = SystemHandle(handle);
    if (system == INVALID_HANDLE_VALUE) {
        return kDosInvalidHandle;
    }
    const DWORD moveMethod = method == kSeekBegin     ? FILE_BEGIN
                             : method == kSeekCurrent ? FILE_CURRENT
                                                      : FILE_END;
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER result;
    if (!SetFilePointerEx(system, distance, &result, moveMethod)) {
        return LastDosError();
    }
    if (result.QuadPart > INT32_MAX) {
        return kDosInvalidParameter;
    }
    newPosition = static_cast<std::int32_t>(result.QuadPart);
    return 0;
}

} // namespace kov::detail
