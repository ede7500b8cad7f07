// The text store's engine state record.
#include "engine/text/engine_state.h"

namespace kov::text {
namespace {

EngineState engineState;

} // namespace

EngineState& Engine()
{
    return engineState;
}

void ResetEngineState()
{
    engineState = EngineState{};
    runtime::ResetValues();
}

} // namespace kov::text
