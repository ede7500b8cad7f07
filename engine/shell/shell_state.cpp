// The shell's engine-wide state record.
#include "engine/shell/shell_state.h"

namespace kov::shell {

ShellState& Shell()
{
    static ShellState state;
    return state;
}

void ResetShell()
{
    ShellState& s = Shell();
    // The tables are emptied in place and the record itself is never replaced, so references
    // obtained from Shell() stay valid across a reset.
    s.timers.Clear();
    s.commandLines.Clear();
    s.menus.Clear();
    s.commands.Clear();
    s.labels.Clear();
    s.fonts = {};
    s.lastKeyPress = s.lastEvent = s.lastUpdate = 0;
    s.commandLParam = 0;
    s.keyReleased = false;
}

} // namespace kov::shell
