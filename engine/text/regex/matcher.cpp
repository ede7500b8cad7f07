// The backtracking matcher over a line source.
#include "engine/text/regex/matcher.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace kov::text::regex {

// Runs a compiled program over a window of consecutive kept lines, with the untried alternatives
// on an explicit stack instead of recursion. Line, MayStartAt and NextStart need a SetLine that
// succeeded; it keeps lines and their explored marks from the previous starting line where it can.
// MatchAt follows one path at a time, reads further lines through Fetch, and drops a path when
// Visit reports a state already explored. Record then turns captures held relative to first_ into
// source line numbers. FoundText rebuilds the text from the lines still kept, so it must run
// before the next SetLine.
Matcher::Matcher(const PatternCode& pattern, LineSource& source)
    : program_(BuildProgram(pattern)), source_(source), recordMode_(source.RecordMode())
{
    slots_.assign(2 * kMaxGroups, {-1, 0}); // slots past the pattern's groups stay unset
    // Saves consume nothing, so a line start inside leading groups still counts as an anchor; one
    // behind a Split does not.
    int pc = 0;
    while (program_.insts[static_cast<std::size_t>(pc)].op == InstOp::Save) {
        ++pc;
    }
    anchored_ = program_.insts[static_cast<std::size_t>(pc)].op == InstOp::LineStart;
    // Without case folding a single first character can be looked for with memchr.
    if (program_.firstChars && program_.firstChars->count() == 1 && !program_.ignoreCase) {
        for (int c = 0; c < 256; ++c) {
            if ((*program_.firstChars)[static_cast<std::size_t>(c)]) {
                onlyFirst_ = c;
            }
        }
    }
}

// Columns run from 1 to length + 1, the last being the end of the line: 10 instructions on a
// 4-character line make 50 states.
std::size_t Matcher::States(const CachedLine& line) const
{
    return program_.insts.size() * (line.text.size() + 1);
}

void Matcher::Restart(std::int32_t n, bool forward)
{
    first_ = n;
    lineCount_ = 0;
    tracked_ = 0;
    // Line numbers end at the top of their range; the window of lines ends there too.
    limit_ = static_cast<std::int32_t>(std::min<std::int64_t>(
        std::int64_t(n) + (forward ? kMaxMatchLines : kMaxMatchLines / 2), INT32_MAX));
}

bool Matcher::SetLine(std::int32_t n)
{
    if (n < 1) {
        lineCount_ = 0;
        return false;
    }
    const bool forward = n >= base_;
    // The explored marks of the lines kept stay valid as long as the window's last line stays
    // where it is; it moves (and the marks go) once the window would get too short or too long.
    bool keep = !exhausted_ && lineCount_ > 0;
    if (keep && forward) {
        keep = std::int64_t(n) + kMaxMatchLines / 2 <= limit_;
    } else if (keep) {
        keep = std::int64_t(n) == std::int64_t(first_) - 1 && limit_ - n <= kMaxMatchLines;
    }
    exhausted_ = false;
    base_ = n;
    if (!keep) {
        Restart(n, forward);
        return Fetch(0);
    }
    if (forward) {
        // Lines above the new starting line can no longer be reached: their buffers move to
        // the spare end for reuse.
        const int drop = std::min(n - first_, lineCount_);
        // The states are subtracted before the rotation, while the dropped lines are still at the
        // front.
        for (int i = 0; i < drop; ++i) {
            tracked_ -= States(lines_[static_cast<std::size_t>(i)]);
        }
        std::rotate(lines_.begin(), lines_.begin() + drop, lines_.begin() + lineCount_);
        lineCount_ -= drop;
        // When the new line lies past every kept line, nothing is left and Fetch(0) reads line n
        // as the first one.
        first_ = lineCount_ > 0 ? first_ + drop : n;
        return Fetch(0);
    }
    // Backward: the new starting line goes in front of the lines kept.
    if (lineCount_ == static_cast<int>(lines_.size())) {
        lines_.emplace_back();
    }
    // Brings the spare buffer behind the lines in use to the front. The kept lines move up by one
    // together with their marks, which matches first_ going down by one below.
    std::rotate(lines_.begin(), lines_.begin() + lineCount_, lines_.begin() + lineCount_ + 1);
    CachedLine& line = lines_.front();
    if (!source_.GetLine(n, line.text)) {
        std::rotate(lines_.begin(), lines_.begin() + 1, lines_.begin() + lineCount_ + 1);
        Restart(n, forward);
        return false;
    }
    line.visited.assign((States(line) + 63) / 64, 0);
    tracked_ += States(line);
    first_ = n;
    ++lineCount_;
    return true;
}

