// Environment lookup by name as the engine does it: the first entry whose name matches,
// ignoring the case of the letters a to z.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kov::shell {

// Answers the value of an environment variable, empty when it is not set.
using EnvironmentLookup = std::function<std::string(std::string_view name)>;

// Scans entries of the form name "=" value (a null-terminated array of C strings, as the C
// runtime keeps the environment) for the first whose leading characters equal name, ignoring
// the case of a..z, and are followed by "="; returns the text after "=", or empty. An empty name
// matches nothing.
std::string FindEnvironmentEntry(const char* const* entries, std::string_view name);

// The same over the process environment.
std::string ProcessEnvironmentValue(std::string_view name);

// A lookup over the process environment, for the engine's start-up.
EnvironmentLookup ProcessEnvironment();

} // namespace kov::shell
