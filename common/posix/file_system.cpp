// File-system services over POSIX calls, with case-insensitive name matching.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/file_system.h"
#include "common/platform_internal.h"
#include "common/posix/dos_error.h"
#include "common/short_string.h"

namespace kov {

namespace {

// Turns a caller's path into the spelling that exists on disk, ignoring letter case, and runs the
// matching POSIX call on the result. The spelling as given is tried first; a
// component-by-component directory search follows when it does not exist. StatPath joins this
// resolution to stat for the attribute and time functions, while rename, replace and link go
// through ResolvePair, which asks the fault hook first. Failures come back as DOS error codes,
// with 0 for success, except in the yes/no queries and the functions that return a path. No
// resolved path is kept between calls, so each call looks at the disk afresh.
bool Exists(const std::string& path)
{
    struct stat st;
    // lstat examines the link itself, so a dangling symbolic link counts as existing and
    // FileRename refuses to rename onto it.
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of directory whose name equals name ignoring case; the smallest such name when
// several do, so that the choice does not depend on the directory's order. Empty when none.
std::string MatchInDirectory(const std::string& directory, std::string_view name)
{
    // An empty directory means the first component of a relative path, which is looked up in the
    // current directory.
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) {
        return std::string();
    }
    std::string best;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view candidate(entry->d_name);
        // The order is by byte value: of "Readme" and "README" the latter wins, since 'E' sorts
        // before 'e'.
        if (SameTextIgnoringCase(candidate, name) && (best.empty() || candidate < best)) {
            // The name is copied because a later readdir may overwrite the entry that candidate
            // points into.
            best.assign(candidate);
        }
    }
    ::closedir(dir);
    return best;
}

// Resolves the components of path one by one. With keepLast, the last component is taken as
// written when nothing matches it. Returns false when a component cannot be matched.
bool ResolveComponents(std::string_view path, bool keepLast, std::string& resolved)
{
    resolved.clear();
    std::size_t i = 0;
    if (!path.empty() && path[0] == '/') {
        resolved = "/";
        i = 1;
    }
    // The bound is inclusive so that a trailing slash gives one last, empty component: "a/" yields
    // "a" and then "", and the slash survives in resolved.
    while (i <= path.size()) {
        std::size_t slash = path.find('/', i);
        if (slash == std::string_view::npos) {
            slash = path.size();
        }
        const std::string_view component = path.substr(i, slash - i);
        const bool last = slash >= path.size();
        // These components are copied unchanged and left to the kernel, so ".." follows the real
        // directory tree and doubled slashes stay doubled.
        if (component.empty() || component == "." || component == "..") {
            resolved.append(component);
        } else {
            std::string candidate = resolved + std::string(component);
            // An exact spelling wins over other case variants, and the directory is read only when
            // it is missing.
            if (!Exists(candidate)) {
                const std::string match = MatchInDirectory(resolved, component);
                if (!match.empty()) {
                    // Here resolved is empty or ends in a slash, so plain concatenation gives a
                    // valid path.
                    candidate = resolved + match;
                } else if (!(last && keepLast)) {
                    // With only "DIR" on disk, "dir/new.txt" becomes "DIR/new.txt" under keepLast,
                    // whereas "other/new.txt" fails at its first component.
                    return false;
                }
            }
            resolved = std::move(candidate);
        }
        if (last) {
            break;
        }
        resolved.push_back('/');
        i = slash + 1;
    }
    return true;
}

// Resolves path and fills st, following symbolic links. Returns 0 or a DOS error; resolved is set
// either way, and callers that go on to change the file must use it rather than path.
int StatPath(std::string_view path, struct stat& st, std::string& resolved)
{
    resolved = ResolveExistingPath(detail::SystemName(path));
    if (::stat(resolved.c_str(), &st) != 0) {
        return detail::DosErrorFromErrno(errno, resolved);
    }
    return 0;
}

} // namespace

// Resolves the directories of path and, where one matches, its last component. Opening and
// creating resolve alike: a missing last component stays as written behind its resolved
// directories, so that opening it reports "file not found" rather than "path not found".
std::string ResolveExistingPath(std::string_view path)
{
    const std::string original(path);
    // An empty path comes back empty, which FileDelete and ResolvePair test for and turn into an
    // error.
    if (original.empty() || Exists(original)) {
        return original;
    }
    std::string resolved;
    // When a directory cannot be matched, the caller's own spelling is returned, so the following
    // system call produces the error.
    return ResolveComponents(path, true, resolved) ? resolved : original;
}

// Creating "readme.txt" beside an existing "README.TXT" therefore addresses the existing file
// instead of adding a second one that differs only in case.
std::string ResolveForCreate(std::string_view path)
{
    return ResolveExistingPath(path);
}

