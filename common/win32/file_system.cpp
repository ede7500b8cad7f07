// File-system services over the Win32 API (whose file system already ignores case).
#include <windows.h>

#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/platform_internal.h"
#include "common/win32/dos_error.h"

namespace kov {

namespace {

// Seconds between 1601-01-01 (FILETIME) and 1970-01-01.
constexpr std::int64_t kEpochDifference = 11644473600LL;

// A FILETIME counts 100-nanosecond steps from 1601, ten million to the second. The division drops
// any part of a second, and the shift to 1970 makes earlier times negative: 116444736000000000
// steps are 11644473600 seconds, which gives 0.
std::int64_t SecondsFromFileTime(const FILETIME& time)
{
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    return static_cast<std::int64_t>(value.QuadPart / 10000000ULL) - kEpochDifference;
}

// The inverse, exact to the second: 0 gives 116444736000000000 steps. The sum is cast to unsigned
// before the multiplication, so seconds must not lie before 1601.
FILETIME FileTimeFromSeconds(std::int64_t seconds)
{
    ULARGE_INTEGER value;
    value.QuadPart = static_cast<ULONGLONG>(seconds + kEpochDifference) * 10000000ULL;
    FILETIME time;
    time.dwLowDateTime = value.LowPart;
    time.dwHighDateTime = value.HighPart;
    return time;
}

} // namespace

// The path comes back as given, whether it exists or not. Since the file system ignores case,
// there is no need to search the disk for another spelling.
std::string ResolveExistingPath(std::string_view path)
{
    return std::string(path);
}

std::string ResolveForCreate(std::string_view path)
{
    return std::string(path);
}

// Returns 2 for a directory, 1 for anything else that has attributes, and 0 otherwise. The 0
// covers every failure of the query, not just a missing file.
int FileExists(std::string_view path)
{
    const std::string name = detail::SystemName(path);
    if (name.empty()) {
        return 0;
    }
    const DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return 0;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 2 : 1;
}

bool FileIsRegular(std::string_view path)
{
    const std::string name = detail::SystemName(path);
    if (name.empty()) {
        return false;
    }
    const DWORD attributes = GetFileAttributesA(name.c_str());
    // The failure value has all bits set, so it must be ruled out before single bits are tested.
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

int FileGetAttributes(std::string_view path, std::uint16_t& attributes)
{
    // Cleared first, so the caller reads 0 after an error and also for an empty system name, which
    // counts as success here.
    attributes = 0;
    const std::string name = detail::SystemName(path);
    if (name.empty()) {
        return 0;
    }
    const DWORD value = GetFileAttributesA(name.c_str());
    if (value == INVALID_FILE_ATTRIBUTES) {
        return detail::LastDosError();
    }
    // The DOS attribute bits have the same values in Win32, so a mask is enough. It also removes
    // bits that DOS does not know and that might not fit in 16 bits.
    attributes = static_cast<std::uint16_t>(
        value & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive));
    return 0;
}

int FileSetAttributes(std::string_view path, std::uint16_t attributes)
{
    const std::string name = detail::SystemName(path);
    if (name.empty()) {
        return 0;
    }
    // The directory bit is left out because it cannot be set on an existing entry.
    DWORD value = attributes & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive);
    // Win32 expresses "no attributes" as FILE_ATTRIBUTE_NORMAL, which is valid only by itself. It
    // is therefore used only when the mask leaves nothing.
    if (value == 0) {
        value = FILE_ATTRIBUTE_NORMAL;
    }
    if (!SetFileAttributesA(name.c_str(), value)) {
        return detail::LastDosError();
    }
    return 0;
}

int FileDelete(std::string_view path)
{
    const std::string name = detail::SystemName(path);
    if (name.empty()) {
        return kDosFileNotFound;
    }
    if (!DeleteFileA(name.c_str())) {
        return detail::LastDosError();
    }
    return 0;
}

namespace {

// The fault hook's say on a call that renames or links: 0 to go on, else the error.
int RenameFault(DosOperation operation)
{
    // The hook wants a handle and a count by reference. A rename or link has neither, so it gets
    // kNoHandle and a local that is dropped afterwards.
    std::uint32_t none = 0;
    return detail::DosCheckFault(operation, kNoHandle, none);
}

// The fault hook, then the system names of both files of a rename or link; 0 or the error.
int NamePair(DosOperation operation, std::string_view oldPath, std::string_view newPath,
             std::string& from, std::string& to)
{
    // The hook comes first, so its error wins over a bad name and leaves from and to untouched.
    if (const int fault = RenameFault(operation)) {
        return fault;
    }
    from = detail::SystemName(oldPath);
    to = detail::SystemName(newPath);
    // The old name is judged first: when both are empty the result is kDosFileNotFound.
    if (from.empty()) {
        return kDosFileNotFound;
    }
    return to.empty() ? kDosPathNotFound : 0;
}

} // namespace

int FileRename(std::string_view oldPath, std::string_view newPath)
{
    std::string from, to;
    if (const int error = NamePair(DosOperation::Rename, oldPath, newPath, from, to)) {
        return error;
    }
    if (!MoveFileA(from.c_str(), to.c_str())) {
        // The raw code is needed here, because DosErrorFromWin32 would turn ERROR_ALREADY_EXISTS
        // into kDosFileExists.
        const DWORD error = GetLastError();
        // DOS never replaces an existing file by renaming onto it and says "access denied".
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
            return kDosAccessDenied;
        }
        return detail::DosErrorFromWin32(error);
    }
    return 0;
}

