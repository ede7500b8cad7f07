// Searching the current window's buffer with the pattern engine, replacing what was found, and
// the found-text highlight.
#pragma once

#include "engine/text/line_store.h"
#include "engine/text/regex/last_match.h"
#include "engine/text/regex/line_source.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kov::text {

// The lines of a window's buffer as the pattern engine reads them (in-editing form), with the
// buffer's terminator between lines and record mode for fixed-length records.
class BufferLines : public regex::LineSource
{
public:
    explicit BufferLines(int window);

    bool GetLine(std::int32_t n, std::string& text) override;
    bool GetStoredLine(std::int32_t n, std::string& text, std::string& scratch) override;
    Screened Screen(std::int32_t n, std::string_view text, bool stored, std::int32_t most,
                    std::int32_t& after) override;
    bool RecordMode() const override;
    std::string_view Terminator() const override { return terminator_; }

private:
    int window_;
    std::string terminator_;
    // Lines come straight from their records; the page of the last one stays locked while the
    // search runs.
    LineReader reader_;
    // Tabs in the records get their fillers in the in-editing form.
    bool expandsTabs_;
    // What the page screened last holds: any filler byte, and the text screened for.
    struct PageScreen
    {
        std::uint16_t page = 0;
        std::uint32_t finds = 0;
        const char* text = nullptr; // the text screened for lives as long as the search
        std::size_t size = 0;
        bool filler = false;
        bool holds = false;
    } screen_;
};

// FIND_TEXT: searches for pattern under the flags (_REGEXP 1, _OLDEXP 2, _CASESENSITIVE 4,
// _BACKWARD 8) from the cursor, over at most lineCount lines (0: all). On a match the cursor
// goes to its start, the match becomes the last match and is highlighted; true. Otherwise the
// cursor stays and false, with ERROR_LEVEL 1010 for a bad pattern, 1015 for the break key.
bool SearchBuffer(std::string_view pattern, std::int32_t lineCount, int flags);
// SEARCH_FWD and SEARCH_BWD: as SearchBuffer with the current REG_EXP_STAT, dialect and
// IGNORE_CASE.
bool SearchForward(std::string_view pattern);
bool SearchBackward(std::string_view pattern);
// REPLACE: replaces the last match in the current buffer by r (expanded after a
// regular-expression search). False when there is no last match in this buffer or it no longer
// fits the text, or a line would pass 2048 characters.
bool ReplaceFound(std::string_view r);
// The last-match state (FOUND_STR, SEARCH_END_LINE, SEARCH_END_COL, groups).
const regex::LastMatch& LastFound();
// SEARCH_HIGHLIGHT: shows the last match of buffer id owner (0 or less: none).
void SetSearchHighlight(std::int32_t owner);
// SEARCH_HIGHLIGHT as read: the buffer id whose found range is shown, 0 when none (cursor moves
// clear it).
std::int32_t SearchHighlight();
// An edit or cursor move in the buffer that owns the highlight clears it and repaints its range.
void ClearFoundHighlight();

} // namespace kov::text
