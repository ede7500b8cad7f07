// Checks the matcher, which explores each (instruction, position) pair once, against plain
// recursive backtracking over the same instructions, on many small random patterns and lines.
#include "tests/engine/text/regex/regex_test_util.h"

#include "engine/text/regex/program.h"

#include <cstdint>
#include <set>
#include <utility>

namespace kov::text::regex {
namespace {

using testing::Options;

// Plain backtracking in priority order; a state met again on its own path fails, which is
// what keeps loops over empty bodies finite.
class Reference
{
public:
    // Keeps references only, so the program and the text must outlive this object.
    Reference(const Program& p, const std::string& text) : p_(p), text_(text) {}

    // The end column of the first match from col, or 0.
    int MatchFrom(int col)
    {
        // Columns count from 1, so even an empty match at the start of the line ends at 1 and
        // can't be confused with the 0 for no match.
        int end = 0;
        return Run(0, col, end) ? end : 0;
    }
    // The step count is never reset, so it adds up over all MatchFrom calls on this object. Once
    // it is over the limit, a 0 from MatchFrom may just mean the search was cut short.
    bool GaveUp() const { return steps_ > kMaxSteps; }

private:
    static constexpr long kMaxSteps = 2000000;

    // Follows the program from pc at col and writes end only on reaching Match. The first success
    // is passed straight up without trying later choices, so the result is the match of highest
    // priority, not the longest.
    bool Run(int pc, int col, int& end)
    {
        // A failed insert means the same pair is already open further up the recursion, so the
        // loop has consumed nothing. Returning here without erasing is right, because the entry
        // belongs to that outer call.
        if (++steps_ > kMaxSteps || !onPath_.insert({pc, col}).second) {
            return false;
        }
        const Inst& inst = p_.insts[static_cast<std::size_t>(pc)];
        const int length = static_cast<int>(text_.size());
        bool ok = false;
        switch (inst.op) {
        case InstOp::Char:
        case InstOp::Any:
        case InstOp::Class:
            // At col == length + 1 there is no character left, so the consuming instructions fail
            // there.
            if (col <= length) {
                const auto ch =
                    static_cast<unsigned char>(text_[static_cast<std::size_t>(col - 1)]);
                const bool member =
                    inst.op == InstOp::Any ||
                    (inst.op == InstOp::Char ? ch == static_cast<unsigned char>(inst.ch)
                                             : p_.classes[static_cast<std::size_t>(inst.arg)][ch]);
                ok = member && Run(pc + 1, col + 1, end);
            }
            break;
        case InstOp::LineStart:
            ok = col == 1 && Run(pc + 1, col, end);
            break;
        case InstOp::LineEnd:
            ok = col == length + 1 && Run(pc + 1, col, end);
            break;
        case InstOp::Split:
            // The order of the two calls is the priority: y is tried only when the whole rest of
            // the match fails through x.
            ok = Run(inst.x, col, end) || Run(inst.y, col, end);
            break;
        case InstOp::Jump:
            ok = Run(inst.x, col, end);
            break;
        case InstOp::Save:
            // Group bounds are not compared by these tests, so a Save just passes on to the next
            // instruction.
            ok = Run(pc + 1, col, end);
            break;
        case InstOp::Match:
            end = col;
            ok = true;
            break;
        }
        // Taking the pair off again lets a different path visit the same state later. That makes
        // this a plain backtracker, independent of the matcher's explore-once rule, but also
        // exponential on some patterns, hence the step limit.
        onPath_.erase({pc, col});
        return ok;
    }

