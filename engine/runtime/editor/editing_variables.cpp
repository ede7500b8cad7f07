// The system variables of editing, search and display: the current buffer's editing settings,
// the current window's view state, the current line's flags and the last search match.
#include <algorithm>

#include "engine/display/caret.h"
#include "engine/display/dirty_rows.h"
#include "engine/display/display_state.h"
#include "engine/display/highlight.h"
#include "engine/display/scrolling.h"
#include "engine/editing/buffer_search.h"
#include "engine/editing/editing_state.h"
#include "engine/runtime/editor/editor_internal.h"
#include "engine/text/engine_state.h"
#include "engine/text/line_record.h"
#include "engine/text/line_store.h"

namespace kov::runtime::editor {

namespace {

constexpr std::size_t kPageStringMaximum = 10;
constexpr int kLastColumn = 2048;

// Loads f(window) as an INT, 0 without a current window.
template <typename F> void LoadInt(Run& run, F f)
{
    text::WindowRecord* w = CurrentWindow();
    PushInt(run, w == nullptr ? 0 : static_cast<std::int32_t>(f(*w)));
}
// Pops an INT and hands it to f(window, value) when there is a current window.
template <typename F> void StoreInt(Run& run, F f)
{
    const std::int32_t v = PopArg(run);
    if (text::WindowRecord* w = CurrentWindow(); w != nullptr && !run.rt.stop) {
        f(*w, v);
    }
}
// Pops a string of at most capacity characters and hands it to f(window, value).
template <typename F> void StoreStr(Run& run, std::uint16_t capacity, F f)
{
    const std::string v = PopStr(run, capacity);
    if (text::WindowRecord* w = CurrentWindow(); w != nullptr && !run.rt.stop) {
        f(*w, v);
    }
}

void RepaintWindow(text::WindowRecord& w)
{
    w.repaintAll = 1;
}

// The caret takes a new shape at once when the window shows one.
void RecreateCaret(text::WindowRecord& w)
{
    if (w.shown != 0) {
        display::CreateTextCaret(CurrentNumber());
    }
}

std::uint8_t CursorLineFlags(const text::WindowRecord& w)
{
    return text::LineFlags(w.cursorLine, CurrentNumber());
}

const SystemVariableHandler kVariables[] = {
    // WORD_DELIMITS and REG_EXP_STAT are held once for every buffer.
    {"WORD_DELIMITS", [](Run& run) { PushStr(run, text::Editing().wordDelimits); },
     [](Run& run) { text::Editing().wordDelimits = PopStr(run, 255); }},
    {"REG_EXP_STAT", [](Run& run) { PushInt(run, text::Editing().regExpStat ? 1 : 0); },
     [](Run& run) { text::Editing().regExpStat = PopArg(run) != 0; }},
    {"INDENT_STYLE",
     [](Run& run) { LoadInt(run, [](auto& w) { return text::EditingOf(w).indentStyle; }); },
     [](Run& run) {
         StoreInt(run, [](auto& w, std::int32_t v) {
             text::EditingOf(w).indentStyle = static_cast<std::uint8_t>(v);
         });
     }},
    // HARD_CR: the paragraph-ending character as a one-character string, empty for none.
    {"HARD_CR",
     [](Run& run) {
         const text::WindowRecord* w = CurrentWindow();
         const char c = w == nullptr ? 0 : static_cast<char>(w->buffer->hardReturn);
         PushStr(run, c == 0 ? std::string_view() : std::string_view(&c, 1));
     },
     [](Run& run) {
         StoreStr(run, 1, [](auto& w, const std::string& v) {
             w.buffer->hardReturn = v.empty() ? 0 : static_cast<std::uint8_t>(v[0]);
         });
     }},
    {"WRAP_STAT", [](Run& run) { LoadInt(run, [](auto& w) { return w.wordWrap; }); },
     [](Run& run) {
         StoreInt(run, [](auto& w, std::int32_t v) { w.wordWrap = static_cast<std::uint8_t>(v); });
     }},
    // RIGHT_MARGIN: kept within the columns of a line.
    {"RIGHT_MARGIN", [](Run& run) { LoadInt(run, [](auto& w) { return w.rightMargin; }); },
     [](Run& run) {
         StoreInt(run, [](auto& w, std::int32_t v) {
             w.rightMargin = static_cast<std::uint16_t>(std::clamp(v, 1, kLastColumn));
             RepaintWindow(w);
         });
     }},
    // FORMAT_LINE: empty when the buffer has none; storing the empty string removes it.
    {"FORMAT_LINE",
     [](Run& run) {
         const text::WindowRecord* w = CurrentWindow();
         PushStr(run, w == nullptr ? std::string() : w->buffer->formatLine.value_or(""));
     },
     [](Run& run) {
         StoreStr(run, kMaxString, [](auto& w, const std::string& v) {
             if (v.empty()) {
                 w.buffer->formatLine.reset();
             } else {
                 w.buffer->formatLine = v;
             }
             RepaintWindow(w);
         });
     }},
    {"FORMAT_STAT", [](Run& run) { LoadInt(run, [](auto& w) { return w.buffer->formatStatus; }); },
     [](Run& run) {
         StoreInt(run, [](auto& w, std::int32_t v) {
             w.buffer->formatStatus = static_cast<std::uint8_t>(v);
         });
     }},
    {"USE_FORMAT_LINE",
     [](Run& run) { LoadInt(run, [](auto& w) { return w.buffer->useFormatLine; }); },
     [](Run& run) {
         StoreInt(run, [](auto& w, std::int32_t v) {
             w.buffer->useFormatLine = static_cast<std::uint8_t>(v);
         });
     }},
    {"FOUND_STR", [](Run& run) { PushStr(run, text::LastFound().text); },
     [](Run& run) { text::Editing().lastMatch.text = PopStr(run); }},
    {"SEARCH_HIGHLIGHT", [](Run& run) { PushInt(run, text::SearchHighlight()); },
     [](Run& run) {
         const std::int32_t owner = PopArg(run);
         if (!run.rt.stop && CurrentWindow() != nullptr) {
             text::SetSearchHighlight(owner);
         }
     }},
    {"LINE_ATTR",
     [](Run& run) {
         LoadInt(run, [](auto& w) { return text::LineAttribute(w.cursorLine, CurrentNumber()); });
     },
     [](Run& run) {
         StoreInt(run, [](auto& w, std::int32_t v) {
             text::SetLineAttribute(w.cursorLine, CurrentNumber(), static_cast<std::uint8_t>(v));
             display::MarkLinesDirty(CurrentNumber(), w.cursorLine, w.cursorLine);
         });
     }},
    // LINE_CHANGED: the changed bit of the cursor line's flags.
    {"LINE_CHANGED",
     [](Run& run) {
         LoadInt(run, [](auto& w) { return (CursorLineFlags(w) & text::kLineChanged) != 0; });
     },
     [](Run& run) {
         StoreInt(run, [](auto& w, std::int32_t v) {
             const std::uint8_t flags = CursorLineFlags(w);
             text::SetLineFlags(w.cursorLine, CurrentNumber(),
                                static_cast<std::uint8_t>(v != 0 ? flags | text::kLineChanged
                                                                 : flags & ~text::kLineChanged));
         });
     }},
    // KEYWORDS_STR: the buffer's highlighting language; a new name colours the text afresh.
    {"KEYWORDS_STR",
     [](Run& run) {
         const text::WindowRecord* w = CurrentWindow();
         PushStr(run, w == nullptr ? std::string() : w->buffer->highlight.keywords);
     },
     [](Run& run) {
         StoreStr(run, display::kDefinitionNameMaximum, [](auto& w, const std::string& v) {
             text::HighlightFields& h = w.buffer->highlight;
             h.keywords = v;
             h.definition = nullptr;
             h.carriedState = 0;
             h.validThrough = text::LineNumber(0);
             RepaintWindow(w);
         });
     }},
    // INSERT_MODE: the runtime holds the flag; a store also gives the caret its new shape while
    // REFRESH is on.
    {"INSERT_MODE", [](Run& run) { PushInt(run, Values().insertMode ? 1 : 0); },
     [](Run& run) {
         Values().insertMode = PopArg(run) != 0;
         text::WindowRecord* w = CurrentWindow();
         if (w != nullptr && text::SettingOn(text::Setting::REFRESH)) {
             RecreateCaret(*w);
         }
     }},
    {"INS_CURSOR", [](Run& run) { PushInt(run, display::Display().insCursor); },
     [](Run& run) {
         display::Display().insCursor = static_cast<std::uint8_t>(PopArg(run));
         if (text::WindowRecord* w = CurrentWindow(); w != nullptr && Values().insertMode) {
             RecreateCaret(*w);
         }
     }},
    {"OVR_CURSOR", [](Run& run) { PushInt(run, display::Display().ovrCursor); },
     [](Run& run) {
         display::Display().ovrCursor = static_cast<std::uint8_t>(PopArg(run));
         if (text::WindowRecord* w = CurrentWindow(); w != nullptr && !Values().insertMode) {
             RecreateCaret(*w);
         }
     }},
    // DOC_MODE: 2 in document mode, else 1.
    {"DOC_MODE",
     [](Run& run) { LoadInt(run, [](auto& w) { return w.documentMode == 2 ? 2 : 1; }); },
     [](Run& run) {
         StoreInt(run, [](auto& w, std::int32_t v) {
             if ((v == 2) != (w.documentMode == 2)) {
                 display::SetDocumentMode(v == 2);
             }
         });
     }},
    {"LEFT_OFFSET", [](Run& run) { LoadInt(run, [](auto& w) { return w.leftOffset; }); },
     [](Run& run) {
         StoreInt(run, [](auto& w, std::int32_t v) {
             w.leftOffset = static_cast<std::uint16_t>(std::clamp(v, 0, kLastColumn - 1));
             RepaintWindow(w);
         });
     }},
    // PAGE_STR: at most 10 characters, held once for every buffer.
    {"PAGE_STR", [](Run& run) { PushStr(run, text::StoreState().pageString); },
     [](Run& run) { text::StoreState().pageString = PopStr(run, kPageStringMaximum); }},
};

} // namespace

void RegisterEditingVariables()
{
    for (const SystemVariableHandler& v : kVariables) {
        RegisterSystemVariable(v.name, v.load, v.store);
    }
}

} // namespace kov::runtime::editor
