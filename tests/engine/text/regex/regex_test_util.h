// Helpers shared by the search tests: compile-or-fail and one-line searches.
#pragma once

#include "engine/text/regex/pattern.h"
#include "engine/text/regex/searcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kov::text::regex::testing {

inline PatternOptions Options(Dialect d, bool ignoreCase = false, bool regExp = true)
{
    PatternOptions o;
    o.dialect = d;
    o.ignoreCase = ignoreCase;
    o.regExp = regExp;
    return o;
}

inline PatternCode MustCompile(const std::string& pattern, const PatternOptions& options)
{
    PatternCode code;
    EXPECT_EQ(CompilePattern(pattern, options, code), PatternError::None) << pattern;
    return code;
}

// Searches lines forward from line 1, column 1; valid is false when nothing was found.
inline LastMatch SearchAll(const std::string& pattern, const PatternOptions& options,
                           std::vector<std::string> lines, std::string terminator = "\r\n",
                           bool records = false)
{
    TextLines source(std::move(lines), std::move(terminator), records);
    LastMatch last;
    const SearchOutcome outcome =
        SearchText(pattern, options, source, SearchRequest{}, nullptr, last);
    EXPECT_EQ(outcome.errorLevel, 0) << pattern;
    EXPECT_EQ(outcome.found, last.valid) << pattern;
    return last;
}

} // namespace kov::text::regex::testing
