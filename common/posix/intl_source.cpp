// The "intl" entries on Linux: the [intl] section of the INI file named by KOV_WININI.
#include <cstdlib>

#include "common/intl_profile.h"
#include "common/platform_internal.h"

namespace kov::detail {

std::optional<std::string> PlatformIntlValue(std::string_view key, std::size_t /*maximum*/)
{
    const char* fileName = std::getenv("KOV_WININI");
    if (fileName == nullptr || *fileName == '\0') {
        return std::nullopt;
    }
    return ReadIniValue(fileName, "intl", key);
}

} // namespace kov::detail
