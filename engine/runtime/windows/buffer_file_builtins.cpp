// The built-ins that load files into the current buffer, tell its file state, copy files, and
// end the session (QUIT).
#include <string>

#include "engine/display/display_state.h"
#include "engine/platform/platform.h"
#include "engine/runtime/windows/window_families.h"
#include "engine/text/engine_state.h"
#include "engine/text/file_load.h"
#include "engine/text/file_save.h"

namespace kov::runtime::windows {

namespace {

// LOAD_FILE(name) reads the first lines at once; XLOAD_FILE(name) reads none until needed.
// A missing file leaves the buffer as it was with ERROR_LEVEL 3002.
void LoadInto(Run& run, std::int32_t linesNow)
{
    const std::string name = run.rt.stack.PopString();
    if (run.rt.stop) {
        return;
    }
    if (name.empty()) {
        run.rt.values.errorLevel = 3002;
        return;
    }
    (void)text::LoadFile(name, linesNow, false);
}
void BuiltinLoadFile(Run& run)
{
    LoadInto(run, text::kLoadLinesNow);
}
void BuiltinXloadFile(Run& run)
{
    LoadInto(run, 0);
}

// FIRST_SAVE: 1 while no save of the buffer has made its backup yet.
void BuiltinFirstSave(Run& run)
{
    PushInt(run, CurrentBuffer().backupMade == 0 ? 1 : 0);
}

// CUR_FILE_SIZE: the size of the file when it was loaded or last saved.
void BuiltinCurFileSize(Run& run)
{
    PushInt(run, static_cast<std::int32_t>(CurrentBuffer().fileSize));
}

// COPY_FILE(from, to, append): 0 or the error code of the copy.
void BuiltinCopyFile(Run& run)
{
    const std::int32_t append = PopArg(run);
    const std::string to = run.rt.stack.PopString();
    const std::string from = run.rt.stack.PopString();
    if (!run.rt.stop) {
        PushInt(run, text::CopyFile(from, to, append != 0));
    }
}

// QUIT(flag): closes every buffer (restoring the files' attributes on disk) and then the frame
// window; without a window system the shutting-down flag tells the host to end its session.
// The argument is not used.
void BuiltinQuit(Run& run)
{
    (void)PopArg(run);
    if (run.rt.stop) {
        return;
    }
    text::StoreState().shuttingDown = true;
    text::SetSetting(text::Setting::REFRESH, 0);
    for (int n = 1; n <= text::Windows().count; ++n) {
        text::SelectWindow(n);
        text::CloseBuffer(n);
    }
    platform::Frame().CloseFrame();
}

const BuiltinEntry kFileBuiltins[] = {
    {"LOAD_FILE", &BuiltinLoadFile},         {"XLOAD_FILE", &BuiltinXloadFile},
    {"FIRST_SAVE", &BuiltinFirstSave, true}, {"CUR_FILE_SIZE", &BuiltinCurFileSize, true},
    {"COPY_FILE", &BuiltinCopyFile},         {"QUIT", &BuiltinQuit},
};

} // namespace

void RegisterBufferFileFamily()
{
    Bind(kFileBuiltins);
}

} // namespace kov::runtime::windows
