// Buffered file access over the raw handle calls: reading by characters, lines and records in
// both directions, writing, positioning and copying.
#include "common/buffered_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace kov {

namespace {

// One pair for the whole process. BfOpen copies it into the file, so a later change affects files
// opened afterwards and leaves open ones as they are.
TerminatorPair& CurrentPair()
{
    static TerminatorPair pair;
    return pair;
}

std::function<void(std::string_view)>& TextOutput()
{
    static std::function<void(std::string_view)> output;
    return output;
}

// Goes to the function set with BfSetTextOutput, or to standard output while none is set. The
// flush makes the text appear at once even when standard output is buffered.
void WriteTextLine(std::string_view text)
{
    if (TextOutput()) {
        TextOutput()(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// The reserved word at offset 14 keeps the error of the last failed refill, so that readers
// that can only say "end of file" per character can still report why the data ended.
void NoteReadError(BufferedFile& file, int error)
{
    file.reserved14 = static_cast<std::uint16_t>(error);
}

int ReadError(const BufferedFile& file)
{
    return file.reserved14;
}

// Empties the buffer without touching the file.
void EmptyBuffer(BufferedFile& file)
{
    // The offset counts from the start of the block, header included, so an empty buffer has its
    // offset at kHeaderSize and not at 0.
    file.offset = BufferedFile::kHeaderSize;
    file.fill = 0;
    file.count = 0;
    // Without this a seek back from the end of the file would leave EnsureData refusing to refill.
    file.endSeen = 0;
}

// The number of bytes written into the buffer and not yet flushed.
std::uint16_t Pending(const BufferedFile& file)
{
    // Meaningful while the buffer collects output; in a file being read the same difference is the
    // number of bytes consumed.
    return static_cast<std::uint16_t>(file.offset - BufferedFile::kHeaderSize);
}

// True for a file opened for reading only: its buffer holds read data, never pending output.
bool IsReadOnly(const BufferedFile& file)
{
    // BfOpen sets reserved13 for a created file, which therefore accepts output even if its access
    // bits say read.
    return (file.mode & kModeAccessMask) == kModeRead && file.reserved13 == 0;
}

// Makes sure an unread byte is in the buffer; false at the end of the data (or on an error,
// which is noted).
bool EnsureData(BufferedFile& file)
{
    if (file.count > 0) {
        return true;
    }
    // Tested after the count, because the fill that meets the end can still deliver bytes, and
    // those have to be used up first.
    if (file.endSeen) {
        return false;
    }
    const int result = BfFill(file);
    if (result > 0) {
        NoteReadError(file, result);
    }
    // A fill can succeed and bring nothing, when the data ended exactly at the end of the previous
    // block, so the count is checked as well.
    return result == 0 && file.count > 0;
}

// Consumes n unread bytes of the buffer.
void Consume(BufferedFile& file, std::uint16_t n)
{
    // The caller makes sure that n is at most count; nothing here stops the count from wrapping
    // below zero.
    file.offset = static_cast<std::uint16_t>(file.offset + n);
    file.count = static_cast<std::uint16_t>(file.count - n);
}

// After a first terminator character: swallows the next byte when it is the second one
// (the value 0 for a one-character terminator), otherwise leaves it unread.
void SkipSecondTerminator(BufferedFile& file)
{
    // A one-character terminator has no second character (0 marks none): a NUL after the line
    // end is the next line's text.
    if (file.terminator2 == 0) {
        return;
    }
    const int next = BfGetChar(file);
    // At the end of the data there is nothing to put back. Otherwise the unget works even if
    // BfGetChar had to refill, since the byte just read then stands first in the new buffer.
    if (next >= 0 && next != file.terminator2) {
        BfUngetChar(file);
    }
}

} // namespace

TerminatorPair BfCurrentTerminator()
{
    return CurrentPair();
}

void BfSetCurrentTerminator(TerminatorPair pair)
{
    CurrentPair() = pair;
}

void BfSetTextOutput(std::function<void(std::string_view)> output)
{
    TextOutput() = std::move(output);
}

int BfOpen(std::string_view name, int mode, BufferedFile& file, std::uint16_t size)
{
    // Checked before any field is set, so a size that is too small leaves the file record
    // untouched.
    if (size < BufferedFile::kMinimumSize) {
        return kDosInvalidParameter;
    }
    file.size = size;
    // Stays this way if the open or create fails; the real handle is stored on success alone.
    file.handle = kNoHandle;
    file.offset = BufferedFile::kHeaderSize;
    file.fill = 0;
    file.count = 0;
    file.endSeen = 0;
    file.reserved11 = 0;
    file.mode = static_cast<std::uint8_t>(mode & kModeStoredMask);
    file.reserved13 = 0;
    file.reserved14 = 0;
    file.terminator1 = CurrentPair().first;
    file.terminator2 = CurrentPair().second;
    file.SetPosition(0);
    DosHandle handle = kNoHandle;
    int result;
    if (mode & kModeCreate) {
        result = DosCreate(name, handle);
        if (result == 0) {
            // While writing, count is the free room in the buffer; while reading, it is the number
            // of unread bytes. A file opened for writing without being created starts at 0, so its
            // first write goes through BfFlush, which has nothing to write but sets the full room.
            file.count = file.DataSize();
            file.reserved13 = 1; // created: the buffer collects output whatever the access bits
        }
    } else {
        result = DosOpen(name, mode, handle);
    }
    if (result == 0) {
        file.handle = handle;
    }
    return result;
}

int BfClose(BufferedFile& file)
{
    int result = 0;
    if ((file.mode & kModeAccessMask) == kModeWrite && Pending(file) > 0) {
        result = BfFlush(file);
    }
    // The handle is closed even when the flush failed, and the flush error then takes precedence
    // over the result of the close.
    const int closed = DosClose(file.handle);
    file.handle = kNoHandle;
    return result != 0 ? result : closed;
}

int BfFlush(BufferedFile& file)
{
    // In a file opened for reading the offset counts consumed bytes: nothing is pending.
    if (IsReadOnly(file)) {
        return 0;
    }
    const std::uint16_t pending = Pending(file);
    if (pending > 0) {
        std::uint32_t written = 0;
        const int result = DosWrite(file.handle, file.Data(), pending, written);
        // Offset and count are unchanged here, so the bytes stay pending.
        if (result != 0) {
            return result;
        }
        if (written < pending) {
            // Keep what did not reach the disk, at the front of the buffer, so that a later
            // flush neither loses it nor writes the same bytes twice.
            const auto left = static_cast<std::uint16_t>(pending - written);
            // The ranges can overlap, hence memmove. With 100 bytes pending and 60 written, the
            // last 40 move to the front, the offset becomes the header size plus 40, and the room
            // is the data size less 40.
            std::memmove(file.Data(), file.Data() + written, left);
            file.offset = static_cast<std::uint16_t>(BufferedFile::kHeaderSize + left);
            file.count = static_cast<std::uint16_t>(file.DataSize() - left);
            return kBfShortWrite;
        }
    }
    file.offset = BufferedFile::kHeaderSize;
    file.count = file.DataSize();
    return 0;
}

int BfCommit(BufferedFile& file)
{
    // The flush comes first because the commit can cover only bytes already handed to the file.
    if (const int result = BfFlush(file)) {
        return result;
    }
    return DosCommit(file.handle);
}

int BfPutChar(BufferedFile& file, std::uint8_t c)
{
    if (IsReadOnly(file)) {
        return kDosAccessDenied;
    }
    // A full buffer is emptied before the character is stored. If the flush fails, the character
    // has not been taken, and the caller still has to deal with it.
    if (file.count == 0) {
        if (const int result = BfFlush(file)) {
            return result;
        }
    }
    file.Block()[file.offset] = c;
    file.offset = static_cast<std::uint16_t>(file.offset + 1);
    file.count = static_cast<std::uint16_t>(file.count - 1);
    return 0;
}

int BfWrite(BufferedFile& file, const void* text, std::size_t count, bool withTerminator)
{
    if (IsReadOnly(file)) {
        return kDosAccessDenied;
    }
    // Equality flushes too, so text that goes into the buffer leaves at least one byte free. With
    // 100 bytes free, a text of 99 is buffered at once, while one of 100 causes a flush first.
    if (count >= file.count) {
        if (const int result = BfFlush(file)) {
            return result;
        }
    }
    // After a flush the count is the whole data size, so this second test picks out text at least
    // as large as the buffer. Writing it directly keeps the order, because everything before it
    // has already been written.
    if (count >= file.count) {
        // Larger than the whole buffer: straight to the file.
        std::size_t done = 0;
        const auto* bytes = static_cast<const std::uint8_t*>(text);
        while (done < count) {
            // A single write is capped at 1 GiB so that the length fits the 32-bit count.
            const auto part =
                static_cast<std::uint32_t>(std::min<std::size_t>(count - done, 0x40000000u));
            std::uint32_t written = 0;
            if (const int result = DosWrite(file.handle, bytes + done, part, written)) {
                return result;
            }
            if (written < part) {
                return kBfShortWrite;
            }
            done += written;
        }
    } else if (count > 0) {
        std::memcpy(file.Block() + file.offset, text, count);
        file.offset = static_cast<std::uint16_t>(file.offset + count);
        file.count = static_cast<std::uint16_t>(file.count - count);
    }
    // The terminator goes through the buffer even after a direct write, which left the buffer
    // empty.
    if (withTerminator) {
        if (const int result = BfPutChar(file, file.terminator1)) {
            return result;
        }
        if (file.terminator2 != 0) {
            return BfPutChar(file, file.terminator2);
        }
    }
    return 0;
}

// Replaces the whole buffer, so callers use up the unread bytes first.
int BfFill(BufferedFile& file)
{
    if (file.endSeen) {
        return kBfEndOfFile;
    }
    std::int32_t position = 0;
    // Asked before the read, because the stored position is that of the buffer's first byte. After
    // the read the handle stands just behind the buffer, a rule that BfTellRead and BfSeekRead
    // depend on.
    if (const int result = DosTell(file.handle, position)) {
        return result;
    }
    file.SetPosition(static_cast<std::uint32_t>(position));
    std::uint32_t got = 0;
    const int result = DosRead(file.handle, file.Data(), file.DataSize(), got);
    file.fill = static_cast<std::uint16_t>(got);
    file.count = static_cast<std::uint16_t>(got);
    file.offset = BufferedFile::kHeaderSize;
    if (result != 0) {
        return result;
    }
    // A short read marks the end. If the file's length is an exact multiple of the data size, the
    // last full block does not show it, and one more fill returns 0 with no bytes and sets the
    // mark.
    if (got < file.DataSize()) {
        file.endSeen = 1;
    }
    return 0;
}

int BfGetChar(BufferedFile& file)
{
    // A read error looks like the end of the file here; EnsureData has noted it in reserved14.
    if (!EnsureData(file)) {
        return kBfEndOfFile;
    }
    const std::uint8_t c = file.Block()[file.offset];
    Consume(file, 1);
    return c;
}

void BfUngetChar(BufferedFile& file)
{
    // Does nothing at the first byte of the buffer; going back across that border takes
    // BfPrevChar, which reloads the block before.
    if (file.offset > BufferedFile::kHeaderSize) {
        file.offset = static_cast<std::uint16_t>(file.offset - 1);
        file.count = static_cast<std::uint16_t>(file.count + 1);
    }
}

// Steps back one byte and returns it unread, so a following BfGetChar gives the same byte again.
int BfPrevChar(BufferedFile& file)
{
    if (file.offset > BufferedFile::kHeaderSize) {
        BfUngetChar(file);
        return file.Block()[file.offset];
    }
    const std::uint32_t position = file.Position();
    if (position == 0) {
        BfRewind(file);
        return kBfBeginOfFile;
    }
    // The block before the buffer; it starts at 0 when fewer bytes than a block precede it.
    const std::uint32_t start = position > file.DataSize() ? position - file.DataSize() : 0;
    // With a data size of 512, position 700 loads 512 bytes from 188, and position 300 loads 300
    // bytes from 0. Both reads end where the old buffer began, so the next forward fill carries on
    // without a gap.
    const std::uint32_t length = position - start;
    std::uint32_t got = 0;
    int result = DosSeek(file.handle, kSeekBegin, static_cast<std::int32_t>(start));
    if (result == 0) {
        result = DosRead(file.handle, file.Data(), length, got);
    }
    if (result != 0 || got == 0) {
        NoteReadError(file, result != 0 ? result : kDosReadFault);
        BfRewind(file);
        return kBfBeginOfFile;
    }
    file.SetPosition(start);
    file.fill = static_cast<std::uint16_t>(got);
    // The bytes after this block are still to come, so an end seen earlier no longer holds.
    file.endSeen = 0;
    file.offset = static_cast<std::uint16_t>(BufferedFile::kHeaderSize + got - 1);
    // The offset is on the last byte loaded, so that one byte is all that is left unread.
    file.count = 1;
    return file.Block()[file.offset];
}

// Collects the line across as many fills as it needs and leaves out the terminator. When maximum
// characters have been stored, it returns 0 and leaves the rest, terminator included, unread for
// the next call.
int BfReadLine(BufferedFile& file, char* text, int maximum, int& length)
{
    length = 0;
    // Clears the error of an earlier call, so that a failure reported below belongs to this one.
    NoteReadError(file, 0);
    while (length < maximum) {
        if (!EnsureData(file)) {
            if (ReadError(file) != 0) {
                return ReadError(file);
            }
            // Character 26 is Ctrl-Z, the DOS mark for the end of a text. It is dropped when it is
            // the last character of the data, and a last line holding nothing else counts as the
            // end of the file.
            if (length > 0 && text[length - 1] == 26) {
                --length;
            }
            // A last line without a terminator is still a line: it is returned with 0, and the
            // call after it reports the end.
            return length == 0 ? kBfEndOfFile : 0;
        }
        // Take the buffered bytes up to the first terminator character, or as many as fit.
        const auto room = static_cast<std::uint16_t>(
            std::min<int>(maximum - length, static_cast<int>(file.count)));
        const std::uint8_t* start = file.Block() + file.offset;
        const auto* hit =
            static_cast<const std::uint8_t*>(std::memchr(start, file.terminator1, room));
        // Without a hit, everything in reach is taken and the loop goes on, with a new fill if the
        // buffer ran out.
        const auto n = static_cast<std::uint16_t>(hit != nullptr ? hit - start : room);
        std::memcpy(text + length, start, n);
        length += n;
        Consume(file, n);
        if (hit != nullptr) {
            Consume(file, 1);
            SkipSecondTerminator(file);
            return 0;
        }
    }
    return 0;
}

int BfReadLine(BufferedFile& file, TextString& text)
{
    int length = 0;
    const int result = BfReadLine(file, text.Data(), text.Capacity(), length);
    // Set on failure too, so the text holds whatever was read before the error.
    text.SetLength(static_cast<std::size_t>(length));
    return result;
}

int BfReadLine(BufferedFile& file, ShortString& text)
{
    int length = 0;
    const int result = BfReadLine(file, text.chars, ShortString::kCapacity, length);
    text.Resize(static_cast<std::size_t>(length));
    return result;
}

// Reads up to count bytes without regard to terminators. A record cut short by the end or by an
// error still returns 0, so the caller has to compare length with count.
int BfReadRecord(BufferedFile& file, char* text, int count, int& length)
{
    length = 0;
    NoteReadError(file, 0);
    while (length < count && EnsureData(file)) {
        const auto n =
            static_cast<std::uint16_t>(std::min<int>(count - length, static_cast<int>(file.count)));
        std::memcpy(text + length, file.Block() + file.offset, n);
        Consume(file, n);
        length += n;
    }
    if (length > 0) {
        return 0;
    }
    return ReadError(file) != 0 ? ReadError(file) : kBfEndOfFile;
}

// Returns the number of lines it could not skip, 0 when all were skipped. A last line without a
// terminator is passed over but not counted: skipping 2 lines in a file of one ended line and one
// open line returns 1.
std::int32_t BfSkipLines(BufferedFile& file, std::int32_t count)
{
    while (count > 0 && EnsureData(file)) {
        const std::uint8_t* start = file.Block() + file.offset;
        const void* hit = std::memchr(start, file.terminator1, file.count);
        if (hit == nullptr) {
            // The line runs on into the next block, so the count stays as it is.
            Consume(file, file.count);
            continue;
        }
        Consume(file,
                static_cast<std::uint16_t>(static_cast<const std::uint8_t*>(hit) - start + 1));
        SkipSecondTerminator(file);
        --count;
    }
    return count;
}

// Expects to stand at the start of a line. It steps back over the terminator before it, then back
// to the count-th terminator before that, and finally forward past that one. With lines a, b and c
// and the position at c, a count of 1 ends at b. Reaching the beginning of the file on the way is
// a success and leaves the position there.
int BfBackLines(BufferedFile& file, std::int32_t count)
{
    int c = BfPrevChar(file);
    if (c == kBfBeginOfFile) {
        return 0;
    }
    // With a two-character terminator the second character is met first, so one more step back
    // reaches the first, the one the loops below look for.
    if (file.terminator2 != 0 && c == file.terminator2) {
        if (BfPrevChar(file) == kBfBeginOfFile) {
            return 0;
        }
    }
    for (std::int32_t i = 0; i < count; ++i) {
        do {
            c = BfPrevChar(file);
            if (c == kBfBeginOfFile) {
                return 0;
            }
        } while (c != file.terminator1);
    }
    // The first character read is normally the terminator just found; reading it moves the
    // position to the start of the line after it.
    do {
        c = BfGetChar(file);
    } while (c >= 0 && c != file.terminator1);
    if (c >= 0) {
        SkipSecondTerminator(file);
    }
    return 0;
}

// Leaves the position just behind the first c found. If there is none, all the remaining data has
// been consumed.
int BfScanTo(BufferedFile& file, std::uint8_t c)
{
    NoteReadError(file, 0);
    while (EnsureData(file)) {
        const std::uint8_t* start = file.Block() + file.offset;
        const void* hit = std::memchr(start, c, file.count);
        if (hit != nullptr) {
            Consume(file,
                    static_cast<std::uint16_t>(static_cast<const std::uint8_t*>(hit) - start + 1));
            return 0;
        }
        Consume(file, file.count);
    }
    return ReadError(file) != 0 ? ReadError(file) : kBfEndOfFile;
}

int BfRewind(BufferedFile& file)
{
    file.reserved14 = 0;
    // The buffer already holds the start of the file, so its bytes become unread again without a
    // new read. The handle stays behind them, and endSeen still holds for this block.
    if (file.Position() == 0) {
        file.offset = BufferedFile::kHeaderSize;
        file.count = file.fill;
        return 0;
    }
    EmptyBuffer(file);
    file.SetPosition(0);
    return DosSeek(file.handle, kSeekBegin, 0);
}

std::int32_t BfTellRead(BufferedFile& file)
{
    std::int32_t position = 0;
    if (DosTell(file.handle, position) != 0) {
        return -1;
    }
    // The handle stands behind the buffer, so the unread bytes are taken off: a handle at 1024
    // with 200 bytes unread gives 824. This does not suit a file being written, where count is
    // free room.
    return position - file.count;
}

std::int32_t BfTellWrite(BufferedFile& file)
{
    std::int32_t position = 0;
    if (DosTell(file.handle, position) != 0) {
        return -1;
    }
    // Pending bytes will land after the handle's position, so they are added.
    return position + Pending(file);
}

int BfSeekRead(BufferedFile& file, int method, std::int32_t position)
{
    // Held in 64 bits so that adding the current position or the end cannot overflow before the
    // range check.
    std::int64_t target = position;
    if (method == kSeekCurrent) {
        // Relative to the next unread byte, not to the handle, which is ahead of it by the bytes
        // still in the buffer.
        const std::int32_t now = BfTellRead(file);
        if (now < 0) {
            return kDosInvalidHandle;
        }
        target += now;
    } else if (method == kSeekEnd) {
        std::int32_t here = 0;
        std::int32_t end = 0;
        if (const int result = DosTell(file.handle, here)) {
            return result;
        }
        if (const int result = DosSeekEnd(file.handle, &end)) {
            return result;
        }
        // The handle goes back to where it was, because the target may lie in the buffer, and the
        // next fill then continues from the handle.
        if (const int result = DosSeek(file.handle, kSeekBegin, here)) {
            return result;
        }
        target += end;
    } else if (method != kSeekBegin) {
        return 1; // invalid function
    }
    if (target < 0 || target > INT32_MAX) {
        return kDosInvalidParameter;
    }
    const std::int64_t bufferStart = file.Position();
    // A target in the buffer needs no disk access. With a buffer of 512 bytes from 1024, target
    // 1100 leaves 436 bytes unread; target 1536, just behind the last byte, leaves none, and the
    // next read refills from there.
    if (target >= bufferStart && target <= bufferStart + file.fill) {
        const auto into = static_cast<std::uint16_t>(target - bufferStart);
        file.offset = static_cast<std::uint16_t>(BufferedFile::kHeaderSize + into);
        file.count = static_cast<std::uint16_t>(file.fill - into);
        return 0;
    }
    // The seek comes before the buffer is emptied, so a failed seek leaves the buffered data
    // usable.
    if (const int result = DosSeek(file.handle, kSeekBegin, static_cast<std::int32_t>(target))) {
        return result;
    }
    EmptyBuffer(file);
    file.SetPosition(static_cast<std::uint32_t>(target));
    return 0;
}

int BfSeekWrite(BufferedFile& file, int method, std::int32_t position)
{
    // Pending bytes belong at the old position, so they are written before the handle moves. The
    // flush also makes a move relative to the current position start from the true end of the
    // output.
    if (const int result = BfFlush(file)) {
        return result;
    }
    return DosSeek(file.handle, method, position);
}

// Returns 0 when the bytes just before the position are a line terminator, and -1 otherwise or at
// the beginning of the file. The test moves the position: after a success it stands on the first
// terminator character, which the next read returns.
int BfAtLineEnd(BufferedFile& file)
{
    int c = BfPrevChar(file);
    if (c == kBfBeginOfFile) {
        return -1;
    }
    if (file.terminator2 != 0 && c == file.terminator2) {
        c = BfPrevChar(file);
    }
    return c == file.terminator1 ? 0 : -1;
}

int BfCopyRest(BufferedFile& output, BufferedFile& input, std::int32_t maximum)
{
    // The copy goes straight to the output's handle, so output still in the buffer has to be
    // written first to keep the order.
    if (const int result = BfFlush(output)) {
        return result;
    }
    std::int32_t remaining = maximum;
    while (remaining > 0) {
        if (input.count == 0) {
            if (input.endSeen) {
                break;
            }
            const int result = BfFill(input);
            if (result > 0) {
                WriteTextLine("\a\a\aSevere disk error reading buffer! " + std::to_string(result) +
                              "\n");
                return result;
            }
            // Running out of input is no error: the result is 0 even if fewer than maximum bytes
            // were copied.
            if (result != 0 || input.count == 0) {
                break;
            }
        }
        // With a maximum of 1000, 300 bytes unread and blocks of 512, the writes are 300, 512 and
        // 188 bytes.
        const auto n = static_cast<std::uint16_t>(
            std::min<std::int32_t>(remaining, static_cast<std::int32_t>(input.count)));
        std::uint32_t written = 0;
        if (const int result = DosWrite(output.handle, input.Block() + input.offset, n, written)) {
            return result;
        }
        // Takes off just what was written, so after a short write the input stands at the first
        // byte that did not reach the output.
        Consume(input, static_cast<std::uint16_t>(std::min<std::uint32_t>(written, n)));
        remaining -= n;
        if (written < n) {
            return kBfShortWrite;
        }
    }
    return 0;
}

} // namespace kov
