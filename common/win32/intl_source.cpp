// The "intl" entries on Windows: the profile's [intl] section through GetProfileString.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/platform_internal.h"

namespace kov::detail {

std::optional<std::string> PlatformIntlValue(std::string_view key, std::size_t maximum)
{
    // A default no profile entry holds tells a missing entry from an empty one.
    static const char kMissing[] = "\x01kov-missing\x01";
    const std::string name(key);
    std::vector<char> buffer(std::max<std::size_t>(maximum, sizeof kMissing) + 1);
    const DWORD length = GetProfileStringA("intl", name.c_str(), kMissing, buffer.data(),
                                           static_cast<DWORD>(buffer.size()));
    const std::string value(buffer.data(), length);
    if (value == kMissing) {
        return std::nullopt;
    }
    return value.substr(0, maximum);
}

} // namespace kov::detail
