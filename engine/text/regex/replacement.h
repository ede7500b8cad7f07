// Expansion of a replacement string against the last match: found text, group texts, line
// breaks, deletions and the cursor mark that REPLACE then applies to the buffer.
#pragma once

#include "engine/text/regex/last_match.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kov::text::regex {

// Text after a line break, deletion or cursor mark is cut at this many characters.
inline constexpr std::size_t kMaxTextAfterSpecial = 254;

enum class ReplaceAction : std::uint8_t
{
    InsertText, // insert text at the cursor
    NewLine,    // start a new line at the cursor (as the CR command)
    DeleteNext, // delete the character after the cursor, joining lines at a line end
    CursorHere, // leave the cursor here once the replacement is done
};

struct ReplaceStep
{
    ReplaceAction action = ReplaceAction::InsertText;
    std::string text;

    friend bool operator==(const ReplaceStep&, const ReplaceStep&) = default;
};

// The steps that insert replacement r for last. After a plain search r is inserted as it
// stands; after a regular-expression search the special characters of last's dialect act:
//   C: & #digit $ % ^ @x      U: & \digit $ % ^ \x
// & inserts the found text (skipped when the text would reach 2048 characters), a group digit
// 0..9 the text of group digit + 1, and an escape its character; a '#' or escape character at
// the very end is literal.
std::vector<ReplaceStep> ExpandReplacement(std::string_view r, const LastMatch& last);

} // namespace kov::text::regex