// Moves a file over another in at most two tries. It passes the fault hook as a Rename, so a fault
// set for renames also hits replacements.
int FileReplace(std::string_view oldPath, std::string_view newPath)
{
    std::string from, to;
    if (const int error = NamePair(DosOperation::Rename, oldPath, newPath, from, to)) {
        return error;
    }
    constexpr DWORD kFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    if (MoveFileExA(from.c_str(), to.c_str(), kFlags)) {
        return 0;
    }
    // Saved at once, since the attribute calls below can overwrite the last error.
    const int error = detail::LastDosError();
    // Windows will not replace a read-only file: the old file loses that attribute first and
    // gets it back when the replacement still fails.
    const DWORD attributes = GetFileAttributesA(to.c_str());
    // A second try is made only if the target exists, is read-only and could be made writable.
    // Otherwise the first error stands.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY) ||
        !SetFileAttributesA(to.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
        return error;
    }
    if (MoveFileExA(from.c_str(), to.c_str(), kFlags)) {
        return 0;
    }
    // Taken before the attributes are restored, for the same reason as the first error.
    const int second = detail::LastDosError();
    SetFileAttributesA(to.c_str(), attributes);
    return second;
}

int FileLink(std::string_view existing, std::string_view newPath)
{
    std::string from, to;
    if (const int error = NamePair(DosOperation::Link, existing, newPath, from, to)) {
        return error;
    }
    // CreateHardLink takes the new name first, the reverse of this function's order. It fails if
    // the new name already exists.
    if (!CreateHardLinkA(to.c_str(), from.c_str(), nullptr)) {
        return detail::LastDosError();
    }
    return 0;
}

int FileGetTime(std::string_view path, std::int64_t& seconds)
{
    const std::string name = detail::SystemName(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data)) {
        return detail::LastDosError();
    }
    // Written only on success; after an error the caller's value is unchanged.
    seconds = SecondsFromFileTime(data.ftLastWriteTime);
    return 0;
}

int FileSetTime(std::string_view path, std::int64_t seconds)
{
    const std::string name = detail::SystemName(path);
    // Asking only for the right to write attributes, with full sharing, lets this work while
    // others have the file open. FILE_FLAG_BACKUP_SEMANTICS is what allows a directory to be
    // opened too.
    HANDLE file = CreateFileA(name.c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return detail::LastDosError();
    }
    const FILETIME time = FileTimeFromSeconds(seconds);
    // The null arguments leave the creation and last access times alone.
    const bool done = SetFileTime(file, nullptr, nullptr, &time) != 0;
    // The error must be read before CloseHandle, which may replace it.
    const int error = done ? 0 : detail::LastDosError();
    CloseHandle(file);
    return error;
}

std::string CurrentDirectory()
{
    // With no buffer the call returns the size needed, including the terminating null; the second
    // call returns the length without it. For C:\work these are 8 and 7.
    const DWORD needed = GetCurrentDirectoryA(0, nullptr);
    if (needed == 0) {
        return std::string();
    }
    std::vector<char> buffer(needed + 1);
    const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
    // Another thread may change the directory between the two calls. A length that does not fit
    // means the buffer does not hold the path.
    if (length == 0 || length >= buffer.size()) {
        return std::string();
    }
    std::string directory(buffer.data(), length);
    if (directory.back() != '\\' && directory.back() != '/') {
        directory.push_back('\\');
    }
    return directory;
}

namespace detail {

int PlatformCreateNew(const std::string& path)
{
    // CREATE_NEW tests and creates in one step, so of two callers racing for a name only one
    // succeeds. An empty file remains after the close.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return LastDosError();
    }
    CloseHandle(file);
    return 0;
}

// Copies the last write time, then the attributes. An error with the time returns before the
// attributes are touched, while an error with the attributes leaves the new time in place.
int PlatformCopyStamp(const std::string& source, const std::string& destination)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(source.c_str(), GetFileExInfoStandard, &data)) {
        return LastDosError();
    }
    HANDLE file = CreateFileA(destination.c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return LastDosError();
    }
    const bool timed = SetFileTime(file, nullptr, nullptr, &data.ftLastWriteTime) != 0;
    const int error = timed ? 0 : LastDosError();
    CloseHandle(file);
    if (error != 0) {
        return error;
    }
    // Bits such as directory or compressed describe how the source is stored and cannot be set
    // this way.
    const DWORD attributes =
        data.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                 FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    if (!SetFileAttributesA(destination.c_str(),
                            attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL)) {
        return LastDosError();
    }
    return 0;
}

std::string PlatformFullPath(std::string_view path)
{
    // An empty path stands for the current directory. The result is built from the text alone, so
    // the path need not exist, and no separator is appended.
    const std::string name(path.empty() ? std::string_view(".") : path);
    const DWORD needed = GetFullPathNameA(name.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return std::string();
    }
    std::vector<char> buffer(needed + 1);
    const DWORD length =
        GetFullPathNameA(name.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0 || length >= buffer.size()) {
        return std::string();
    }
    return std::string(buffer.data(), length);
}

} // namespace detail

} // namespace kov
