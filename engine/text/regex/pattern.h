// Compiles a search pattern into pattern code: a compact byte string of items that the matcher
// interprets.
#pragma once

#include "engine/text/regex/dialect.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kov::text::regex {

// Pattern code never grows beyond this many bytes.
inline constexpr std::size_t kMaxPatternCode = 900;
// Groups in one pattern, and groups open at one time.
inline constexpr int kMaxGroups = 20;
inline constexpr int kMaxOpenGroups = 10;
// ERROR_LEVEL of a rejected pattern.
inline constexpr std::uint16_t kErrorBadPattern = 1010;

// Operator bytes of the pattern code. Items:
//   'c' x                      the literal character x
//   '?'  '%'  '$'              any character, line start, line end
//   '[' n m1..mn / '!' n ...   character class (member / not a member)
//   '*' '+' '@' '#' item       closure of the following item (fewest first: * +; most first: @ #)
//   '{' g len16 body           group g (1..20) whose body is len bytes
//   '|' total16 left16 right16 left right
// 16-bit values are stored low byte first.
namespace code {
inline constexpr char kChar = 'c';
inline constexpr char kAny = '?';
inline constexpr char kLineStart = '%';
inline constexpr char kLineEnd = '$';
inline constexpr char kClass = '[';
inline constexpr char kNotClass = '!';
inline constexpr char kStarFewest = '*';
inline constexpr char kPlusFewest = '+';
inline constexpr char kStarMost = '@';
inline constexpr char kPlusMost = '#';
inline constexpr char kGroup = '{';
inline constexpr char kAlternative = '|';
inline constexpr std::size_t kGroupHeader = 4;
inline constexpr std::size_t kAlternativeHeader = 7;
} // namespace code

// Why a pattern was rejected.
enum class PatternError : std::uint8_t
{
    None,
    TooLong,            // the pattern code would pass kMaxPatternCode bytes
    MisplacedClosure,   // a closure after a closure, a line start or a line end
    MissingBracket,     // a class without its closing bracket
    ClassTooLarge,      // a class holding all 256 characters
    TooManyGroups,      // more than 20 groups, or more than 10 open at once
    UnbalancedGroup,    // a group closed that was never opened, or left open
    MissingAlternative, // '|' without an item on one of its sides
};

// A compiled pattern.
struct PatternCode
{
    std::string bytes;
    // The pattern had no metacharacter (or regular expressions were off): plainText holds the
    // characters to look for and a substring search may replace the matcher.
    bool plain = false;
    std::string plainText;
    // The pattern was upper-cased, and searched text is compared upper-cased.
    bool ignoreCase = false;
    int groupCount = 0;
};

// Compiles pattern under options into out. On failure out is left empty and the reason is
// returned; callers set ERROR_LEVEL to kErrorBadPattern.
[[nodiscard]] PatternError CompilePattern(std::string_view pattern, const PatternOptions& options,
                                          PatternCode& out);

// Reads the 16-bit value stored at bytes[pos] and bytes[pos + 1].
inline std::size_t ReadCode16(std::string_view bytes, std::size_t pos)
{
    return static_cast<unsigned char>(bytes[pos]) |
           (static_cast<std::size_t>(static_cast<unsigned char>(bytes[pos + 1])) << 8);
}

// The size in bytes of the item that starts at pos, or 0 when no whole item starts there before
// limit. Alternative headers must already hold their sizes.
std::size_t ItemSize(std::string_view bytes, std::size_t pos, std::size_t limit);

} // namespace kov::text::regex
