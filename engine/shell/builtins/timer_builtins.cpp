// Timer built-ins: SET_TIMER_EVENT, KILL_TIMER_EVENT and the tick times macros read.
#include "engine/shell/builtins/shell_families.h"
#include "engine/shell/builtins/shell_loop.h"
#include "engine/shell/shell_state.h"

namespace kov::shell {
namespace {

using runtime::PopArg;
using runtime::PushInt;
using runtime::Run;

// SET_TIMER_EVENT(command, interval, mode): the new event's id.
void BuiltinSetTimerEvent(Run& run)
{
    const std::int32_t mode = PopArg(run);
    const std::int32_t interval = PopArg(run);
    const std::string command = run.rt.stack.PopString(255);
    if (run.rt.stop) {
        return;
    }
    // The command runs later, when the timers are serviced, so the shell notes the runtime now.
    AttachRuntime(run.rt);
    // Only the low 16 bits of the interval count: 70000 becomes 4464. The current tick is passed
    // along with the new event.
    PushInt(run, Shell().timers.AddMacro(command, static_cast<std::uint16_t>(interval & 0xFFFF),
                                         mode, Now()));
}

// KILL_TIMER_EVENT(id): a running event stays.
void BuiltinKillTimerEvent(Run& run)
{
    const std::int32_t id = PopArg(run);
    // The range is tested before narrowing; otherwise 65537 would become 1 and name another event.
    // Ids outside it are ignored without an error.
    if (!run.rt.stop && id > 0 && id <= 0xFFFF) {
        Shell().timers.Kill(static_cast<std::uint16_t>(id));
    }
}

void BuiltinSystemTimer(Run& run)
{
    PushInt(run, Now());
}
void BuiltinLastKeypressTime(Run& run)
{
    PushInt(run, Shell().lastKeyPress);
}
void BuiltinLastEventTime(Run& run)
{
    PushInt(run, Shell().lastEvent);
}
void BuiltinLastUpdateTime(Run& run)
{
    PushInt(run, Shell().lastUpdate);
}

} // namespace

// The four tick readers pop no arguments and are bound with true. SYSTEM_TIMER reads the clock
// when called, the others return stored stamps.
void RegisterTimerBuiltins()
{
    Bind("SET_TIMER_EVENT", &BuiltinSetTimerEvent);
    Bind("KILL_TIMER_EVENT", &BuiltinKillTimerEvent);
    Bind("SYSTEM_TIMER", &BuiltinSystemTimer, true);
    Bind("LAST_KEYPRESS_TIME", &BuiltinLastKeypressTime, true);
    Bind("LAST_EVENT_TIME", &BuiltinLastEventTime, true);
    Bind("LAST_UPDATE_TIME", &BuiltinLastUpdateTime, true);
}

} // namespace kov::shell
