// Replacement expansion in both dialects, and MAKE_LITERAL / MAKE_LITERAL_X.
#include "tests/engine/text/regex/regex_test_util.h"

#include "engine/text/regex/literal.h"
#include "engine/text/regex/replacement.h"

namespace kov::text::regex {
namespace {

using testing::Options;
using testing::SearchAll;

// Gets a LastMatch from a real search, hands it with a replacement string to ExpandReplacement,
// and compares the returned list of steps. ExpandReplacement sees no options, so the dialect and
// the plain or pattern choice reach it through the match. The MakeLiteral tests check the quoted
// string itself, then search with it as a pattern and expect the raw text back.
constexpr Dialect C = Dialect::C;
constexpr Dialect U = Dialect::U;

// Neighbouring characters are expected merged into one step: an escaped tab, dollar and letter in
// a row give a single Text, while "1^2%3" gives five steps because the cursor and delete steps
// split it.
ReplaceStep Text(std::string s)
{
    return {ReplaceAction::InsertText, std::move(s)};
}
const ReplaceStep kNewLine{ReplaceAction::NewLine, {}};
const ReplaceStep kDelete{ReplaceAction::DeleteNext, {}};
const ReplaceStep kCursor{ReplaceAction::CursorHere, {}};

struct ReplaceCase
{
    Dialect dialect;
    const char* pattern;
    const char* line;
    const char* replacement;
    std::vector<ReplaceStep> steps;
    bool regExp = true;
};

TEST(ExpandReplacement, SpecialCharactersOfEachDialect)
{
    // Group numbers in a replacement count from 0, so "\\1\\0" after "(a)(b)" on "ab" gives "ba".
    const ReplaceCase cases[] = {
        {C, "{ab}", "xaby", "#0", {Text("ab")}},
        {U, "(ab)", "xaby", "\\0", {Text("ab")}},
        {U, "(a)(b)", "ab", "\\1\\0", {Text("ba")}},
        {C, "{a}{b}", "ab", "<&>", {Text("<ab>")}},
        {U, "(k)=(v)", "k=v", "\\1=\\0 (&)", {Text("v=k (k=v)")}},
        {C, "ab", "ab", "x$y", {Text("x"), kNewLine, Text("y")}},
        {U, "ab", "ab", "$%^", {kNewLine, kDelete, kCursor}},
        {C, "ab", "ab", "1^2%3", {Text("1"), kCursor, Text("2"), kDelete, Text("3")}},
        {C, "ab", "ab", "@t@$@&@#0@@", {Text("\t$&#0@")}},
        {U, "ab", "ab", "\\t\\$\\&\\\\\\x41", {Text("\t$&\\A")}},
        {U, "ab", "ab", "#0@", {Text("#0@")}},
        {C, "ab", "ab", "\\0", {Text("\\0")}},
        {C, "ab", "ab", "x#", {Text("x#")}},
        {C, "ab", "ab", "#x", {Text("#x")}},
        {C, "ab", "ab", "x@", {Text("x@")}},
        {U, "ab", "ab", "x\\", {Text("x\\")}},
        // Groups that took no part, or do not exist, insert nothing.
        {U, "(a)|(b)", "b", "[\\0][\\1][\\9]", {Text("[][b][]")}},
        // After a plain search the replacement is inserted as it stands.
        {C, "ab", "ab", "&$#0", {Text("&$#0")}, false},
        {C, "ab", "ab", "", {}},
    };
    for (const ReplaceCase& c : cases) {
        PatternOptions options = Options(c.dialect);
        // Set on the options before the search, since the match carries it on to the expansion.
        options.regExp = c.regExp;
        const LastMatch last = SearchAll(c.pattern, options, {c.line});
        // Ends the test at the first row whose search fails, as the expansion would have no match
        // to work on.
        ASSERT_TRUE(last.valid) << c.pattern;
        EXPECT_EQ(ExpandReplacement(c.replacement, last), c.steps) << c.replacement;
    }
}

TEST(ExpandReplacement, MultiLineFoundTextAndGroups)
{
    const LastMatch last = SearchAll("(bc)$(de)", Options(U), {"abc", "def"});
    ASSERT_TRUE(last.valid);
    EXPECT_EQ(ExpandReplacement("\\1+\\0|&", last), (std::vector{Text("de+bc|bc\r\nde")}));
}

TEST(ExpandReplacement, LengthLimits)
{
    const LastMatch last = SearchAll("x*", Options(U), {std::string(1500, 'x')});
    ASSERT_TRUE(last.valid);
    // The found text is left out when it would make the text reach 2048 characters.
    EXPECT_EQ(ExpandReplacement("&&", last), (std::vector{Text(std::string(1500, 'x'))}));
    // 547 + 1500 is 2047 characters, which still fits; one more y makes 2048, so the found text is
    // dropped while the text before it stays.
    const std::string r547(547, 'y');
    EXPECT_EQ(ExpandReplacement(r547 + "&", last), (std::vector{Text(r547 + last.text)}));
    EXPECT_EQ(ExpandReplacement(r547 + "y&", last), (std::vector{Text(r547 + "y")}));
    // Text after a special character is cut at 254 characters.
    const std::vector<ReplaceStep> steps = ExpandReplacement("$" + std::string(300, 'z'), last);
    // The line break is step 0 and the shortened text step 1.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1], Text(std::string(kMaxTextAfterSpecial, 'z')));
}

TEST(MakeLiteral, QuotesEveryMetacharacter)
{
    EXPECT_EQ(MakeLiteral("a*b", kMakeLiteralEscape), "a@*b");
    EXPECT_EQ(MakeLiteral("a*b", kMakeLiteralXEscape), "a\\*b");
    EXPECT_EQ(MakeLiteral("plain text", kMakeLiteralEscape), "plain text");
    // Built from the constant itself, so a character added there is expected here too.
    std::string all;
    for (char c : kLiteralQuoted) {
        all += '\\';
        all += c;
    }
    EXPECT_EQ(MakeLiteral(kLiteralQuoted, '\\'), all);
}

// Quoted text found again by a pattern of the matching dialect finds exactly itself.
TEST(MakeLiteral, QuotedTextMatchesItselfInBothDialects)
{
    // Holds special characters of both dialects, so each quoting must also leave the other
    // dialect's characters matching themselves.
    const std::string text = "x*+%$?[]~{}|#@^&()\\.y";
    const LastMatch c =
        SearchAll(MakeLiteral(text, kMakeLiteralEscape), Options(C), {"<" + text + ">"});
    ASSERT_TRUE(c.valid);
    EXPECT_EQ(c.text, text);
    const LastMatch u =
        SearchAll(MakeLiteral(text, kMakeLiteralXEscape), Options(U), {"<" + text + ">"});
    ASSERT_TRUE(u.valid);
    EXPECT_EQ(u.text, text);
}

} // namespace
} // namespace kov::text::regex
