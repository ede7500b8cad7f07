// The engine-wide state the text store reads and sets: its view of the numbered settings bytes
// and ERROR_LEVEL, whose single owner is the engine values record, and the few engine values
// that only the text store uses (BACKUP_PATH, the page string, ...).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/settings/engine_values.h"

namespace kov::text {

// The settings by the ids the vocabulary gives them.
using Setting = vocabulary::SettingId;
using runtime::GetSetting;
using runtime::SetSetting;
using runtime::SettingOn;
using runtime::SettingScope;

// The engine values only the text store uses, as one record. Settings, ERROR_LEVEL and
// MAX_UNDO live in runtime::Values().
struct TextStoreState
{
    // Set while UNDO or REDO runs, so that their changes keep the redo list.
    bool undoInProgress = false;
    // Set while the cursor is being moved to the end of the file: lines are then read ahead
    // in large steps.
    bool cursorToEnd = false;
    // Set when a window caption must be refreshed by the shell.
    bool titleRefresh = false;
    // Directory for mode-2 backups, with its trailing separator (empty: none).
    std::string backupPath;
    // TEMP_PATH: directory for temporary files, with its trailing separator (empty: none).
    std::string tempPath;
    // Set by QUIT: every buffer was closed and the session is ending; hosts stop taking input.
    bool shuttingDown = false;
    // The page-break string (at most 10 characters), initially a form feed.
    std::string pageString = "\f";
};

// The one record of the text store's own engine values.
TextStoreState& StoreState();

// Puts every value back to its start value, the shared settings, ERROR_LEVEL and MAX_UNDO too.
void ResetEngineState();

inline void SetErrorLevel(std::uint16_t code)
{
    runtime::Values().errorLevel = code;
}
// MAX_UNDO: groups kept on each buffer's undo stack.
inline std::uint16_t& MaxUndo()
{
    return runtime::Values().maxUndo;
}
inline std::uint16_t ErrorLevel()
{
    return runtime::Values().errorLevel;
}

} // namespace kov::text
