// Undo and redo: items recorded by the line operations, collected in nested groups kept in
// tag-255 pages, with an undo stack of at most MAX_UNDO groups and a redo list.
#pragma once

#include "engine/text/text_types.h"
#include "engine/text/vm.h"

#include <cstdint>
#include <string_view>

namespace kov::text {

// Undo item types.
enum UndoItemType : std::uint8_t
{
    kUndoLineDeleted = 1,
    kUndoLinesInserted = 2,
    kUndoCursor = 3,
    kUndoLineReplaced = 5,
    kUndoBlock = 6,
};

// Status messages.
inline constexpr const char* kUndoEmptyMessage = "UNDO Buffer empty.";
inline constexpr const char* kUndoDoneMessage = "Operation undone.";

// Opens a (nested) group; nothing for window 0.
void BeginUndoGroup(int window);
// Closes a group; the outermost close turns the open items into one undoable group.
void EndUndoGroup(int window);
// Records a line-deleted or line-replaced item with the line's stored text, number and flags.
void RecordLine(std::string_view text, UndoItemType type, LineNumber line, int window,
                std::uint8_t flags);
// Records a lines-inserted item: count lines from first; changed is the buffer's changed flag
// before the insertion.
void RecordLinesInserted(LineNumber first, std::int32_t count, std::uint8_t changed, int window);
// Records the cursor position (its own group), then clears the edit-since-cursor-record flag.
void RecordCursor(int window);
// Records the block state (its own group).
void RecordBlock(int window);
// UNDO: takes back the newest group of the current window's buffer.
void Undo();
// REDO: applies the newest group of the redo list.
void Redo();
// Frees every undo record of the window's buffer: open items, redo list and undo stack.
void DiscardUndo(int window);
// After a save: undoing anything recorded before it marks the buffer changed again.
void MarkUndoChanged(int window);
// Number of groups on the window's undo stack and on its redo list.
int UndoGroupCount(int window);
int RedoGroupCount(int window);

} // namespace kov::text
