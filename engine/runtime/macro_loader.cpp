// The macro search path, whole-file loads and on-demand code reads, checking every count,
// offset and length against the file's size.
#include "engine/runtime/macro_loader.h"

#include <memory>
#include <new>
#include <vector>

#include "common/file_system.h"
#include "common/paths.h"
#include "common/short_string.h"

namespace kov::runtime {

namespace {

// The name and extension of a path, without its directory. The path utilities cut paths at
// 80 characters, which a full path on this system may exceed, so this one does not.
std::string NameOnly(const std::string& path)
{
    // Scans back from the end, so a path that ends in a separator gives an empty name. With
    // drives, C:FOO.MAC gives FOO.MAC.
    std::size_t start = path.size();
    while (start > 0 && !IsPathSeparator(path[start - 1]) &&
           !(kPathHasDrives && path[start - 1] == ':')) {
        --start;
    }
    return path.substr(start);
}

// Tests the name part only: a point in a directory, as in A.B/FOO, does not count as an extension.
bool HasExtension(const std::string& name)
{
    return NameOnly(name).find('.') != std::string::npos;
}

bool HasDirectory(const std::string& name)
{
    for (const char c : name) {
        if (IsPathSeparator(c) || (kPathHasDrives && c == ':')) {
            return true;
        }
    }
    return false;
}

// Opens one candidate; the library's handle is remembered and reused.
bool TryOpen(Runtime& rt, std::string candidate, bool isLibrary, DosHandle& handle,
             std::string& opened)
{
    // A reused handle leaves opened empty and keeps the file position of its last use, so callers
    // must seek before they read.
    if (isLibrary && rt.libraryHandle != kNoHandle) {
        handle = rt.libraryHandle;
        return true;
    }
    if (!HasExtension(candidate)) {
        candidate += ".MAC";
    }
    if (DosOpen(candidate, kModeRead | kModeDenyWrite, handle) != 0) {
        return false;
    }
    ++rt.openCount;
    if (isLibrary) {
        rt.libraryHandle = handle;
    }
    opened = candidate;
    return true;
}

std::string MacroDirectory(const Runtime& rt)
{
    // Joined without a separator in between, so the program directory has to end in one; the user
    // directory is used the same way.
    return rt.ProgramDirectory() + "MAC" + kPathSeparator;
}

// A read can succeed with fewer bytes at the end of the file; here that counts as a failure.
bool ReadAll(DosHandle handle, void* buffer, std::uint32_t count)
{
    std::uint32_t got = 0;
    return DosRead(handle, buffer, count, got) == 0 && got == count;
}

// The library's handle stays open because rt.libraryHandle still holds it for the next search.
void CloseIfSingle(DosHandle handle, bool isSingleFile)
{
    if (isSingleFile) {
        (void)DosClose(handle);
    }
}

} // namespace

// The incoming searchMode picks the first place to look, and each failure falls through to the
// next: user directory, macro subdirectory, program directory. The mode left behind is stored with
// each entry, so that ReadMacroImage can start its search there.
bool OpenMacroFile(Runtime& rt, std::string& name, DosHandle& handle, bool& isSingleFile,
                   std::uint8_t& searchMode)
{
    bool isLibrary = false;
    if (name.empty()) {
        name = kLibraryName;
        isLibrary = true;
    }
    isSingleFile = !isLibrary;
    std::string opened;
    const std::string& userDir = rt.UserDirectory();
    // A user directory equal to the program directory is no extra step, as the program directory
    // is tried last anyway.
    const bool haveUserDir = !userDir.empty() && userDir != rt.ProgramDirectory();
    std::string nameOnly = NameOnly(name);
    bool done = false;
    if (searchMode == kSearchUserDir) {
        if (haveUserDir && TryOpen(rt, userDir + name, isLibrary, handle, opened)) {
            done = true;
        } else {
            name = nameOnly;
            searchMode = kSearchMacroDir;
        }
    } else if (searchMode == kSearchFull) {
        if (!name.empty() && name[0] == '.') {
            const std::string expanded = PathExpand(name.substr(1));
            if (TryOpen(rt, expanded, isLibrary, handle, opened)) {
                done = true;
            } else {
                // The bare name has no directory left, so the search goes on below with the user
                // directory instead of the block for names with a directory.
                name = nameOnly;
            }
        }
        // A name with a directory skips the user directory. SUB/FOO is tried as SUB/FOO.MAC, then
        // as FOO.MAC in the macro subdirectory, then as FOO.MAC in the program directory, and the
        // search ends there.
        if (!done && HasDirectory(name)) {
            if (TryOpen(rt, name, isLibrary, handle, opened) ||
                TryOpen(rt, MacroDirectory(rt) + nameOnly, isLibrary, handle, opened)) {
                done = true;
            } else {
                searchMode = kSearchMacroDir;
                done = TryOpen(rt, rt.ProgramDirectory() + nameOnly, isLibrary, handle, opened);
                if (done) {
                    name = opened;
                }
                return done;
            }
        }
        if (!done && haveUserDir) {
            searchMode = kSearchUserDir;
            if (TryOpen(rt, userDir + name, isLibrary, handle, opened)) {
                done = true;
            } else {
                searchMode = kSearchMacroDir;
            }
        } else if (!done) {
            searchMode = kSearchMacroDir;
        }
    }
    if (!done) {
        done = TryOpen(rt, MacroDirectory(rt) + name, isLibrary, handle, opened);
    }
    if (!done) {
        // This mode also stands for the program directory: a later search that starts with it
        // tries the macro subdirectory and then comes here.
        searchMode = kSearchMacroDir;
        done = TryOpen(rt, rt.ProgramDirectory() + nameOnly, isLibrary, handle, opened);
    }
    if (done && !opened.empty()) {
        name = opened;
    }
    return done;
}

bool LoadMacroFile(Runtime& rt, std::string name)
{
    name = PathCut(name);
    // Kept for the error report, because OpenMacroFile may rewrite name even when it fails.
    const std::string asked = name;
    DosHandle handle = kNoHandle;
    bool single = false;
    std::uint8_t mode = kSearchFull;
    if (!OpenMacroFile(rt, name, handle, single, mode)) {
        rt.missingName = asked.substr(0, 40);
        rt.values.errorLevel = 5001;
        return false;
    }
    // The file-name field: base name cut to 8, point, extension; empty for the library.
    std::string fileField;
    // LONGFILENAME.MAC becomes LONGFILE.MAC. The empty field of a library macro makes
    // ReadMacroImage pass an empty name, which OpenMacroFile takes as the library.
    if (single) {
        const std::string nameExt = NameOnly(name);
        const std::size_t dot = nameExt.rfind('.');
        const std::string base = nameExt.substr(0, dot);
        const std::string extension = dot == std::string::npos ? "" : nameExt.substr(dot);
        fileField = base.substr(0, 8) + extension;
        StrUpper(fileField);
    }
    std::int32_t fileSize = 0;
    // The end position gives the size for the range checks below; the second seek is needed
    // because the directory is read from the start.
    if (DosSeekEnd(handle, &fileSize) != 0 || DosSeek(handle, kSeekBegin, 0) != 0) {
        CloseIfSingle(handle, single);
        rt.values.errorLevel = 5001;
        return false;
    }
    std::uint8_t countBytes[2];
    std::vector<std::unique_ptr<MacroEntry>> chain;
    std::uint32_t position = 0;
    // A file too short for the count gives an empty chain, and the load still succeeds with no
    // macros added.
    if (ReadAll(handle, countBytes, 2)) {
        position = 2;
        // Low byte first: the bytes 2 and 1 give 2 + 256 = 258 entries.
        const unsigned count = countBytes[0] | (countBytes[1] << 8);
        for (unsigned i = 0; i < count; ++i) {
            std::uint8_t bytes[kDirEntrySize];
            if (!ReadAll(handle, bytes, kDirEntrySize)) {
                break; // a short directory ends quietly
            }
            position += kDirEntrySize;
            auto entry = std::make_unique<MacroEntry>();
            entry->dir = DecodeDirEntry(bytes);
            entry->foundInUserDir = mode;
            entry->dir.fileName = fileField;
            // The whole directory is read before the table is touched, so a bad mark on a late
            // entry leaves the loaded macros as they were.
            if (entry->dir.mark != kEntryMark) {
                CloseIfSingle(handle, single);
                rt.values.errorLevel = 5005;
                return false;
            }
            chain.push_back(std::move(entry));
        }
    }
    // Entries whose code does not lie inside the file are dropped: they could never run.
    std::vector<std::unique_ptr<MacroEntry>> kept;
    // Code offsets count from the end of the directory entries read. With position 100, offset 50
    // and length 30 the code starts at 150, and the file must have at least 180 bytes. The sum is
    // made in 64 bits because a large offset could wrap in 32.
    for (auto& entry : chain) {
        const std::uint64_t start = std::uint64_t{position} + entry->dir.codeOffset;
        if (entry->dir.codeLength < kCodeHeaderSize + 1 ||
            start + entry->dir.codeLength > static_cast<std::uint64_t>(fileSize)) {
            continue;
        }
        // From here on the offset is an absolute file position, which ReadMacroImage seeks to
        // directly.
        entry->dir.codeOffset = static_cast<std::uint32_t>(start);
        std::string n = entry->dir.name;
        // Unload also returns true for a running macro, which stays in the table for now; the new
        // entry goes in front of it, so Find meets the new one first. Two entries of one name in
        // the same file are both kept, and the earlier one is found.
        if (!rt.macros.Unload(n)) {
            continue; // a protected macro of that name stays
        }
        kept.push_back(std::move(entry));
    }
    for (auto& entry : kept) {
        if (entry->dir.keyCode != 0) {
            rt.Host().BindMacroKey(entry->dir.keyCode, entry->dir.keyMode, entry->dir.name);
        }
        // These entries join the table without an image; ReadMacroImage can fetch their code
        // later.
        if (entry->dir.flags & (kFlagTrans | kFlagTrans2)) {
            continue;
        }
        std::unique_ptr<std::uint8_t[]> image = MacroTable::NewImage(entry->dir.codeLength);
        if (image == nullptr) {
            continue; // read on its first run
        }
        // A failed read does not fail the load: the entry just stays without an image.
        if (DosSeek(handle, kSeekBegin, static_cast<std::int32_t>(entry->dir.codeOffset)) == 0 &&
            ReadAll(handle, image.get(), entry->dir.codeLength)) {
            (void)rt.macros.SetImage(*entry, std::move(image));
        }
    }
    // The file's first macro becomes the head; file order is kept.
    MacroEntry* first = nullptr;
    MacroEntry* last = nullptr;
    for (auto& entry : kept) {
        // Ownership passes to the table, which deletes its entries in Free.
        MacroEntry* e = entry.release();
        if (first == nullptr) {
            first = e;
        } else {
            last->next = e;
            e->prev = last;
        }
        last = e;
    }
    // Both pointers are null when no entry was kept, which PrependChain accepts.
    rt.macros.PrependChain(first, last);
    if (single && DosClose(handle) != 0) {
        rt.values.errorLevel = 5001;
        return false;
    }
    return true;
}

int ReadMacroImage(Runtime& rt, MacroEntry& entry, int& dosError)
{
    // Allocated before the file is opened, so running out of memory leaves no handle to close.
    std::unique_ptr<std::uint8_t[]> image = MacroTable::NewImage(entry.dir.codeLength);
    if (image == nullptr) {
        dosError = 1;
        return 102;
    }
    // The name and mode are copies because OpenMacroFile changes both, while the entry must keep
    // its own for the next read.
    std::string name = entry.dir.fileName;
    DosHandle handle = kNoHandle;
    bool single = false;
    std::uint8_t mode = entry.foundInUserDir;
    if (!OpenMacroFile(rt, name, handle, single, mode)) {
        dosError = 1;
        return 101;
    }
    int error = DosSeek(handle, kSeekBegin, static_cast<std::int32_t>(entry.dir.codeOffset));
    if (error == 0) {
        std::uint32_t got = 0;
        error = DosRead(handle, image.get(), entry.dir.codeLength, got);
        // DosRead reports no error for a short read, so one is set here; otherwise a partly filled
        // image would be accepted.
        if (error == 0 && got != entry.dir.codeLength) {
            error = kDosReadFault;
        }
    }
    if (single) {
        const int closeError = DosClose(handle);
        // The first error wins: a failed close is reported only when the seek and read went well.
        if (error == 0) {
            error = closeError;
        }
    }
    if (error != 0) {
        dosError = error;
        return 101;
    }
    if (!rt.macros.SetImage(entry, std::move(image))) {
        dosError = 1;
        return 102;
    }
    return 0;
}

} // namespace kov::runtime
