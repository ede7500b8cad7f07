// The table of differences between the two command runners.
#include "runners/runner_kind.h"

namespace kov::runners {

namespace {

constexpr RunnerTraits kShuttle{"shuttle", "SHUTTLE.RUN", true, false, 0, 0, true, 100};
constexpr RunnerTraits kFerry{"ferry", "FERRY.RUN", false, true, 79, 127, false, 500};

} // namespace

const RunnerTraits& TraitsOf(RunnerKind kind)
{
    return kind == RunnerKind::Shuttle ? kShuttle : kFerry;
}

} // namespace kov::runners
