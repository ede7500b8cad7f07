// The buffer record: one open text, its lines, file state, undo, block and mark state.
#pragma once

#include "engine/text/text_types.h"
#include "engine/text/vm.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kov::text {

inline constexpr std::size_t kBufferNameMaximum = 80;
inline constexpr const char* kNoFileName = "?No-File?";
inline constexpr int kMarkStackEntries = 10;

// File types (FILETYPE_OVERRIDE).
enum FileType : std::uint8_t
{
    kFileTypeNone = 0,
    kFileTypeDos = 1,
    kFileTypeUnix = 2,
    kFileTypeBinary = 3,
    kFileTypeDetect = 255,
};

// One saved position of the mark stack.
struct MarkPosition
{
    LineNumber line;
    std::uint16_t column = 0;
    std::uint8_t cursorRow = 0;
    std::uint16_t leftOffset = 0;
};

// The undo state of a buffer.
struct UndoFields
{
    VmHandle newestGroup;
    VmHandle oldestGroup;
    std::int16_t groupCount = 0;
    VmHandle openItems; // items of the open group, newest first
    std::uint16_t nesting = 0;
    std::uint8_t reserved = 0;
    VmHandle redoTop;
};

// The marked block.
struct BlockFields
{
    std::uint8_t status = 0;        // BLOCK_STAT: 0 none
    LineNumber line1;               // BLOCK_LINE1
    LineNumber line2;               // BLOCK_LINE2
    std::uint16_t column1 = 0;      // BLOCK_COL1
    std::uint16_t column2 = 0;      // BLOCK_COL2
    LineNumber anchorLine;          // BLOCK_LINEX
    std::uint16_t anchorColumn = 0; // BLOCK_COLX
    std::uint8_t marking = 0;       // MARKING
};

// Syntax-highlighting state kept per buffer.
struct HighlightFields
{
    std::string keywords;             // KEYWORDS_STR, at most 20 characters; empty: none
    std::uint8_t carriedState = 0;    // comment state before the cached line
    LineNumber validThrough;          // last line whose stored end state is right
    const void* definition = nullptr; // the definition found by name on first use
};

// Buffer record. A new record is value-initialised (everything zero or empty).
struct BufferRecord
{
    std::uint16_t bufferId = 0; // BUFFER_ID
    VmHandle firstLine;
    VmHandle lastLine;
    std::int32_t lineCount = 0; // LINES_IN_MEM
    LineNumber cachedLineNumber;
    VmHandle cachedLine;
    std::uint16_t pageNumber = 0; // C_PAGE
    LineNumber pageBreakLine;     // -1 when unknown
    std::string sourceName;       // the file further lines are read from
    std::string fileName;         // FILE_NAME
    std::int64_t fileTime = 0;    // last-write time of the source file at load (CUR_FILE_TIME)
    std::int64_t fileSize = 0;    // CUR_FILE_SIZE
    std::uint8_t linkCount = 0;   // LINK_STAT: further windows sharing this buffer
    std::optional<std::string> formatLine; // FORMAT_LINE, none when absent
    std::uint8_t formatStatus = 0;         // FORMAT_STAT: 1 when it came from the file
    UndoFields undo;
    std::uint32_t openFile = 0;          // serial of the open-file pool entry holding the source
    std::uint8_t readOnly = 0;           // READ_ONLY
    std::uint8_t currentAttributes = 0;  // CUR_FILE_ATTR
    std::uint8_t originalAttributes = 0; // ORIG_FILE_ATTR
    std::uint8_t clearedByReset = 0;     // 1 after a reset, cleared by a cursor undo item
    std::uint8_t editSinceCursorRecord = 0;
    std::uint8_t changed = 0;        // FILE_CHANGED
    std::uint8_t backupMade = 0;     // FIRST_SAVE is its negation
    std::uint8_t eofInMemory = 0;    // EOF_IN_MEM
    std::int64_t sourcePosition = 0; // file offset where reading resumes
    std::uint8_t partlyHeldTold = 0; // the user was told that the store holds only part of it
    BlockFields block;
    std::uint8_t hardReturn = 0;              // HARD_CR
    std::uint8_t fileType = kFileTypeNone;    // FILETYPE_OVERRIDE
    std::array<std::uint8_t, 2> terminator{}; // LINE_TERMINATOR; second 0: one character
    std::uint16_t fixedLineLength = 0;        // FIXED_LINE_LENGTH, 0 for text files
    std::array<std::array<MarkPosition, 3>, kMarkStackEntries> markStack{};
    std::uint8_t markStackCount = 0; // MARK_STACK_COUNT
    std::uint8_t useFormatLine = 0;  // USE_FORMAT_LINE
    void* keyAssignments = nullptr;  // the buffer's own key assignments (key unit), or null
    std::string defaults;            // DEFAULTS_STR: the buffer's editing defaults for macros
    HighlightFields highlight;
};

} // namespace kov::text
