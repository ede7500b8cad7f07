// The platform's raw file calls over POSIX descriptors; the descriptor is the handle number.
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/buffered_file.h"
#include "common/file_system.h"
#include "common/platform_internal.h"
#include "common/posix/dos_error.h"

namespace kov::detail {

namespace {

// Opens path with flags, refusing directories (DOS cannot open them as files) and descriptors
// that do not fit the 16-bit handle field.
int OpenPath(const std::string& path, int flags, DosHandle& handle)
{
    int fd;
    do {
        // O_CLOEXEC keeps the descriptor out of programs started by exec. The mode matters only
        // when a file is created, and the process's umask narrows it. A call interrupted by a
        // signal is repeated.
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return DosErrorFromErrno(errno, path);
    }
    struct stat st;
    // POSIX lets a directory be opened for reading, so it is caught here; opening one for writing
    // fails with EISDIR, which maps to the same error. The open descriptor is tested, not the
    // name, so the answer concerns the very file that was opened.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return kDosAccessDenied;
    }
    // kNoHandle itself is refused too, since it marks the absence of a file. The descriptor is
    // closed on this path because the caller never receives it.
    if (fd >= static_cast<int>(kNoHandle)) {
        ::close(fd);
        return kDosTooManyFiles;
    }
    handle = static_cast<DosHandle>(fd);
    return 0;
}

} // namespace

// Deny-write has no mandatory counterpart among POSIX calls; other programs may still write.
int PlatformOpen(const std::string& path, DosAccess access, bool /*denyWrite*/, DosHandle& handle)
{
    const int flags = access == DosAccess::Read    ? O_RDONLY
                      : access == DosAccess::Write ? O_WRONLY
                                                   : O_RDWR;
    // Matching the name ignoring case happens here, so the layers above pass it as the user wrote
    // it.
    return OpenPath(ResolveExistingPath(path), flags, handle);
}

int PlatformCreate(const std::string& path, DosHandle& handle)
{
    return OpenPath(ResolveForCreate(path), O_RDWR | O_CREAT | O_TRUNC, handle);
}

int PlatformRead(DosHandle handle, void* buffer, std::uint32_t count, std::uint32_t& bytesRead)
{
    auto* out = static_cast<char*>(buffer);
    // bytesRead is also the running position in the buffer and must be 0 on entry. read may
    // deliver less than asked: for 100 bytes it may give 60, then 40. A total below count with
    // result 0 therefore means the end of the file.
    while (bytesRead < count) {
        const ssize_t n = ::read(handle, out + bytesRead, count - bytesRead);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return DosErrorFromErrno(errno);
        }
        if (n == 0) {
            break;
        }
        bytesRead += static_cast<std::uint32_t>(n);
    }
    return 0;
}

int PlatformWrite(DosHandle handle, const void* buffer, std::uint32_t count,
                  std::uint32_t& bytesWritten)
{
    const auto* in = static_cast<const char*>(buffer);
    // As in PlatformRead, bytesWritten must start at 0 and partial writes are continued from where
    // they stopped.
    while (bytesWritten < count) {
        const ssize_t n = ::write(handle, in + bytesWritten, count - bytesWritten);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A full disk is reported the DOS way: fewer bytes written, no error.
            if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) {
                // The caller has to compare bytesWritten with count to notice this; FileCopy turns
                // such a shortfall into kBfShortWrite.
                break;
            }
            return DosErrorFromErrno(errno);
        }
        if (n == 0) {
            // Without progress the loop would never end, so this too is left as a short count.
            break;
        }
        bytesWritten += static_cast<std::uint32_t>(n);
    }
    return 0;
}

int PlatformCommit(DosHandle handle)
{
    if (handle == kNoHandle) {
        return kDosInvalidHandle;
    }
    // fsync waits until the system has passed the file's data to the device; a plain close gives
    // no such assurance.
    if (::fsync(handle) != 0) {
        return DosErrorFromErrno(errno);
    }
    return 0;
}

int PlatformClose(DosHandle handle)
{
    if (handle == kNoHandle) {
        return kDosInvalidHandle;
    }
    // An interrupted close counts as done: Linux has already released the descriptor, and a second
    // close could hit a file that has since been given the same number.
    if (::close(handle) != 0 && errno != EINTR) {
        return DosErrorFromErrno(errno);
    }
    return 0;
}

int PlatformSeek(DosHandle handle, int method, std::int32_t offset, std::int32_t& newPosition)
{
    // Any method other than the first two means the end, which relies on the caller having checked
    // the range.
    const int whence = method == kSeekBegin     ? SEEK_SET
                       : method == kSeekCurrent ? SEEK_CUR
                                                : SEEK_END;
    const off_t result = ::lseek(handle, static_cast<off_t>(offset), whence);
    if (result < 0) {
        return DosErrorFromErrno(errno);
    }
    // A position beyond 2147483647 does not fit the result. newPosition then keeps its old value,
    // although the descriptor has already moved.
    if (result > INT32_MAX) {
        return kDosInvalidParameter;
    }
    newPosition = static_cast<std::int32_t>(result);
    return 0;
}

} // namespace kov::detail
