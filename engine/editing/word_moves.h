// Cursor moves by words and by tab stops, and the indent level set from them.
#pragma once

namespace kov::text {

// WORD_LEFT: to the first character of the word before the cursor (across a line start).
void WordLeft();
// WORD_RIGHT: to the first character of the next word, or just past the end of the line; from
// past the end, to the first word of the next line.
void WordRight();
// FIRST_WORD: to the line's first character that is not blank (past the end for a blank line).
void FirstWord();
// TAB_RIGHT: in insert mode a tab is typed; in overwrite mode the cursor goes to the next tab
// stop of the format line (one column without a format line).
void TabRight();
// TAB_LEFT: to the previous tab stop of the format line (one column without one).
void TabLeft();
// INDENT and UNDENT: TAB_RIGHT or TAB_LEFT, then the indent level becomes the cursor column.
void Indent();
void Undent();

} // namespace kov::text