// Lines are added strictly in order, so rel may be at most lineCount_; callers ask only for the
// line after one in use.
bool Matcher::Fetch(int rel)
{
    if (rel < lineCount_) {
        return true;
    }
    if (std::int64_t(first_) + rel > limit_) {
        return false;
    }
    // Line buffers are kept from one starting line to the next, so that their storage is reused.
    if (rel >= static_cast<int>(lines_.size())) {
        lines_.emplace_back();
    }
    CachedLine& line = lines_[static_cast<std::size_t>(rel)];
    if (!source_.GetLine(first_ + rel, line.text)) {
        return false;
    }
    const std::size_t states = States(line);
    // The first line is accepted whatever its length, so a starting line can always be tried. A
    // later line that is refused stays outside lineCount_, and exhausted_ makes the next SetLine
    // begin a new window.
    if (lineCount_ > 0 && tracked_ + states > kMaxTrackedStates) {
        exhausted_ = true;
        return false;
    }
    tracked_ += states;
    line.visited.assign((states + 63) / 64, 0);
    ++lineCount_;
    return true;
}

bool Matcher::Visit(int pc, int rel, int col)
{
    CachedLine& line = lines_[static_cast<std::size_t>(rel)];
    // Marks lie instruction by instruction, one bit per column: on a 2-character line, instruction
    // 2 at column 3 is bit 2 * 3 + 2 = 8.
    const std::size_t index =
        static_cast<std::size_t>(pc) * (line.text.size() + 1) + static_cast<std::size_t>(col - 1);
    std::uint64_t& word = line.visited[index / 64];
    const std::uint64_t bit = std::uint64_t{1} << (index % 64);
    if ((word & bit) != 0) {
        return false;
    }
    word |= bit;
    return true;
}

void Matcher::ForgetVisited()
{
    for (int rel = 0; rel < lineCount_; ++rel) {
        auto& visited = lines_[static_cast<std::size_t>(rel)].visited;
        std::fill(visited.begin(), visited.end(), 0);
    }
}

bool Matcher::Pending()
{
    if (jobs_.size() < kMaxPending) {
        return true;
    }
    // The attempt ends unexplored: its marks prove nothing.
    exhausted_ = true;
    ForgetVisited();
    return false;
}

// A loop rather than one step, because empty records have to be passed over too. Outside record
// mode a character is never taken from the next line.
bool Matcher::NextChar(int& rel, int& col)
{
    while (col > static_cast<int>(lines_[static_cast<std::size_t>(rel)].text.size())) {
        if (!recordMode_ || !Fetch(rel + 1)) {
            return false;
        }
        ++rel;
        col = 1;
    }
    return true;
}

bool Matcher::MayStartAt(int col)
{
    const std::string& text = Line();
    if (col > static_cast<int>(text.size())) {
        // Fetch can grow lines_ and move its strings, so text must not be used after this call.
        if (recordMode_ && Fetch(BaseRel() + 1)) {
            return false;
        }
        // No character is left here, so a pattern that has to begin with one of firstChars cannot
        // match.
        return !program_.firstChars;
    }
    if (!program_.firstChars) {
        return true;
    }
    // Folded as MatchAt folds, and indexed as unsigned char, since a char above 127 may be
    // negative.
    char c = text[static_cast<std::size_t>(col - 1)];
    if (program_.ignoreCase) {
        c = FoldCase(c);
    }
    return (*program_.firstChars)[static_cast<unsigned char>(c)];
}