// Returns 2 for a directory, 1 for anything else that stat reaches, and 0 for an empty path or any
// stat failure, including a dangling link.
int FileExists(std::string_view path)
{
    if (path.empty()) {
        return 0;
    }
    struct stat st;
    std::string resolved;
    if (StatPath(path, st, resolved) != 0) {
        return 0;
    }
    return S_ISDIR(st.st_mode) ? 2 : 1;
}

// Unlike FileExists this also rejects devices, pipes and sockets. The empty test comes first, and
// st is read only after StatPath has filled it.
bool FileIsRegular(std::string_view path)
{
    struct stat st;
    std::string resolved;
    return !path.empty() && StatPath(path, st, resolved) == 0 && S_ISREG(st.st_mode);
}

// An empty path succeeds with no attributes set. On an error attributes is already 0, so callers
// do not see an old value.
int FileGetAttributes(std::string_view path, std::uint16_t& attributes)
{
    attributes = 0;
    if (path.empty()) {
        return 0;
    }
    struct stat st;
    std::string resolved;
    if (const int error = StatPath(path, st, resolved)) {
        return error;
    }
    attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
    // Only the owner's write bit counts: mode 0464 is reported as read-only although the group may
    // write.
    if ((st.st_mode & S_IWUSR) == 0) {
        attributes |= kAttrReadOnly;
    }
    const std::size_t slash = resolved.find_last_of('/');
    const std::string_view name =
        std::string_view(resolved).substr(slash == std::string::npos ? 0 : slash + 1);
    // Dot files are reported as hidden. The size test excludes "." itself, and a path ending in a
    // slash leaves name empty, so it is not marked.
    if (name.size() > 1 && name[0] == '.' && name != "..") {
        attributes |= kAttrHidden;
    }
    return 0;
}

// Only the read-only attribute has an effect; the other bits are ignored. An empty path succeeds
// without doing anything.
int FileSetAttributes(std::string_view path, std::uint16_t attributes)
{
    if (path.empty()) {
        return 0;
    }
    struct stat st;
    std::string resolved;
    if (const int error = StatPath(path, st, resolved)) {
        return error;
    }
    // Setting read-only turns 0664 into 0444. Clearing it gives back just the owner's write bit,
    // so the result is 0644 and not the earlier mode.
    mode_t mode = st.st_mode & 07777;
    if (attributes & kAttrReadOnly) {
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    } else {
        mode |= S_IWUSR;
    }
    // An unchanged mode skips chmod, so the call also succeeds on files whose mode the process may
    // not change.
    if (mode != (st.st_mode & 07777) && ::chmod(resolved.c_str(), mode) != 0) {
        return detail::DosErrorFromErrno(errno, resolved);
    }
    return 0;
}

