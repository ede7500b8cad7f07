// The engine-wide values that every part of the engine reads: the numbered settings bytes,
// ERROR_LEVEL, MAX_UNDO and INSERT_MODE. This module is their single owner.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kov::runtime {

constexpr int kSettingCount = 134;

struct EngineValues
{
    // Indexed by setting number 1..134; entry 0 is unused.
    std::array<std::uint8_t, kSettingCount + 1> settings{};
    // Result code of the last failing engine operation.
    std::uint16_t errorLevel = 0;
    // MAX_UNDO: undo groups kept per buffer.
    std::uint16_t maxUndo = 100;
    // INSERT_MODE: typed text is inserted (true) or overtypes (false); the caret shows which.
    bool insertMode = true;
};

// The one record.
EngineValues& Values();

// Puts the settings back to their start values and clears ERROR_LEVEL.
void ResetValues();

// The number of a setting by its name, 0 when the vocabulary has no such setting.
std::uint8_t SettingNumber(std::string_view name);

} // namespace kov::runtime
