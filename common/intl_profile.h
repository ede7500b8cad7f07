// The "intl" profile values that date and time formatting reads at every call.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kov {

// The value of key in the "intl" section, cut at maximum characters; defaultValue when the
// entry is missing. On Windows it comes from the profile (GetProfileString); on Linux from the
// [intl] section of the INI file named by the environment variable KOV_WININI, when set.
std::string IntlString(std::string_view key, std::string_view defaultValue, std::size_t maximum);
// The value read as a decimal integer (leading sign and digits, as the profile does);
// defaultValue when missing; 0 when present without digits.
int IntlInt(std::string_view key, int defaultValue);

// A replacement source of intl entries (nullopt = missing), for tests and embedders.
using IntlProvider = std::function<std::optional<std::string>(std::string_view key)>;
// Installs a provider; an empty one restores the system source.
void SetIntlProvider(IntlProvider provider);

// Reads key from section of an INI file (names matched ignoring case); nullopt when the file,
// the section or the key is missing.
std::optional<std::string> ReadIniValue(const std::string& fileName, std::string_view section,
                                        std::string_view key);

} // namespace kov
