// Raw DOS-style file calls over POSIX descriptors; the descriptor is the handle number.
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/buffered_file.h"
#include "common/file_system.h"
#include "common/platform_internal.h"
#include "common/posix/dos_error.h"

namespace kov {

namespace {

// Keeps a new descriptor only when it fits the 16-bit handle field.
int AdoptDescriptor(int fd, DosHandle& handle)
{
    if (fd >= static_cast<int>(kNoHandle)) {
        ::close(fd);
        return kDosTooManyFiles;
    }
    handle = static_cast<DosHandle>(fd);
    return 0;
}

// Opens path with flags, refusing directories (DOS cannot open them as files).
int OpenPath(const std::string& path, int flags, DosHandle& handle)
{
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return detail::DosErrorFromErrno(errno, path);
    }
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return kDosAccessDenied;
    }
    return AdoptDescriptor(fd, handle);
}

} // namespace

int DosOpen(std::string_view name, int mode, DosHandle& handle)
{
    std::uint32_t none = 0;
    if (const int fault = detail::DosCheckFault(DosOperation::Open, kNoHandle, none)) {
        return fault;
    }
    int flags;
    switch (mode & kModeAccessMask) {
    case kModeRead:
        flags = O_RDONLY;
        break;
    case kModeWrite:
        flags = O_WRONLY;
        break;
    case kModeReadWrite:
        flags = O_RDWR;
        break;
    default:
        return kDosInvalidAccess;
    }
    const std::string path = detail::SystemName(name);
    if (path.empty()) {
        return kDosFileNotFound;
    }
    return OpenPath(ResolveExistingPath(path), flags, handle);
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
    return OpenPath(ResolveForCreate(path), O_RDWR | O_CREAT | O_TRUNC, handle);
}

int DosRead(DosHandle handle, void* buffer, std::uint32_t count, std::uint32_t& bytesRead)
{
    bytesRead = 0;
    if (const int fault = detail::DosCheckFault(DosOperation::Read, handle, count)) {
        return fault;
    }
    auto* out = static_cast<char*>(buffer);
    while (bytesRead < count) {
        const ssize_t n = ::read(handle, out + bytesRead, count - bytesRead);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return detail::DosErrorFromErrno(errno);
        }
        if (n == 0) {
            break;
        }
        bytesRead += static_cast<std::uint32_t>(n);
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
    const auto* in = static_cast<const char*>(buffer);
    while (bytesWritten < count) {
        const ssize_t n = ::write(handle, in + bytesWritten, count - bytesWritten);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A full disk is reported the DOS way: fewer bytes written, no error.
            if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) {
                break;
            }
            return detail::DosErrorFromErrno(errno);
        }
        if (n == 0) {
            break;
        }
        bytesWritten += static_cast<std::uint32_t>(n);
    }
    return 0;
}

int DosClose(DosHandle handle)
{
    std::uint32_t none = 0;
    if (const int fault = detail::DosCheckFault(DosOperation::Close, handle, none)) {
        ::close(handle);
        return fault;
    }
    if (handle == kNoHandle) {
        return kDosInvalidHandle;
    }
    if (::close(handle) != 0 && errno != EINTR) {
        return detail::DosErrorFromErrno(errno);
    }
    return 0;
}

int DosSeek(DosHandle handle, int method, std::int32_t offset, std::int32_t* newPosition)
{
    std::uint32_t none = 0;
    if (const int fault = detail::DosCheckFault(DosOperation::Seek, handle, none)) {
        return fault;
    }
    int whence;
    switch (method) {
    case kSeekBegin:
        whence = SEEK_SET;
        break;
    case kSeekCurrent:
        whence = SEEK_CUR;
        break;
    case kSeekEnd:
        whence = SEEK_END;
        break;
    default:
        return 1; // invalid function
    }
    const off_t result = ::lseek(handle, static_cast<off_t>(offset), whence);
    if (result < 0) {
        return detail::DosErrorFromErrno(errno);
    }
    if (result > INT32_MAX) {
        return kDosInvalidParameter;
    }
    if (newPosition != nullptr) {
        *newPosition = static_cast<std::int32_t>(result);
    }
    return 0;
}

int DosTell(DosHandle handle, std::int32_t& position)
{
    const off_t result = ::lseek(handle, 0, SEEK_CUR);
    if (result < 0) {
        return detail::DosErrorFromErrno(errno);
    }
    if (result > INT32_MAX) {
        return kDosInvalidParameter;
    }
    position = static_cast<std::int32_t>(result);
    return 0;
}

int DosSeekEnd(DosHandle handle, std::int32_t* newPosition)
{
    return DosSeek(handle, kSeekEnd, 0, newPosition);
}

} // namespace kov
