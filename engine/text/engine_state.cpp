// The text store's engine state record.
#include "engine/text/engine_state.h"

namespace kov::text {
namespace {

TextStoreState storeState;

} // namespace

TextStoreState& StoreState()
{
    return storeState;
}

void ResetEngineState()
{
    storeState = TextStoreState{};
    runtime::ResetValues();
}

} // namespace kov::text
