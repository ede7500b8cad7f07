// What one screen row shows: the visible characters of a line and the cell attribute of each,
// from the base slots, syntax colours, line attribute, block and found text.
#pragma once

#include "engine/display/metrics.h"
#include "engine/text/text_types.h"

#include <array>
#include <cstdint>

namespace kov::display {

// The text shown for the row after the last line of a fully loaded file.
inline constexpr char kEofText[] = ">> EOF <<";

// One row as the painter draws it.
struct RowImage
{
    std::array<char, kMaxColumn> text{};          // the visible characters
    std::array<std::uint8_t, kMaxColumn> cells{}; // their attributes
    int count = 0;                                // visible characters
    std::uint8_t base = 0;                        // attribute of the row outside the text
    std::uint8_t gutter = 0;                      // attribute of the marker gutter
    bool cursorLine = false;
    bool eof = false;
};

// Builds the image of line n for the window's current view (first visible column left offset
// + 1, at most visible columns, never past column 2048).
void BuildRow(int window, text::LineNumber n, RowImage& row);

} // namespace kov::display
