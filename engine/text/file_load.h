// Loading files into buffers: the open-file pool, line-end type detection, the format line and
// the lazy reading of further lines.
#pragma once

#include "common/buffered_file.h"
#include "engine/text/buffer_record.h"

#include <cstdint>
#include <string_view>

namespace kov::text {

// The marker that identifies a format line in a file's first line.
inline constexpr std::string_view kFormatMarker = "@KO.FORMAT";
// Lines LOAD_FILE reads at once.
inline constexpr std::int32_t kLoadLinesNow = 200;
// Size of a pool entry's buffered file block. Reading a file in 2000-byte pieces, as once
// fitted the memory of the day, costs a system call every 30 lines; 64000 bytes do the same
// work in thirty times fewer calls.
inline constexpr std::uint16_t kPoolFileBytes = 64000;

// Makes the current buffer show the named file, reading linesNow lines at once (0: none until
// needed). keepUndo keeps the buffer's undo records and fields other than its text. False with
// ERROR_LEVEL 3002 when the file does not exist, or the DOS error number.
bool LoadFile(std::string_view name, std::int32_t linesNow, bool keepUndo);
// Reads up to count further lines after the buffer's last line; false on a read error.
bool ReadMoreLines(int window, std::int32_t count);
// The line-end type of a file from its first bytes: 1 DOS, 2 Unix, 3 binary.
int DetectFileType(const std::uint8_t* bytes, std::size_t count);
// Closes the buffer's source file if the pool holds it open.
void CloseSourceFile(BufferRecord& buffer);
// Closes every file of the pool (engine exit, tests).
void CloseFilePool();

// The buffered file holding the buffer's source, positioned at its source position; reopened
// in a pool entry when needed. Null when no entry can be had or the file cannot be opened (the
// error is returned in error).
BufferedFile* OpenSourceFile(BufferRecord& buffer, int& error);

} // namespace kov::text
