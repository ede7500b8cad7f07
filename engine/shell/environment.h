// The environment as the engine's start-up reads it: a lookup it can be handed, so that tests
// give it an environment of their own.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kov::shell {

// Answers the value of an environment variable, empty when it is not set.
using EnvironmentLookup = std::function<std::string(std::string_view name)>;

// A lookup over the process environment (EnvironmentValue), for the engine's start-up.
EnvironmentLookup ProcessEnvironment();

} // namespace kov::shell
