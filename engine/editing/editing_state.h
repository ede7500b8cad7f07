// The engine values the editing operations read besides the text store's own: the block and
// typing settings, insert mode, word delimiters, the
// per-window editing bytes the window record does not hold, and the macro-runner seam.
#pragma once

#include "engine/text/engine_state.h"
#include "engine/text/regex/dialect.h"
#include "engine/text/regex/last_match.h"
#include "engine/text/window_record.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kov::text {

// The character that follows a tab up to its tab stop in the in-editing form of a line.
inline constexpr char kFillerChar = static_cast<char>(255);

// The editing settings, read from the engine's settings array.
bool ColumnMoveStyle();       // COLUMN_MOVE_STYLE: moving a columnar block closes up the source
bool StreamBlockMode();       // STREAM_BLOCK_MODE: a stream block ends at the cursor column
bool PersistentBlocks();      // PERSISTENT_BLOCKS
bool TypingOverwritesBlock(); // TYPING_OVERWRITES_BLOCK
bool WordWrapStyle();         // WORD_WRAP_STYLE
bool IgnoreCase();            // IGNORE_CASE

// Editing bytes of a window that its record does not carry.
struct WindowEditing
{
    std::uint8_t indentStyle = 0; // INDENT_STYLE: continuation lines start at the first word
    int editsSinceWrapCheck = 0;  // edits since the last automatic wrap check
    bool wrapPending = false;     // a wrap check is owed
};

// The range of the last search result that the painter shows in slot 2 (columns inclusive).
struct FoundText
{
    std::int32_t bufferId = 0; // 0: nothing is shown
    std::int32_t firstLine = 0;
    int firstColumn = 0;
    std::int32_t lastLine = 0;
    int lastColumn = 0;
};

// The engine-wide editing values until the macro runtime owns them.
struct EditingState
{
    // WORD_DELIMITS: the characters that separate words.
    std::string wordDelimits = " \t,.;:!?()[]{}<>=+-*/\\|&^%$#@~'\"`";
    bool regExpStat = true; // REG_EXP_STAT
    // The dialect SEARCH_FWD and SEARCH_BWD use; every buffer search puts it back to C.
    regex::Dialect dialect = regex::Dialect::C;
    // What the last successful buffer search found, and in which buffer.
    regex::LastMatch lastMatch;
    std::uint16_t lastMatchBuffer = 0;
    // The found text shown until the cursor moves.
    FoundText found;
    // Set while a reformat runs: a second one is refused.
    bool reformatRunning = false;
    // Runs a macro by its command line ("TEXT^NEXT_PARAGRAPH"); empty until the runtime sets it.
    std::function<void(std::string_view)> runMacro;
    // Polls the break key for buffer searches; empty: never pressed.
    std::function<bool()> breakPressed;
    // Offers an event (1 line changed, 2 column changed, 128 vertical scroll) to the window's
    // event macro; empty until the runtime sets it.
    std::function<void(int window, int event)> offerEvent;
};

EditingState& Editing();
// The editing bytes of window record w (created on first use, keyed by window id).
WindowEditing& EditingOf(const WindowRecord& w);
// Puts every editing value back to its start value.
void ResetEditingState();

} // namespace kov::text
