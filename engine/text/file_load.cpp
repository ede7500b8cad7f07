// The open-file pool, line-end type detection, the format line and reading lines into buffers.
#include "engine/text/file_load.h"

#include "common/file_system.h"
#include "common/paths.h"
#include "engine/platform/platform.h"
#include "engine/text/change_observer.h"
#include "engine/text/engine_state.h"
#include "engine/text/file_paths.h"
#include "engine/text/line_record.h"
#include "engine/text/line_store.h"
#include "engine/text/line_store_internal.h"
#include "engine/text/window_table.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <string>

namespace kov::text {
namespace {

constexpr int kPoolEntries = 4;
// How often (in lines) the free pages are checked while reading.
constexpr std::int32_t kPageCheckInterval = 256;
// Positions in a file are 32-bit.
constexpr std::int64_t kLargestFile = 0x7FFFFFFF;
constexpr int kDetectSample = 1000;
constexpr int kDetectScan = 2048;

// One pool entry: a buffered file block and the serial number of its last open.
struct PoolEntry
{
    std::unique_ptr<BufferedFileBlock<kPoolFileBytes>> block;
    bool open = false;
    std::uint32_t serial = 0;
};

struct Pool
{
    std::array<PoolEntry, kPoolEntries> entries;
    // Entry indexes, most recently used first.
    std::array<int, kPoolEntries> order{0, 1, 2, 3};
    std::uint32_t serialCounter = 0;
};

Pool pool;

void Touch(int index)
{
    auto it = std::find(pool.order.begin(), pool.order.end(), index);
    std::rotate(pool.order.begin(), it, it + 1);
}

PoolEntry* FindEntry(std::uint32_t serial)
{
    if (serial == 0)
        return nullptr;
    for (int i = 0; i < kPoolEntries; ++i)
        if (pool.entries[i].open && pool.entries[i].serial == serial) {
            Touch(i);
            return &pool.entries[i];
        }
    return nullptr;
}

void CloseEntry(PoolEntry& e)
{
    if (e.open)
        (void)BfClose(*e.block);
    e.open = false;
    e.serial = 0;
}

// Takes the least recently used entry, closing the file it held; null when the block cannot be
// allocated.
PoolEntry* TakeEntry()
{
    const int index = pool.order.back();
    PoolEntry& e = pool.entries[index];
    CloseEntry(e);
    if (!e.block) {
        e.block.reset(new (std::nothrow) BufferedFileBlock<kPoolFileBytes>);
        if (!e.block)
            return nullptr;
    }
    Touch(index);
    return &e;
}

// Opens a file for reading in a pool entry; null with the error when it cannot be opened.
PoolEntry* OpenInPool(const std::string& name, bool readOnly, int& error)
{
    PoolEntry* e = TakeEntry();
    if (!e) {
        error = kDosNotEnoughMemory;
        return nullptr;
    }
    const int mode = kModeRead | (readOnly ? 0 : kModeDenyWrite);
    error = BfOpen(name, mode, *e->block, kPoolFileBytes);
    if (error != 0)
        return nullptr;
    e->open = true;
    e->serial = ++pool.serialCounter;
    if (e->serial == 0)
        e->serial = ++pool.serialCounter;
    return e;
}

// Makes the pool entry the buffer's open source, reading with the buffer's terminator.
BufferedFile& Attach(BufferRecord& b, PoolEntry& e)
{
    BufferedFile& f = *e.block;
    f.terminator1 = b.terminator[0];
    f.terminator2 = b.terminator[1];
    b.openFile = e.serial;
    return f;
}

// Sets terminator and fixed line length from a file type.
void ApplyFileType(BufferRecord& b, int type)
{
    switch (type) {
    case kFileTypeDos:
        b.terminator = {13, 10};
        b.fixedLineLength = 0;
        break;
    case kFileTypeUnix:
        b.terminator = {10, 0};
        b.fixedLineLength = 0;
        break;
    case kFileTypeBinary:
        b.terminator = {0, 0};
        if (b.fixedLineLength == 0)
            b.fixedLineLength = 16;
        break;
    default:
        break;
    }
}

// Detects or forces the file type from the start of the open source file.
int SetUpFileType(BufferRecord& b, BufferedFile& f)
{
    if (b.fileType == kFileTypeDetect) {
        const int error = BfFill(f);
        if (error != 0 && error != kBfEndOfFile)
            return error;
        ApplyFileType(b, DetectFileType(f.Data(), error == 0 ? f.fill : 0));
        (void)BfRewind(f);
    } else {
        ApplyFileType(b, b.fileType);
    }
    // Longer records than a working line cannot be edited.
    if (b.fixedLineLength > kMaxLineLength)
        b.fixedLineLength = kMaxLineLength;
    f.terminator1 = b.terminator[0];
    f.terminator2 = b.terminator[1];
    return 0;
}

// Takes a format line out of the first line when it carries the marker; true when it did.
bool TakeFormatLine(WindowRecord& w, BufferRecord& b, std::string_view line)
{
    const std::size_t m = line.find(kFormatMarker);
    if (m == std::string_view::npos)
        return false;
    std::string format(line.substr(0, m));
    format.append(line.substr(m + kFormatMarker.size()));
    std::size_t r = format.find('R');
    if (r == std::string::npos)
        r = format.find('r');
    if (r != std::string::npos)
        w.rightMargin = static_cast<std::uint16_t>(r + 1);
    b.formatLine = std::move(format);
    b.formatStatus = 1;
    b.useFormatLine = 1;
    return true;
}

// ReadLines' result when the store is too full to take more lines.
constexpr int kOutOfStore = -1002;

// Reads up to count lines from f into the window's buffer; continuing appends after the last
// line from the source position, otherwise reading starts at the top of the file.
int ReadLines(int window, BufferedFile& f, std::int32_t count, bool continuing)
{
    WindowRecord& w = *Window(window);
    BufferRecord& b = *w.buffer;
    const std::int32_t oldCount = b.lineCount;
    int error =
        BfSeekRead(f, kSeekBegin, continuing ? static_cast<std::int32_t>(b.sourcePosition) : 0);
    if (error != 0)
        return error;
    VmHandle previous = continuing ? b.lastLine : VmHandle{};
    // The last record made stays reachable until the next one links to it: the page being
    // filled stays locked through the first record placed on it, and the records after it go
    // beside it under the same lock until the page is full. No frame search and no lock for
    // each line.
    LineRecordHeader* held = nullptr;
    VmHandle lock;
    bool atEnd = false;
    char text[kMaxLineLength];
    auto add = [&](std::string_view line) {
        VmHandle h;
        LineRecordHeader* r =
            held ? NewLineRecordBeside(line, 0, 0, previous, VmHandle{}, lock, h) : nullptr;
        const bool beside = r != nullptr;
        if (!r)
            r = NewLineRecordLocked(line, 0, 0, previous, VmHandle{}, h);
        if (!r)
            return false;
        if (!held) {
            lock = h;
            if (VmIsNil(previous))
                b.firstLine = h;
            else
                SetNextLine(previous, h);
        } else {
            held->next = h;
            if (!beside) {
                VmUnlock(lock);
                lock = h;
            }
        }
        previous = h;
        held = r;
        ++b.lineCount;
        return true;
    };
    // Where the line being read starts in the file. A line that cannot be stored is not lost:
    // reading stops and later resumes at its start.
    std::int64_t unstored = -1;
    auto lineStart = [&f] { return std::int64_t(f.Position()) + f.fill - f.count; };
    auto store = [&](std::int64_t start, std::string_view line) {
        if (add(line))
            return true;
        unstored = start;
        error = kOutOfStore;
        return false;
    };
    std::int32_t read = 0;
    if (!continuing && b.fixedLineLength == 0 && count > 0) {
        int length = 0;
        const std::int64_t start = lineStart();
        error = BfReadLine(f, text, kMaxLineLength, length);
        if (error == kBfEndOfFile) {
            atEnd = true;
            error = 0;
        } else if (error == 0) {
            const std::string_view line(text, static_cast<std::size_t>(length));
            if (!TakeFormatLine(w, b, line))
                (void)store(start, line);
            ++read;
        }
    }
    while (error == 0 && !atEnd && read < count) {
        if (read % kPageCheckInterval == 0 && VmVacantPages() < kPagesKeptFree) {
            error = kOutOfStore;
            break;
        }
        int length = 0;
        const std::int64_t start = lineStart();
        if (b.fixedLineLength == 0)
            error = BfReadLine(f, text, kMaxLineLength, length);
        else
            error = BfReadRecord(f, text, b.fixedLineLength, length);
        if (error == kBfEndOfFile || (error == 0 && b.fixedLineLength != 0 && length == 0)) {
            atEnd = true;
            error = 0;
            break;
        }
        if (error != 0 || !store(start, std::string_view(text, static_cast<std::size_t>(length))))
            break;
        ++read;
    }
    if (held)
        VmUnlock(lock);
    // The end counts as reached when nothing is left after the last line read.
    if (error == 0 && !atEnd && f.count == 0 && f.endSeen)
        atEnd = true;
    b.eofInMemory = atEnd ? 1 : 0;
    b.sourcePosition = unstored >= 0 ? unstored : BfTellRead(f);
    b.lastLine = previous;
    if (continuing) {
        if (b.cachedLineNumber.value >= oldCount && !VmIsNil(b.lastLine)) {
            b.cachedLine = b.lastLine;
            b.cachedLineNumber = LineNumber(b.lineCount);
        }
    } else {
        b.cachedLine = b.firstLine;
        b.cachedLineNumber = LineNumber(VmIsNil(b.firstLine) ? 0 : 1);
        b.pageNumber = 1;
        b.pageBreakLine = LineNumber(0);
    }
    return error;
}

// ERROR_LEVEL for a failed read: 1002 when the store is full, else 3000 + the file error. A full
// store is told to the user once per load: the buffer then holds the first lines only, and
// saving copies the rest from the file.
std::uint16_t ReadErrorLevel(int error, BufferRecord& b)
{
    if (error != kOutOfStore)
        return static_cast<std::uint16_t>(3000 + error);
    if (!b.partlyHeldTold) {
        b.partlyHeldTold = 1;
        platform::Messages().ShowWarning("WARNING",
                                         "Not enough memory to hold all of " + b.sourceName +
                                             ": only its first " + std::to_string(b.lineCount) +
                                             " lines are held. Saving keeps the rest of the file.");
    }
    return 1002;
}

} // namespace

int DetectFileType(const std::uint8_t* bytes, std::size_t count)
{
    if (count == 0)
        return kFileTypeDos;
    const std::size_t sample = std::min<std::size_t>(count, kDetectSample);
    long zeros = 0, text = 0;
    for (std::size_t i = 0; i < sample; ++i) {
        const std::uint8_t c = bytes[i];
        if (c == 0)
            ++zeros;
        else if ((c >= 32 && c <= 126) || c == 9 || c == 10 || c == 13)
            ++text;
    }
    if (zeros > text || (text - zeros) * 2 < static_cast<long>(sample))
        return kFileTypeBinary;
    const std::size_t scan = std::min<std::size_t>(count, kDetectScan);
    const std::uint8_t* end = bytes + scan;
    const std::uint8_t* lf = std::find(bytes, end, 10);
    const std::uint8_t* cr = std::find(bytes, end, 13);
    if (cr == end && lf != end)
        return kFileTypeUnix;
    if (cr == end && lf == end)
        return kFileTypeBinary;
    if (lf == end)
        return kFileTypeDos;
    return lf < cr ? kFileTypeUnix : kFileTypeDos;
}

BufferedFile* OpenSourceFile(BufferRecord& b, int& error)
{
    error = 0;
    BufferedFile* f = nullptr;
    if (PoolEntry* e = FindEntry(b.openFile)) {
        f = e->block.get();
    } else if (PoolEntry* opened = OpenInPool(b.sourceName, b.readOnly != 0, error)) {
        f = &Attach(b, *opened);
    } else {
        return nullptr;
    }
    // The file may have been read past the source position (a line read but not stored).
    error = BfSeekRead(*f, kSeekBegin, static_cast<std::int32_t>(b.sourcePosition));
    return error == 0 ? f : nullptr;
}

void CloseSourceFile(BufferRecord& b)
{
    if (PoolEntry* e = FindEntry(b.openFile))
        CloseEntry(*e);
    b.openFile = 0;
}

void CloseFilePool()
{
    for (PoolEntry& e : pool.entries)
        CloseEntry(e);
}

bool ReadMoreLines(int window, std::int32_t count)
{
    BufferRecord& b = *Buffer(window);
    if (b.eofInMemory || count <= 0)
        return true;
    int error = 0;
    BufferedFile* f = OpenSourceFile(b, error);
    if (!f) {
        SetErrorLevel(static_cast<std::uint16_t>(error));
        return false;
    }
    // A buffer loaded without reading learns its file type on the first read.
    const bool fromTop = b.lineCount == 0 && b.sourcePosition == 0;
    if (fromTop && (error = SetUpFileType(b, *f)) == 0)
        error = ReadLines(window, *f, count, false);
    else if (!fromTop)
        error = ReadLines(window, *f, count, true);
    if (b.eofInMemory)
        CloseSourceFile(b);
    if (error != 0) {
        SetErrorLevel(ReadErrorLevel(error, b));
        return false;
    }
    return true;
}

bool LoadFile(std::string_view name, std::int32_t linesNow, bool keepUndo)
{
    const int window = Windows().currentNumber;
    WindowRecord& w = *Windows().current;
    BufferRecord& b = *w.buffer;
    const std::string full = ExpandFileName(name);
    const int kind = FileExists(full);
    if (kind == 0) {
        SetErrorLevel(3002);
        return false;
    }
    if (kind == 2) {
        SetErrorLevel(kDosAccessDenied);
        return false;
    }
    std::uint16_t attributes = 0;
    std::int64_t time = 0, size = 0;
    int error = FileGetAttributes(full, attributes);
    if (error == 0)
        error = FileGetTime(full, time);
    if (error == 0)
        error = FileGetSize(full, size);
    if (error == 0 && size > kLargestFile)
        error = 1002;
    if (error != 0) {
        SetErrorLevel(static_cast<std::uint16_t>(error));
        return false;
    }

    // The file is opened before the buffer is erased, so that a file that cannot be read
    // leaves the buffer as it was.
    PoolEntry* entry = nullptr;
    if (linesNow > 0) {
        entry = OpenInPool(full, (attributes & kAttrReadOnly) != 0, error);
        if (!entry) {
            SetErrorLevel(static_cast<std::uint16_t>(error));
            return false;
        }
    }
    const std::uint8_t refresh = GetSetting(Setting::REFRESH);
    SetSetting(Setting::REFRESH, 0);
    const bool sameName = b.fileName == full;
    BufferEraseNoReset(window);
    if (!keepUndo)
        ResetBuffer(window);
    b.highlight.validThrough = LineNumber(0);
    b.sourceName = full;
    b.fileName = full;
    if (!sameName)
        b.backupMade = 0;
    b.changed = 0;
    b.fileSize = size;
    b.fileTime = time;
    b.currentAttributes = static_cast<std::uint8_t>(attributes);
    b.originalAttributes = static_cast<std::uint8_t>(attributes);
    b.readOnly = (attributes & kAttrReadOnly) ? 1 : 0;
    b.sourcePosition = 0;
    b.eofInMemory = 0;
    b.partlyHeldTold = 0;
    if (!b.readOnly && SettingOn(Setting::FILE_LOCKING))
        (void)FileSetAttributes(full, attributes | kAttrReadOnly);

    bool ok = true;
    if (entry) {
        BufferedFile& f = Attach(b, *entry);
        error = SetUpFileType(b, f);
        if (error == 0 && b.lineCount == 0)
            error = ReadLines(window, f, linesNow, false);
        if (error != 0) {
            // A store too full for the whole file leaves it partly loaded: the load counts.
            SetErrorLevel(ReadErrorLevel(error, b));
            ok = error == kOutOfStore;
        }
    }
    if (b.eofInMemory)
        CloseSourceFile(b);
    SetSetting(Setting::REFRESH, refresh);
    if (w.shown)
        Changes().TitleRefresh(window);
    w.repaintAll = 1;
    Changes().FullRepaint(window);
    return ok;
}

} // namespace kov::text
