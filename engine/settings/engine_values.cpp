// Settings with their start values, taken by name from the vocabulary, and ERROR_LEVEL.
#include "engine/settings/engine_values.h"

#include "vocabulary/vocabulary.h"

namespace kov::runtime {

namespace {

struct InitialValue
{
    std::string_view name;
    std::uint8_t value;
};

// Start values of the settings that do not start at 0.
constexpr InitialValue kInitialValues[] = {
    {"FKEY_COLOR", 112},
    {"FNUM_COLOR", 7},
    {"BACKGROUND_COLOR", 7},
    {"STAT1_COLOR", 7},
    {"STAT2_COLOR", 15},
    {"MESSAGE_COLOR", 7},
    {"W_B_COLOR", 7},
    {"W_T_COLOR", 7},
    {"W_H_COLOR", 112},
    {"W_S_COLOR", 15},
    {"W_C_COLOR", 15},
    {"M_T_COLOR", 7},
    {"M_S_COLOR", 15},
    {"M_H_COLOR", 112},
    {"WORKING_COLOR", 240},
    {"H_B_COLOR", 7},
    {"H_S_COLOR", 15},
    {"H_H_COLOR", 112},
    {"H_R_COLOR", 9},
    {"H_T_COLOR", 7},
    {"H_F_COLOR", 112},
    {"D_T_COLOR", 7},
    {"D_B_COLOR", 7},
    {"D_S_COLOR", 15},
    {"D_H_COLOR", 112},
    {"MAX_WINDOW_ROW", 24},
    {"MIN_WINDOW_ROW", 3},
    {"MESSAGE_ROW", 2},
    {"FKEY_ROW", 25},
    {"PRINT_MARGIN", 1},
    {"BACKUPS", 1},
    {"SHADOW_COLOR", 7},
    {"ERROR_COLOR", 4},
    {"M_B_COLOR", 15},
    {"TAB_EXPAND", 1},
    {"TRUNCATE_SPACES", 1},
    {"CTRL_HELP", 1},
    {"MESSAGES", 1},
    {"UNDO_STAT", 1},
    {"IGNORE_CASE", 1},
    {"W_EOF_COLOR", 112},
    {"H_T1_COLOR", 15},
    {"H_T2_COLOR", 15},
    {"H_T3_COLOR", 15},
    {"EOL_CHAR", 32},
    {"REDUCE_MEM", 1},
    {"MODE_COL", 37},
    {"INSERT_COL", 54},
    {"MEM_COL", 58},
    {"TIME_COL", 65},
    {"CAPS_COL", 52},
    {"RECORD_COL", 50},
    {"LINE_COL", 3},
    {"COL_COL", 11},
    {"MESSAGE_COL", 1},
    {"MESSAGE_LENGTH", 80},
    {"WORKING_COL", 37},
    {"VP_WRAP", 1},
    {"SWAP_MODE", 2},
    {"MAX_WINDOW_COL", 80},
    {"MIN_WINDOW_COL", 1},
    {"FILE_SEARCH_ATTR", 55},
    {"COLUMN_MOVE_STYLE", 1},
    {"MOU_DISAPPEAR", 1},
    {"MENU_BAR_COL", 1},
    {"MENU_BAR_ROW", 2},
    {"BUTTON_COLOR", 7},
    {"BUTTON_KEY_COLOR", 15},
    {"CB_T_COLOR", 7},
    {"CB_S_COLOR", 15},
    {"CB_H_COLOR", 112},
    {"DOS_WIN_X1", 10},
    {"DOS_WIN_X2", 60},
    {"DOS_WIN_Y1", 5},
    {"DOS_WIN_Y2", 20},
    {"TIME_ROW", 1},
    {"M_K_COLOR", 120},
    {"BUTTON_SHADOW_COLOR", 112},
    {"W_L_COLOR", 53},
    {"W_LB_COLOR", 53},
    {"DIR_SEARCH_ATTR", 39},
    {"PERSISTENT_BLOCKS", 1},
    {"FKEY_DELAY", 7},
    {"TSR_HOT_KEY1", 50},
    {"TSR_HOT_KEY2", 6},
    {"KEYWORD_HIGHLIGHTING", 1},
    {"KEYWORD_CLINE_OVERRIDE", 1},
    {"TEXT_CURSOR", 1},
    {"CL_FOCUS_RECT", 1},
    {"SHOW_MARKERS", 1},
    {"TYPING_OVERWRITES_BLOCK", 1},
};

} // namespace

std::uint8_t SettingNumber(std::string_view name)
{
    for (const auto& s : vocabulary::Settings()) {
        if (s.name == name) {
            return s.number;
        }
    }
    return 0;
}

namespace {

EngineValues StartValues()
{
    EngineValues v;
    for (const InitialValue& iv : kInitialValues) {
        const std::uint8_t n = SettingNumber(iv.name);
        if (n != 0 && n <= kSettingCount) {
            v.settings[n] = iv.value;
        }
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
