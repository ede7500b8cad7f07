// The system variables of the current window and its buffer: file state, block and mark state,
// display state, the window's event macro, and the window-system handles.
#include <algorithm>
#include <string>
#include <type_traits>

#include "engine/editing/blocks.h"
#include "engine/runtime/windows/window_builtins.h"
#include "engine/runtime/windows/window_families.h"
#include "engine/text/engine_state.h"
#include "engine/text/file_paths.h"
#include "engine/text/line_store.h"
#include "engine/text/vm.h"

namespace kov::runtime::windows {

namespace {

// Longest STATUS_STR and DEFAULTS_STR kept.
constexpr std::uint16_t kShortString = 255;
constexpr std::uint16_t kEventMacroMaximum = 80;

// Pops the INT of a store; false when the run stopped.
bool PopValue(Run& run, std::int32_t& value)
{
    value = PopArg(run);
    return !run.rt.stop;
}

// Byte and word fields of the buffer and window records: a store keeps the field's low bits.
template <auto Field> void LoadBufferField(Run& run)
{
    PushInt(run, static_cast<std::int32_t>(CurrentBuffer().*Field));
}
template <auto Field> void StoreBufferField(Run& run)
{
    std::int32_t v = 0;
    if (PopValue(run, v)) {
        using T = std::remove_reference_t<decltype(CurrentBuffer().*Field)>;
        CurrentBuffer().*Field = static_cast<T>(v);
    }
}
template <auto Field> void LoadWindowField(Run& run)
{
    PushInt(run, static_cast<std::int32_t>(CurrentWindow().*Field));
}
template <auto Field> void StoreWindowField(Run& run)
{
    std::int32_t v = 0;
    if (PopValue(run, v)) {
        using T = std::remove_reference_t<decltype(CurrentWindow().*Field)>;
        CurrentWindow().*Field = static_cast<T>(v);
    }
}

// Flags a store keeps as 0 or 1; the caption and state bitmap show them, so the shell is told.
template <auto Field> void StoreBufferFlag(Run& run)
{
    std::int32_t v = 0;
    if (PopValue(run, v)) {
        CurrentBuffer().*Field = v != 0 ? 1 : 0;
        text::StoreState().titleRefresh = true;
    }
}

// Block fields: the lines of the block before and after the change are repainted.
template <auto Field> void LoadBlockField(Run& run)
{
    const auto& value = CurrentBuffer().block.*Field;
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, text::LineNumber>) {
        PushInt(run, value.value);
    } else {
        PushInt(run, static_cast<std::int32_t>(value));
    }
}
template <auto Field> void StoreBlockField(Run& run)
{
    std::int32_t v = 0;
    if (!PopValue(run, v)) {
        return;
    }
    const int window = text::Windows().currentNumber;
    text::MarkBlockDirty(window);
    auto& field = CurrentBuffer().block.*Field;
    using T = std::remove_reference_t<decltype(field)>;
    if constexpr (std::is_same_v<T, text::LineNumber>) {
        field = text::LineNumber(v);
    } else {
        field = static_cast<T>(v);
    }
    text::MarkBlockDirty(window);
}

// A string field: loads push its text, stores keep at most maximum characters.
template <auto Field, std::uint16_t Maximum> void LoadWindowString(Run& run)
{
    run.rt.stack.PushString(CurrentWindow().*Field);
}
template <auto Field, std::uint16_t Maximum> void StoreWindowString(Run& run)
{
    std::string s = run.rt.stack.PopString(Maximum);
    if (!run.rt.stop) {
        CurrentWindow().*Field = std::move(s);
    }
}

// FILE_NAME: a new name means the next save makes a backup again.
void LoadFileName(Run& run)
{
    run.rt.stack.PushString(CurrentBuffer().fileName);
}
void StoreFileName(Run& run)
{
    std::string s = run.rt.stack.PopString();
    if (run.rt.stop) {
        return;
    }
    s.resize(std::min(s.size(), text::kFileNameMaximum));
    text::BufferRecord& b = CurrentBuffer();
    if (s != b.fileName) {
        b.backupMade = 0;
        b.fileName = std::move(s);
        text::StoreState().titleRefresh = true;
    }
}

// A directory as BACKUP_PATH and TEMP_PATH keep it: ending in a path separator.
std::string WithSeparator(std::string path)
{
#ifdef _WIN32
    constexpr char kSeparator = '\\';
    const bool ends = !path.empty() && (path.back() == '\\' || path.back() == '/');
#else
    constexpr char kSeparator = '/';
    const bool ends = !path.empty() && path.back() == '/';
#endif
    if (!path.empty() && !ends) {
        path += kSeparator;
    }
    return path;
}
void LoadBackupPath(Run& run)
{
    run.rt.stack.PushString(text::StoreState().backupPath);
}
void StoreBackupPath(Run& run)
{
    std::string s = run.rt.stack.PopString();
    if (!run.rt.stop) {
        text::StoreState().backupPath = WithSeparator(std::move(s));
    }
}
void LoadTempPath(Run& run)
{
    run.rt.stack.PushString(text::StoreState().tempPath);
}
void StoreTempPath(Run& run)
{
    std::string s = run.rt.stack.PopString();
    if (!run.rt.stop) {
        text::StoreState().tempPath = WithSeparator(std::move(s));
    }
}

// LINE_TERMINATOR: the one or two terminator characters; empty for fixed-length records.
void LoadLineTerminator(Run& run)
{
    const auto& t = CurrentBuffer().terminator;
    std::string s;
    if (t[0] != 0) {
        s += static_cast<char>(t[0]);
        if (t[1] != 0) {
            s += static_cast<char>(t[1]);
        }
    }
    run.rt.stack.PushString(s);
}
void StoreLineTerminator(Run& run)
{
    const std::string s = run.rt.stack.PopString(2);
    if (run.rt.stop) {
        return;
    }
    auto& t = CurrentBuffer().terminator;
    t[0] = s.size() > 0 ? static_cast<std::uint8_t>(s[0]) : 0;
    t[1] = s.size() > 1 ? static_cast<std::uint8_t>(s[1]) : 0;
}

// FIXED_LINE_LENGTH: a record never passes the longest line.
void StoreFixedLineLength(Run& run)
{
    std::int32_t v = 0;
    if (PopValue(run, v)) {
        CurrentBuffer().fixedLineLength =
            static_cast<std::uint16_t>(std::clamp(v, 0, text::kMaxLineLength));
    }
}

// MARK_STACK_COUNT: 0..10.
void StoreMarkStackCount(Run& run)
{
    std::int32_t v = 0;
    if (PopValue(run, v)) {
        CurrentBuffer().markStackCount =
            static_cast<std::uint8_t>(std::clamp(v, 0, text::kMarkStackEntries));
    }
}

void LoadDefaults(Run& run)
{
    run.rt.stack.PushString(CurrentBuffer().defaults);
}
void StoreDefaults(Run& run)
{
    std::string s = run.rt.stack.PopString(kShortString);
    if (!run.rt.stop) {
        CurrentBuffer().defaults = std::move(s);
    }
}

// CUR_FILE_TIME: the file's last-write time at load, in seconds since 1970.
void LoadFileTime(Run& run)
{
    PushInt(run, static_cast<std::int32_t>(CurrentBuffer().fileTime));
}
void StoreFileTime(Run& run)
{
    std::int32_t v = 0;
    if (PopValue(run, v)) {
        CurrentBuffer().fileTime = static_cast<std::uint32_t>(v);
    }
}

// WINDOW_HANDLE: the document window's handle; it belongs to the window system, so a store is
// taken off the stack and ignored.
void LoadWindowHandle(Run& run)
{
    PushInt(run, static_cast<std::int32_t>(CurrentWindow().child));
}
void StoreWindowHandle(Run& run)
{
    (void)PopArg(run);
}

void LoadModelessDialog(Run& run)
{
    PushInt(run, static_cast<std::int32_t>(ModelessDialog()));
}
void StoreModelessDialog(Run& run)
{
    std::int32_t v = 0;
    if (PopValue(run, v)) {
        ModelessDialog() = static_cast<std::uint32_t>(v);
    }
}

// MEMORY_PERCENTAGE: kept within 1..90 by the virtual memory.
void LoadMemoryPercentage(Run& run)
{
    PushInt(run, text::VmMemoryPercentage());
}
void StoreMemoryPercentage(Run& run)
{
    std::int32_t v = 0;
    if (PopValue(run, v)) {
        text::VmSetMemoryPercentage(v);
    }
}

using text::BlockFields;
using text::BufferRecord;
using text::WindowRecord;

const SystemVariableHandler kBufferVariables[] = {
    {"FILE_CHANGED", &LoadBufferField<&BufferRecord::changed>,
     &StoreBufferFlag<&BufferRecord::changed>},
    {"READ_ONLY", &LoadBufferField<&BufferRecord::readOnly>,
     &StoreBufferFlag<&BufferRecord::readOnly>},
    {"FILE_NAME", &LoadFileName, &StoreFileName},
    {"BACKUP_PATH", &LoadBackupPath, &StoreBackupPath},
    {"TEMP_PATH", &LoadTempPath, &StoreTempPath},
    {"CUR_FILE_ATTR", &LoadBufferField<&BufferRecord::currentAttributes>,
     &StoreBufferField<&BufferRecord::currentAttributes>},
    {"ORIG_FILE_ATTR", &LoadBufferField<&BufferRecord::originalAttributes>,
     &StoreBufferField<&BufferRecord::originalAttributes>},
    {"CUR_FILE_TIME", &LoadFileTime, &StoreFileTime},
    {"FILETYPE_OVERRIDE", &LoadBufferField<&BufferRecord::fileType>,
     &StoreBufferField<&BufferRecord::fileType>},
    {"LINE_TERMINATOR", &LoadLineTerminator, &StoreLineTerminator},
    {"FIXED_LINE_LENGTH", &LoadBufferField<&BufferRecord::fixedLineLength>, &StoreFixedLineLength},
    {"DEFAULTS_STR", &LoadDefaults, &StoreDefaults},
    {"MARK_STACK_COUNT", &LoadBufferField<&BufferRecord::markStackCount>, &StoreMarkStackCount},
    {"BLOCK_STAT", &LoadBlockField<&BlockFields::status>, &StoreBlockField<&BlockFields::status>},
    {"BLOCK_LINE1", &LoadBlockField<&BlockFields::line1>, &StoreBlockField<&BlockFields::line1>},
    {"BLOCK_LINE2", &LoadBlockField<&BlockFields::line2>, &StoreBlockField<&BlockFields::line2>},
    {"BLOCK_COL1", &LoadBlockField<&BlockFields::column1>, &StoreBlockField<&BlockFields::column1>},
    {"BLOCK_COL2", &LoadBlockField<&BlockFields::column2>, &StoreBlockField<&BlockFields::column2>},
    {"BLOCK_LINEX", &LoadBlockField<&BlockFields::anchorLine>,
     &StoreBlockField<&BlockFields::anchorLine>},
    {"BLOCK_COLX", &LoadBlockField<&BlockFields::anchorColumn>,
     &StoreBlockField<&BlockFields::anchorColumn>},
    {"MARKING", &LoadBlockField<&BlockFields::marking>, &StoreBlockField<&BlockFields::marking>},
    {"WINDOW_ATTR", &LoadWindowField<&WindowRecord::attributes>,
     &StoreWindowField<&WindowRecord::attributes>},
    {"WINDOW_COLOR_STAT", &LoadWindowField<&WindowRecord::windowColorStat>,
     &StoreWindowField<&WindowRecord::windowColorStat>},
    {"SCREEN_NUM", &LoadWindowField<&WindowRecord::screenNumber>,
     &StoreWindowField<&WindowRecord::screenNumber>},
    {"EVENT_MODE", &LoadWindowField<&WindowRecord::eventMode>,
     &StoreWindowField<&WindowRecord::eventMode>},
    {"WINDOW_NAME",
     &LoadWindowString<&WindowRecord::name, static_cast<std::uint16_t>(text::kWindowNameMaximum)>,
     &StoreWindowString<&WindowRecord::name, static_cast<std::uint16_t>(text::kWindowNameMaximum)>},
    {"STATUS_STR", &LoadWindowString<&WindowRecord::statusString, kShortString>,
     &StoreWindowString<&WindowRecord::statusString, kShortString>},
    {"EVENT_MACRO", &LoadWindowString<&WindowRecord::eventMacro, kEventMacroMaximum>,
     &StoreWindowString<&WindowRecord::eventMacro, kEventMacroMaximum>},
    {"WINDOW_HANDLE", &LoadWindowHandle, &StoreWindowHandle},
    {"MODELESS_DIALOG", &LoadModelessDialog, &StoreModelessDialog},
    {"MEMORY_PERCENTAGE", &LoadMemoryPercentage, &StoreMemoryPercentage},
};

} // namespace

void RegisterBufferVariables()
{
    Bind(kBufferVariables);
}

} // namespace kov::runtime::windows
