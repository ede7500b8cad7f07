// Buffered file access over DOS-style handles: line, record and backward reading, writing,
// positioning, and the raw handle calls beneath them, all reporting DOS error numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "common/short_string.h"
#include "common/text_string.h"

namespace kov {

// Result numbers of the file unit. Any other non-zero value is a DOS error number
// (2 file not found, 3 path not found, 4 too many open files, 5 access denied, 6 invalid
// handle, 8 not enough memory, 12 invalid access, 18 no more files, 32 sharing violation, ...).
inline constexpr int kBfOk = 0;
inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosTooManyFiles = 4;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosInvalidHandle = 6;
inline constexpr int kDosNotEnoughMemory = 8;
inline constexpr int kDosInvalidAccess = 12;
inline constexpr int kDosNoMoreFiles = 18;
inline constexpr int kDosWriteFault = 29;
inline constexpr int kDosReadFault = 30;
inline constexpr int kDosSharingViolation = 32;
inline constexpr int kDosFileExists = 80;
inline constexpr int kDosInvalidParameter = 87;
inline constexpr int kBfShortWrite = 241; // fewer bytes written than asked (disk full)
inline constexpr int kBfEndOfFile = -1;   // 65535 as a 16-bit result
inline constexpr int kBfBeginOfFile = -2; // 65534 as a 16-bit result

// Open mode bits.
inline constexpr int kModeRead = 0;
inline constexpr int kModeWrite = 1;
inline constexpr int kModeReadWrite = 2;
inline constexpr int kModeAccessMask = 3;
inline constexpr int kModeCreate = 4;     // truncate or make the file
inline constexpr int kModeDenyWrite = 32; // other openers may not write
inline constexpr int kModeStoredMask = 0x73;

// Seek methods.
inline constexpr int kSeekBegin = 0;
inline constexpr int kSeekCurrent = 1;
inline constexpr int kSeekEnd = 2;

// A DOS-style file handle number. On Linux it is the file descriptor; on Windows it is a slot
// number in a table of system handles (the record keeps 16 bits).
using DosHandle = std::uint16_t;
inline constexpr DosHandle kNoHandle = 0xFFFF;

// The header of a buffered file block. The caller allocates the whole block (at least 23
// bytes: this 22-byte header followed by the data area) and may read every field directly,
// in particular fill and the data area. Fields are little-endian words at fixed offsets:
//   0 size, 2 handle, 4 offset (22 = start of data), 6 fill, 8 count, 10 endSeen,
//   11 reserved, 12 mode, 13 reserved (1 when created), 14 reserved word (the last read
//   error), 16 first terminator,
//   17 second terminator, 18 file position of the first data byte (32 bits, as two words).
struct BufferedFile
{
    static constexpr std::uint16_t kHeaderSize = 22;
    static constexpr std::uint16_t kMinimumSize = 23;

    std::uint16_t size;        // whole block: header + data; the data area holds size - 22
    std::uint16_t handle;      // DosHandle of the open file
    std::uint16_t offset;      // current offset inside the block (22 = first data byte)
    std::uint16_t fill;        // data bytes read by the last refill
    std::uint16_t count;       // reading: bytes not yet consumed; writing: free space left
    std::uint8_t endSeen;      // 1 when the last refill read fewer bytes than asked
    std::uint8_t reserved11;   // always 0
    std::uint8_t mode;         // open mode masked with 0x73
    std::uint8_t reserved13;   // 1 when BfOpen created the file
    std::uint16_t reserved14;  // the last refill error; cleared by open and rewind
    std::uint8_t terminator1;  // first terminator character
    std::uint8_t terminator2;  // second terminator character, 0 for a one-character one
    std::uint16_t positionLow; // file position of the first data byte in the buffer
    std::uint16_t positionHigh;

