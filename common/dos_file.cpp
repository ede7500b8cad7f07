// The raw DOS-style file calls: the fault seam and argument checks in front of the platform's
// own calls.
#include "common/buffered_file.h"
#include "common/platform_internal.h"

namespace kov {

// Passes each call except DosTell through the fault hook first, so an injected error returns
// before names or methods are checked and, except in DosClose, before the platform is reached.
// Names then go through SystemName, and the platform functions do the real work. Results are 0 or
// an error number, while handles, counts and positions come back through parameters.
int DosOpen(std::string_view name, int mode, DosHandle& handle)
{
    // The hook takes its count by reference, so calls without one pass a dummy whose changes are
    // ignored.
    std::uint32_t none = 0;
    if (const int fault = detail::DosCheckFault(DosOperation::Open, kNoHandle, none)) {
        return fault;
    }
    detail::DosAccess access;
    switch (mode & kModeAccessMask) {
    case kModeRead:
        access = detail::DosAccess::Read;
        break;
    case kModeWrite:
        access = detail::DosAccess::Write;
        break;
    case kModeReadWrite:
        access = detail::DosAccess::ReadWrite;
        break;
    // Masking leaves 0 to 3, so only 3, with both access bits set, lands here: mode 35 gives 35 &
    // 3 = 3.
    default:
        return kDosInvalidAccess;
    }
    const std::string path = detail::SystemName(name);
    if (path.empty()) {
        return kDosFileNotFound;
    }
    return detail::PlatformOpen(path, access, (mode & kModeDenyWrite) != 0, handle);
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
    return detail::PlatformCreate(path, handle);
}

int DosRead(DosHandle handle, void* buffer, std::uint32_t count, std::uint32_t& bytesRead)
{
    bytesRead = 0;
    // The hook may lower this local count, and the platform call below is then asked for only that
    // much.
    if (const int fault = detail::DosCheckFault(DosOperation::Read, handle, count)) {
        return fault;
    }
    return detail::PlatformRead(handle, buffer, count, bytesRead);
}

int DosWrite(DosHandle handle, const void* buffer, std::uint32_t count, std::uint32_t& bytesWritten)
{
    bytesWritten = 0;
    if (const int fault = detail::DosCheckFault(DosOperation::Write, handle, count)) {
        return fault;
    }
    return detail::PlatformWrite(handle, buffer, count, bytesWritten);
}

int DosClose(DosHandle handle)
{
    std::uint32_t none = 0;
    const int fault = detail::DosCheckFault(DosOperation::Close, handle, none);
    // A failing close still gives the handle back, as the system does.
    const int result = detail::PlatformClose(handle);
    // The injected error wins over whatever the real close reported.
    return fault != 0 ? fault : result;
}

int DosSeek(DosHandle handle, int method, std::int32_t offset, std::int32_t* newPosition)
{
    std::uint32_t none = 0;
    if (const int fault = detail::DosCheckFault(DosOperation::Seek, handle, none)) {
        return fault;
    }
    // This comes after the hook, so a call with a bad method still counts towards an nth Seek.
    if (method != kSeekBegin && method != kSeekCurrent && method != kSeekEnd) {
        return 1; // invalid function
    }
    std::int32_t position = 0;
    const int result = detail::PlatformSeek(handle, method, offset, position);
    // On failure the caller's variable is left as it was.
    if (result == 0 && newPosition != nullptr) {
        *newPosition = position;
    }
    return result;
}

int DosCommit(DosHandle handle)
{
    std::uint32_t none = 0;
    if (const int fault = detail::DosCheckFault(DosOperation::Commit, handle, none)) {
        return fault;
    }
    return detail::PlatformCommit(handle);
}

int DosTell(DosHandle handle, std::int32_t& position)
{
    // Goes past the hook, so a tell neither fails by injection nor uses up a Seek countdown.
    return detail::PlatformSeek(handle, kSeekCurrent, 0, position);
}

int DosSeekEnd(DosHandle handle, std::int32_t* newPosition)
{
    return DosSeek(handle, kSeekEnd, 0, newPosition);
}

} // namespace kov
