// The buffer's position marks: the ten numbered marks, the mark stack of up to ten cursor
// positions, and direct access to every mark slot.
#pragma once

#include "engine/text/text_types.h"

#include <cstdint>

namespace kov::text {

// The four values of one mark slot, as GET_MARK_RECORD returns them.
struct MarkRecord
{
    std::int32_t line = 0;
    std::int16_t column = 0;
    std::uint8_t row = 0;
    std::int16_t leftOffset = 0;
};

// Stores the cursor position in position p (1..3) of entry k (1..10); nothing otherwise.
void SetMark(int k, int p);
// Goes to the position stored in position p of entry k; nothing for a bad slot or an unset one.
void GetMark(int k, int p);
// MARK_POS: pushes the cursor position, dropping the oldest when ten are held.
void MarkPos();
// GOTO_MARK: pops the newest position and goes there; nothing with an empty stack.
void GotoMark();
// POP_MARK: drops the newest position without moving.
void PopMark();
// SET_MARK_RECORD: stores the values into a slot without repainting; nothing for a bad slot.
void SetMarkRecord(int k, int p, std::int32_t line, int column, int row, int leftOffset);
// GET_MARK_RECORD: the slot's values; all zero for a slot outside 1..10 / 1..3.
MarkRecord GetMarkRecord(int k, int p);

} // namespace kov::text
