// The last-match state: what the last successful search found, for REPLACE, FOUND_STR and the
// display's highlight.
#pragma once

#include "engine/text/regex/dialect.h"
#include "engine/text/regex/matcher.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace kov::text::regex {

// The longest found text kept (the capacity of a working line string).
inline constexpr std::size_t kMaxFoundText = 2048;

struct LastMatch
{
    // Set once a search has found something.
    bool valid = false;
    // The found range in in-editing columns; end is the position just after the match.
    TextPos start;
    TextPos end;
    // The matched characters (FOUND_STR); a match spanning lines holds the terminator between
    // them.
    std::string text;
    // Where each group matched, and its offset and length within text (zero length when the
    // group took no part).
    std::array<GroupSpan, kMaxGroups> groups{};
    std::array<std::pair<int, int>, kMaxGroups> groupText{};
    // How the last search was made, for REPLACE.
    bool regExp = false;
    Dialect dialect = Dialect::C;
    // SEARCH_HIGHLIGHT: the buffer id whose found range the display shows; 0 or less: none.
    std::int32_t highlightOwner = 0;

    // The text of group g (1..20); empty for a group that took no part or does not exist.
    std::string_view GroupText(int g) const
    {
        if (g < 1 || g > kMaxGroups) {
            return {};
        }
        const auto [offset, length] = groupText[static_cast<std::size_t>(g - 1)];
        return std::string_view(text).substr(static_cast<std::size_t>(offset),
                                             static_cast<std::size_t>(length));
    }
};

} // namespace kov::text::regex
