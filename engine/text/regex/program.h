// Translates pattern code into the instruction list that the backtracking matcher runs.
#pragma once

#include "engine/text/regex/pattern.h"

#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

namespace kov::text::regex {

enum class InstOp : std::uint8_t
{
    Char,      // the character ch
    Any,       // any character
    Class,     // a member of classes[arg] (the set already holds the negation)
    LineStart, // column 1
    LineEnd,   // end of the line; with goesOn, the match continues at column 1 of the next line
    Split,     // try x, and y when x fails
    Jump,      // continue at x
    Save,      // record the position in capture slot arg (group g: 2g - 2 start, 2g - 1 end)
    Match,     // the whole pattern matched
};

struct Inst
{
    InstOp op = InstOp::Match;
    char ch = 0;
    bool goesOn = false;
    int arg = 0;
    int x = 0;
    int y = 0;
};

// The instructions of one pattern and what the searcher may know before running them.
struct Program
{
    std::vector<Inst> insts;
    std::vector<std::bitset<256>> classes;
    // The characters a match can start with, or none when a match may start without consuming
    // one (an empty match, a line start or end first).
    std::optional<std::bitset<256>> firstChars;
    bool ignoreCase = false;
    int groupCount = 0;
};

// Builds the program for pattern code produced by CompilePattern.
Program BuildProgram(const PatternCode& pattern);

} // namespace kov::text::regex
