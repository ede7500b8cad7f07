// The Windows-service built-ins: the clipboard (WIN3_COPY, WIN3_PASTE, WIN3_CLIPBOARD), the
// application, client and frame handles, view and list windows, subclassing with a macro and
// PASS_EVENT_THROUGH.
#include <functional>

#include "engine/platform/clipboard.h"
#include "engine/platform/platform.h"
#include "engine/settings/engine_values.h"
#include "engine/shell/builtins/clipboard_text.h"
#include "engine/shell/builtins/shell_families.h"
#include "engine/text/window_table.h"

namespace kov::shell {
namespace {

using runtime::PopArg;
using runtime::PushInt;
using runtime::Run;

void BuiltinWin3Clipboard(Run& run)
{
    PushInt(run, ClipboardTextState(platform::SystemClipboard()));
}

void BuiltinWin3Copy(Run& run)
{
    PushInt(run, CopyBlockToClipboard(platform::SystemClipboard()));
}

void BuiltinWin3Paste(Run& run)
{
    PushInt(run, PasteFromClipboard(platform::SystemClipboard()));
}

// A handle as macros hold it: a 32-bit integer.
std::int32_t HandleValue(platform::WindowHandle handle)
{
    return static_cast<std::int32_t>(handle);
}
platform::WindowHandle HandleOf(std::int32_t value)
{
    return static_cast<platform::WindowHandle>(static_cast<std::uint32_t>(value));
}

void BuiltinAppHandle(Run& run)
{
    PushInt(run, HandleValue(platform::WindowSystem().AppHandle()));
}
void BuiltinClientHandle(Run& run)
{
    PushInt(run, HandleValue(platform::WindowSystem().ClientHandle()));
}
void BuiltinFrameHandle(Run& run)
{
    PushInt(run, HandleValue(platform::WindowSystem().FrameHandle()));
}

// CREATE_KOV_LIST / CREATE_KOV_LIST2(name, window, style, x, y, width, height, parent, id).
template <auto create> void CreateWindowFor(Run& run)
{
    platform::ListRequest request;
    request.id = PopArg(run);
    request.parent = HandleOf(PopArg(run));
    request.height = PopArg(run);
    request.width = PopArg(run);
    request.y = PopArg(run);
    request.x = PopArg(run);
    request.style = PopArg(run);
    request.window = PopArg(run);
    const std::string name = run.rt.stack.PopString(255);
    request.name = name;
    if (!run.rt.stop) {
        PushInt(run, HandleValue(std::invoke(create, platform::WindowSystem(), request)));
    }
}

void BuiltinCreateKovList(Run& run)
{
    CreateWindowFor<&platform::WindowServices::CreateView>(run);
}
constexpr std::uint16_t kBadWindowNumber = 1100;

// A list's rows come from a window in use (1..count): any other number gives 0 with
// ERROR_LEVEL 1100 before a window system is asked.
platform::WindowHandle CreateListOnWindow(platform::WindowServices& services,
                                          const platform::ListRequest& request)
{
    if (request.window < 1 || request.window > text::Windows().count) {
        runtime::Values().errorLevel = kBadWindowNumber;
        return 0;
    }
    return services.CreateList(request);
}

void BuiltinCreateKovList2(Run& run)
{
    CreateWindowFor<&CreateListOnWindow>(run);
}

// SUBCLASS_WITH_MACRO(window, macro, data): always 0.
void BuiltinSubclassWithMacro(Run& run)
{
    const std::string data = run.rt.stack.PopString(255);
    const std::string macro = run.rt.stack.PopString(20);
    const std::int32_t window = PopArg(run);
    if (run.rt.stop) {
        return;
    }
    if (window != 0) {
        platform::WindowSystem().SubclassWithMacro(HandleOf(window), macro, data);
    }
    PushInt(run, 0);
}

void BuiltinPassEventThrough(Run&)
{
    platform::WindowSystem().PassEventThrough();
}

} // namespace

void RegisterWindowServiceBuiltins()
{
    Bind("WIN3_CLIPBOARD", &BuiltinWin3Clipboard);
    Bind("WIN3_COPY", &BuiltinWin3Copy);
    Bind("WIN3_PASTE", &BuiltinWin3Paste);
    Bind("APP_HANDLE", &BuiltinAppHandle);
    Bind("CLIENT_HANDLE", &BuiltinClientHandle);
    Bind("FRAME_HANDLE", &BuiltinFrameHandle);
    Bind("CREATE_KOV_LIST", &BuiltinCreateKovList);
    Bind("CREATE_KOV_LIST2", &BuiltinCreateKovList2);
    Bind("SUBCLASS_WITH_MACRO", &BuiltinSubclassWithMacro);
    Bind("PASS_EVENT_THROUGH", &BuiltinPassEventThrough);
}

} // namespace kov::shell
