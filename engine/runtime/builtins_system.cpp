// System variables the runtime keeps, messages, beeps, date and time, and the lists of
// built-ins carried out elsewhere or not at all.
#include <ctime>

#include "common/formatting.h"
#include "engine/runtime/dispatch.h"

namespace kov::runtime {

namespace {

using vocabulary::Operation;

// ERROR_LEVEL: loaded as 0..65535; a store keeps the low 16 bits.
void LoadErrorLevel(Run& run)
{
    PushInt(run, run.rt.values.errorLevel);
}
void StoreErrorLevel(Run& run)
{
    run.rt.values.errorLevel = static_cast<std::uint16_t>(PopArg(run));
}

// INSERT_MODE: a store keeps 1 for any non-zero value.
void LoadInsertMode(Run& run)
{
    PushInt(run, run.rt.values.insertMode ? 1 : 0);
}
void StoreInsertMode(Run& run)
{
    run.rt.values.insertMode = PopArg(run) != 0;
}

void LoadReturnInt(Run& run)
{
    PushInt(run, run.rt.returnInt);
}
void StoreReturnInt(Run& run)
{
    run.rt.returnInt = PopArg(run);
}

// RETURN_STR: loaded by reference.
void LoadReturnStr(Run& run)
{
    run.rt.stack.PushStringRef(run.rt.returnStrAddress, kTagLongString);
}
void StoreReturnStr(Run& run)
{
    run.rt.stack.PopString(*run.rt.returnStr);
}

void LoadMaxUndo(Run& run)
{
    PushInt(run, run.rt.values.maxUndo);
}
void StoreMaxUndo(Run& run)
{
    run.rt.values.maxUndo = static_cast<std::uint16_t>(PopArg(run));
}

// USER_ID: at most 3 characters.
void LoadUserId(Run& run)
{
    run.rt.stack.PushString(run.rt.userId);
}
void StoreUserId(Run& run)
{
    run.rt.userId = run.rt.stack.PopString(3);
}

// R_AX .. R_FLAGS: the 16-bit register image of INTR and FAR_CALL.
template <int Index> void LoadRegister(Run& run)
{
    PushInt(run, run.rt.registers[Index]);
}
template <int Index> void StoreRegister(Run& run)
{
    run.rt.registers[Index] = static_cast<std::uint16_t>(PopArg(run));
}

// MAKE_MESSAGE(s): the message line.
void BuiltinMakeMessage(Run& run)
{
    const std::string text = run.rt.stack.PopString();
    if (!run.rt.stop) {
        run.rt.Host().MessageLine(text);
    }
}

void BuiltinBeep(Run& run)
{
    run.rt.Host().Beep();
}

// DATE, TIME: today's date and the current time in the international format.
void BuiltinDate(Run& run)
{
    run.rt.stack.PushString(CurrentDateStr());
}
void BuiltinTime(Run& run)
{
    run.rt.stack.PushString(CurrentTimeStr());
}

// MAKE_TIME_STR(h, m, s), MAKE_DATE_STR(y, m, d).
void BuiltinMakeTimeStr(Run& run)
{
    const std::int32_t s = PopArg(run);
    const std::int32_t m = PopArg(run);
    const std::int32_t h = PopArg(run);
    run.rt.stack.PushString(FormatTime(static_cast<std::uint16_t>(h), static_cast<std::uint16_t>(m),
                                       static_cast<std::uint16_t>(s)));
}
void BuiltinMakeDateStr(Run& run)
{
    const std::int32_t d = PopArg(run);
    const std::int32_t m = PopArg(run);
    const std::int32_t y = PopArg(run);
    run.rt.stack.PushString(FormatDate(static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(m),
                                       static_cast<std::uint16_t>(d)));
}

// Key-assignment operations: operands are popped in reverse order and handed to the host.
void OpMacroToKey(Run& run)
{
    const auto mode = static_cast<std::uint8_t>(PopInt(run));
    const std::string macro = run.rt.stack.PopString(254);
    const auto key = static_cast<std::uint16_t>(PopInt(run));
    if (!run.rt.stop) {
        run.rt.Host().BindMacroKey(key, mode, macro);
    }
}

// FIXME: command, global, window-command and window key bindings and KEY_TO_WINDOW belong to the
// key dispatcher; until it exists their operands are taken off the stack and nothing is bound.
void PopIntIntInt(Run& run)
{
    (void)PopInt(run);
    (void)PopInt(run);
    (void)PopInt(run);
}
void OpCmdToKey(Run& run)
{
    PopIntIntInt(run);
}
void OpWcmdToKey(Run& run)
{
    PopIntIntInt(run);
}
void OpUnassignKey(Run& run)
{
    (void)PopInt(run);
    (void)PopInt(run);
}
void OpGlobalToKey(Run& run)
{
    (void)PopInt(run);
    run.rt.stack.DropString();
    (void)PopInt(run);
}
void OpKeyToWindow(Run& run)
{
    run.rt.stack.DropString();
    (void)PopInt(run);
}

const NamedHandler kBuiltins[] = {
    {"MAKE_MESSAGE", &BuiltinMakeMessage},
    {"BEEP", &BuiltinBeep},
    {"DATE", &BuiltinDate},
    {"TIME", &BuiltinTime},
    {"MAKE_TIME_STR", &BuiltinMakeTimeStr},
    {"MAKE_DATE_STR", &BuiltinMakeDateStr},
};

const SystemVariableHandler kSystemVariables[] = {
    {"ERROR_LEVEL", &LoadErrorLevel, &StoreErrorLevel},
    {"INSERT_MODE", &LoadInsertMode, &StoreInsertMode},
    {"RETURN_INT", &LoadReturnInt, &StoreReturnInt},
    {"RETURN_STR", &LoadReturnStr, &StoreReturnStr},
    {"MAX_UNDO", &LoadMaxUndo, &StoreMaxUndo},
    {"USER_ID", &LoadUserId, &StoreUserId},
    {"R_AX", &LoadRegister<0>, &StoreRegister<0>},
    {"R_BX", &LoadRegister<1>, &StoreRegister<1>},
    {"R_CX", &LoadRegister<2>, &StoreRegister<2>},
    {"R_DX", &LoadRegister<3>, &StoreRegister<3>},
    {"R_BP", &LoadRegister<4>, &StoreRegister<4>},
    {"R_SI", &LoadRegister<5>, &StoreRegister<5>},
    {"R_DI", &LoadRegister<6>, &StoreRegister<6>},
    {"R_ES", &LoadRegister<7>, &StoreRegister<7>},
    {"R_DS", &LoadRegister<8>, &StoreRegister<8>},
    {"R_FLAGS", &LoadRegister<9>, &StoreRegister<9>},
};

const OperationHandler kKeyOperations[] = {
    {Operation::MacroToKey, &OpMacroToKey},   {Operation::CmdToKey, &OpCmdToKey},
    {Operation::UnassignKey, &OpUnassignKey}, {Operation::GlobalToKey, &OpGlobalToKey},
    {Operation::KeyToWindow, &OpKeyToWindow}, {Operation::WcmdToKey, &OpWcmdToKey},
};

// Vocabulary words this engine does not carry out: using one stops the macro with error 7.
// KEY_IN is the compiler's operation of that name.
constexpr std::string_view kNotCarriedOut[] = {
    "EMS_INSTALLED",
    "CPU",
    "DELAY",
    "STATUS_MACRO",
    "TSR",
    "CUR_SCROLL_POS",
    "UPDATE_SCROLL_BAR",
    "CUR_H_SCROLL_POS",
    "SET_ENVIRONMENT",
    "GET_MSTR_ENV",
    "DOS_FILE_ATTR",
    "HOOK_FILE_PROMPT",
    "HOOK_COLOR_PROMPT",
    "KeyIn",
    "HELP_CURRENT_OFFSET",
    "HELP_CURRENT_LINK",
    "B_COLOR",
    "T_COLOR",
    "L_COLOR",
    "LB_COLOR",
    "H_COLOR",
    "S_COLOR",
    "C_COLOR",
    "EOF_COLOR",
    "MOUSE_H_SENSE",
    "MOUSE_V_SENSE",
    "W_BOTTOM_LINE",
    "SWAP_MEM",
    "ZOOM_CHAR",
    "MENU_BAR_STR",
    "EXTERNAL_INTR",
};

// Built-ins and system variables whose handlers the text store, display, keys, shell and
// spelling parts of the engine register with RegisterBuiltin; until then they stop the macro
// with error 7.
constexpr std::string_view kProvidedElsewhere[] = {
    // text store, blocks, search, display (current window and buffer)
    "GET_WORD",
    "CUR_CHAR",
    "SEARCH_FWD",
    "SEARCH_BWD",
    "CUR_WINDOW",
    "AT_EOF",
    "C_LINE",
    "C_COL",
    "V_COL",
    "C_ROW",
    "GET_LINE",
    "GET_LINE_FROM_WIN",
    "GET_V_LINE",
    "WIN_X1",
    "WIN_Y1",
    "WIN_X2",
    "WIN_Y2",
    "WINDOW_COUNT",
    "INDENT_LEVEL",
    "AT_EOL",
    "LINK_STAT",
    "BUFFER_ID",
    "WINDOW_ID",
    "SWITCH_FILE",
    "SWITCH_WIN_ID",
    "GET_WORD_IN",
    "C_PAGE",
    "PG_LINE",
    "FIRST_SAVE",
    "EOF_IN_MEM",
    "CUR_FILE_SIZE",
    "LINES_IN_MEM",
    "SEARCH_FILE",
    "LINE_STAT",
    "SEARCH_END_COL",
    "SEARCH_END_LINE",
    "FIND_TEXT",
    "MAKE_LITERAL",
    "MAKE_LITERAL_X",
    "GOTO_LINE",
    "GOTO_COL",
    "GOTO_V_COL",
    "REPLACE",
    "WORD_WRAP_LINE",
    "SIZE_WINDOW",
    "SWITCH_WINDOW",
    "TEXT",
    "LOAD_FILE",
    "POP_MARK",
    "DISPLAY_LINE",
    "QUIT",
    "WINDOW_COPY",
    "WINDOW_MOVE",
    "LINK_WINDOW",
    "PUT_LINE",
    "PUT_LINE_TO_WIN",
    "DEL_CHARS",
    "SET_INDENT_LEVEL",
    "SET_MARK",
    "GET_MARK",
    "SET_MARK_RECORD",
    "GET_MARK_RECORD",
    "XLOAD_FILE",
    "FORWARD_TILL",
    "FORWARD_TILL_NOT",
    "UPDATE_WINDOW",
    "BLOCK_EXTEND",
    "SET_HIGHLIGHT",
    "QSORT_LINES",
    "SET_KEYWORDS",
    "MAKE_WINDOW_VISIBLE",
    "WIN_CWIDTH",
    "WIN_PWIDTH",
    "WIN_CHEIGHT",
    "WIN_PHEIGHT",
    "COPY_FILE",
    "GET_CRC_ENTRY",
    "FORMAT_STAT",
    "LINE_ATTR",
    "FILE_CHANGED",
    "FILE_NAME",
    "FORMAT_LINE",
    "PAGE_STR",
    "BACKUP_PATH",
    "TEMP_PATH",
    "WRAP_STAT",
    "REG_EXP_STAT",
    "RIGHT_MARGIN",
    "DOC_MODE",
    "INDENT_STYLE",
    "INS_CURSOR",
    "OVR_CURSOR",
    "WINDOW_ATTR",
    "WORD_DELIMITS",
    "READ_ONLY",
    "LINE_CHANGED",
    "WINDOW_COLOR_STAT",
    "HARD_CR",
    "SCREEN_NUM",
    "FOUND_STR",
    "STATUS_STR",
    "BLOCK_STAT",
    "MARK_STACK_COUNT",
    "BLOCK_LINE1",
    "BLOCK_LINE2",
    "BLOCK_COL2",
    "BLOCK_COL1",
    "CUR_FILE_ATTR",
    "WINDOW_NAME",
    "LINE_TERMINATOR",
    "LEFT_OFFSET",
    "FIXED_LINE_LENGTH",
    "USE_FORMAT_LINE",
    "MARKING",
    "BLOCK_LINEX",
    "BLOCK_COLX",
    "DEFAULTS_STR",
    "KEYWORDS_STR",
    "SEARCH_HIGHLIGHT",
    "FILETYPE_OVERRIDE",
    "ORIG_FILE_ATTR",
    "CUR_FILE_TIME",
    "GET_RECORD_BUFFER",
    // keys and keystroke macros
    "CHECK_KEY",
    "INQ_KEY",
    "READ_KEY",
    "UNASSIGN_ALL_KEYS",
    "PLAY_KEY_MACRO",
    "PUSH_KEY",
    "PASS_KEY",
    "MAKE_KEY_NAME",
    // files, directories and the environment
    "VERSION",
    "EXIT_CODE",
    "KO_PATH",
    "DIR_PATH",
    "COMSPEC",
    "DOS_VERSION",
    "FILE_EXISTS",
    "FIRST_FILE",
    "NEXT_FILE",
    "LAST_FILE_NAME",
    "PSP_SEG",
    "GET_ENVIRONMENT",
    "FILE_ATTR",
    "S_OPEN_FILE",
    "S_CLOSE_FILE",
    "S_READ_BYTES",
    "S_WRITE_BYTES",
    "S_CREATE_FILE",
    "S_GET_FILE_PTR",
    "S_MOVE_FILE_PTR",
    "LAST_FILE_ATTR",
    "LAST_FILE_SIZE",
    "LAST_FILE_TIME",
    "MKDIR",
    "DISK_FREE",
    "RENAME_FILE",
    "USER_PATH",
    "SET_USER_PATH",
    "CHANGE_DIR",
    "DEL_FILE",
    "SET_FILE_ATTR",
    "SHELL_TO_DOS",
    "FILE_SEARCH_REC",
    // shell: messages, labels, menus, timers, windows, clipboard, dialogs, fonts
    "ERROR_STR",
    "FLABEL",
    "PUSH_LABELS",
    "POP_LABELS",
    "PUT_LINE_NUM",
    "PUT_COL_NUM",
    "WORKING",
    "UPDATE_STATUS_LINE",
    "MENU_CREATE",
    "MENU_COUNT",
    "MENU_ITEM_STR",
    "MENU_ITEM_INT",
    "MENU_DELETE",
    "MENU_CREATE_ITEM",
    "MENU_SET_ITEM",
    "MENU_SET_STR",
    "MENU_SET_INT",
    "SET_TIMER_EVENT",
    "KILL_TIMER_EVENT",
    "LAST_KEYPRESS_TIME",
    "LAST_EVENT_TIME",
    "SYSTEM_TIMER",
    "LAST_UPDATE_TIME",
    "WIN3_PASTE",
    "WIN3_COPY",
    "WIN3_CLIPBOARD",
    "CREATE_KOV_LIST",
    "CREATE_KOV_LIST2",
    "APP_HANDLE",
    "CLIENT_HANDLE",
    "FRAME_HANDLE",
    "GET_KOV_ATTR",
    "SET_KOV_ATTR",
    "SUBCLASS_WITH_MACRO",
    "WCMD_FIND",
    "WCMD_KEY",
    "WCMD_LAST_LPARAM",
    "PASS_EVENT_THROUGH",
    "WCMD_ADD",
    "WCMD_DEL",
    "WCMD_CLEAR_LIST",
    "FONTS_SET",
    "FONTS_GET",
    "WCMD_EXECUTE",
    "EVENT_MACRO",
    "EVENT_MODE",
    "WINDOW_HANDLE",
    "MODELESS_DIALOG",
    "MEMORY_PERCENTAGE",
    // spell checker
    "SPELL_OPEN_DIC",
    "SPELL_CLOSE_DIC",
    "SPELL_LOOKUP_WORD",
    "SPELL_NEXT_MATCH",
    "SPELL_NEXT_WORD",
};

} // namespace

std::span<const NamedHandler> SystemBuiltins()
{
    return kBuiltins;
}
std::span<const SystemVariableHandler> SystemVariableHandlers()
{
    return kSystemVariables;
}
std::span<const OperationHandler> KeyOperations()
{
    return kKeyOperations;
}
std::span<const std::string_view> NotCarriedOut()
{
    return kNotCarriedOut;
}
std::span<const std::string_view> ProvidedElsewhere()
{
    return kProvidedElsewhere;
}

} // namespace kov::runtime
