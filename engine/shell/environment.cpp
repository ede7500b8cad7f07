// The process environment as a lookup for the engine's start-up.
#include "engine/shell/environment.h"

#include "common/environment.h"

namespace kov::shell {

EnvironmentLookup ProcessEnvironment()
{
    return [](std::string_view name) { return EnvironmentValue(name); };
}

} // namespace kov::shell
