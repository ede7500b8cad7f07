// The two pattern dialects: which characters are operators, the escape and negation characters,
// escape sequences, case folding and the option flags of FIND_TEXT and SEARCH_FILE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/short_string.h"

namespace kov::text::regex {

// Dialect numbers as the dialect setting holds them.
enum class Dialect : std::uint8_t
{
    C = 0,
    U = 1,
};

// What a pattern character stands for in a dialect. The operator names follow the byte each one
// becomes in the pattern code.
enum class PatternOp : std::uint8_t
{
    Literal,
    StarFewest, // zero or more, fewest first
    PlusFewest, // one or more, fewest first
    StarMost,   // zero or more, most first
    PlusMost,   // one or more, most first
    LineStart,
    LineEnd,
    AnyChar,
    ClassOpen,
    ClassClose,
    GroupOpen,
    GroupClose,
    Alternative,
    Escape,
};

// The options a pattern is compiled under; the engine takes them from its search settings.
struct PatternOptions
{
    // Off: every pattern character is literal (plain text search).
    bool regExp = true;
    Dialect dialect = Dialect::C;
    // On: the pattern and the searched text are compared with a..z upper-cased.
    bool ignoreCase = true;
};

// Flag bits of FIND_TEXT and SEARCH_FILE.
inline constexpr int kFlagRegExp = 1;        // _REGEXP: dialect U
inline constexpr int kFlagOldExp = 2;        // _OLDEXP: dialect C
inline constexpr int kFlagCaseSensitive = 4; // _CASESENSITIVE
inline constexpr int kFlagBackward = 8;      // _BACKWARD

// The pattern options that the flags of FIND_TEXT or SEARCH_FILE select: neither dialect bit
// means plain text, and without _CASESENSITIVE case is ignored for the call.
PatternOptions OptionsFromFlags(int flags);

// The operator that character c stands for in dialect d (Literal when it is no metacharacter).
PatternOp ClassifyChar(Dialect d, char c);

// The metacharacters of a dialect, in the order of the dialect's definition.
std::string_view Metacharacters(Dialect d);

// The escape character of a dialect: '@' in C, '\' in U.
char EscapeChar(Dialect d);

// The class negation character, written right after the opening bracket: '~' in C, '^' in U.
char NegationChar(Dialect d);

// Upper-cases a..z only, as every case-insensitive comparison of the search does.
inline char FoldCase(char c)
{
    return AsciiUpper(c);
}

// Decodes the escape sequence whose first character (the one after the escape character) is at
// text[pos]; returns the character it stands for and sets pos past the sequence. Letters are
// accepted in either case: A 7, B 8, F 12, N 10, R 13, T 9, V 11, X and up to two hexadecimal
// digits; any other character stands for itself. pos must be inside text. With ignoreCase the
// character given by X is upper-cased.
char DecodeEscape(std::string_view text, std::size_t& pos, bool ignoreCase);

} // namespace kov::text::regex
