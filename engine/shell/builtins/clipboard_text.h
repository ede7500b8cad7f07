// Conversions between the current window's text and clipboard text: the marked block as text
// with CR LF line ends, and text inserted at the cursor as one undoable, marked change.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kov::platform {
class Clipboard;
}

namespace kov::shell {

// The most clipboard text a copy takes, terminating NUL and reserve included (32 MB).
inline constexpr std::size_t kCopyCapacity = std::size_t(32) << 20;

// The current buffer's marked block as text in out (no NUL): line blocks whole lines, column
// blocks the marked columns of each line, stream blocks from the first to the last position,
// each line ended by CR LF (the last one of a stream block only when the block reaches past its
// end). Marking stops first. 0 done; 2 when the text did not fit in capacity (out holds the
// pieces that fit).
int BlockToText(std::size_t capacity, std::string& out);

// Inserts text at the cursor of the current window as one undo group: CR, LF or CR LF end a
// line, lines longer than 2048 characters are broken into pieces of 2048, and the inserted text
// becomes the marked stream block with the cursor after it. False when nothing was inserted: a
// read-only buffer (ERROR_LEVEL 1012, the buffer, cursor and block untouched), or a piece that
// could not be inserted, after which the paste is taken back whole unless an outer undo group
// is open (then the pieces before it stay, for the outer group's undo).
bool TextToBuffer(std::string_view text);

// WIN3_CLIPBOARD: 1 the clipboard holds text, 2 OEM text only, 0 none or it cannot be opened.
int ClipboardTextState(platform::Clipboard& clipboard);
// WIN3_COPY: the marked block onto the clipboard. 0 copied; 2 the block does not fit (the
// clipboard is left as it was); 5 the clipboard cannot be opened; 6 it did not take the text.
int CopyBlockToClipboard(platform::Clipboard& clipboard);
// WIN3_PASTE: the clipboard's text inserted by TextToBuffer. 0 pasted; 100 the clipboard cannot
// be opened; 101 it holds no text; 102 the text could not be inserted.
int PasteFromClipboard(platform::Clipboard& clipboard);

} // namespace kov::shell
