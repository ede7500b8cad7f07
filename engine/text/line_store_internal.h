// Line operations shared inside the text store that take text already in stored form.
#pragma once

#include "engine/text/buffer_record.h"
#include "engine/text/text_types.h"
#include "engine/text/vm.h"

#include <string_view>

namespace kov::text {

// As PutLine, with text in stored form: no tab collapsing and no blank truncation, so that
// undo and file loading put back exactly what was there.
bool PutStoredLine(std::string_view text, LineNumber line, int window, bool recordUndo);

// Links left and right as neighbours; a nil left makes right the first line, a nil right makes
// left the last line.
void JoinLines(BufferRecord& buffer, const VmHandle& left, const VmHandle& right);

// Makes the buffer hold no lines without freeing their records: for erasing, once the records
// are freed, and for the end of the engine, whose virtual-memory shutdown drops them all.
void ForgetLines(BufferRecord& buffer);

// Making lines stops while this many pages are still vacant, so that a file or a line number
// too large for the store ends in ERROR_LEVEL 1002 instead of exhausting the page table, which
// would be fatal.
inline constexpr int kPagesKeptFree = 16;
// True when count more empty lines fit into the vacant pages beyond those kept free.
bool RoomForLines(std::int64_t count);

} // namespace kov::text
