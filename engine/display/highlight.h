// Syntax highlighting: language definitions kept in virtual memory with two working copies,
// the end-of-line comment state of each line, and colouring a line's cells.
#pragma once

#include "engine/text/buffer_record.h"
#include "engine/text/text_types.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kov::display {

// Bytes of a definition as stored in its virtual-memory block.
inline constexpr std::size_t kDefinitionBytes = 1266;
inline constexpr std::size_t kDefinitionNameMaximum = 20;

// Colour-word bits: the slot in bits 0-4, the style in bits 5-7, 256 apply the slot, 512 apply
// the style.
inline constexpr std::uint16_t kApplySlot = 256;
inline constexpr std::uint16_t kApplyStyle = 512;

// Column rule of a line comment.
inline constexpr std::int16_t kFirstNonBlank = -1;
inline constexpr std::int16_t kAnyColumn = 0;

// One language description.
struct HighlightDefinition
{
    struct LineComment
    {
        std::string text; // at most 3 characters
        std::uint16_t colour = 0;
        std::int16_t rule = kAnyColumn;
    };
    struct BlockComment
    {
        std::string open;  // at most 2 characters
        std::string close; // at most 2 characters
        std::uint16_t colour = 0;
    };

    bool caseSensitive = false;
    std::string prefix;                  // 30
    std::string triggers;                // 50
    std::array<std::string, 4> keywords; // 255 each, " WORD WORD "
    std::string wordCharacters;          // 40
    std::uint16_t keywordColour = 0;
    std::string symbols; // 40
    std::uint16_t symbolColour = 0;
    std::string delimiters; // 10
    std::string escapes;    // 4
    std::uint16_t stringColour = 0;
    std::array<LineComment, 2> lineComments;
    std::array<BlockComment, 2> blockComments;
    std::string numberCharacters; // 20
    std::uint16_t numberColour = 0;
};

// Writes a definition into its 1266-byte block form, strings cut at their maximum.
void EncodeDefinition(const HighlightDefinition& d,
                      std::array<std::uint8_t, kDefinitionBytes>& out);
// Reads a definition back from its block form (lengths beyond a field's maximum are cut).
HighlightDefinition DecodeDefinition(const std::array<std::uint8_t, kDefinitionBytes>& in);

// The arguments of SET_KEYWORDS after the name: colour words carry only their style and apply
// bits; each element's slot is put in by DefineHighlighting.
void DefineHighlighting(std::string_view name, HighlightDefinition definition);
// Forgets every definition and both working copies (engine exit, tests).
void ClearDefinitions();
// The active definition, or null.
const HighlightDefinition* ActiveDefinition();
// How often a definition was read back from virtual memory into a working copy.
int DefinitionReads();

// Finds the buffer's definition by its KEYWORDS_STR name and makes it active; null when the
// buffer has no name, highlighting is off, or no definition has that name.
const HighlightDefinition* ActivateForBuffer(text::BufferRecord& buffer);

// Scans text (in-editing form) starting in carried comment state `carried` (line flag bits
// 0x10 / 0x20) and returns the state at its end. With attributes (one byte per character of
// text) the cells are coloured on the way.
std::uint8_t ScanLine(const HighlightDefinition& d, std::string_view text, std::uint8_t carried,
                      std::uint8_t* attributes);

// Recomputes the stored end state of line n of the window's buffer when n lies beyond the
// highlighting-valid-through line, and raises that line to n. `carried` is the end state of
// line n - 1.
void ComputeEndState(std::string_view text, int window, text::LineNumber n, std::uint8_t carried);
// Brings the stored end states of lines up to `through` up to date, walking from the first
// line not known to be right.
void EnsureEndStates(int window, text::LineNumber through);
// Colours line n's cells (attributes[i] for column i + 1) and refreshes its stored end state;
// a changed end state makes the whole window repaint. Nothing without an active definition.
void ColourLine(std::string_view text, std::uint8_t* attributes, int window, text::LineNumber n);

} // namespace kov::display
