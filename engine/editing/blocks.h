// The marked block of a buffer: line, columnar and stream blocks; beginning, following and
// extending them; and copying, moving and deleting them within a window or from another.
#pragma once

#include <cstdint>

namespace kov::text {

// Block kinds (BLOCK_STAT).
enum BlockKind : std::uint8_t
{
    kNoBlock = 0,
    kLineBlock = 1,
    kColumnBlock = 2,
    kStreamBlock = 3,
};

// The last column of a line block when begun, and after a copy or move.
inline constexpr std::uint16_t kLineBlockEnd = 2048;
inline constexpr std::uint16_t kLineBlockCopiedEnd = 2050;

// BLOCK_BEGIN, COL_BLOCK_BEGIN, STR_BLOCK_BEGIN: starts marking a block of kind at the cursor;
// while marking, a second begin only stops the marking.
void BeginBlock(int kind);
// BLOCK_END: marking stops.
void EndBlock();
// After a cursor move while marking: the block's free end follows the cursor.
void FollowCursor();
// After any cursor move: the block follows the cursor while marking, and is switched off when
// blocks are not persistent.
void AfterCursorMove();
// Moves the end of the marked block nearer the cursor to the cursor.
void ExtendBlockToCursor();
// Marks the lines of window's block for repainting.
void MarkBlockDirty(int window);
// BLOCK_OFF.
void BlockOff();

// COPY_BLOCK / WINDOW_COPY, MOVE_BLOCK / WINDOW_MOVE, DELETE_BLOCK: the block of window source
// goes to (or, for delete, is removed from) the cursor of the current window. False when there
// was no block, or a line would pass 2048 characters (ERROR_LEVEL 1003, nothing changed).
bool CopyBlock(int source);
bool MoveBlock(int source);
bool DeleteBlock(int source);

} // namespace kov::text
