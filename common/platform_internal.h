// Declarations shared between the portable common units and their platform implementations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/buffered_file.h"

namespace kov::detail {

// Consults the fault hook before a raw operation: 0 to go on (count may have been lowered),
// otherwise the error to return.
int DosCheckFault(DosOperation operation, DosHandle handle, std::uint32_t& count);

// The raw calls of the platform beneath DosOpen and its companions, which have already
// consulted the fault hook and checked their arguments (a method is 0, 1 or 2).
enum class DosAccess
{
    Read,
    Write,
    ReadWrite
};
int PlatformOpen(const std::string& path, DosAccess access, bool denyWrite, DosHandle& handle);
int PlatformCreate(const std::string& path, DosHandle& handle);
int PlatformRead(DosHandle handle, void* buffer, std::uint32_t count, std::uint32_t& bytesRead);
int PlatformWrite(DosHandle handle, const void* buffer, std::uint32_t count,
                  std::uint32_t& bytesWritten);
int PlatformClose(DosHandle handle);
int PlatformCommit(DosHandle handle);
int PlatformSeek(DosHandle handle, int method, std::int32_t offset, std::int32_t& newPosition);

// Creates path only when it does not exist yet: 0, 80 when it exists, or a DOS error.
int PlatformCreateNew(const std::string& path);

// Gives destination the last-write time and the attributes (on Linux the permission bits)
// of source; 0 or a DOS error.
int PlatformCopyStamp(const std::string& source, const std::string& destination);

// The system's full form of path (current directory and, on Windows, drive resolved);
// empty when the system cannot form it.
std::string PlatformFullPath(std::string_view path);

// The intl entry from the platform's profile, nullopt when missing; read into a buffer of
// maximum characters.
std::optional<std::string> PlatformIntlValue(std::string_view key, std::size_t maximum);

// The name as the system sees it: cut at its first zero byte.
inline std::string SystemName(std::string_view name)
{
    const std::size_t zero = name.find('\0');
    return std::string(zero == std::string_view::npos ? name : name.substr(0, zero));
}

} // namespace kov::detail
