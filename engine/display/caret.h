// The text caret: its shape from INS_CURSOR / OVR_CURSOR and its place at the cursor.
#pragma once

namespace kov::display {

// The caret's size in pixels for the window's cell size and the current mode.
struct CaretSize
{
    int width = 0;
    int height = 0;
};
CaretSize CaretSizeFor(int window);

// Creates the caret of the window's child in the shape of the current mode, and places it.
void CreateTextCaret(int window);
// Moves the caret to the cursor; only while the child has the focus.
void PlaceCaret(int window);

} // namespace kov::display
