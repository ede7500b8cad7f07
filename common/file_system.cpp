// The portable file-system services: unique files, usable directories, environment, copying.
#include "common/file_system.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "common/buffered_file.h"
#include "common/paths.h"
#include "common/platform_internal.h"

namespace kov {

namespace {

// A name of eight hex digits that changes from call to call and from process to process.
std::string CandidateName(std::uint32_t attempt)
{
    static std::uint32_t serial = 0;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto seed = static_cast<std::uint32_t>(now) ^
                      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&serial));
    std::uint32_t value = seed + (++serial) * 2654435761u + attempt * 40503u;
    char name[9];
    std::snprintf(name, sizeof name, "%08X", static_cast<unsigned>(value));
    return name;
}

} // namespace

int CreateUniqueFile(std::string_view directory, std::string& fullName, std::string_view prefix,
                     std::string_view extension)
{
    std::string base(directory);
    if (!base.empty() && !IsPathSeparator(base.back()) && !(kPathHasDrives && base.back() == ':')) {
        base.push_back(kPathSeparator);
    }
    int error = kDosPathNotFound;
    for (std::uint32_t attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate =
            base + std::string(prefix) + CandidateName(attempt) + std::string(extension);
        error = detail::PlatformCreateNew(candidate);
        if (error == 0) {
            fullName = PathExpand(candidate, std::string::npos);
            return 0;
        }
        if (error != kDosFileExists && error != kDosAccessDenied) {
            break;
        }
    }
    return error;
}

int DirectoryUsable(std::string_view path, std::string& resultName)
{
    resultName.clear();
    // A network path (two separators in a row) is not a place for working files.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        if (IsPathSeparator(path[i]) && IsPathSeparator(path[i + 1])) {
            return kDosPathNotFound;
        }
    }
    // A directory too long for the working-file path is refused rather than cut, since the
    // cut name would be another directory.
    const std::string directory = PathExpand(PathDirectory(path), std::string::npos);
    if (directory.size() > kLongPathMaximum) {
        return kDosPathNotFound;
    }
    return CreateUniqueFile(directory, resultName);
}

int FileCopy(std::string_view source, std::string_view destination, void* buffer,
             std::size_t bufferSize, bool append)
{
    if (source.empty() || destination.empty()) {
        return kDosFileNotFound;
    }
    if (buffer == nullptr || bufferSize == 0) {
        return kDosNotEnoughMemory;
    }
    if (FileExists(source) == 2) {
        return kDosAccessDenied;
    }
    DosHandle in;
    if (const int error = DosOpen(source, kModeRead, in)) {
        return error;
    }
    DosHandle out;
    int error = append && FileExists(destination) == 1 ? DosOpen(destination, kModeWrite, out)
                                                       : DosCreate(destination, out);
    if (error == 0 && append) {
        error = DosSeekEnd(out);
        if (error != 0) {
            DosClose(out);
        }
    }
    if (error != 0) {
        DosClose(in);
        return error;
    }
    const auto chunk = static_cast<std::uint32_t>(std::min<std::size_t>(bufferSize, 0x7FFF0000u));
    for (;;) {
        std::uint32_t got = 0;
        error = DosRead(in, buffer, chunk, got);
        if (error != 0 || got == 0) {
            break;
        }
        std::uint32_t written = 0;
        error = DosWrite(out, buffer, got, written);
        if (error == 0 && written < got) {
            error = kBfShortWrite;
        }
        if (error != 0) {
            break;
        }
    }
    DosClose(in);
    // The copy is on the disk before anyone is told it is made.
    if (error == 0) {
        error = DosCommit(out);
    }
    const int closeError = DosClose(out);
    if (error == 0) {
        error = closeError;
    }
    if (error == 0) {
        error =
            detail::PlatformCopyStamp(detail::SystemName(source), detail::SystemName(destination));
    }
    return error;
}

} // namespace kov
