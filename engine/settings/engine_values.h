// The engine-wide values that every part of the engine reads: the numbered settings bytes,
// ERROR_LEVEL, MAX_UNDO and INSERT_MODE. This module is their single owner.
#pragma once

#include <array>
#include <cstdint>

#include "vocabulary/vocabulary.h"

namespace kov::runtime {

using vocabulary::kSettingCount;
using vocabulary::SettingId;

struct EngineValues
{
    // Indexed by setting number 1..kSettingCount; entry 0 is unused. Compiled code addresses
    // the bytes by number; the engine names them by id.
    std::array<std::uint8_t, kSettingCount + 1> settings{};
    std::uint8_t& operator[](SettingId id) { return settings[vocabulary::NumberOf(id)]; }
    std::uint8_t operator[](SettingId id) const { return settings[vocabulary::NumberOf(id)]; }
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

inline std::uint8_t GetSetting(SettingId id)
{
    return Values()[id];
}
inline bool SettingOn(SettingId id)
{
    return Values()[id] != 0;
}
inline void SetSetting(SettingId id, std::uint8_t value)
{
    Values()[id] = value;
}

// Sets a setting for the lifetime of the object and puts the old value back.
class SettingScope
{
public:
    SettingScope(SettingId id, std::uint8_t value) : id_(id), saved_(GetSetting(id))
    {
        SetSetting(id, value);
    }
    ~SettingScope() { SetSetting(id_, saved_); }
    SettingScope(const SettingScope&) = delete;
    SettingScope& operator=(const SettingScope&) = delete;

private:
    SettingId id_;
    std::uint8_t saved_;
};

} // namespace kov::runtime
