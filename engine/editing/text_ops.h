// Character-level editing at the cursor of the current window: inserting and typing text,
// splitting and joining lines, deleting characters and lines.
#pragma once

#include <string>
#include <string_view>

namespace kov::text {

// TEXT: inserts (or, with INSERT_MODE off, overwrites with) text at the cursor, which then
// stands after it. False with ERROR_LEVEL 1003 when the line would pass 2048 characters, and
// false for a read-only buffer; the line is unchanged then.
bool InsertText(std::string_view text, bool recordUndo);
// The default action of a printable key in a shown editing window: a block is replaced when
// typing overwrites blocks, the character is inserted with undo taken a word at a time, and the
// paragraph is wrapped when word wrap asks for it.
void TypeCharacter(char c);
// CR: in insert mode the rest of the line goes to a new line at the indent level; in overwrite
// mode the cursor goes to column 1 of the next line.
void SplitLine();
// DEL_CHAR: deletes count characters at the cursor, or joins the next line at the line's end.
bool DeleteChars(int count);
// BACK_SPACE.
void BackSpace();
// DEL_LINE.
void DeleteCursorLine();

// The characters that fill an empty line of window's buffer up to column col: the format
// line's indentation when the buffer has one, else spaces.
std::string EmptyLineFiller(int window, int col);
// The in-editing length of the line prefix once its tabs are expanded to their stops.
int ExpandedLength(int window, std::string_view prefix);

} // namespace kov::text
