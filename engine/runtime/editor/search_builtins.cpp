// Search built-ins: searching the current buffer and disk files, replacing the last match, the
// found range, and quoting text for the pattern syntax.
#include "engine/editing/buffer_search.h"
#include "engine/editing/editing_state.h"
#include "engine/runtime/editor/editor_internal.h"
#include "engine/text/engine_state.h"
#include "engine/text/regex/dialect.h"
#include "engine/text/regex/file_search.h"
#include "engine/text/regex/literal.h"

namespace kov::runtime::editor {

namespace {

// The search flags that the current settings stand for: REG_EXP_STAT with the dialect in
// force, and IGNORE_CASE.
int CurrentSearchFlags()
{
    const text::EditingState& e = text::Editing();
    int flags = 0;
    if (e.regExpStat) {
        flags |= e.dialect == text::regex::Dialect::U ? text::regex::kFlagRegExp
                                                      : text::regex::kFlagOldExp;
    }
    if (!text::IgnoreCase()) {
        flags |= text::regex::kFlagCaseSensitive;
    }
    return flags;
}

// Searches the current buffer and pushes 1 when found, 0 otherwise (also without a window).
void PushSearch(Run& run, const std::string& pattern, std::int32_t lines, int flags)
{
    if (run.rt.stop || CurrentWindow() == nullptr) {
        PushInt(run, 0);
        return;
    }
    PushInt(run, text::SearchBuffer(pattern, lines, flags) ? 1 : 0);
}

// SEARCH_FWD(pattern, lines) and SEARCH_BWD(pattern, lines): a search of the current buffer
// under the current settings over at most that many lines (0: all).
template <bool Backward> void BuiltinSearch(Run& run)
{
    const std::int32_t lines = PopArg(run);
    const std::string pattern = PopStr(run);
    PushSearch(run, pattern, lines,
               CurrentSearchFlags() | (Backward ? text::regex::kFlagBackward : 0));
}

// FIND_TEXT(pattern, lines, flags).
void BuiltinFindText(Run& run)
{
    const std::int32_t flags = PopArg(run);
    const std::int32_t lines = PopArg(run);
    const std::string pattern = PopStr(run);
    PushSearch(run, pattern, lines, flags);
}

void BuiltinReplace(Run& run)
{
    const std::string r = PopStr(run);
    if (!run.rt.stop && CurrentWindow() != nullptr) {
        (void)text::ReplaceFound(r);
    }
}

void BuiltinSearchEndCol(Run& run)
{
    PushInt(run, text::LastFound().end.col);
}
void BuiltinSearchEndLine(Run& run)
{
    PushInt(run, text::LastFound().end.line);
}

// SEARCH_FILE(pattern, file, flags): the first line of the file that the pattern matches, 0
// when none; a bad pattern or a file error sets ERROR_LEVEL.
void BuiltinSearchFile(Run& run)
{
    const std::int32_t flags = PopArg(run);
    const std::string file = PopStr(run);
    const std::string pattern = PopStr(run);
    if (run.rt.stop) {
        PushInt(run, 0);
        return;
    }
    const text::regex::FileSearchResult result =
        text::regex::SearchFile(file, pattern, text::regex::OptionsFromFlags(flags));
    if (result.errorLevel != 0) {
        text::SetErrorLevel(result.errorLevel);
    }
    PushInt(run, result.line);
}

template <char Escape> void BuiltinMakeLiteral(Run& run)
{
    const std::string s = PopStr(run);
    PushStr(run, text::regex::MakeLiteral(s, Escape));
}

const EditorBuiltin kSearchBuiltins[] = {
    {"SEARCH_FWD", &BuiltinSearch<false>},
    {"SEARCH_BWD", &BuiltinSearch<true>},
    {"FIND_TEXT", &BuiltinFindText},
    {"REPLACE", &BuiltinReplace},
    {"SEARCH_END_COL", &BuiltinSearchEndCol, true},
    {"SEARCH_END_LINE", &BuiltinSearchEndLine, true},
    {"SEARCH_FILE", &BuiltinSearchFile, true},
    {"MAKE_LITERAL", &BuiltinMakeLiteral<text::regex::kMakeLiteralEscape>, true},
    {"MAKE_LITERAL_X", &BuiltinMakeLiteral<text::regex::kMakeLiteralXEscape>, true},
};

} // namespace

std::span<const EditorBuiltin> SearchBuiltins()
{
    return kSearchBuiltins;
}

} // namespace kov::runtime::editor
