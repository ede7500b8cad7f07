// Raw DOS-style file calls over the Win32 file API. The 16-bit handle numbers of the buffered
// file record are slots of a table of system handles, numbered from 5 as DOS numbered them.
#include <windows.h>

#include <mutex>
#include <vector>

#include "common/buffered_file.h"
#include "common/platform_internal.h"
#include "common/win32/dos_error.h"

namespace kov {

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
        return detail::LastDosError();
    }
    return AdoptHandle(system, handle);
}

} // namespace

int DosOpen(std::string_view name, int mode, DosHandle& handle)
{
    std::uint32_t none = 0;
    if (const int fault = detail::DosCheckFault(DosOperation::Open, kNoHandle, none)) {
        return fault;
    }
    DWORD access;
    switch (mode & kModeAccessMask) {
    case kModeRead:
        access = GENERIC_READ;
        break;
    case kModeWrite:
        access = GENERIC_WRITE;
        break;
    case kModeReadWrite:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    default:
        return kDosInvalidAccess;
    }
    // Without deny-write others may read, write, rename and delete, as DOS compatibility mode
    // allowed; deny-write keeps only reading open to others.
    const DWORD share = (mode & kModeDenyWrite)
                            ? FILE_SHARE_READ
                            : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const std::string path = detail::SystemName(name);
    if (path.empty()) {
        return kDosFileNotFound;
    }
    return OpenName(path, access, share, OPEN_EXISTING, handle);
}

int DosCreate(std::string_view name, DosHandle& handle)
{
    std::uint32_t none = 0;
    if (const int fault = detail::DosCheckFault(DosOperation::Create, kNoHandle, none)) {
        return fault;
    }
    const std::string path = detail::SystemName(name);
    if (path.empty()) {
        return kDosPathNotFound;
    }
    return OpenName(path, GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, CREATE_ALWAYS, handle);
}

int DosRead(DosHandle handle, void* buffer, std::uint32_t count, std::uint32_t& bytesRead)
{
    bytesRead = 0;
    if (const int fault = detail::DosCheckFault(DosOperation::Read, handle, count)) {
        return fault;
    }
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
            return detail::DosErrorFromWin32(error);
        }
        if (got == 0) {
            break;
        }
        bytesRead += got;
    }
    return 0;
}

int DosWrite(DosHandle handle, const void* buffer, std::uint32_t count,
             std::uint32_t& bytesWritten)
{
    bytesWritten = 0;
    if (const int fault = detail::DosCheckFault(DosOperation::Write, handle, count)) {
        return fault;
    }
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
            return detail::DosErrorFromWin32(error);
        }
        if (put == 0) {
            break;
        }
        bytesWritten += put;
    }
    return 0;
}

int DosClose(DosHandle handle)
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
    std::uint32_t none = 0;
    const int fault = detail::DosCheckFault(DosOperation::Close, handle, none);
    if (system == INVALID_HANDLE_VALUE) {
        return fault != 0 ? fault : kDosInvalidHandle;
    }
    const bool closed = CloseHandle(system) != 0;
    if (fault != 0) {
        return fault;
    }
    return closed ? 0 : detail::LastDosError();
}

int DosSeek(DosHandle handle, int method, std::int32_t offset, std::int32_t* newPosition)
{
    std::uint32_t none = 0;
    if (const int fault = detail::DosCheckFault(DosOperation::Seek, handle, none)) {
        return fault;
    }
    DWORD moveMethod;
    switch (method) {
    case kSeekBegin:
        moveMethod = FILE_BEGIN;
        break;
    case kSeekCurrent:
        moveMethod = FILE_CURRENT;
        break;
    case kSeekEnd:
        moveMethod = FILE_END;
        break;
    default:
        return 1; // invalid function
    }
    HANDLE system = SystemHandle(handle);
    if (system == INVALID_HANDLE_VALUE) {
        return kDosInvalidHandle;
    }
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER result;
    if (!SetFilePointerEx(system, distance, &result, moveMethod)) {
        return detail::LastDosError();
    }
    if (result.QuadPart > INT32_MAX) {
        return kDosInvalidParameter;
    }
    if (newPosition != nullptr) {
        *newPosition = static_cast<std::int32_t>(result.QuadPart);
    }
    return 0;
}

int DosTell(DosHandle handle, std::int32_t& position)
{
    HANDLE system = SystemHandle(handle);
    if (system == INVALID_HANDLE_VALUE) {
        return kDosInvalidHandle;
    }
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    LARGE_INTEGER result;
    if (!SetFilePointerEx(system, zero, &result, FILE_CURRENT)) {
        return detail::LastDosError();
    }
    if (result.QuadPart > INT32_MAX) {
        return kDosInvalidParameter;
    }
    position = static_cast<std::int32_t>(result.QuadPart);
    return 0;
}

int DosSeekEnd(DosHandle handle, std::int32_t* newPosition)
{
    return DosSeek(handle, kSeekEnd, 0, newPosition);
}

} // namespace kov