int FileDelete(std::string_view path)
{
    const std::string resolved = ResolveExistingPath(detail::SystemName(path));
    if (resolved.empty()) {
        return kDosFileNotFound;
    }
    struct stat st;
    // lstat keeps a symbolic link to a directory deletable, as unlink removes the link. If lstat
    // fails, unlink below reports the reason.
    if (::lstat(resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return kDosAccessDenied;
    }
    if (::unlink(resolved.c_str()) != 0) {
        return detail::DosErrorFromErrno(errno, resolved);
    }
    return 0;
}

namespace {

// The fault hook's say on a call that renames or links: 0 to go on, else the error.
int RenameFault(DosOperation operation)
{
    std::uint32_t none = 0;
    return detail::DosCheckFault(operation, kNoHandle, none);
}

// Commits the directory holding path, so that a new or replaced entry survives a crash.
void CommitDirectory(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    // "a.txt" gives ".", "/a.txt" gives "/", and "/d/a.txt" gives "/d".
    const std::string directory =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // This is best effort: the rename has already happened, so a failure here is not reported to
    // the caller.
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

// The fault hook, then both names of a rename or link resolved; 0 or the error.
int ResolvePair(DosOperation operation, std::string_view oldPath, std::string_view newPath,
                std::string& from, std::string& to)
{
    if (const int fault = RenameFault(operation)) {
        return fault;
    }
    from = ResolveExistingPath(detail::SystemName(oldPath));
    to = ResolveForCreate(detail::SystemName(newPath));
    if (from.empty()) {
        return kDosFileNotFound;
    }
    if (to.empty()) {
        return kDosPathNotFound;
    }
    struct stat st;
    // Checking the source here ties its absence to from; the callers report later failures against
    // to. lstat lets a dangling link be renamed too.
    if (::lstat(from.c_str(), &st) != 0) {
        return detail::DosErrorFromErrno(errno, from);
    }
    return 0;
}

} // namespace

int FileRename(std::string_view oldPath, std::string_view newPath)
{
    std::string from, to;
    if (const int error = ResolvePair(DosOperation::Rename, oldPath, newPath, from, to)) {
        return error;
    }
    // DOS never replaces an existing file by renaming onto it.
    if (to != from && Exists(to)) {
        return kDosAccessDenied;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return detail::DosErrorFromErrno(errno, to);
    }
    return 0;
}

// Unlike FileRename this takes the place of an existing file, and rename swaps the entry in one
// step, so other processes see either the old or the new file.
int FileReplace(std::string_view oldPath, std::string_view newPath)
{
    std::string from, to;
    if (const int error = ResolvePair(DosOperation::Rename, oldPath, newPath, from, to)) {
        return error;
    }
    struct stat st;
    // stat follows links, so a link that leads to a directory is refused as well.
    if (::stat(to.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return kDosAccessDenied;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return detail::DosErrorFromErrno(errno, to);
    }
    // Only the directory is flushed; a caller that needs the contents to survive a crash must
    // flush the file before this call.
    CommitDirectory(to);
    return 0;
}

// No existence test is needed, because link itself fails when the new name is taken.
int FileLink(std::string_view existing, std::string_view newPath)
{
    std::string from, to;
    if (const int error = ResolvePair(DosOperation::Link, existing, newPath, from, to)) {
        return error;
    }
    if (::link(from.c_str(), to.c_str()) != 0) {
        return detail::DosErrorFromErrno(errno, to);
    }
    return 0;
}

// Fractions of a second are dropped, and seconds is left untouched on an error.
int FileGetTime(std::string_view path, std::int64_t& seconds)
{
    struct stat st;
    std::string resolved;
    if (const int error = StatPath(path, st, resolved)) {
        return error;
    }
    seconds = static_cast<std::int64_t>(st.st_mtime);
    return 0;
}

int FileSetTime(std::string_view path, std::int64_t seconds)
{
    struct stat st;
    std::string resolved;
    if (const int error = StatPath(path, st, resolved)) {
        return error;
    }
    struct timespec times[2];
    // Access and modification time both receive the same whole second.
    times[0].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    if (::utimensat(AT_FDCWD, resolved.c_str(), times, 0) != 0) {
        return detail::DosErrorFromErrno(errno, resolved);
    }
    return 0;
}

// The result ends in exactly one slash, so PlatformFullPath can append a relative path directly.
// It is empty when getcwd fails.
std::string CurrentDirectory()
{
    std::vector<char> buffer(PATH_MAX + 1);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        return std::string();
    }
    std::string directory(buffer.data());
    if (directory.empty() || directory.back() != '/') {
        directory.push_back('/');
    }
    return directory;
}

namespace detail {

int PlatformCreateNew(const std::string& path)
{
    const std::string resolved = ResolveForCreate(path);
    // O_EXCL makes the existence test and the creation one step, so an existing file yields an
    // error and is not truncated. The umask still cuts the 0666 mode.
    const int fd = ::open(resolved.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return DosErrorFromErrno(errno, resolved);
    }
    ::close(fd);
    return 0;
}

int PlatformCopyStamp(const std::string& source, const std::string& destination)
{
    struct stat st;
    std::string from;
    if (const int error = StatPath(source, st, from)) {
        return error;
    }
    const std::string to = ResolveExistingPath(destination);
    // Nanoseconds are kept, so a copy compares equal in time where the file system stores them. If
    // chmod then fails, the times stay changed.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::utimensat(AT_FDCWD, to.c_str(), times, 0) != 0 ||
        ::chmod(to.c_str(), st.st_mode & 07777) != 0) {
        return DosErrorFromErrno(errno, to);
    }
    return 0;
}

// Works on the text alone: the path need not exist and links are not followed.
// "/usr/./lib/../share/" collects the parts usr and share and gives "/usr/share/".
std::string PlatformFullPath(std::string_view path)
{
    std::string full;
    if (!path.empty() && path[0] == '/') {
        full.assign(path);
    } else {
        full = CurrentDirectory();
        if (full.empty()) {
            return std::string();
        }
        full.append(path);
    }
    // Remove "." and empty components and apply "..", keeping a trailing separator.
    std::vector<std::string_view> parts;
    // The parts are views into full, which must stay unchanged until result is built.
    const std::string_view view(full);
    std::size_t i = 1;
    while (i <= view.size()) {
        std::size_t slash = view.find('/', i);
        if (slash == std::string_view::npos) {
            slash = view.size();
        }
        const std::string_view part = view.substr(i, slash - i);
        if (part == "..") {
            // A ".." at the root is dropped, so "/../a" becomes "/a".
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = slash + 1;
    }
    std::string result = "/";
    for (std::size_t k = 0; k < parts.size(); ++k) {
        result.append(parts[k]);
        if (k + 1 < parts.size()) {
            result.push_back('/');
        }
    }
    if (!path.empty() && path.back() == '/' && result.back() != '/') {
        result.push_back('/');
    }
    return result;
}

} // namespace detail

} // namespace kov
