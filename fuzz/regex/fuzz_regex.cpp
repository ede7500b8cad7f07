// Fuzzes pattern compilation, searching in both directions and replacement expansion.
//
// Input: one option byte, then the pattern, a zero byte, the replacement, a zero byte, and the
// searched lines separated by '\n'. Option bits: 1 dialect U, 2 ignore case, 4 plain text,
// 8 fixed-length records, 16 TAB_EXPAND, 32 start the searches in the middle.
#include "engine/text/regex/replacement.h"
#include "engine/text/regex/searcher.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kov::text::regex;

constexpr std::size_t kMaxLines = 8;
constexpr std::size_t kMaxLineLength = 2048;

// Aborts so that the fuzzer records the input as a crash; unlike assert, it stays active in NDEBUG
// builds.
void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Equal positions count as ordered, which lets empty matches and empty groups pass.
bool Before(const TextPos& a, const TextPos& b)
{
    return a.line < b.line || (a.line == b.line && a.col <= b.col);
}

// A match must lie inside the lines, in order, with its groups inside it.
void CheckMatch(const LastMatch& m, const std::vector<std::string>& lines)
{
    Check(m.valid);
    // Lines count from 1. Together with the order check below, these two bounds keep both ends
    // inside the lines.
    Check(m.start.line >= 1 && m.end.line <= static_cast<std::int32_t>(lines.size()));
    Check(Before(m.start, m.end));
    Check(m.start.col >= 1 && m.end.col >= 1);
    Check(m.text.size() <= kMaxFoundText);
    for (int g = 1; g <= kMaxGroups; ++g) {
        const auto [offset, length] = m.groupText[static_cast<std::size_t>(g - 1)];
        // Signs are checked before the sum is cast to an unsigned type below. Groups are numbered
        // from 1 but stored from index 0.
        Check(offset >= 0 && length >= 0);
        Check(static_cast<std::size_t>(offset + length) <= m.text.size());
        const GroupSpan& span = m.groups[static_cast<std::size_t>(g - 1)];
        // A position span is checked only for a group that took part in the match, while the text
        // range above is checked for every group.
        if (span.matched) {
            Check(Before(m.start, span.start) && Before(span.start, span.end) &&
                  Before(span.end, m.end));
        }
    }
}

// Cuts the text before the first zero byte off rest and returns it. Without a zero byte the whole
// rest is returned and rest becomes empty, so a later call yields an empty part: "ab" gives
// pattern "ab" and an empty replacement.
std::string_view NextPart(std::string_view& rest)
{
    const std::size_t zero = rest.find('\0');
    const std::string_view part = rest.substr(0, zero);
    rest = zero == std::string_view::npos ? std::string_view{} : rest.substr(zero + 1);
    return part;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const int bits = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string_view pattern = NextPart(rest);
    const std::string_view replacement = NextPart(rest);
    std::vector<std::string> lines;
    while (lines.size() < kMaxLines) {
        const std::size_t nl = rest.find('\n');
        // Runs at least once, so lines is never empty, even for empty input. When nl is npos, min
        // still picks the length limit. An overlong line is cut, but its remainder is skipped with
        // it, not turned into another line.
        lines.emplace_back(rest.substr(0, std::min(nl, kMaxLineLength)));
        if (nl == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(nl + 1);
    }

    PatternOptions options;
    options.dialect = (bits & 1) != 0 ? Dialect::U : Dialect::C;
    options.ignoreCase = (bits & 2) != 0;
    options.regExp = (bits & 4) == 0;
    PatternCode code;
    if (CompilePattern(pattern, options, code) != PatternError::None) {
        // A failed compilation must leave no partial code behind.
        Check(code.bytes.empty());
        return 0;
    }
    Check(code.bytes.size() <= kMaxPatternCode);

    TextLines source(lines, (bits & 8) != 0 ? "" : "\r\n", (bits & 8) != 0);
    // Rounds up to a 1-based line: 1 line gives 1, 3 lines give 2, 8 lines give 4.
    const auto middle = static_cast<std::int32_t>((lines.size() + 1) / 2);
    for (const bool backward : {false, true}) {
        SearchRequest request;
        request.backward = backward;
        request.tabExpand = (bits & 16) != 0;
        request.line =
            (bits & 32) != 0 ? middle : (backward ? static_cast<std::int32_t>(lines.size()) : 1);
        // A backward search starts one column past the longest possible line, 2049, so the whole
        // last line is covered. The middle start uses column 3, which may lie beyond a short line.
        request.col = (bits & 32) != 0 ? 3 : (backward ? kMaxLineLength + 1 : 1);
        // A new record for each direction keeps the forward result out of the backward check. The
        // options are copied in because ExpandReplacement receives only this record, not the
        // PatternOptions.
        LastMatch last;
        last.regExp = options.regExp;
        last.dialect = options.dialect;
        if (SearchLines(code, source, request, nullptr, last) == SearchStatus::Found) {
            CheckMatch(last, lines);
            for (const ReplaceStep& step : ExpandReplacement(replacement, last)) {
                Check(step.text.size() < kMaxFoundText);
            }
        }
    }
    return 0;
}
