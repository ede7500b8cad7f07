// Dialect tables and escape sequences of search patterns and replacement strings.
#include "engine/text/regex/dialect.h"

namespace kov::text::regex {

namespace {

// One metacharacter of a dialect and the operator it stands for.
struct MetaEntry
{
    char c;
    PatternOp op;
};

// Dialect C, in the order of its definition: "*+%$?[]{}|@".
constexpr MetaEntry kDialectC[] = {
    {'*', PatternOp::StarFewest},  {'+', PatternOp::PlusFewest}, {'%', PatternOp::LineStart},
    {'$', PatternOp::LineEnd},     {'?', PatternOp::AnyChar},    {'[', PatternOp::ClassOpen},
    {']', PatternOp::ClassClose},  {'{', PatternOp::GroupOpen},  {'}', PatternOp::GroupClose},
    {'|', PatternOp::Alternative}, {'@', PatternOp::Escape},
};

// Dialect U, in the order of its definition: "@#^$.[]()|\*+".
constexpr MetaEntry kDialectU[] = {
    {'@', PatternOp::StarFewest},  {'#', PatternOp::PlusFewest}, {'^', PatternOp::LineStart},
    {'$', PatternOp::LineEnd},     {'.', PatternOp::AnyChar},    {'[', PatternOp::ClassOpen},
    {']', PatternOp::ClassClose},  {'(', PatternOp::GroupOpen},  {')', PatternOp::GroupClose},
    {'|', PatternOp::Alternative}, {'\\', PatternOp::Escape},    {'*', PatternOp::StarMost},
    {'+', PatternOp::PlusMost},
};

// Holds the same characters as kDialectC, so a change to one must be made in the other; the
// assertions below compare only the lengths and would miss a wrong character.
constexpr std::string_view kMetaC = "*+%$?[]{}|@";
constexpr std::string_view kMetaU = "@#^$.[]()|\\*+";

static_assert(kMetaC.size() == std::size(kDialectC));
static_assert(kMetaU.size() == std::size(kDialectU));

// Gives 0 to 15 for a hex digit of either case and -1 for other characters, which ends the digit
// loop in DecodeEscape.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

PatternOptions OptionsFromFlags(int flags)
{
    PatternOptions options;
    options.regExp = (flags & (kFlagRegExp | kFlagOldExp)) != 0;
    // kFlagRegExp wins when both flags are set. With neither, the dialect is still C but regExp is
    // false.
    options.dialect = (flags & kFlagRegExp) != 0 ? Dialect::U : Dialect::C;
    options.ignoreCase = (flags & kFlagCaseSensitive) == 0;
    return options;
}

// The same character can differ by dialect: '*' is StarFewest in C but StarMost in U. Characters
// outside the dialect's table are literals.
PatternOp ClassifyChar(Dialect d, char c)
{
    if (d == Dialect::C) {
        for (const MetaEntry& e : kDialectC) {
            if (e.c == c) {
                return e.op;
            }
        }
    } else {
        for (const MetaEntry& e : kDialectU) {
            if (e.c == c) {
                return e.op;
            }
        }
    }
    return PatternOp::Literal;
}

std::string_view Metacharacters(Dialect d)
{
    return d == Dialect::C ? kMetaC : kMetaU;
}

// Must agree with the Escape entry of the dialect's table.
char EscapeChar(Dialect d)
{
    return d == Dialect::C ? '@' : '\\';
}

// In dialect U this is also the LineStart character, so ClassifyChar alone cannot tell the two
// uses apart; '~' is a plain Literal to it.
char NegationChar(Dialect d)
{
    return d == Dialect::C ? '~' : '^';
}

// Needs pos below text.size(), as the first character is read unchecked; pos ends just past the
// last character used.
char DecodeEscape(std::string_view text, std::size_t& pos, bool ignoreCase)
{
    const char c = text[pos++];
    switch (FoldCase(c)) {
    case 'A':
        return 7;
    case 'B':
        return 8;
    case 'F':
        return 12;
    case 'N':
        return 10;
    case 'R':
        return 13;
    case 'T':
        return 9;
    case 'V':
        return 11;
    case 'X': {
        int value = 0;
        // Takes at most two digits: "x41g" gives 4 * 16 + 1 = 65 and leaves pos on 'g'. With no
        // digit the value stays 0.
        for (int digits = 0; digits < 2 && pos < text.size(); ++digits) {
            const int h = HexValue(text[pos]);
            if (h < 0) {
                break;
            }
            value = value * 16 + h;
            ++pos;
        }
        const char x = static_cast<char>(value);
        return ignoreCase ? FoldCase(x) : x;
    }
    default:
        // Other characters stand for themselves, with their case kept even under ignoreCase.
        return c;
    }
}

} // namespace kov::text::regex
