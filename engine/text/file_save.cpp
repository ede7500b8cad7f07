// Saving a buffer through a temporary file, with backups, and COPY_FILE.
#include "engine/text/file_save.h"

#include "common/buffered_file.h"
#include "common/file_system.h"
#include "common/paths.h"
#include "engine/platform/platform.h"
#include "engine/text/change_observer.h"
#include "engine/text/engine_state.h"
#include "engine/text/file_load.h"
#include "engine/text/file_paths.h"
#include "engine/text/line_record.h"
#include "engine/text/undo.h"
#include "engine/text/window_table.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

namespace kov::text {
namespace {

constexpr std::size_t kSaveBufferMaximum = 64000;

// A heap block for file copies: half the free heap less `reserve`, clamped to
// [minimum, maximum]; falls back to `fallback` bytes.
struct CopyBuffer
{
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;

    bool Allocate(std::uint64_t reserve, std::size_t minimum, std::size_t maximum,
                  std::size_t fallback)
    {
        const std::uint64_t half = VmFreeHeap() / 2;
        size = static_cast<std::size_t>(
            std::clamp<std::uint64_t>(half > reserve ? half - reserve : 0, minimum, maximum));
        bytes.reset(new (std::nothrow) std::uint8_t[size]);
        if (!bytes && fallback != 0) {
            size = fallback;
            bytes.reset(new (std::nothrow) std::uint8_t[size]);
        }
        return bytes != nullptr;
    }
};

bool IsBlank(char c)
{
    return IsBlankChar(c);
}

// Writes the format line, every line and the end of the file into out; restStart receives the
// offset in the new file at which the unread rest of a partly loaded source begins.
int WriteBuffer(BufferRecord& b, BufferedFile& out, BufferedFile* source, std::int64_t& restStart)
{
    const bool text = b.fixedLineLength == 0;
    int error = 0;
    if (text && b.formatStatus == 1 && b.formatLine) {
        const std::string& format = *b.formatLine;
        const std::size_t space = format.find(' ');
        std::string line = format.substr(0, space);
        line.append(kFormatMarker);
        if (space != std::string::npos)
            line.append(format.substr(space));
        error = BfWrite(out, line, true);
    }
    const bool resetChanged = SettingOn(Setting::SAVE_RESETS_CHANGED);
    const bool truncate = text && SettingOn(Setting::TRUNCATE_SPACES);
    const bool lastGetsTerminator = !b.eofInMemory || SettingOn(Setting::EOF_CR);
    // The page of the line written last stays locked while the following lines lie on it, so
    // a page is locked once for all its lines rather than once for each.
    VmHandle held;
    const char* page = nullptr; // the held page's data area
    bool writable = false;      // the held page is locked for writing
    VmHandle line = b.firstLine;
    while (error == 0 && !VmIsNil(line)) {
        if (!page || line.page != held.page) {
            if (page)
                VmUnlock(held);
            page = static_cast<const char*>(VmLock(line)) - line.offset;
            writable = false;
        }
        held = line;
        auto* r = reinterpret_cast<LineRecordHeader*>(const_cast<char*>(page) + line.offset);
        if (resetChanged && (r->flags & kLineChanged)) {
            if (!writable) {
                VmUnlock(held);
                page = static_cast<char*>(VmLockForWrite(line)) - line.offset;
                r = reinterpret_cast<LineRecordHeader*>(const_cast<char*>(page) + line.offset);
                writable = true;
            }
            r->flags &= static_cast<std::uint8_t>(~kLineChanged);
        }
        std::size_t length = r->length;
        if (truncate)
            while (length > 0 && IsBlank(r->Text()[length - 1]))
                --length;
        const VmHandle next = r->next;
        const bool terminator = text && (!VmIsNil(next) || lastGetsTerminator);
        error = BfWrite(out, r->Text(), length, terminator);
        line = next;
    }
    if (page)
        VmUnlock(held);
    if (error == 0 && b.eofInMemory && text && SettingOn(Setting::CTRL_Z))
        error = BfPutChar(out, 26);
    if (error == 0 && !b.eofInMemory && source) {
        restStart = BfTellWrite(out);
        error = BfCopyRest(out, *source, std::numeric_limits<std::int32_t>::max());
        if (error == kBfEndOfFile)
            error = 0;
    }
    return error;
}

// Makes a recognisable temporary name in directory: leftovers of an interrupted save can be
// told from the user's files.
std::string TemporaryName(const std::string& directory)
{
    std::string name;
    if (CreateUniqueFile(directory, name, kSaveTempPrefix, ".TMP") != 0)
        name = directory + kSaveTempName;
    return name;
}

// Puts a copy of target under the name backup: a second name of the same file where the file
// system has links (a link is never half made), else a copy through the buffer. Either is made
// under a temporary name and then replaces an old backup in one step, so that a failed copy
// leaves the old backup as it was and no truncated one. 0, or the error that stopped it.
int BackUpTo(const BufferRecord& b, const std::string& target, const std::string& backup,
             CopyBuffer& buffer)
{
    const std::string temp = TemporaryName(PathDirectory(backup));
    (void)FileDelete(temp);
    const bool linked = FileLink(target, temp) == 0;
    int error = linked ? 0 : FileCopy(target, temp, buffer.bytes.get(), buffer.size, false);
    if (error == 0) {
        if (FileExists(backup) == 1)
            (void)FileSetAttributes(backup, 0);
        error = FileReplace(temp, backup);
    }
    if (error != 0) {
        (void)FileDelete(temp);
        return error;
    }
    // A link shares the original's attributes already; a copy is given them.
    if (!linked)
        (void)FileSetAttributes(backup, b.originalAttributes);
    return 0;
}

// Makes the backup of target as BACKUPS asks: mode 1 beside it with the extension ".BAK",
// mode 2 under the same name in BACKUP_PATH. The original stays where it is. 0, or the error.
int MakeBackup(BufferRecord& b, const std::string& target, CopyBuffer& buffer)
{
    const std::uint8_t mode = GetSetting(Setting::BACKUPS);
    const int kind = mode & 0x0F;
    if (kind != 1 && kind != 2)
        return 0;
    if (b.backupMade && !(mode & 0x80))
        return 0;
    b.backupMade = 1;
    if (FileExists(target) != 1)
        return 0;
    if (kind == 1)
        return BackUpTo(b, target, PathDirName(target) + kBackupExtension, buffer);
    const std::string& directory = StoreState().backupPath;
    if (directory.empty())
        return kDosPathNotFound;
    return BackUpTo(b, target, ExpandFileName(directory + PathNameExt(target)), buffer);
}

// The steps every save ends with, successful or not.
void FinishSave(int window, const WindowRecord& w)
{
    MarkUndoChanged(window);
    Changes().FullRepaint(window);
    if (w.shown)
        StoreState().titleRefresh = true;
    platform::Progress().WaitCursor(false);
}

} // namespace

bool SaveFile()
{
    const int window = Windows().currentNumber;
    WindowRecord& w = *Windows().current;
    BufferRecord& b = *w.buffer;
    platform::Progress().WaitCursor(true);
    // The copy buffer is the output file's block, whose size is a 16-bit count: 64000 bytes
    // rather than the old 32767 halve the system calls for a large file.
    CopyBuffer buffer;
    if (!buffer.Allocate(100, 150, kSaveBufferMaximum, 100)) {
        SetErrorLevel(1004);
        platform::Progress().WaitCursor(false);
        return false;
    }
    // A buffer without a file name has nowhere to go: "?No-File?" is a mark, not a name.
    if (b.fileName.empty() || b.fileName == kNoFileName) {
        SetErrorLevel(kDosFileNotFound);
        platform::Progress().WaitCursor(false);
        return false;
    }
    if (b.readOnly) {
        std::uint16_t attributes = 0;
        if (FileGetAttributes(b.fileName, attributes) == 0)
            b.readOnly = (attributes & kAttrReadOnly) ? 1 : 0;
        if (b.readOnly) {
            SetErrorLevel(1012);
            platform::Progress().WaitCursor(false);
            return false;
        }
    }
    SetErrorLevel(0);

    int error = 0;
    BufferedFile* source = nullptr;
    if (!b.eofInMemory) {
        source = OpenSourceFile(b, error);
        if (!source) {
            SetErrorLevel(static_cast<std::uint16_t>(error != 0 ? error : 1027));
            FinishSave(window, w);
            return false;
        }
    }

    const std::string fileName = ExpandFileName(b.fileName);
    const std::string directory = PathDirectory(fileName);
    const std::string temp = TemporaryName(directory);
    auto* out = reinterpret_cast<BufferedFile*>(buffer.bytes.get());
    const auto blockSize = static_cast<std::uint16_t>(buffer.size);
    if (BfOpen(temp, kModeCreate | kModeWrite, *out, blockSize) != 0) {
        (void)FileDelete(temp);
        CloseSourceFile(b);
        SetErrorLevel(1011);
        FinishSave(window, w);
        return false;
    }
    out->terminator1 = b.terminator[0];
    out->terminator2 = b.terminator[1];
    std::int64_t restStart = 0;
    error = WriteBuffer(b, *out, source, restStart);
    // The new text is on the disk before it takes the old one's name.
    if (error == 0)
        error = BfCommit(*out);
    const int closeError = BfClose(*out);
    if (error == 0)
        error = closeError;
    CloseSourceFile(b);
    if (error != 0) {
        (void)FileDelete(temp);
        SetErrorLevel(static_cast<std::uint16_t>(error));
        FinishSave(window, w);
        return false;
    }

    if (!b.readOnly && FileExists(b.sourceName) == 1)
        (void)FileSetAttributes(b.sourceName, b.currentAttributes);
    std::string target = ExpandFileName(PathDirectory(temp) + PathNameExt(fileName));
    if (window != 0 && MakeBackup(b, target, buffer) != 0)
        SetErrorLevel(1017);
    // A folder standing at the file's name cannot be replaced: the save fails and leaves the
    // buffer as it was (still changed), so that nothing counts as saved that is not there.
    if (FileExists(target) == 2) {
        (void)FileDelete(temp);
        SetErrorLevel(kDosAccessDenied);
        FinishSave(window, w);
        return false;
    }
    // One step replaces the old file by the new: the name never stands empty.
    error = FileReplace(temp, target);
    if (error != 0) {
        // The old file keeps its name; the new text stays in the temporary file, which the
        // buffer now names.
        SetErrorLevel(static_cast<std::uint16_t>(error));
        target = temp;
    }
    std::uint16_t attributes = 0;
    (void)FileGetAttributes(target, attributes);
    attributes |= kAttrArchive;
    b.currentAttributes = static_cast<std::uint8_t>(attributes);
    b.originalAttributes = static_cast<std::uint8_t>(attributes);
    if (SettingOn(Setting::FILE_LOCKING))
        (void)FileSetAttributes(target, kAttrReadOnly | kAttrArchive);
    std::int64_t size = 0, time = 0;
    (void)FileGetSize(target, size);
    (void)FileGetTime(target, time);
    b.fileSize = size;
    b.fileTime = time;
    b.sourceName = target;
    b.fileName = target;
    b.changed = 0;
    // A partly loaded buffer goes on reading its unread rest from where it now lies in the
    // new file.
    b.sourcePosition = b.eofInMemory ? size : restStart;
    FinishSave(window, w);
    return true;
}

int CopyFile(std::string_view from, std::string_view to, bool append)
{
    if (from.empty() || to.empty())
        return kDosFileNotFound;
    CopyBuffer buffer;
    if (!buffer.Allocate(0, 100, 40000, 0))
        return -1;
    return FileCopy(from, to, buffer.bytes.get(), buffer.size, append);
}

} // namespace kov::text
