// The process environment, looked up by name as the engine and its programs do: the first entry
// whose name matches, ignoring the case of the letters a to z.
#pragma once

#include <string>
#include <string_view>

namespace kov {

// Scans entries of the form name "=" value (a null-terminated array of C strings, as the C
// runtime keeps the environment) for the first whose leading characters equal name, ignoring
// the case of a..z, and are followed by "="; returns the text after "=", or empty. An empty name
// matches nothing.
std::string FindEnvironmentEntry(const char* const* entries, std::string_view name);

// The same over the process environment: the value, empty when the name is not set.
std::string EnvironmentValue(std::string_view name);

} // namespace kov