int Matcher::NextStart(int col)
{
    if (!program_.firstChars) {
        return col;
    }
    const std::string& text = Line();
    const int length = static_cast<int>(text.size());
    const std::bitset<256>& first = *program_.firstChars;
    // After a hit the loop below returns at once; without one col becomes length + 1 and the loop
    // is skipped.
    if (onlyFirst_ >= 0 && col >= 1 && col <= length) {
        const char* from = text.data() + (col - 1);
        const void* hit = std::memchr(from, onlyFirst_, static_cast<std::size_t>(length - col + 1));
        col = hit != nullptr ? col + static_cast<int>(static_cast<const char*>(hit) - from)
                             : length + 1;
    }
    for (; col <= length; ++col) {
        char c = text[static_cast<std::size_t>(col - 1)];
        if (program_.ignoreCase) {
            c = FoldCase(c);
        }
        if (first[static_cast<unsigned char>(c)]) {
            return col;
        }
    }
    return col == length + 1 && MayStartAt(col) ? col : 0;
}

bool Matcher::MatchAt(int col, MatchResult& result)
{
    if (lineCount_ == 0 || col < 1 || col > static_cast<int>(Line().size()) + 1) {
        return false;
    }
    // Captures of an earlier attempt must not show up as groups of this one.
    for (std::size_t i = 0; i < 2 * static_cast<std::size_t>(program_.groupCount); ++i) {
        slots_[i] = {-1, 0};
    }
    jobs_.clear();
    jobs_.push_back({0, BaseRel(), col});
    while (!jobs_.empty()) {
        const Job job = jobs_.back();
        jobs_.pop_back();
        // A negative pc undoes a capture: -4 restores slot 3. It is popped once every path that
        // started after the Save has failed, so the next alternative sees the older value.
        if (job.pc < 0) {
            slots_[static_cast<std::size_t>(-1 - job.pc)] = {job.rel, job.col};
            continue;
        }
        int pc = job.pc;
        int rel = job.rel;
        int c = job.col;
        bool alive = true;
        // A state seen before has already failed or is being explored with higher priority, so the
        // path ends here. This also stops loops that consume nothing.
        while (alive && Visit(pc, rel, c)) {
            const Inst& inst = program_.insts[static_cast<std::size_t>(pc)];
            switch (inst.op) {
            case InstOp::Char:
            case InstOp::Any:
            case InstOp::Class: {
                if (!NextChar(rel, c)) {
                    alive = false;
                    break;
                }
                char ch =
                    lines_[static_cast<std::size_t>(rel)].text[static_cast<std::size_t>(c - 1)];
                if (program_.ignoreCase) {
                    ch = FoldCase(ch);
                }
                const bool ok =
                    inst.op == InstOp::Any ||
                    (inst.op == InstOp::Char ? ch == inst.ch
                                             : program_.classes[static_cast<std::size_t>(inst.arg)]
                                                               [static_cast<unsigned char>(ch)]);
                alive = ok;
                ++c;
                ++pc;
                break;
            }
            case InstOp::LineStart:
                alive = c == 1;
                ++pc;
                break;
            case InstOp::LineEnd:
                // When no further line can be fetched, the path goes on from the end of this line
                // instead of failing.
                alive =
                    c == static_cast<int>(lines_[static_cast<std::size_t>(rel)].text.size()) + 1;
                if (alive && inst.goesOn && Fetch(rel + 1)) {
                    ++rel;
                    c = 1;
                }
                ++pc;
                break;
            case InstOp::Split:
                if (!Pending()) {
                    return false;
                }
                // The stack is last in, first out, so x and everything it leads to is tried before
                // y; this order decides between fewest and most.
                jobs_.push_back({inst.y, rel, c});
                pc = inst.x;
                break;
            case InstOp::Jump:
                pc = inst.x;
                break;
            case InstOp::Save: {
                if (!Pending()) {
                    return false;
                }
                auto& slot = slots_[static_cast<std::size_t>(inst.arg)];
                // The old value is stacked before the slot is overwritten, or backtracking could
                // not bring it back.
                jobs_.push_back({-1 - inst.arg, slot[0], slot[1]});
                slot = {rel, c};
                ++pc;
                break;
            }
            case InstOp::Match:
                // The start is set before Record, which gives it to the groups that took no part.
                result.start = {base_, col};
                Record(rel, c, result);
                // The explored marks hold only for failed attempts: start afresh next time.
                ForgetVisited();
                return true;
            }
        }
    }
    return false;
}

