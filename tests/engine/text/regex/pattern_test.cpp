// The pattern compiler: rejected patterns, the pattern code of each construct, plain text.
#include "tests/engine/text/regex/regex_test_util.h"

namespace kov::text::regex {
namespace {

using testing::MustCompile;
using testing::Options;

// Checks what CompilePattern, OptionsFromFlags and the metacharacter tables give for both
// dialects, without running a search. The tests are tables: each row goes through the compiler,
// and the error, the emitted bytes or the plain-text result is compared with the row. The
// rejecting and accepting tables share one row type and sit on either side of the same limits, so
// changing a limit means changing both.
constexpr Dialect C = Dialect::C;
constexpr Dialect U = Dialect::U;

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

// Also used for the accepted patterns, where the error field is not read. With regExp false the
// pattern is taken as plain text.
struct RejectCase
{
    Dialect dialect;
    std::string pattern;
    PatternError error;
    bool regExp = true;
};

TEST(CompilePattern, RejectsBadPatterns)
{
    // Several rows are one step over a limit. "a?" takes 3 bytes, so 301 of them make 903. The
    // class \x01-\xc8 takes 2 + 200 bytes and each [a-z] 2 + 26, so 25 of those bring the total to
    // 902. A class stores its member count in one byte, which 256 members would overflow.
    const RejectCase cases[] = {
        {C, "a**", PatternError::MisplacedClosure},
        {U, "a*+", PatternError::MisplacedClosure},
        {U, "a@#", PatternError::MisplacedClosure},
        {C, "%*", PatternError::MisplacedClosure},
        {C, "a$+", PatternError::MisplacedClosure},
        {U, "a^*", PatternError::MisplacedClosure},
        {C, "[abc", PatternError::MissingBracket},
        {U, "[^", PatternError::MissingBracket},
        {C, "[a@]", PatternError::MissingBracket},
        {C, Repeat("{a}", 21), PatternError::TooManyGroups},
        {U, Repeat("(", 11) + "a" + Repeat(")", 11), PatternError::TooManyGroups},
        {C, "a}", PatternError::UnbalancedGroup},
        {U, "(a", PatternError::UnbalancedGroup},
        {U, "((a)", PatternError::UnbalancedGroup},
        {C, "|a", PatternError::MissingAlternative},
        {C, "a|", PatternError::MissingAlternative},
        {U, "(a|)b", PatternError::MissingAlternative},
        {U, "a||b", PatternError::MissingAlternative},
        {U, "(|a)", PatternError::MissingAlternative},
        {U, "[\\x00-\\xff]", PatternError::ClassTooLarge},
        // The pattern code is limited to 900 bytes: 2 per literal character.
        {C, std::string(451, 'a'), PatternError::TooLong, false},
        {C, std::string(451, 'a'), PatternError::TooLong},
        {C, Repeat("a?", 301), PatternError::TooLong},
        {U, "[\\x01-\\xc8]" + Repeat("[a-z]", 25), PatternError::TooLong},
    };
    for (const RejectCase& c : cases) {
        PatternCode code;
        // Filled beforehand to show that a failed compile clears the old code instead of leaving
        // it.
        code.bytes = "stale";
        PatternOptions options = Options(c.dialect);
        options.regExp = c.regExp;
        EXPECT_EQ(CompilePattern(c.pattern, options, code), c.error) << c.pattern;
        EXPECT_TRUE(code.bytes.empty()) << c.pattern;
    }
}

TEST(CompilePattern, AcceptsPatternsAtTheLimits)
{
    // The counterparts just inside the limits: 300 times "a?" is exactly 900 bytes, and 24 classes
    // of [a-z] after the large one make 874. The row with five closed groups before ten nested
    // ones has 15 groups in all, so in this dialect the limit of 10 is on nesting, not on the
    // total.
    const RejectCase cases[] = {
        {C, Repeat("{a}", 20), PatternError::None},
        {U, Repeat("(", 10) + "a" + Repeat(")", 10), PatternError::None},
        {U, Repeat("(a)", 5) + Repeat("(", 10) + "a" + Repeat(")", 10), PatternError::None},
        {C, std::string(450, 'a'), PatternError::None, false},
        {C, Repeat("a?", 300), PatternError::None},
        {U, "[\\x01-\\xc8]" + Repeat("[a-z]", 24), PatternError::None},
        {U, "[\\x01-\\xff]", PatternError::None},
        {C, "", PatternError::None},
    };
    for (const RejectCase& c : cases) {
        PatternCode code;
        PatternOptions options = Options(c.dialect);
        options.regExp = c.regExp;
        EXPECT_EQ(CompilePattern(c.pattern, options, code), PatternError::None) << c.pattern;
        EXPECT_LE(code.bytes.size(), kMaxPatternCode);
    }
}

struct CodeCase
{
    Dialect dialect;
    const char* pattern;
    std::string bytes;
};

// Builds strings with zero bytes inside, which would end a plain character literal early when
// converted to std::string.
std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values) {
        out += static_cast<char>(v);
    }
    return out;
}

