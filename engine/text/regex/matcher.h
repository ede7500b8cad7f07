// The backtracking matcher: runs a pattern's program from one column of one line, going on into
// following lines where the pattern asks for it.
#pragma once

#include "engine/text/regex/line_source.h"
#include "engine/text/regex/pattern.h"
#include "engine/text/regex/program.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kov::text::regex {

// A match may reach at most this many lines past the line it starts on, and always at least
// half as many.
inline constexpr int kMaxMatchLines = 256;
// Bound on the matcher's bookkeeping: the (instruction, position) pairs it tracks for one
// starting line, and the alternatives it keeps pending at once.
inline constexpr std::size_t kMaxTrackedStates = std::size_t{1} << 24;
inline constexpr std::size_t kMaxPending = std::size_t{1} << 20;

// Where group g (1-based, index g - 1) matched; start == end when it took no part.
struct GroupSpan
{
    TextPos start;
    TextPos end;
    bool matched = false;
};

// One match: from start up to (not including) end.
struct MatchResult
{
    TextPos start;
    TextPos end;
    std::array<GroupSpan, kMaxGroups> groups{};
};

// Matches one compiled pattern against the lines of a source. Every (instruction, position)
// pair is explored at most once while the window of lines a match may reach stays put, and the
// window moves only every kMaxMatchLines / 2 starting lines, so a search costs at most about
// twice instructions x positions steps, whatever the pattern; the result is the one that plain
// backtracking in priority order finds.
class Matcher
{
public:
    Matcher(const PatternCode& pattern, LineSource& source);

    // Makes line n the line that matches start on; false when it does not exist. Searches call
    // it with lines in one direction, one after the other.
    bool SetLine(std::int32_t n);
    // The text of the line set by SetLine.
    const std::string& Line() const { return lines_[static_cast<std::size_t>(BaseRel())].text; }
    // Tries a match that starts at column col (1 .. length + 1) of the current line.
    bool MatchAt(int col, MatchResult& result);
    // False when no match can start at col, judged by its first character alone. In records
    // the end of a record is not tried when a next record exists: its column 1 stands for it.
    bool MayStartAt(int col);
    // The first column at or after col (at most length + 1) where MayStartAt holds, or 0.
    int NextStart(int col);
    // True when the pattern can only match at column 1.
    bool AnchoredAtLineStart() const { return anchored_; }
    // True when an attempt since SetLine was cut short by the bounds above.
    bool Exhausted() const { return exhausted_; }

    // The matched characters (lines joined by the source's terminator, cut at maxLength) and
    // each group's offset and length in them.
    void FoundText(const MatchResult& match, std::string& text,
                   std::array<std::pair<int, int>, kMaxGroups>& groups,
                   std::size_t maxLength) const;

private:
    struct CachedLine
    {
        std::string text;
        std::vector<std::uint64_t> visited;
    };
    struct Job
    {
        int pc;  // instruction, or -1 - slot for a capture to restore
        int rel; // line, relative to the first line kept
        int col;
    };

    int BaseRel() const { return base_ - first_; }
    std::size_t States(const CachedLine& line) const;
    // Empties the kept lines and places the window for starting line n.
    void Restart(std::int32_t n, bool forward);
    // Makes line rel (relative to the first line kept) available; false when there is none or
    // it lies beyond the window.
    bool Fetch(int rel);
    // Marks (pc, rel, col) explored; false when it was explored before.
    bool Visit(int pc, int rel, int col);
    // Clears every explored mark. Marks left by a failed attempt stay valid for later attempts
    // from other columns, since whether a state can reach a match does not depend on where the
    // attempt started; after a success or an attempt cut short they do not.
    void ForgetVisited();
    // True when one more pending job fits; otherwise ends the attempt as cut short.
    bool Pending();
    // Moves (rel, col) onto the next record while it stands past the end of a record.
    bool NextChar(int& rel, int& col);
    void Record(int rel, int col, MatchResult& result) const;

    Program program_;
    LineSource& source_;
    std::int32_t base_ = 0;  // the starting line
    std::int32_t first_ = 0; // the line in lines_[0]
    std::int32_t limit_ = 0; // the last line a match may reach
    std::vector<CachedLine> lines_;
    int lineCount_ = 0; // lines of lines_ in use, from first_ on
    std::vector<Job> jobs_;
    std::vector<std::array<int, 2>> slots_;
    std::size_t tracked_ = 0;
    bool recordMode_ = false;
    bool anchored_ = false;
    int onlyFirst_ = -1; // the one character a match can start with, when there is one
    bool exhausted_ = false;
};

} // namespace kov::text::regex
