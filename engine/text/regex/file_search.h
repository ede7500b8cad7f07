// SEARCH_FILE: the number of the first line of a disk file that a pattern matches.
#pragma once

#include "engine/text/regex/dialect.h"

#include <cstdint>
#include <string_view>

namespace kov::text::regex {

// ERROR_LEVEL when the file buffer cannot be had.
inline constexpr std::uint16_t kErrorNoMemory = 1002;
// Size of the file buffer (header included).
inline constexpr std::uint16_t kFileSearchBuffer = 32000;

struct FileSearchResult
{
    // The first matching line (1-based), 0 when none matched or on failure.
    std::int32_t line = 0;
    // ERROR_LEVEL to set: kErrorBadPattern, kErrorNoMemory, a DOS error number, or 0.
    std::uint16_t errorLevel = 0;
};

// Reads fileName line by line (lines of up to 2048 characters, ending as the file's first line
// end shows, DOS or Unix; the file unit's current terminator when it has none) and returns the
// first line that pattern matches. A match does not go on into the next line: a line end followed
// by more pattern code matches only at the end of the line.
FileSearchResult SearchFile(std::string_view fileName, std::string_view pattern,
                            const PatternOptions& options);

} // namespace kov::text::regex
