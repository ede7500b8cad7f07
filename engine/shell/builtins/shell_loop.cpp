// The shell's loop services over the runtime: timers, handed-over command lines, window
// command execution and option evaluation.
#include "engine/shell/builtins/shell_loop.h"

#include <string>

#include "engine/platform/platform.h"
#include "engine/settings/engine_values.h"
#include "engine/shell/builtins/shell_families.h"
#include "engine/shell/engine_calls.h"
#include "engine/shell/shell_state.h"
#include "engine/text/window_table.h"

namespace kov::shell {
namespace {

// Turns key presses, timer events and handed-over command lines into macro runs. A key is matched
// to a window command, which is posted to the frame by id or executed at once; execution tests the
// record's options, offers the command to the current window's event macro and only then runs it.
// The other entry points stamp event times and service the timers and the queue. All work on the
// Shell() state, and this unowned pointer must be set before a key can execute a command without a
// frame.
runtime::Runtime* attached = nullptr;

// Event code and mask bits of the window event macro.
constexpr std::uint16_t kEventMaskSelective = 0x8000;
constexpr std::int32_t kEventWindowCommand = 4;

// The key mode the timers' mode filters compare with.
std::uint8_t CurrentKeyMode()
{
    return runtime::GetSetting(runtime::SettingId::MODE);
}

} // namespace

bool OfferWindowEvent(runtime::Runtime& rt, std::int32_t value, std::uint16_t maskBit)
{
    text::WindowRecord* w = text::Windows().current;
    // Both bits are needed: an eventMode of 0x8004 admits window commands, 0x0004 does not. An
    // event that is not offered counts as not taken.
    if (!w || w->eventMacro.empty() || !(w->eventMode & kEventMaskSelective) ||
        !(w->eventMode & maskBit)) {
        return true;
    }
    // A copy, so the running macro's text does not depend on the window record, which the macro
    // may change.
    const std::string macro = w->eventMacro;
    const std::uint32_t height = rt.stack.Height();
    rt.stack.PushInt(value);
    runtime::RunMacro(rt, macro, false, true);
    // Stays 1 when the macro leaves no integer above the starting height, so the event goes on.
    std::int32_t result = 1;
    if (rt.stack.Height() >= height + 4) {
        (void)rt.stack.PeekInt(result);
    }
    // Drops the pushed value and whatever the macro left, so the caller finds its stack unchanged.
    rt.stack.CutTo(height);
    return result != 0;
}

namespace {

// The current window's event macro for a window command (the id in the value's high word).
bool OfferToEventMacro(runtime::Runtime& rt, std::uint16_t id)
{
    // For id 5 the value is (5 << 16) | 4 = 327684. The shift is done unsigned so that ids from
    // 0x8000 up do not overflow a signed int.
    return OfferWindowEvent(
        rt, static_cast<std::int32_t>(std::uint32_t(id) << 16) | kEventWindowCommand,
        kEventWindowCommand);
}

const WindowCommand* FindCommand(std::uint16_t id)
{
    // A record in the window's own list hides a global one with the same id; passing false keeps a
    // mere lookup from creating a list.
    if (const text::WindowRecord* w = text::Windows().current) {
        if (CommandList* list = Shell().commands.ListOf(w->windowId, false)) {
            if (const WindowCommand* r = list->FindId(id)) {
                return r;
            }
        }
    }
    return Shell().commands.Global().FindId(id);
}

} // namespace

void AttachRuntime(runtime::Runtime& rt)
{
    attached = &rt;
}

std::int32_t Now()
{
    return platform::Ticks().Ticks();
}

void NoteKeyDown()
{
    // One tick reading serves both stamps, so they are equal after a key-down.
    Shell().lastKeyPress = Shell().lastEvent = Now();
}

void NoteMessage()
{
    Shell().lastEvent = Now();
}

void NoteDisplayUpdate()
{
    Shell().lastUpdate = Now();
}

void ServiceTimers(runtime::Runtime& rt)
{
    AttachRuntime(rt);
    Shell().timers.Service(Now(), CurrentKeyMode(), [&rt](std::string_view line) {
        runtime::RunMacro(rt, line, false, false);
    });
}

bool HandOverCommandLine(std::string_view commandLine)
{
    return Shell().commandLines.HandOver(commandLine);
}

void ProcessCommandLines(runtime::Runtime& rt)
{
    AttachRuntime(rt);
    Shell().commandLines.ProcessAll([&rt](const std::string& line) {
        // The swap surrounds each single run, so every load macro sees its own line and the
        // program's line is back before the next.
        platform::Frame().UseCommandLine(line);
        runtime::RunMacro(rt, calls::kParameterLoad, false, false);
        platform::Frame().RestoreCommandLine();
    });
}

OptionEvaluator Evaluator(runtime::Runtime& rt)
{
    OptionEvaluator e;
    // The lambdas hold rt by reference, so the evaluator must not outlive it. An empty result
    // means no value was left, which differs from a value of 0.
    e.runMacro = [&rt](std::string_view line) -> std::optional<std::int32_t> {
        const std::uint32_t height = rt.stack.Height();
        runtime::RunMacro(rt, line, false, true);
        std::int32_t value = 0;
        const bool left = rt.stack.Height() >= height + 4 && rt.stack.PeekInt(value);
        rt.stack.CutTo(height);
        if (!left) {
            return std::nullopt;
        }
        return value;
    };
    e.globalInt = [&rt](std::string_view name) -> std::optional<std::int32_t> {
        const runtime::GlobalRecord& g = rt.globals.Find(name, runtime::GlobalType::Int);
        // A record with an empty name is how a missing global shows, so it is not mistaken for one
        // holding 0.
        if (g.name.empty()) {
            return std::nullopt;
        }
        return g.intValue;
    };
    return e;
}

bool DocumentUsable()
{
    const text::WindowRecord* w = text::Windows().current;
    return w && w->number != 0 && w->shown &&
           !(w->attributes & (text::kWindowHidden | text::kWindowMinimised));
}

bool ExecuteRecord(runtime::Runtime& rt, WindowCommand record, std::int32_t lParam)
{
    // In a Windows key message bit 30 is set when the key was already down, so auto-repeats leave
    // keyReleased as it was.
    if (!(lParam & (1 << 30))) {
        Shell().keyReleased = true;
    }
    if (!IsEnabled(record, DocumentUsable(), Evaluator(rt))) {
        // A disabled command still counts as handled, as does one the event macro takes.
        return true;
    }
    // Set before the event macro so that it and the command can both read the value, and cleared
    // once they are done.
    Shell().commandLParam = lParam;
    if (OfferToEventMacro(rt, record.id)) {
        if ((record.flags & kWcmdKindMask) == 0) {
            runtime::RunMacro(rt, record.command, false, false);
        } else if (!record.command.empty() && runtime::Calls().executeCommand) {
            runtime::Calls().executeCommand(static_cast<unsigned char>(record.command[0]));
        }
    }
    Shell().commandLParam = 0;
    return true;
}

bool ExecuteWindowCommand(runtime::Runtime& rt, std::uint16_t id, std::int32_t lParam)
{
    AttachRuntime(rt);
    const WindowCommand* found = FindCommand(id);
    // The record may be replaced by the macros it runs, so the execution works on a copy.
    return found && ExecuteRecord(rt, *found, lParam);
}

bool WindowCommandForKey(std::uint16_t key, std::int32_t lParam)
{
    const WindowCommand* found = nullptr;
    if (const text::WindowRecord* w = text::Windows().current) {
        if (CommandList* list = Shell().commands.ListOf(w->windowId, false)) {
            found = list->FindKey(key);
        }
    }
    if (!found) {
        found = Shell().commands.Global().FindKey(key);
    }
    if (!found) {
        return false;
    }
    // Only the id is posted, so the record is looked up again when the command is executed.
    const std::uint16_t id = found->id;
    if (platform::Frame().PostWindowCommand(id, lParam)) {
        return true;
    }
    if (!attached) {
        return false;
    }
    (void)ExecuteWindowCommand(*attached, id, lParam);
    return true;
}

CommandList* ListOfWindow(int window, bool create)
{
    if (window == 0) {
        return &Shell().commands.Global();
    }
    const text::WindowRecord* w = text::Window(window);
    if (!w) {
        return nullptr;
    }
    // Lists are keyed by windowId, not by the window number the caller passes.
    return Shell().commands.ListOf(w->windowId, create);
}

bool WindowCommandEnabled(runtime::Runtime& rt, int window, std::uint16_t id)
{
    CommandList* list = ListOfWindow(window, false);
    const WindowCommand* r = list ? list->FindId(id) : nullptr;
    // A window number not in use also ends here as enabled, and the global list is not searched
    // for a document window.
    return !r || IsEnabled(*r, DocumentUsable(), Evaluator(rt));
}

} // namespace kov::shell
