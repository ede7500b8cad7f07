// The file system built-ins (existence, attributes, delete, rename, directories, free space)
// and the registration of the whole file, directory and environment family.
#include "engine/runtime/files/file_builtins.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "common/buffered_file.h"
#include "common/file_system.h"
#include "engine/runtime/dispatch.h"
#include "engine/runtime/files/dir_search.h"
#include "engine/runtime/files/environment_builtins.h"
#include "engine/runtime/files/file_platform.h"
#include "engine/runtime/files/raw_files.h"

namespace kov::runtime::files {

namespace {

std::string PopName(Run& run)
{
    return run.rt.stack.PopString(kNameArgumentMaximum);
}

// A failing operation leaves its DOS error number in ERROR_LEVEL; success leaves it alone.
void Record(Run& run, int error)
{
    if (error != 0) {
        run.rt.values.errorLevel = static_cast<std::uint16_t>(error);
    }
}

// FILE_EXISTS(name): 0 nothing there, 1 a file, 2 a directory.
void BuiltinFileExists(Run& run)
{
    const std::string name = PopName(run);
    if (!run.rt.stop) {
        PushInt(run, FileExists(name));
    }
}

// FILE_ATTR(name): the DOS attributes; 0 with the error in ERROR_LEVEL when they cannot be read.
void BuiltinFileAttr(Run& run)
{
    const std::string name = PopName(run);
    if (run.rt.stop) {
        return;
    }
    std::uint16_t attributes = 0;
    const int error = FileGetAttributes(name, attributes);
    Record(run, error);
    PushInt(run, error == 0 ? attributes : 0);
}

// SET_FILE_ATTR(name, attributes).
void BuiltinSetFileAttr(Run& run)
{
    const std::int32_t attributes = PopArg(run);
    const std::string name = PopName(run);
    if (!run.rt.stop) {
        Record(run, FileSetAttributes(name, static_cast<std::uint16_t>(attributes)));
    }
}

// DEL_FILE(name): a procedure, so a failure can only be told through ERROR_LEVEL.
void BuiltinDelFile(Run& run)
{
    const std::string name = PopName(run);
    if (!run.rt.stop) {
        Record(run, FileDelete(name));
    }
}

// CHANGE_DIR(path).
void BuiltinChangeDir(Run& run)
{
    const std::string path = PopName(run);
    if (!run.rt.stop) {
        Record(run, ChangeDirectory(path));
    }
}

// MKDIR(path): 0 or the DOS error.
void BuiltinMkdir(Run& run)
{
    const std::string path = PopName(run);
    if (!run.rt.stop) {
        PushInt(run, MakeDirectory(path));
    }
}

// RENAME_FILE(from, to): 0 or the DOS error (5 when to exists already).
void BuiltinRenameFile(Run& run)
{
    const std::string to = PopName(run);
    const std::string from = PopName(run);
    if (run.rt.stop) {
        return;
    }
    if (from.empty() || to.empty()) {
        PushInt(run, kDosFileNotFound);
        return;
    }
    PushInt(run, FileRename(from, to));
}

// DISK_FREE(drive): free bytes on drive (0 current, 1 A:, ...), at most the largest INT; -1
// for a drive that does not exist.
void BuiltinDiskFree(Run& run)
{
    const std::int32_t drive = PopArg(run);
    if (run.rt.stop) {
        return;
    }
    std::uint64_t bytes = 0;
    if (!DiskFreeBytes(drive, bytes)) {
        PushInt(run, -1);
        return;
    }
    PushInt(run, static_cast<std::int32_t>(std::min<std::uint64_t>(bytes, 0x7FFFFFFF)));
}

// DIR_PATH: the current directory with its trailing separator.
void BuiltinDirPath(Run& run)
{
    run.rt.stack.PushString(CurrentDirectory());
}

const NamedHandler kBuiltins[] = {
    {"FILE_EXISTS", &BuiltinFileExists},    {"FILE_ATTR", &BuiltinFileAttr},
    {"SET_FILE_ATTR", &BuiltinSetFileAttr}, {"DEL_FILE", &BuiltinDelFile},
    {"CHANGE_DIR", &BuiltinChangeDir},      {"MKDIR", &BuiltinMkdir},
    {"RENAME_FILE", &BuiltinRenameFile},    {"DISK_FREE", &BuiltinDiskFree},
    {"DIR_PATH", &BuiltinDirPath},
};

} // namespace

void BindAll(std::span<const NamedHandler> handlers)
{
    for (const NamedHandler& h : handlers) {
        const bool bound = RegisterBuiltin(h.name, h.handler);
        assert(bound);
        (void)bound;
    }
}

void RegisterFileBuiltins()
{
    BindAll(kBuiltins);
    RegisterRawFileBuiltins();
    RegisterSearchBuiltins();
    RegisterEnvironmentBuiltins();
}

} // namespace kov::runtime::files
