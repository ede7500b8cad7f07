// The raw file built-ins: each returns the DOS error code (0 = success) and writes its output
// into the variable argument. Only handles that S_OPEN_FILE or S_CREATE_FILE gave out are
// accepted, so a macro cannot read, write or close the engine's own files (swap file, buffers
// being loaded) by guessing their numbers; any other handle gives 6 (invalid handle).
#include "engine/runtime/files/raw_files.h"

#include <algorithm>
#include <set>
#include <string>

#include "common/buffered_file.h"
#include "common/paths.h"
#include "engine/runtime/dispatch.h"
#include "engine/runtime/files/file_builtins.h"

namespace kov::runtime::files {

namespace {

std::set<DosHandle>& MacroHandles()
{
    static std::set<DosHandle> handles;
    return handles;
}

bool IsMacroHandle(std::int32_t handle)
{
    return handle >= 0 && handle < kNoHandle &&
           MacroHandles().count(static_cast<DosHandle>(handle)) != 0;
}

// Stores value into INT variable slot; false after an error.
bool StoreInt(Run& run, std::int32_t slot, std::int32_t value)
{
    std::int32_t* target = IntSlot(run, static_cast<unsigned>(slot));
    if (target == nullptr) {
        return false;
    }
    *target = value;
    return true;
}

// The variable a handle built-in writes its output into.
enum class Output
{
    None,
    Int,
    Str
};

// The checks every handle built-in makes after popping its arguments: the run goes on, the
// output variable exists (a missing one stops the run), and the handle is one the macro opened
// (otherwise the result 6 is pushed). True when the call may go ahead.
bool ReadyForHandle(Run& run, std::int32_t handle, Output output = Output::None,
                    std::int32_t slot = 0)
{
    if (run.rt.stop) {
        return false;
    }
    if ((output == Output::Int && IntSlot(run, static_cast<unsigned>(slot)) == nullptr) ||
        (output == Output::Str && StrSlot(run, static_cast<unsigned>(slot)) == nullptr)) {
        return false;
    }
    if (!IsMacroHandle(handle)) {
        PushInt(run, kDosInvalidHandle);
        return false;
    }
    return true;
}

// Opens or creates name and hands the handle to the macro's variable.
void Opened(Run& run, int error, DosHandle handle, std::int32_t slot)
{
    if (error == 0) {
        MacroHandles().insert(handle);
        if (!StoreInt(run, slot, handle)) {
            return;
        }
    }
    PushInt(run, error);
}

// S_OPEN_FILE(name, mode, var handle).
void BuiltinOpenFile(Run& run)
{
    const auto [name, mode, slot] = PopArgs<NameArg, IntArg, IntArg>(run);
    if (run.rt.stop) {
        return;
    }
    if (IntSlot(run, static_cast<unsigned>(slot)) == nullptr) {
        return;
    }
    if ((mode & kModeAccessMask) == 3 || (mode & kModeCreate) != 0) {
        PushInt(run, kDosInvalidAccess);
        return;
    }
    DosHandle handle = kNoHandle;
    const int error = DosOpen(name, mode, handle);
    Opened(run, error, handle, slot);
}

// S_CREATE_FILE(name, var handle).
void BuiltinCreateFile(Run& run)
{
    const auto [name, slot] = PopArgs<NameArg, IntArg>(run);
    if (run.rt.stop) {
        return;
    }
    if (IntSlot(run, static_cast<unsigned>(slot)) == nullptr) {
        return;
    }
    DosHandle handle = kNoHandle;
    const int error = DosCreate(name, handle);
    Opened(run, error, handle, slot);
}

// S_CLOSE_FILE(handle).
void BuiltinCloseFile(Run& run)
{
    const std::int32_t handle = PopArg(run);
    if (!ReadyForHandle(run, handle)) {
        return;
    }
    MacroHandles().erase(static_cast<DosHandle>(handle));
    PushInt(run, DosClose(static_cast<DosHandle>(handle)));
}

// S_READ_BYTES(var s, handle, count): at most 2048 bytes; s holds what was read (empty at the
// end of the file).
void BuiltinReadBytes(Run& run)
{
    const auto [slot, handle, count] = PopArgs<IntArg, IntArg, IntArg>(run);
    if (!ReadyForHandle(run, handle, Output::Str, slot)) {
        return;
    }
    std::string bytes(static_cast<std::size_t>(std::clamp<std::int32_t>(count, 0, kMaxString)),
                      '\0');
    std::uint32_t read = 0;
    const int error = DosRead(static_cast<DosHandle>(handle), bytes.data(),
                              static_cast<std::uint32_t>(bytes.size()), read);
    bytes.resize(error == 0 ? read : 0);
    StoreStrSlot(run, static_cast<unsigned>(slot), bytes);
    if (!run.rt.stop) {
        PushInt(run, error);
    }
}

// S_WRITE_BYTES(s, handle, var written).
void BuiltinWriteBytes(Run& run)
{
    const auto [bytes, handle, slot] = PopArgs<StrArg, IntArg, IntArg>(run);
    if (!ReadyForHandle(run, handle, Output::Int, slot)) {
        return;
    }
    std::uint32_t written = 0;
    const int error = DosWrite(static_cast<DosHandle>(handle), bytes.data(),
                               static_cast<std::uint32_t>(bytes.size()), written);
    if (StoreInt(run, slot, static_cast<std::int32_t>(written))) {
        PushInt(run, error);
    }
}

// S_GET_FILE_PTR(handle, var position).
void BuiltinGetFilePtr(Run& run)
{
    const auto [handle, slot] = PopArgs<IntArg, IntArg>(run);
    if (!ReadyForHandle(run, handle, Output::Int, slot)) {
        return;
    }
    std::int32_t position = 0;
    const int error = DosTell(static_cast<DosHandle>(handle), position);
    if (error != 0 || StoreInt(run, slot, position)) {
        PushInt(run, error);
    }
}

// S_MOVE_FILE_PTR(handle, method, offset): method 0 from the start, 1 from the current
// position, 2 from the end.
void BuiltinMoveFilePtr(Run& run)
{
    const auto [handle, method, offset] = PopArgs<IntArg, IntArg, IntArg>(run);
    if (!ReadyForHandle(run, handle)) {
        return;
    }
    PushInt(run, DosSeek(static_cast<DosHandle>(handle), method, offset));
}

const NamedHandler kBuiltins[] = {
    {"S_OPEN_FILE", &BuiltinOpenFile},        {"S_CREATE_FILE", &BuiltinCreateFile},
    {"S_CLOSE_FILE", &BuiltinCloseFile},      {"S_READ_BYTES", &BuiltinReadBytes},
    {"S_WRITE_BYTES", &BuiltinWriteBytes},    {"S_GET_FILE_PTR", &BuiltinGetFilePtr},
    {"S_MOVE_FILE_PTR", &BuiltinMoveFilePtr},
};

} // namespace

void CloseMacroFiles()
{
    for (const DosHandle handle : MacroHandles()) {
        (void)DosClose(handle);
    }
    MacroHandles().clear();
}

std::size_t OpenMacroFileCount()
{
    return MacroHandles().size();
}

void RegisterRawFileBuiltins()
{
    BindAll(kBuiltins);
}

} // namespace kov::runtime::files