// The pattern code layout of each construct.
TEST(CompilePattern, EmitsPatternCode)
{
    // A closure byte comes before its item. A group is '{', its number and a two-byte body length,
    // low byte first. An alternation is '|' and three such lengths: both sides together, left,
    // right. In "a|b|c" the right side is itself an alternation of 7 + 4 = 11 bytes, which with 2
    // for the left gives 13. A reversed range such as [z-a] is kept as its three characters, and
    // repeated members are stored once.
    const CodeCase cases[] = {
        {C, "a*b", "*cacb"},
        {U, "a*b", "@cacb"},
        {U, "a@b+", "*ca#cb"},
        {C, "%a?$", "%ca?$"},
        {C, "{ab}", Bytes({'{', 1, 4, 0}) + "cacb"},
        {U, "(a)(b)*", Bytes({'{', 1, 2, 0}) + "ca" + "@" + Bytes({'{', 2, 2, 0}) + "cb"},
        {U, "x|yz", Bytes({'|', 4, 0, 2, 0, 2, 0}) + "cxcycz"},
        {U, "a|b|c",
         Bytes({'|', 13, 0, 2, 0, 11, 0}) + "ca" + Bytes({'|', 4, 0, 2, 0, 2, 0}) + "cbcc"},
        {U, "(a|b)c", Bytes({'{', 1, 11, 0, '|', 4, 0, 2, 0, 2, 0}) + "cacbcc"},
        {U, "a*|b", Bytes({'|', 5, 0, 3, 0, 2, 0}) + "@cacb"},
        {C, "[a-c]", Bytes({'[', 3}) + "abc"},
        {C, "[~ab]", Bytes({'!', 2}) + "ab"},
        {C, "[z-a]", Bytes({'[', 3}) + "z-a"},
        {C, "[aa]", Bytes({'[', 1}) + "a"},
        {C, "a]", "ca"},
    };
    for (const CodeCase& c : cases) {
        EXPECT_EQ(MustCompile(c.pattern, Options(c.dialect)).bytes, c.bytes) << c.pattern;
    }
}

TEST(CompilePattern, MarksPlainText)
{
    // Escaped metacharacters still leave a pattern plain, and plainText holds them unescaped. When
    // case is ignored the text is stored in upper case. A stray ']' makes the pattern not plain,
    // even though it adds nothing to the code, and plainText is then empty.
    struct PlainCase
    {
        Dialect dialect;
        const char* pattern;
        bool regExp;
        bool ignoreCase;
        bool plain;
        const char* text;
    } cases[] = {
        {C, "abc", true, false, true, "abc"},        {C, "a@*b", true, false, true, "a*b"},
        {U, "a\\.b\\t", true, false, true, "a.b\t"}, {U, "a.b", true, false, false, ""},
        {C, "a.b", true, false, true, "a.b"},        {C, "a*b", false, false, true, "a*b"},
        {C, "abc", true, true, true, "ABC"},         {C, "a]b", true, false, false, ""},
    };
    for (const PlainCase& c : cases) {
        const PatternCode code = MustCompile(c.pattern, Options(c.dialect, c.ignoreCase, c.regExp));
        EXPECT_EQ(code.plain, c.plain) << c.pattern;
        EXPECT_EQ(code.plainText, c.text) << c.pattern;
    }
}

TEST(OptionsFromFlags, SelectDialectCaseAndPlainText)
{
    // With no flags the search is for plain text and ignores case; case counts only when its flag
    // is set.
    EXPECT_FALSE(OptionsFromFlags(0).regExp);
    EXPECT_TRUE(OptionsFromFlags(0).ignoreCase);
    EXPECT_EQ(OptionsFromFlags(kFlagRegExp).dialect, Dialect::U);
    EXPECT_TRUE(OptionsFromFlags(kFlagRegExp).regExp);
    EXPECT_EQ(OptionsFromFlags(kFlagOldExp).dialect, Dialect::C);
    EXPECT_TRUE(OptionsFromFlags(kFlagOldExp).regExp);
    EXPECT_FALSE(OptionsFromFlags(kFlagOldExp | kFlagCaseSensitive | kFlagBackward).ignoreCase);
}

TEST(Dialects, MetacharacterSets)
{
    EXPECT_EQ(Metacharacters(C), "*+%$?[]{}|@");
    EXPECT_EQ(Metacharacters(U), "@#^$.[]()|\\*+");
    for (Dialect d : {C, U}) {
        // Ties the list to the classifier: a character added to Metacharacters but not handled by
        // ClassifyChar fails here. The reverse is checked only for 'a'.
        for (char m : Metacharacters(d)) {
            EXPECT_NE(ClassifyChar(d, m), PatternOp::Literal) << m;
        }
        EXPECT_EQ(ClassifyChar(d, 'a'), PatternOp::Literal);
    }
}

} // namespace
} // namespace kov::text::regex
