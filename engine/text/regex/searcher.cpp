// Searching the lines of a source forwards or backwards.
#include "engine/text/regex/searcher.h"

#include "engine/text/regex/tab_columns.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace kov::text::regex {

namespace {

// Compares needle with text from the 0-based index at; the caller ensures that at + needle.size()
// does not pass the end of text. With fold only text is folded, so needle must already be in
// folded form.
bool SameAt(std::string_view text, std::size_t at, std::string_view needle, bool fold)
{
    if (!fold) {
        return std::memcmp(text.data() + at, needle.data(), needle.size()) == 0;
    }
    for (std::size_t k = 0; k < needle.size(); ++k) {
        if (FoldCase(text[at + k]) != needle[k]) {
            return false;
        }
    }
    return true;
}

} // namespace

// Returns the 1-based column of the first occurrence starting at col or later, or 0. Column size +
// 1 is a legal start, but only an empty needle is found there.
int FindPlainForward(std::string_view text, std::string_view needle, int col, bool fold)
{
    if (col < 1) {
        col = 1;
    }
    // Also guards the unsigned subtraction below, which would wrap for a needle longer than text.
    if (static_cast<std::size_t>(col - 1) > text.size() || needle.size() > text.size()) {
        return needle.empty() && static_cast<std::size_t>(col - 1) <= text.size() ? col : 0;
    }
    if (needle.empty()) {
        return col;
    }
    const std::size_t last = text.size() - needle.size();
    const char first = needle[0];
    // A folded needle that begins with a letter can start in text in either case, which a single
    // memchr for one byte cannot find.
    const bool twoCases = fold && first >= 'A' && first <= 'Z';
    const char lower = static_cast<char>(first - 'A' + 'a');
    for (std::size_t i = static_cast<std::size_t>(col - 1); i <= last; ++i) {
        if (!twoCases) {
            // Scans only starts where the needle still fits. With text xabab, needle ab and col 3,
            // i is 2 and last is 3, so two bytes are scanned; the hit at index 3 compares equal
            // and column 4 is returned.
            const void* hit = std::memchr(text.data() + i, first, last - i + 1);
            if (hit == nullptr) {
                return 0;
            }
            i = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        } else if (text[i] != first && text[i] != lower) {
            continue;
        }
        if (SameAt(text, i, needle, fold)) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

// Finds the last occurrence that starts at or before col; it may run on past col. Unlike in the
// forward search, a col below 1 finds nothing.
int FindPlainBackward(std::string_view text, std::string_view needle, int col, bool fold)
{
    if (needle.size() > text.size() || col < 1) {
        return 0;
    }
    // The last column where the needle fits: 4 for five characters and a needle of two. An empty
    // needle gives size + 1.
    const int last = static_cast<int>(text.size() - needle.size()) + 1;
    for (int c = std::min(col, last); c >= 1; --c) {
        if (SameAt(text, static_cast<std::size_t>(c - 1), needle, fold)) {
            return c;
        }
    }
    return 0;
}

namespace {

// Turns positions of the stored form back into in-editing columns, fetching each line's
// in-editing form once.
class ColumnMapper
{
public:
    ColumnMapper(LineSource& editing, bool active) : editing_(editing), active_(active) {}

    // Only the latest line is held, so positions that alternate between lines are fetched again.
    // line_ starts at 0, which is no searched line, so the first real position causes a fetch.
    void Map(TextPos& p)
    {
        if (!active_) {
            return;
        }
        if (p.line != line_) {
            line_ = p.line;
            if (!editing_.GetLine(line_, text_)) {
                text_.clear();
            }
        }
        p.col = StoredToEditing(text_, p.col);
    }

private:
    LineSource& editing_;
    bool active_;
    std::int32_t line_ = 0;
    std::string text_;
};

} // namespace

// The matcher must already hold the line, as SearchLines arranges with SetLine. Starts run to size
// + 1 so that an empty match at the end of the line can be found.
int SearchLineForward(Matcher& matcher, int col, MatchResult& result)
{
    const int end = static_cast<int>(matcher.Line().size()) + 1;
    col = std::max(col, 1);
    if (matcher.AnchoredAtLineStart()) {
        return col == 1 && matcher.MatchAt(1, result) ? 1 : 0;
    }
    for (int c = matcher.NextStart(col); c > 0 && c <= end; c = matcher.NextStart(c + 1)) {
        if (matcher.MatchAt(c, result)) {
            return c;
        }
    }
    return 0;
}

int SearchLineBackward(Matcher& matcher, int col, MatchResult& result)
{
    const int end = static_cast<int>(matcher.Line().size()) + 1;
    // Column 1 lies at or before each valid col, so one attempt there decides the line.
    if (matcher.AnchoredAtLineStart()) {
        return col >= 1 && matcher.MatchAt(1, result) ? 1 : 0;
    }
    for (int c = std::min(col, end); c >= 1; --c) {
        if (matcher.MayStartAt(c) && matcher.MatchAt(c, result)) {
            return c;
        }
    }
    return 0;
}

SearchStatus SearchLines(const PatternCode& pattern, LineSource& source,
                         const SearchRequest& request, BreakPoll* poll, LastMatch& found)
{
    StoredFormLines stored(source);
    // The search reads lines, while source still supplies the in-editing form for converting
    // columns in and out.
    LineSource& lines = request.tabExpand ? static_cast<LineSource&>(stored) : source;
    // A plain pattern needs no matcher, except that in records a match may run on into the
    // next record.
    const bool plain = pattern.plain && !lines.RecordMode();
    std::optional<Matcher> matcher;
    if (!plain) {
        matcher.emplace(pattern, lines);
    }
    std::string text;
    std::string editing;
    MatchResult result;
    const std::int64_t step = request.backward ? -1 : 1;
    // i counts lines against lineLimit and also determines the line number, so skipping lines
    // means advancing i.
    for (std::int64_t i = 0; request.lineLimit <= 0 || i < request.lineLimit; ++i) {
        const std::int64_t n64 = request.line + step * i;
        if (n64 < 1 || n64 > INT32_MAX) {
            return SearchStatus::NotFound;
        }
        const auto n = static_cast<std::int32_t>(n64);
        if (poll != nullptr && poll->Line()) {
            return SearchStatus::Stopped;
        }
        // A plain text that the source can rule out for the line needs no read of it.
        // Lines after it that are ruled out with it are counted (and polled) as searched.
        LineSource::Screened screened = LineSource::Screened::Maybe;
        if (plain && !pattern.ignoreCase && !pattern.plainText.empty()) {
            // Lines still allowed after this one: with a limit of 10 and i at 3 that is 6.
            const std::int64_t left =
                request.lineLimit <= 0 ? INT32_MAX : request.lineLimit - i - 1;
            std::int32_t after = 0;
            screened = lines.Screen(n, pattern.plainText, false,
                                    request.backward ? 0 : static_cast<std::int32_t>(left), after);
            if (screened == LineSource::Screened::Without) {
                // With after at 2 and i at 3, this loop takes i to 5 and the outer loop to 6, the
                // first line not ruled out.
                for (std::int32_t k = 0; k < after; ++k) {
                    ++i;
                    if (poll != nullptr && poll->Line()) {
                        return SearchStatus::Stopped;
                    }
                }
                continue;
            }
        }
        const bool exists = screened != LineSource::Screened::NoLine &&
                            (plain ? lines.GetLine(n, text) : matcher->SetLine(n));
        if (!exists) {
            if (request.backward) {
                continue; // a start beyond the last line: go on with the lines above
            }
            return SearchStatus::NotFound;
        }
        const std::string& line = plain ? text : matcher->Line();
        int col = request.backward ? static_cast<int>(line.size()) + 1 : 1;
        // The requested column applies to the first line alone. It is an in-editing column, so it
        // is converted with the text from source, not from lines.
        if (i == 0) {
            col = request.col;
            if (request.tabExpand && source.GetLine(n, editing)) {
                col = EditingToStored(editing, col);
            }
        }
        int start = 0;
        if (plain) {
            start = request.backward
                        ? FindPlainBackward(line, pattern.plainText, col, pattern.ignoreCase)
                        : FindPlainForward(line, pattern.plainText, col, pattern.ignoreCase);
            if (start > 0) {
                // A plain match has no groups, so each becomes an empty span at the match start.
                // The end is the column after the last character: start 4 with two characters
                // gives 6.
                result = MatchResult{};
                result.start = {n, start};
                result.end = {n, start + static_cast<int>(pattern.plainText.size())};
                for (GroupSpan& g : result.groups) {
                    g = {result.start, result.start, false};
                }
                found.text = line.substr(static_cast<std::size_t>(start - 1),
                                         std::min(pattern.plainText.size(), kMaxFoundText));
                // SearchText passes in a copy of the previous match, whose group texts must not
                // survive.
                found.groupText = {};
            }
        } else {
            start = request.backward ? SearchLineBackward(*matcher, col, result)
                                     : SearchLineForward(*matcher, col, result);
            if (start > 0) {
                // Must run before the mapping below, while result still holds the columns the
                // matcher works with.
                matcher->FoundText(result, found.text, found.groupText, kMaxFoundText);
            }
        }
        if (start > 0) {
            ColumnMapper mapper(source, request.tabExpand);
            mapper.Map(result.start);
            mapper.Map(result.end);
            for (GroupSpan& g : result.groups) {
                mapper.Map(g.start);
                mapper.Map(g.end);
            }
            found.valid = true;
            found.start = result.start;
            found.end = result.end;
            found.groups = result.groups;
            return SearchStatus::Found;
        }
    }
    return SearchStatus::NotFound;
}

// Searches into a copy, so a rejected pattern, a stop or a failed search leaves last as it was.
SearchOutcome SearchText(std::string_view pattern, const PatternOptions& options,
                         LineSource& source, const SearchRequest& request, BreakPoll* poll,
                         LastMatch& last)
{
    PatternCode code;
    if (CompilePattern(pattern, options, code) != PatternError::None) {
        return {false, kErrorBadPattern};
    }
    LastMatch found = last;
    switch (SearchLines(code, source, request, poll, found)) {
    case SearchStatus::Found:
        last = std::move(found);
        // Taken from the options and not from code.plain, so after a regular-expression search for
        // a pattern without metacharacters, ExpandReplacement still acts on special characters.
        last.regExp = options.regExp;
        last.dialect = options.dialect;
        return {true, 0};
    case SearchStatus::Stopped:
        return {false, kErrorSearchStopped};
    case SearchStatus::NotFound:
        break;
    }
    // Finding nothing is not an error, so the error level is 0.
    return {false, 0};
}

} // namespace kov::text::regex
