// The settings at their start values, as the vocabulary lists them, and ERROR_LEVEL.
#include "engine/settings/engine_values.h"

#include "vocabulary/vocabulary.h"

namespace kov::runtime {

namespace {

EngineValues StartValues()
{
    EngineValues v;
    for (const vocabulary::Setting& s : vocabulary::Settings()) {
        v.settings[s.number] = s.start;
    }
    return v;
}

} // namespace

EngineValues& Values()
{
    static EngineValues values = StartValues();
    return values;
}

void ResetValues()
{
    Values() = StartValues();
}

} // namespace kov::runtime
