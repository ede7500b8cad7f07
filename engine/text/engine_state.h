// The engine-wide state the text store reads and sets: the numbered settings bytes,
// ERROR_LEVEL and the few named engine values (MAX_UNDO, BACKUP_PATH, ...). The macro runtime
// takes this module over as the single owner of the settings array.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kov::text {

// Setting numbers (1..134) of the settings the text store honours, with their start values in
// kSettingDefaults below.
enum class Setting : std::uint8_t
{
    BACKUPS = 33,
    TAB_EXPAND = 40,
    TRUNCATE_SPACES = 41,
    REFRESH = 44,
    UNDO_STAT = 46,
    CTRL_Z = 69,
    EOF_CR = 73,
    FILE_LOCKING = 78,
    KEYWORD_HIGHLIGHTING = 121,
    SAVE_RESETS_CHANGED = 128,
};

inline constexpr int kSettingCount = 134;

// The engine-wide values, as one record.
struct EngineState
{
    // Indexed by setting number; entry 0 is unused.
    std::array<std::uint8_t, kSettingCount + 1> settings{};
    // The result code of the last failing engine operation.
    std::uint16_t errorLevel = 0;
    // Groups kept on each buffer's undo stack.
    std::uint16_t maxUndo = 100;
    // Set while UNDO or REDO runs, so that their changes keep the redo list.
    bool undoInProgress = false;
    // Set while the cursor is being moved to the end of the file: lines are then read ahead
    // in large steps.
    bool cursorToEnd = false;
    // Set when a window caption must be refreshed by the shell.
    bool titleRefresh = false;
    // Directory for mode-2 backups, with its trailing separator (empty: none).
    std::string backupPath;
    // The page-break string (at most 10 characters), initially a form feed.
    std::string pageString = "\f";
};

// The one engine state record.
EngineState& Engine();

// Puts every value back to its start value (settings, ERROR_LEVEL, MAX_UNDO, ...).
void ResetEngineState();

inline std::uint8_t GetSetting(Setting s)
{
    return Engine().settings[static_cast<int>(s)];
}
inline bool SettingOn(Setting s)
{
    return GetSetting(s) != 0;
}
inline void SetSetting(Setting s, std::uint8_t value)
{
    Engine().settings[static_cast<int>(s)] = value;
}
inline void SetErrorLevel(std::uint16_t code)
{
    Engine().errorLevel = code;
}
inline std::uint16_t ErrorLevel()
{
    return Engine().errorLevel;
}

} // namespace kov::text
