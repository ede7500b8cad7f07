// Paragraph reformatting: joining short lines and wrapping long ones at the right margin, as
// WORD_WRAP_LINE and automatic wrap while typing ask.
#pragma once

#include "engine/text/text_types.h"

namespace kov::text {

// The macro run after a reformat that asks to move on to the next paragraph.
inline constexpr const char* kNextParagraphMacro = "TEXT^NEXT_PARAGRAPH";

struct ReformatOptions
{
    // Join the paragraph's lines (otherwise only lines past the margin are wrapped).
    bool joinAll = false;
    // Run "TEXT^NEXT_PARAGRAPH" afterwards.
    bool nextParagraph = false;
};

// Reformats the paragraph of the current window from line start: lines past the right margin
// are broken at their last space before it; with joinAll, lines within it take up the words of
// the next line. The cursor follows its text; the whole change is one undo group. False when a
// reformat is already running.
bool Reformat(LineNumber start, const ReformatOptions& options);
// WORD_WRAP_LINE: joins and wraps the paragraph from the cursor line.
void WordWrapLine(bool nextParagraph);
// Runs a wrap check that typing left pending in the current window.
void RunPendingWrap();

} // namespace kov::text
