// Translation of POSIX errno values into DOS error numbers.
#include "common/posix/dos_error.h"

#include <cerrno>
#include <sys/stat.h>

#include "common/buffered_file.h"

namespace kov::detail {

namespace {

// True when the directory that would hold path exists.
bool ParentExists(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return true;
    }
    const std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat st;
    return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

int DosErrorFromErrno(int err, const std::string& path)
{
    switch (err) {
    case 0:
        return 0;
    case ENOENT:
        return ParentExists(path) ? kDosFileNotFound : kDosPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
        return kDosTooManyFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
        return kDosAccessDenied;
    case EBADF:
        return kDosInvalidHandle;
    case ENOMEM:
        return kDosNotEnoughMemory;
    case EROFS:
        return 19; // write-protected
    case EXDEV:
        return 17; // not the same device
    case EBUSY:
    case ETXTBSY:
        return kDosSharingViolation;
    case EEXIST:
        return kDosFileExists;
    case ENOSPC:
    case EDQUOT:
        return 39; // disk full
    case EINVAL:
    case EOVERFLOW:
    case EFBIG:
        return kDosInvalidParameter;
    case EIO:
    default:
        return 31; // general failure
    }
}

} // namespace kov::detail