    std::uint32_t Position() const
    {
        return static_cast<std::uint32_t>(positionLow) |
               (static_cast<std::uint32_t>(positionHigh) << 16);
    }
    void SetPosition(std::uint32_t position)
    {
        positionLow = static_cast<std::uint16_t>(position);
        positionHigh = static_cast<std::uint16_t>(position >> 16);
    }
    std::uint16_t DataSize() const { return static_cast<std::uint16_t>(size - kHeaderSize); }
    // The block as bytes; Block()[22] is the first data byte.
    std::uint8_t* Block() { return reinterpret_cast<std::uint8_t*>(this); }
    const std::uint8_t* Block() const { return reinterpret_cast<const std::uint8_t*>(this); }
    std::uint8_t* Data() { return Block() + kHeaderSize; }
    const std::uint8_t* Data() const { return Block() + kHeaderSize; }
};
static_assert(sizeof(BufferedFile) == 22);
static_assert(offsetof(BufferedFile, handle) == 2 && offsetof(BufferedFile, count) == 8);
static_assert(offsetof(BufferedFile, endSeen) == 10 && offsetof(BufferedFile, mode) == 12);
static_assert(offsetof(BufferedFile, terminator1) == 16 &&
              offsetof(BufferedFile, positionLow) == 18);

// A buffered file block with its data area, for callers that keep the block as an object.
// Size is the whole block size (header included), at least 23.
template <std::uint16_t Size> struct BufferedFileBlock : BufferedFile
{
    static_assert(Size >= BufferedFile::kMinimumSize);
    std::uint8_t data[Size - BufferedFile::kHeaderSize];

    BufferedFile& File() { return *this; }
    static constexpr std::uint16_t kSize = Size;
};

// The engine's current terminator pair (initially 13 10); BfOpen copies it into new files.
struct TerminatorPair
{
    std::uint8_t first = 13;
    std::uint8_t second = 10;
};
TerminatorPair BfCurrentTerminator();
void BfSetCurrentTerminator(TerminatorPair pair);

// Buffered operations. Each returns 0 or a result number unless said otherwise.

// Initialises the header from size (the whole block) and mode, then creates (mode bit 2) or
// opens the file named name (cut at its first zero byte) and stores the handle. A size below
// 23 gives kDosInvalidParameter and leaves the block untouched.
int BfOpen(std::string_view name, int mode, BufferedFile& file, std::uint16_t size);
// Flushes pending data of a write-only file, then closes. On a flush error the handle is still
// closed and the flush error returned. A file opened for reading never writes.
int BfClose(BufferedFile& file);
// Writes the pending bytes; 241 on a short write. A failed flush keeps the pending data.
int BfFlush(BufferedFile& file);
// Flushes, then commits the file to the disk (DosCommit).
int BfCommit(BufferedFile& file);
// Stores one character, flushing first when no space is left. Writing to a file opened for
// reading only gives 5 (access denied), here and in BfWrite.
int BfPutChar(BufferedFile& file, std::uint8_t c);
// Writes count bytes (directly when they do not fit in the whole buffer), then the terminator
// when withTerminator is set.
int BfWrite(BufferedFile& file, const void* text, std::size_t count, bool withTerminator);
inline int BfWrite(BufferedFile& file, std::string_view text, bool withTerminator)
{
    return BfWrite(file, text.data(), text.size(), withTerminator);
}
// Refills the buffer from the file's current position; end of file when the end was seen.
int BfFill(BufferedFile& file);
// The next byte (0..255) or kBfEndOfFile; a read error also ends the stream.
int BfGetChar(BufferedFile& file);
// Steps back one byte in the buffer; only valid right after a BfGetChar that returned a byte.
void BfUngetChar(BufferedFile& file);
// The byte before the current position, stepping the position back onto it; kBfBeginOfFile
// at the start of the file (the file is then rewound).
int BfPrevChar(BufferedFile& file);
// Reads one line of at most maximum characters into text (terminator not stored); length
// receives the number stored. Result 0, kBfEndOfFile or an error.
int BfReadLine(BufferedFile& file, char* text, int maximum, int& length);
// The same into a long string (maximum = its capacity) or a short string (at most 255).
int BfReadLine(BufferedFile& file, TextString& text);
int BfReadLine(BufferedFile& file, ShortString& text);
// Reads exactly count bytes, or fewer at the end; result 0 when any byte was read.
int BfReadRecord(BufferedFile& file, char* text, int count, int& length);
// Moves forward over count line ends; returns the number of lines not skipped.
std::int32_t BfSkipLines(BufferedFile& file, std::int32_t count);
// Moves to the start of the line count lines above the start of the current line (at most to
// the start of the file).
int BfBackLines(BufferedFile& file, std::int32_t count);
// Moves to just after the next occurrence of c; kBfEndOfFile when there is none.
int BfScanTo(BufferedFile& file, std::uint8_t c);
// Makes the whole buffer unread again, or empties it and positions the file at 0 when the
// buffer does not start at 0.
int BfRewind(BufferedFile& file);
// Position of the next byte to be read / written; -1 when the system cannot tell.
std::int32_t BfTellRead(BufferedFile& file);
std::int32_t BfTellWrite(BufferedFile& file);
// Positions for reading; a target inside the current buffer needs no system call.
int BfSeekRead(BufferedFile& file, int method, std::int32_t position);
// Flushes, then positions for writing.
int BfSeekWrite(BufferedFile& file, int method, std::int32_t position);
// 0 when the character before the current position is a line end (a two-character terminator
// counts as one), else -1; the position moves back over what was examined.
int BfAtLineEnd(BufferedFile& file);
// Flushes output, then moves up to maximum bytes from input (its buffer first) straight to
// output's handle; 241 on a short write. A refill error writes a line of three bells,
// "Severe disk error reading buffer!" and the number to the text output and is returned.
int BfCopyRest(BufferedFile& output, BufferedFile& input, std::int32_t maximum);

// Where BfCopyRest writes its error line; standard output unless set. Empty restores it.
void BfSetTextOutput(std::function<void(std::string_view)> output);

// Raw handle calls; each returns 0 or a DOS error number. Names are cut at their first zero
// byte and resolved case-insensitively on case-sensitive file systems.

// Opens an existing file with the access of mode bits 0-1; deny-write (bit 5) keeps others
// from writing on Windows, while POSIX has no mandatory sharing to ask for.
int DosOpen(std::string_view name, int mode, DosHandle& handle);
// Creates or truncates a file with normal attributes, opened for reading and writing.
int DosCreate(std::string_view name, DosHandle& handle);
int DosRead(DosHandle handle, void* buffer, std::uint32_t count, std::uint32_t& bytesRead);
int DosWrite(DosHandle handle, const void* buffer, std::uint32_t count,
             std::uint32_t& bytesWritten);
int DosClose(DosHandle handle);
// Positions the file; newPosition (when given) receives the resulting position.
int DosSeek(DosHandle handle, int method, std::int32_t offset, std::int32_t* newPosition = nullptr);
int DosTell(DosHandle handle, std::int32_t& position);
int DosSeekEnd(DosHandle handle, std::int32_t* newPosition = nullptr);
// Commits the file: everything written through the handle is on the disk when it returns.
int DosCommit(DosHandle handle);

// The fault seam of the raw layer, for tests of every module that writes files.
enum class DosOperation
{
    Open,
    Create,
    Read,
    Write,
    Close,
    Seek,
    Commit, // DosCommit: the file's data to the disk
    Rename, // FileRename and FileReplace
    Link    // FileLink
};
// Called before each raw operation with the number of bytes asked (0 where none). Returning a
// DOS error number fails the call without touching the file; returning 0 lets it run, and for
// Read and Write lowering count makes the call transfer only that many bytes (a short write).
using DosFaultHook =
    std::function<int(DosOperation operation, DosHandle handle, std::uint32_t& count)>;
void DosSetFaultHook(DosFaultHook hook);
// Conveniences over the hook: the nth raw write from now (1 = the next) fails with error,
// or writes only bytes of what it was asked. Clearing removes any hook.
void DosFailNthWrite(int nth, int error);
// The nth call of operation from now (1 = the next) fails with error.
void DosFailNthOperation(DosOperation operation, int nth, int error);
void DosShortNthWrite(int nth, std::uint32_t bytes);
void DosClearFaults();

// Installs a fault hook for one scope and removes it at the end.
class DosFaultScope
{
public:
    explicit DosFaultScope(DosFaultHook hook) { DosSetFaultHook(std::move(hook)); }
    ~DosFaultScope() { DosClearFaults(); }
    DosFaultScope(const DosFaultScope&) = delete;
    DosFaultScope& operator=(const DosFaultScope&) = delete;
};

} // namespace kov
