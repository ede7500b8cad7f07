// Forward and backward search of a pattern over the lines of a source: line limits, tab
// column conversion, the break-key poll and the recording of what was found.
#pragma once

#include "engine/text/regex/last_match.h"
#include "engine/text/regex/line_source.h"
#include "engine/text/regex/matcher.h"
#include "engine/text/regex/pattern.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace kov::text::regex {

// ERROR_LEVEL of a search stopped by the break key.
inline constexpr std::uint16_t kErrorSearchStopped = 1015;

// Polls the break key at one searched line in 21. The countdown is kept across searches, so
// one poller lives as long as the engine.
class BreakPoll
{
public:
    static constexpr int kLinesBetweenPolls = 20;

    explicit BreakPoll(std::function<bool()> pressed) : pressed_(std::move(pressed)) {}

    // Counts one line about to be searched; true when this line's poll found the key pressed.
    bool Line()
    {
        if (countdown_ > 0) {
            --countdown_;
            return false;
        }
        countdown_ = kLinesBetweenPolls;
        return pressed_ && pressed_();
    }

private:
    std::function<bool()> pressed_;
    int countdown_ = kLinesBetweenPolls;
};

struct SearchRequest
{
    // Where the search starts (in-editing column).
    std::int32_t line = 1;
    int col = 1;
    // Search at most this many lines from the start line; 0: no limit.
    std::int32_t lineLimit = 0;
    bool backward = false;
    // TAB_EXPAND: lines come in in-editing form and are searched in stored form.
    bool tabExpand = false;
};

enum class SearchStatus : std::uint8_t
{
    Found,
    NotFound,
    Stopped, // the break key was pressed
};

// Plain text search: the start column of the first occurrence of needle at or after col, or of
// the last one starting at or before col; 0 when there is none. With fold the needle is
// upper-case already and the text is compared with a..z upper-cased.
int FindPlainForward(std::string_view text, std::string_view needle, int col, bool fold);
int FindPlainBackward(std::string_view text, std::string_view needle, int col, bool fold);

// Start column of the first match at or after col on the matcher's current line, or 0; the
// match is put in result.
int SearchLineForward(Matcher& matcher, int col, MatchResult& result);
// Start column of the last match starting at or before col on the current line, or 0.
int SearchLineBackward(Matcher& matcher, int col, MatchResult& result);

// Searches source for pattern as request says. On a match, found takes the range, text and
// groups (in in-editing columns) and Found is returned; otherwise found is unchanged. poll may
// be null.
SearchStatus SearchLines(const PatternCode& pattern, LineSource& source,
                         const SearchRequest& request, BreakPoll* poll, LastMatch& found);

// The result of SearchText: whether it found something, and the ERROR_LEVEL to set (0: none).
struct SearchOutcome
{
    bool found = false;
    std::uint16_t errorLevel = 0;
};

// Compiles pattern under options and searches; a match becomes the last match (with the
// dialect it was searched in). A bad pattern gives kErrorBadPattern, the break key
// kErrorSearchStopped; then, as when nothing is found, last is unchanged.
SearchOutcome SearchText(std::string_view pattern, const PatternOptions& options,
                         LineSource& source, const SearchRequest& request, BreakPoll* poll,
                         LastMatch& last);

} // namespace kov::text::regex
