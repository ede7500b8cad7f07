// Conversions between the current window's text and clipboard text: the marked block as text
// with CR LF line ends, and text inserted at the cursor as one undoable, marked change.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kov::shell {

// The most clipboard text a copy takes, terminating NUL and reserve included.
inline constexpr std::size_t kCopyCapacity = 65535;

// The current buffer's marked block as text in out (no NUL): line blocks whole lines, column
// blocks the marked columns of each line, stream blocks from the first to the last position,
// each line ended by CR LF (the last one of a stream block only when the block reaches past its
// end). Marking stops first. 0 done; 2 when the text did not fit in capacity (out holds the
// pieces that fit).
int BlockToText(std::size_t capacity, std::string& out);

// Inserts text at the cursor of the current window as one undo group: CR, LF or CR LF end a
// line, lines longer than 2048 characters are broken into pieces of 2048, and the inserted text
// becomes the marked stream block with the cursor after it. False when a piece could not be
// inserted (read-only buffer).
bool TextToBuffer(std::string_view text);

} // namespace kov::shell
