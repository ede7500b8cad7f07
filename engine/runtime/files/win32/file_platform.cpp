// The directory, disk and program calls of the file built-ins over the Win32 API.
#include <windows.h>

#include "engine/runtime/files/file_platform.h"

#include "common/buffered_file.h"
#include "common/file_system.h"
#include "common/win32/dos_error.h"

namespace kov::runtime::files {

namespace {

// Seconds between 1601-01-01 (FILETIME) and 1970-01-01.
constexpr std::int64_t kEpochDifference = 11644473600LL;

// Cuts the name where the system would stop reading it, so that a name starting with a zero byte
// counts as empty in the checks below.
std::string SystemName(std::string_view name)
{
    const std::size_t zero = name.find('\0');
    return std::string(zero == std::string_view::npos ? name : name.substr(0, zero));
}

// A FILETIME counts steps of 100 nanoseconds, ten million to the second: 116444736000000000 gives
// 11644473600 seconds, less the difference 0, which is 1970-01-01. The cast to signed comes before
// the subtraction so that earlier times turn out negative.
std::int64_t SecondsFromFileTime(const FILETIME& time)
{
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    return static_cast<std::int64_t>(value.QuadPart / 10000000ULL) - kEpochDifference;
}

// A missing directory is "path not found" whichever way the system words it.
int DirectoryError(DWORD error)
{
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_INVALID_NAME) {
        return kDosPathNotFound;
    }
    return detail::DosErrorFromWin32(error);
}

} // namespace

int ListDirectory(const std::string& directory, std::vector<DirectoryEntry>& entries)
{
    entries.clear();
    std::string pattern = directory;
    // No separator goes after a colon: "C:*" lists the current directory of drive C, while "C:\*"
    // would list its root. An empty directory gives plain "*", the current directory.
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/' &&
        pattern.back() != ':') {
        pattern.push_back('\\');
    }
    pattern += "*";
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Finding no entries is not a failure; the list just stays empty.
        return error == ERROR_NO_MORE_FILES ? 0 : DirectoryError(error);
    }
    // FindFirstFileA has already filled data with the first entry, so it is stored before the next
    // one is asked for.
    do {
        DirectoryEntry entry;
        entry.name = data.cFileName;
        // Windows has attribute bits that DOS lacks; the mask drops them before the value is
        // narrowed to 16 bits.
        entry.attributes = static_cast<std::uint16_t>(
            data.dwFileAttributes &
            (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive));
        // The high half is widened before the shift; high 1 and low 0 give 4,294,967,296 bytes.
        entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        entry.modified = SecondsFromFileTime(data.ftLastWriteTime);
        entries.push_back(std::move(entry));
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return 0;
}

int ChangeDirectory(std::string_view path)
{
    const std::string name = SystemName(path);
    if (name.empty()) {
        return kDosPathNotFound;
    }
    if (!SetCurrentDirectoryA(name.c_str())) {
        return DirectoryError(GetLastError());
    }
    return 0;
}

int MakeDirectory(std::string_view path)
{
    const std::string name = SystemName(path);
    if (name.empty()) {
        return kDosPathNotFound;
    }
    if (!CreateDirectoryA(name.c_str(), nullptr)) {
        const DWORD error = GetLastError();
        return error == ERROR_ALREADY_EXISTS ? kDosAccessDenied : DirectoryError(error);
    }
    return 0;
}

bool DiskFreeBytes(int drive, std::uint64_t& bytes)
{
    bytes = 0;
    // Drive 26 is Z:, the last letter; drive 3 gives 'A' + 2, hence "C:\".
    if (drive < 0 || drive > 26) {
        return false;
    }
    std::string root;
    if (drive > 0) {
        root = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\";
    }
    ULARGE_INTEGER available;
    // A null root asks about the disk of the current directory. The figure taken is the space open
    // to the caller, which a quota can make smaller than the disk's free space.
    if (!GetDiskFreeSpaceExA(root.empty() ? nullptr : root.c_str(), &available, nullptr, nullptr)) {
        return false;
    }
    bytes = available.QuadPart;
    return true;
}

int StartProgram(std::string_view commandLine, int show)
{
    // CreateProcessA takes its command line as writable memory, so this copy must not be const.
    std::string line = SystemName(commandLine);
    if (line.find_first_not_of(" \t") == std::string::npos) {
        return kDosFileNotFound;
    }
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    // Without this flag the system ignores wShowWindow, and show would have no effect.
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(show);
    PROCESS_INFORMATION process;
    ZeroMemory(&process, sizeof process);
    // The line is handed to the program loader as it is: the first word names the program and
    // no command interpreter reads the rest.
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return detail::LastDosError();
    }
    // Closing the handles does not end the program; keeping them would leak two for each start.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

} // namespace kov::runtime::files
