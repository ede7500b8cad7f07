// Function-key labels, the status window fields and the message built-ins: FLABEL, PUSH_LABELS,
// POP_LABELS, PUT_LINE_NUM, PUT_COL_NUM, UPDATE_STATUS_LINE, WORKING and ERROR_STR.
#include <string_view>
#include <utility>

#include "engine/platform/platform.h"
#include "engine/platform/status_window.h"
#include "engine/settings/engine_values.h"
#include "engine/shell/builtins/shell_families.h"
#include "engine/shell/shell_state.h"
#include "engine/text/window_table.h"

namespace kov::shell {
namespace {

using runtime::PopArg;
using runtime::Run;

// FLABEL(text, key, mode).
void BuiltinFlabel(Run& run)
{
    const std::int32_t mode = PopArg(run);
    const std::int32_t key = PopArg(run);
    const std::string text = run.rt.stack.PopString(255);
    if (!run.rt.stop) {
        Shell().labels.Set(text, key, mode);
    }
}

void BuiltinPushLabels(Run&)
{
    Shell().labels.Push();
}

void BuiltinPopLabels(Run&)
{
    Shell().labels.Pop();
}

void BuiltinPutLineNum(Run& run)
{
    const std::int32_t line = PopArg(run);
    if (!run.rt.stop) {
        platform::Status().Line(line);
    }
}

void BuiltinPutColNum(Run& run)
{
    const std::int32_t column = PopArg(run);
    if (!run.rt.stop) {
        platform::Status().Column(column);
    }
}

// UPDATE_STATUS_LINE: the current window's cursor line and column go to the status window.
void BuiltinUpdateStatusLine(Run&)
{
    if (const text::WindowRecord* w = text::Windows().current) {
        platform::Status().LineColumn(w->cursorLine.value, w->cursorColumn.value);
    }
}

// WORKING: the wait cursor shows until the next display update puts the cursor back.
void BuiltinWorking(Run&)
{
    platform::Progress().WaitCursor(true);
}

// The engine's words for the ERROR_LEVEL codes it sets itself and the common DOS codes.
constexpr std::pair<std::uint16_t, std::string_view> kErrorTexts[] = {
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "Access denied"},
    {6, "Invalid handle"},
    {8, "Not enough memory"},
    {15, "Invalid drive"},
    {16, "Cannot remove the current directory"},
    {17, "Not the same device"},
    {18, "No more files"},
    {19, "Disk is write protected"},
    {21, "Drive not ready"},
    {29, "Write fault"},
    {30, "Read fault"},
    {32, "Sharing violation"},
    {33, "Lock violation"},
    {80, "File exists"},
    {1001, "Too many windows"},
    {1002, "Not enough memory"},
    {1003, "Line too long"},
    {1010, "Bad search pattern"},
    {1011, "Temporary file not created"},
    {1012, "File is read only"},
    {1015, "Search stopped"},
    {1016, "No memory for undo"},
    {1017, "Backup failed"},
    {1100, "Bad window number"},
    {3002, "File not found"},
    {5001, "Macro not found"},
    {5005, "Not a compiled macro file"},
};

// ERROR_STR: the text of the current ERROR_LEVEL, empty when it is 0 or has no text.
void BuiltinErrorStr(Run& run)
{
    const std::uint16_t code = runtime::Values().errorLevel;
    std::string_view text;
    for (const auto& [number, words] : kErrorTexts) {
        if (number == code) {
            text = words;
            break;
        }
    }
    run.rt.stack.PushString(text);
}

} // namespace

void RegisterStatusBuiltins()
{
    Bind("FLABEL", &BuiltinFlabel);
    Bind("PUSH_LABELS", &BuiltinPushLabels);
    Bind("POP_LABELS", &BuiltinPopLabels);
    Bind("PUT_LINE_NUM", &BuiltinPutLineNum);
    Bind("PUT_COL_NUM", &BuiltinPutColNum);
    Bind("UPDATE_STATUS_LINE", &BuiltinUpdateStatusLine);
    Bind("WORKING", &BuiltinWorking);
    Bind("ERROR_STR", &BuiltinErrorStr, true);
}

} // namespace kov::shell
