// Block to clipboard text and clipboard text to buffer.
#include "engine/shell/builtins/clipboard_text.h"

#include <algorithm>

#include "common/text_string.h"
#include "engine/editing/blocks.h"
#include "engine/editing/text_ops.h"
#include "engine/platform/clipboard.h"
#include "engine/settings/engine_values.h"
#include "engine/text/buffer_record.h"
#include "engine/text/engine_state.h"
#include "engine/text/line_store.h"
#include "engine/text/undo.h"
#include "engine/text/window_table.h"

namespace kov::shell {
namespace {

// Turns the marked block into CR LF separated text and puts such text back into the current buffer
// at the cursor, with thin wrappers that do both through the system clipboard. Copying runs from
// the block's fields through Columns into one capacity-limited string. Pasting runs character by
// character into InsertText and SplitLine, then marks what it inserted as a stream block. Both
// directions work on the current window and hold REFRESH at 0 until they return.
constexpr std::size_t kReserve = 8;
constexpr std::uint16_t kErrorReadOnly = 1012;
constexpr std::size_t kPieceMargin = 3;

// Columns first..last (1-based, in-editing form) of line text, cut at its end, in stored form.
std::string Columns(const std::string& line, std::size_t first, std::size_t last)
{
    // Covers empty lines, a start past the line's end and a last column of 0; the caller still
    // decides whether a line end follows.
    if (first < 1 || first > line.size() || last < first) {
        return {};
    }
    TextBuffer<text::kMaxLineLength + 2> piece(
        std::string_view(line).substr(first - 1, last - first + 1));
    // Column counting restarts at 1 for each piece, wherever in the line it was cut.
    int column = 1;
    TsCollapseTabs(piece, column);
    return std::string(piece.View());
}

std::string WholeLine(const std::string& line)
{
    return Columns(line, 1, line.size());
}

} // namespace

// Returns 0 when everything fitted and 2 when the text was cut short. With no block it also
// returns 0, leaving out empty.
int BlockToText(std::size_t capacity, std::string& out)
{
    runtime::SettingScope refreshOff(runtime::SettingId::REFRESH, 0);
    out.clear();
    // The test keeps the unsigned subtraction from wrapping. With capacity 100, usable is 92.
    const std::size_t usable = capacity > kReserve ? capacity - kReserve : 0;
    text::BufferRecord* buffer = text::Windows().currentBuffer;
    if (!buffer || buffer->block.status == text::kNoBlock) {
        return 0;
    }
    text::EndBlock();
    const text::BlockFields block = buffer->block;
    const int window = text::Windows().currentNumber;
    const std::int32_t first = block.line1.value;
    const std::int32_t last = block.line2.value;
    const std::size_t c1 = block.column1;
    const std::size_t c2 = block.column2;
    auto line = [window](std::int32_t n) { return text::GetLineText(text::LineNumber(n), window); };

    // Each piece is appended only while it and its line end fit; the first that does not ends
    // the copy with result 2.
    bool full = false;
    auto append = [&](const std::string& piece, bool lineEnd) {
        if (full) {
            return;
        }
        // With usable 92 and 80 characters in out, 12 remain: a piece of 9 passes, one of 10 sets
        // full.
        if (piece.size() + kPieceMargin > usable - std::min(usable, out.size())) {
            full = true;
            return;
        }
        out += piece;
        if (lineEnd) {
            out += "\r\n";
        }
    };

    switch (block.status) {
    case text::kLineBlock:
        for (std::int32_t n = first; n <= last; ++n) {
            append(WholeLine(line(n)), true);
        }
        break;
    case text::kColumnBlock:
        for (std::int32_t n = first; n <= last; ++n) {
            append(Columns(line(n), c1, c2), true);
        }
        break;
    case text::kStreamBlock:
        if (first == last) {
            const std::string only = line(first);
            // A line end is copied only when the block reaches past the text. For "abc" with c1 2,
            // c2 3 gives "bc" and c2 4 gives "bc" plus CR LF.
            append(Columns(only, c1, c2), c2 > only.size());
        } else {
            const std::string head = line(first);
            append(Columns(head, c1, head.size()), true);
            for (std::int32_t n = first + 1; n < last; ++n) {
                append(WholeLine(line(n)), true);
            }
            const std::string tail = line(last);
            append(Columns(tail, 1, c2), c2 > tail.size());
        }
        break;
    default:
        break;
    }
    return full ? 2 : 0;
}

bool TextToBuffer(std::string_view textIn)
{
    runtime::SettingScope refreshOff(runtime::SettingId::REFRESH, 0);
    text::WindowTable& table = text::Windows();
    if (!table.current || !table.currentBuffer) {
        return false;
    }
    const int window = table.currentNumber;
    // Tested before EndBlock and BlockOff, so a refused paste leaves the existing block alone.
    if (table.currentBuffer->readOnly) {
        text::SetErrorLevel(kErrorReadOnly);
        return false;
    }
    text::EndBlock();
    text::BlockOff();
    // Inside a group of its own the paste can be taken back whole when a piece fails.
    const bool outermost = table.currentBuffer->undo.nesting == 0;
    // The nesting count had to be read before this call, while it still described the caller's
    // state.
    text::BeginUndoGroup(window);
    text::RecordBlock(window);

    const text::LineNumber startLine = table.current->cursorLine;
    const std::int32_t startColumn = table.current->cursorColumn.value;
    bool ok = true;
    std::string collected;
    // Inserts the collected run at the cursor. An empty run changes nothing, so consecutive line
    // ends only split; after a failure ok stays false.
    auto flush = [&] {
        if (collected.empty() || !ok) {
            return;
        }
        const std::int32_t column = table.current->cursorColumn.value;
        if (text::InsertText(collected, true)) {
            // The cursor stops at column 2048; after a full line it belongs past its end, so
            // that the split that follows leaves the line whole.
            table.current->cursorColumn =
                text::Column(column + static_cast<std::int32_t>(collected.size()));
        } else {
            ok = false;
        }
        collected.clear();
    };
    // The text ends at its first NUL, even if textIn is longer.
    for (std::size_t i = 0; i < textIn.size() && textIn[i] != '\0'; ++i) {
        const char c = textIn[i];
        if (c == '\r' || c == '\n') {
            flush();
            if (!ok) {
                break;
            }
            text::SplitLine();
            // CR LF counts as one line end, while a lone CR or LF also splits.
            if (c == '\r' && i + 1 < textIn.size() && textIn[i + 1] == '\n') {
                ++i;
            }
            continue;
        }
        // Tested before adding the next character, so a run of exactly kMaxLineLength followed by
        // a line end is split once, not twice.
        if (collected.size() == std::size_t(text::kMaxLineLength)) {
            flush();
            if (!ok) {
                break;
            }
            text::SplitLine();
        }
        collected += c;
    }
    flush();

    // The start is set only now: the lines the paste inserts would have moved it.
    text::BlockFields& block = table.currentBuffer->block;
    block.line1 = startLine;
    block.column1 = static_cast<std::uint16_t>(startColumn);
    block.line2 = table.current->cursorLine;
    // The end column is inclusive. With the cursor at column 1 it becomes 0, which BlockToText
    // reads as nothing from the last line.
    block.column2 = static_cast<std::uint16_t>(table.current->cursorColumn.value - 1);
    block.status = text::kStreamBlock;
    text::EndUndoGroup(window);
    // Undo runs only after the group is closed, and only if this call opened the outermost one;
    // inside a caller's group, false is the only signal.
    if (!ok && outermost) {
        text::Undo();
    }
    return ok;
}

// Returns 1 for text, 2 for OEM text, and 0 both for neither and for a clipboard that cannot be
// opened.
int ClipboardTextState(platform::Clipboard& clipboard)
{
    if (!clipboard.Open()) {
        return 0;
    }
    int result = 0;
    switch (clipboard.Content()) {
    case platform::ClipboardContent::Text:
        result = 1;
        break;
    case platform::ClipboardContent::OemText:
        result = 2;
        break;
    case platform::ClipboardContent::None:
        break;
    }
    clipboard.Close();
    return result;
}

int CopyBlockToClipboard(platform::Clipboard& clipboard)
{
    std::string text;
    // Converting before opening means a block that is too long returns 2 with the clipboard
    // untouched.
    const int converted = BlockToText(kCopyCapacity, text);
    if (converted != 0) {
        return converted;
    }
    if (!clipboard.Open()) {
        return 5;
    }
    const bool set = clipboard.SetText(text);
    clipboard.Close();
    return set ? 0 : 6;
}

int PasteFromClipboard(platform::Clipboard& clipboard)
{
    if (!clipboard.Open()) {
        return 100;
    }
    const std::optional<std::string> text = clipboard.Text();
    // The text is already held in a local string, so the clipboard is not kept open during the
    // edit.
    clipboard.Close();
    if (!text) {
        return 101;
    }
    return TextToBuffer(*text) ? 0 : 102;
}

} // namespace kov::shell