    const Program& p_;
    const std::string& text_;
    std::set<std::pair<int, int>> onPath_;
    long steps_ = 0;
};

TEST(MatcherReference, AgreesWithPlainBacktracking)
{
    // Letters and parentheses are listed twice so that they are drawn twice as often as the other
    // tokens.
    const char* const tokens[] = {"a", "b",    ".",    "*", "+", "@", "#", "(", ")",
                                  "|", "[ab]", "[^a]", "^", "$", "a", "b", "(", ")"};
    // A fixed seed gives the same patterns and lines on each run, so a failure can be repeated.
    std::uint32_t seed = 2024;
    // Returns a number from 0 to n - 1; n must not be 0. The multiplication wraps at 32 bits, and
    // the low 8 bits are dropped because they repeat with short periods in this kind of generator.
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int compared = 0;
    for (int round = 0; round < 10000; ++round) {
        std::string pattern;
        const std::uint32_t tokenCount = 1 + next(9);
        for (std::uint32_t i = 0; i < tokenCount; ++i) {
            pattern += tokens[next(std::size(tokens))];
        }
        PatternCode code;
        // Random tokens often form an invalid pattern, such as a lone parenthesis; those rounds
        // are skipped and not counted.
        if (CompilePattern(pattern, Options(Dialect::U), code) != PatternError::None) {
            continue;
        }
        std::string line;
        const std::uint32_t length = next(9);
        for (std::uint32_t i = 0; i < length; ++i) {
            line += "abc"[next(3)];
        }
        const Program program = BuildProgram(code);
        Reference reference(program, line);
        int refStart = 0;
        int refEnd = 0;
        // Runs to one column past the last character so that an empty match at the end counts: "$"
        // on "abc" matches at column 4. Stopping at the first hit gives the leftmost match.
        for (int col = 1; col <= static_cast<int>(line.size()) + 1 && refStart == 0; ++col) {
            if (const int end = reference.MatchFrom(col); end > 0) {
                refStart = col;
                refEnd = end;
            }
        }
        // A reference that ran out of steps may have missed a match, so its answer can't be held
        // against the matcher.
        if (reference.GaveUp()) {
            continue;
        }
        TextLines source({line});
        Matcher matcher(code, source);
        ASSERT_TRUE(matcher.SetLine(1));
        MatchResult result;
        const int start = SearchLineForward(matcher, 1, result);
        ASSERT_EQ(start, refStart) << pattern << " on '" << line << "'";
        if (start > 0) {
            ASSERT_EQ(result.end.col, refEnd) << pattern << " on '" << line << "'";
        }
        ++compared;
    }
    // Guards against the test passing because nearly all rounds were skipped.
    EXPECT_GT(compared, 1000);
}

// A search keeps the explored marks of one starting line for the next; the result must be the
// one a fresh matcher for every starting line gives, in records (where matches run on from
// record to record) and in text with line ends in the pattern, in both directions.
TEST(MatcherReference, SearchesKeepingMarksAgreeWithFreshMatchers)
{
    const char* const tokens[] = {"a", "b", ".", "*", "+", "@", "(", ")", "|", "[ab]", "$", "^"};
    std::uint32_t seed = 77;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int compared = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string pattern;
        const std::uint32_t tokenCount = 1 + next(7);
        for (std::uint32_t i = 0; i < tokenCount; ++i) {
            pattern += tokens[next(std::size(tokens))];
        }
        PatternCode code;
        if (CompilePattern(pattern, Options(Dialect::U), code) != PatternError::None) {
            continue;
        }
        // One to eight lines of zero to three characters, so empty lines come up often.
        std::vector<std::string> lines(1 + next(8));
        for (std::string& line : lines) {
            const std::uint32_t length = next(4);
            for (std::uint32_t i = 0; i < length; ++i) {
                line += "abc"[next(3)];
            }
        }
        const bool records = next(2) == 0;
        const bool backward = next(2) == 0;
        TextLines source(lines, "", records);

        // One fresh matcher per starting line.
        TextPos expectStart;
        TextPos expectEnd;
        const auto count = static_cast<std::int32_t>(lines.size());
        for (std::int32_t i = 0; i < count && expectStart.line == 0; ++i) {
            const std::int32_t n = backward ? count - i : 1 + i;
            Matcher fresh(code, source);
            ASSERT_TRUE(fresh.SetLine(n));
            MatchResult result;
            // A backward search starts one column past the last character, so an empty match at
            // the line's end is within reach.
            const int col =
                backward ? static_cast<int>(lines[static_cast<std::size_t>(n - 1)].size()) + 1 : 1;
            const int start = backward ? SearchLineBackward(fresh, col, result)
                                       : SearchLineForward(fresh, col, result);
            if (start > 0) {
                expectStart = result.start;
                expectEnd = result.end;
            }
        }

        // The request must start at the same line and column as the loop above, or the two results
        // would not be comparable.
        SearchRequest request;
        request.backward = backward;
        request.line = backward ? count : 1;
        request.col = backward ? static_cast<int>(lines.back().size()) + 1 : 1;
        LastMatch last;
        const SearchStatus status = SearchLines(code, source, request, nullptr, last);
        const std::string what =
            pattern + (records ? " records" : " lines") + (backward ? " back" : "");
        ASSERT_EQ(status == SearchStatus::Found, expectStart.line != 0) << what;
        if (expectStart.line != 0) {
            ASSERT_EQ(last.start, expectStart) << what;
            ASSERT_EQ(last.end, expectEnd) << what;
        }
        ++compared;
    }
    EXPECT_GT(compared, 1000);
}

} // namespace
} // namespace kov::text::regex
