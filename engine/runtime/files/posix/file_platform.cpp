// The directory, disk and program calls of the file built-ins over POSIX.
#include "engine/runtime/files/file_platform.h"

#include <cerrno>
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/buffered_file.h"
#include "common/file_system.h"
#include "common/posix/dos_error.h"

// Answers the file built-ins' directory, disk and program requests with POSIX calls, reporting
// failures as DOS error numbers, or as false for disk space. Paths and command lines that arrive
// as views are cut at an embedded zero before use, and changing or making a directory resolves the
// name before the system call. Started programs are not waited for: their process ids gather in
// one list, which the next StartProgram sweeps before it spawns.
extern char** environ;

namespace kov::runtime::files {

namespace {

// The system reads a name only up to its first zero, so "ab", zero, "cd" becomes "ab" here and the
// empty checks below see what the system would see.
std::string SystemName(std::string_view name)
{
    const std::size_t zero = name.find('\0');
    return std::string(zero == std::string_view::npos ? name : name.substr(0, zero));
}

// The words of a command line: runs of characters above the space; a double quote starts or
// ends a part in which spaces belong to the word, and is itself dropped.
std::vector<std::string> CommandWords(std::string_view line)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : line) {
        // Bytes from 128 up would be negative in a signed char and pass for spaces in the test
        // below.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"') {
            quoted = !quoted;
            // A quote alone opens a word, so "" gives an empty argument instead of none.
            inWord = true;
        } else if (u <= 32 && !quoted) {
            if (inWord) {
                words.push_back(std::move(word));
                word.clear();
                inWord = false;
            }
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    // The last word has no space after it to end it; an unclosed quote also ends here, with the
    // rest of the line in one word.
    if (inWord) {
        words.push_back(std::move(word));
    }
    return words;
}

// Collects the programs started earlier that have ended, so that none stays a zombie.
std::vector<pid_t>& Started()
{
    static std::vector<pid_t> pids;
    return pids;
}
void ReapEnded()
{
    auto& pids = Started();
    // i stays put after a removal, because the last pid has moved into its place and is still to
    // be checked.
    for (std::size_t i = 0; i < pids.size();) {
        int status = 0;
        const pid_t r = ::waitpid(pids[i], &status, WNOHANG);
        // WNOHANG gives 0 for a program still running, which stays listed. ECHILD means there is
        // no such child left to wait for, so its pid would otherwise never leave the list.
        if (r == pids[i] || (r < 0 && errno == ECHILD)) {
            pids[i] = pids.back();
            pids.pop_back();
        } else {
            ++i;
        }
    }
}

} // namespace

int ListDirectory(const std::string& directory, std::vector<DirectoryEntry>& entries)
{
    entries.clear();
    const std::string path = directory.empty() ? std::string(".") : directory;
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        const int err = errno;
        return err == ENOENT ? kDosPathNotFound : detail::DosErrorFromErrno(err, path);
    }
    const std::string prefix = (path.back() == '/') ? path : path + "/";
    while (const dirent* d = ::readdir(dir)) {
        DirectoryEntry entry;
        entry.name = d->d_name;
        struct stat st;
        // stat follows links; for a link whose target is gone, lstat describes the link itself. An
        // entry that fails both, such as one deleted meanwhile, is left out.
        if (::stat((prefix + entry.name).c_str(), &st) != 0 &&
            ::lstat((prefix + entry.name).c_str(), &st) != 0) {
            continue;
        }
        const bool isDirectory = S_ISDIR(st.st_mode);
        entry.attributes = isDirectory ? kAttrDirectory : kAttrArchive;
        if ((st.st_mode & S_IWUSR) == 0) {
            entry.attributes |= kAttrReadOnly;
        }
        // The length test keeps "." and the last test keeps ".." from being hidden; ".profile" is.
        if (entry.name.size() > 1 && entry.name[0] == '.' && entry.name != "..") {
            entry.attributes |= kAttrHidden;
        }
        entry.size = isDirectory ? 0 : static_cast<std::uint64_t>(st.st_size);
        entry.modified = static_cast<std::int64_t>(st.st_mtime);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return 0;
}

int ChangeDirectory(std::string_view path)
{
    const std::string name = ResolveExistingPath(SystemName(path));
    if (name.empty()) {
        return kDosPathNotFound;
    }
    if (::chdir(name.c_str()) != 0) {
        const int err = errno;
        return err == ENOENT ? kDosPathNotFound : detail::DosErrorFromErrno(err, name);
    }
    return 0;
}

int MakeDirectory(std::string_view path)
{
    const std::string name = ResolveForCreate(SystemName(path));
    if (name.empty()) {
        return kDosPathNotFound;
    }
    if (::mkdir(name.c_str(), 0777) != 0) {
        const int err = errno;
        // DOS has mkdir fail with access denied when the name is taken.
        if (err == EEXIST) {
            return kDosAccessDenied;
        }
        return err == ENOENT ? kDosPathNotFound : detail::DosErrorFromErrno(err, name);
    }
    return 0;
}

bool DiskFreeBytes(int drive, std::uint64_t& bytes)
{
    bytes = 0;
    if (drive != 0) {
        return false;
    }
    struct statvfs vfs;
    if (::statvfs(".", &vfs) != 0) {
        return false;
    }
    // Widened before multiplying: 2,000,000 blocks of 4096 bytes are 8,192,000,000, too many for
    // 32 bits.
    bytes = static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
    return true;
}

int StartProgram(std::string_view commandLine, int show)
{
    (void)show;
    ReapEnded();
    const std::vector<std::string> words = CommandWords(SystemName(commandLine));
    if (words.empty()) {
        return kDosFileNotFound;
    }
    std::vector<char*> argv;
    // These pointers lead into words, which must stay unchanged until the spawn call has returned.
    argv.reserve(words.size() + 1);
    for (const std::string& w : words) {
        argv.push_back(const_cast<char*>(w.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The error comes back as the result, not in errno. A name without a slash is looked up along
    // PATH.
    const int err = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (err != 0) {
        return err == ENOENT ? kDosFileNotFound : detail::DosErrorFromErrno(err, words[0]);
    }
    Started().push_back(pid);
    return 0;
}

} // namespace kov::runtime::files