void Matcher::Record(int rel, int col, MatchResult& result) const
{
    // Slots come in pairs, start then end: group 3 (g = 2) uses slots 4 and 5. A group counts as
    // matched only when both are set.
    result.end = {first_ + rel, col};
    for (int g = 0; g < kMaxGroups; ++g) {
        const auto& from = slots_[static_cast<std::size_t>(2 * g)];
        const auto& to = slots_[static_cast<std::size_t>(2 * g + 1)];
        GroupSpan& span = result.groups[static_cast<std::size_t>(g)];
        if (from[0] >= 0 && to[0] >= 0) {
            span = {{first_ + from[0], from[1]}, {first_ + to[0], to[1]}, true};
        } else {
            span = {result.start, result.start, false};
        }
    }
}

// The match must start on the current line, since offsets are counted from there. With lines "abc"
// and "de" and a two-character terminator, the lines begin at offsets 0 and 5; a match from column
// 2 to column 3 of the second line covers 1 to 7, six characters.
void Matcher::FoundText(const MatchResult& match, std::string& text,
                        std::array<std::pair<int, int>, kMaxGroups>& groups,
                        std::size_t maxLength) const
{
    const std::string_view terminator = source_.Terminator();
    // Offset of each line's first character in the joined text.
    std::vector<std::size_t> lineOffset;
    std::string joined;
    const int lastRel = match.end.line - first_;
    for (int rel = BaseRel(); rel <= lastRel && rel < lineCount_; ++rel) {
        const std::string& line = lines_[static_cast<std::size_t>(rel)].text;
        if (rel > BaseRel()) {
            joined += terminator;
        }
        lineOffset.push_back(joined.size());
        joined += line;
    }
    // lineOffset starts at the starting line.
    auto offset = [&](const TextPos& p) {
        const int rel = std::clamp(p.line - base_, 0, static_cast<int>(lineOffset.size()) - 1);
        return lineOffset[static_cast<std::size_t>(rel)] + static_cast<std::size_t>(p.col - 1);
    };
    const std::size_t from = offset(match.start);
    // The end is held at or after from, so the unsigned difference cannot wrap.
    const std::size_t to = std::max(from, std::min(offset(match.end), joined.size()));
    text = joined.substr(from, std::min(to - from, maxLength));
    for (int g = 0; g < kMaxGroups; ++g) {
        const GroupSpan& span = match.groups[static_cast<std::size_t>(g)];
        auto& out = groups[static_cast<std::size_t>(g)];
        if (!span.matched) {
            out = {0, 0};
            continue;
        }
        // Group ranges are cut to the text kept, so that offset and length stay inside it. If
        // maxLength cuts six characters to 4, a group at offset 4 with length 2 becomes offset 4,
        // length 0.
        const std::size_t startAt = std::max(offset(span.start), from);
        const std::size_t a = std::min(startAt - from, text.size());
        const std::size_t b = std::clamp(std::max(offset(span.end), from) - from, a, text.size());
        out = {static_cast<int>(a), static_cast<int>(b - a)};
    }
}

} // namespace kov::text::regex
