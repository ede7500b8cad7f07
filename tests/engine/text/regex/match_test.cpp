// Pattern x line tables for both dialects: where a match starts and ends, or that none exists.
#include "tests/engine/text/regex/regex_test_util.h"

namespace kov::text::regex {
namespace {

using testing::Options;
using testing::SearchAll;

struct MatchCase
{
    Dialect dialect;
    const char* pattern;
    const char* line;
    int start; // 0: no match
    int end;   // column just after the match
    bool ignoreCase = false;
};

constexpr Dialect C = Dialect::C;
constexpr Dialect U = Dialect::U;

const MatchCase kCases[] = {
    // Closures: fewest first in C (* +) and U (@ #), most first in U (* +).
    {C, "a*b", "aaab", 1, 5},
    {U, "a@b", "aaab", 1, 5},
    {C, "a*a", "aaa", 1, 2},
    {U, "a@a", "aaa", 1, 2},
    {U, "a*a", "aaa", 1, 4},
    {C, "a+a", "aaa", 1, 3},
    {U, "a#a", "aaa", 1, 3},
    {U, "a+a", "aaa", 1, 4},
    {C, "a+b", "xb", 0, 0},
    {U, "a+b", "b", 0, 0},
    {C, "xa*b", "xb", 1, 3},
    // A closure that ends the pattern takes as many as it can, in either kind.
    {C, "xa*", "xaaay", 1, 5},
    {C, "xa+", "xaaay", 1, 5},
    {U, "xa@", "xaaay", 1, 5},
    {U, "xa*", "xaaay", 1, 5},
    {C, "{xa*}", "xaaay", 1, 5},
    {U, "x(a@|b)", "xaab", 1, 4},
    // A closure at the first position is ignored.
    {C, "*ab", "xab", 2, 4},
    {U, "+ab", "xab", 2, 4},
    // Any character, anchors.
    {C, "a?c", "xabc", 2, 5},
    {U, "a.c", "xa.c", 2, 5},
    {C, "a?c", "ac", 0, 0},
    {C, "%abc", "xabc", 0, 0},
    {C, "%abc", "abcx", 1, 4},
    {U, "^abc", "abc", 1, 4},
    {C, "abc$", "abcabc", 4, 7},
    {U, "^$", "", 1, 1},
    {U, "^$", "x", 0, 0},
    {C, "a%b", "ab", 0, 0},
    // Alternation: x|yz is (x or y) then z.
    {U, "x|yz", "xz", 1, 3},
    {U, "x|yz", "yz", 1, 3},
    {U, "x|yz", "x", 0, 0},
    {U, "x|yz", "xyz", 2, 4},
    {C, "a|b|c", "xxc", 3, 4},
    {C, "{ab}|{cd}e", "cde", 1, 4},
    {C, "{ab}|{cd}e", "abd", 0, 0},
    // Groups, including backtracking into a group when what follows it fails.
    {C, "{ab}", "xaby", 2, 4},
    {U, "(ab)", "xaby", 2, 4},
    {U, "(ab)*c", "xababc", 2, 7},
    {U, "(a|ab)c", "abc", 1, 4},
    {U, "(a*)a", "aaa", 1, 4},
    {C, "{a*}a", "aaa", 1, 2},
    {U, "(.*)=(.*)", "x=1=2", 1, 6},
    // Classes: ranges, negation, escapes, '-' rules.
    {C, "[a-c]+", "xxbcd", 3, 5},
    {C, "[~a-c]", "abcd", 4, 5},
    {U, "[^a-c]", "abcd", 4, 5},
    {U, "[a^]", "x^", 2, 3},
    {C, "[~]", "a", 1, 2},
    {C, "[]", "a", 0, 0},
    {C, "[z-a]", "-", 1, 2},
    {C, "[z-a]", "a", 1, 2},
    {C, "[z-a]", "z", 1, 2},
    {C, "[z-a]", "b", 0, 0},
    {C, "[-a]", "-", 1, 2},
    {C, "[a-]", "-", 1, 2},
    {C, "[a-c-e]", "d", 0, 0},
    {C, "[a-c-e]", "e", 1, 2},
    {C, "[@]]", "]", 1, 2},
    {U, "[\\]x]", "]", 1, 2},
    {U, "[\\x41-\\x43]", "B", 1, 2},
    {C, "[@t]", "a\tb", 2, 3},
    // A closing bracket outside a class is ignored.
    {C, "a]b", "ab", 1, 3},
    // Escapes: metacharacters become literal; letters give control characters.
    {C, "a@*b", "a*b", 1, 4},
    {U, "a\\*b", "a*b", 1, 4},
    {U, "a\\.c", "abc", 0, 0},
    {C, "a@tb", "a\tb", 1, 4},
    {U, "\\T\\n", "\t\n", 1, 3},
    {U, "\\x41", "A", 1, 2},
    {U, "\\X4a", "J", 1, 2},
    {U, "\\x4", "\x04", 1, 2},
    {C, "@a@b@f@r@v", "\a\b\f\r\v", 1, 6},
    {C, "@q", "q", 1, 2},
    {C, "a@", "a@", 1, 3},
    // Metacharacters of one dialect are plain in the other.
    {C, "(a)", "(a)", 1, 4},
    {U, "{a}", "{a}", 1, 4},
    {U, "a%", "a%", 1, 3},
    {C, "a.", "a.", 1, 3},
    // Case folding (a..z only) of pattern and text.
    {C, "ABC", "xabc", 2, 5, true},
    {C, "ABC", "xabc", 0, 0, false},
    {U, "[a-c]x", "BX", 1, 3, true},
    {U, "[^a-c]", "B", 0, 0, true},
    {U, "\\x61", "A", 1, 2, true},
    {C, "\xe4", "\xc4", 0, 0, true},
};

class MatchTable : public ::testing::TestWithParam<MatchCase>
{};

TEST_P(MatchTable, FindsTheRange)
{
    const MatchCase& c = GetParam();
    const std::string line = c.line;
    const LastMatch m = SearchAll(c.pattern, Options(c.dialect, c.ignoreCase), {line});
    if (c.start == 0) {
        EXPECT_FALSE(m.valid) << "match at " << m.start.col << ".." << m.end.col;
        return;
    }
    ASSERT_TRUE(m.valid);
    EXPECT_EQ(m.start, (TextPos{1, c.start}));
    EXPECT_EQ(m.end, (TextPos{1, c.end}));
    EXPECT_EQ(m.text, line.substr(static_cast<std::size_t>(c.start - 1),
                                  static_cast<std::size_t>(c.end - c.start)));
}

std::string CaseName(const ::testing::TestParamInfo<MatchCase>& info)
{
    return "case" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(BothDialects, MatchTable, ::testing::ValuesIn(kCases), CaseName);

// An X with no hexadecimal digit after it stands for character 0.
TEST(Escapes, HexWithoutDigitsIsCharacterZero)
{
    const LastMatch m = SearchAll("\\xg", Options(U), {std::string("a\0g", 3)});
    ASSERT_TRUE(m.valid);
    EXPECT_EQ(m.start.col, 2);
    EXPECT_EQ(m.end.col, 4);
}

struct GroupCase
{
    Dialect dialect;
    const char* pattern;
    const char* line;
    std::vector<std::string> groups;
};

// Group texts recorded by a match; a group that took no part is empty.
TEST(Groups, RecordEachGroupsText)
{
    const GroupCase cases[] = {
        {C, "{ab}", "xaby", {"ab"}},
        {U, "(.*)=(.*)", "key=value", {"key", "value"}},
        {U, "(.@)=(.*)", "a=b=c", {"a", "b=c"}},
        {U, "(a)|(b)", "b", {"", "b"}},
        {U, "(a(b(c)))d", "abcd", {"abc", "bc", "c"}},
        {U, "(a)*", "aaa", {"a"}},
        {C, "{x}{y}{z}", "xyz", {"x", "y", "z"}},
    };
    for (const GroupCase& c : cases) {
        const LastMatch m = SearchAll(c.pattern, Options(c.dialect), {c.line});
        ASSERT_TRUE(m.valid) << c.pattern;
        for (std::size_t g = 0; g < c.groups.size(); ++g) {
            EXPECT_EQ(m.GroupText(static_cast<int>(g) + 1), c.groups[g]) << c.pattern << " " << g;
        }
        EXPECT_EQ(m.GroupText(static_cast<int>(c.groups.size()) + 1), "");
    }
}

// Patterns that make plain backtracking take exponential time end quickly, with the right
// answer, on a long line.
TEST(Hostile, NestedClosuresStayBounded)
{
    const std::string as(2000, 'a');
    const char* patterns[] = {
        "(a*)*b",           "(a|a)*b",      "(a*a*a*)*b",           "((a@)@)@b",
        "(.*)*(.*)*(.*)*b", "(a|aa|aaa)*b", "a*a*a*a*a*a*a*a*a*a*b"};
    for (const char* p : patterns) {
        EXPECT_FALSE(SearchAll(p, Options(U), {as}).valid) << p;
    }
    const LastMatch m = SearchAll("(a*)*$", Options(U), {as});
    ASSERT_TRUE(m.valid);
    EXPECT_EQ(m.start.col, 1);
    EXPECT_EQ(m.end.col, 2001);
}

} // namespace
} // namespace kov::text::regex
