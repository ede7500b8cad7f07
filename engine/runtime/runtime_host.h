// What the macro runtime asks of the rest of the engine: the error box, the message line, the
// break key, key bindings, editor commands and the end of the outermost run. The default
// implementation answers through the platform record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kov::runtime {

class RuntimeHost
{
public:
    virtual ~RuntimeHost() = default;

    // Shows the macro error box (stop icon); with yesNo it asks a question and returns true when
    // the answer is Yes. Without yesNo the result is ignored.
    virtual bool MacroErrorBox(std::string_view caption, std::string_view text, bool yesNo);
    // Shows a line on the message line (MAKE_MESSAGE and the engine's status messages).
    virtual void MessageLine(std::string_view text);
    virtual void Beep();
    // True when the break key was pressed since the last poll.
    virtual bool BreakPressed();
    // Binds a key in a key mode to a macro command line (keys from directory entries and
    // MACRO_TO_KEY); the key dispatcher implements it.
    virtual void BindMacroKey(std::uint16_t key, std::uint8_t mode, std::string_view macro);
    // Runs an editor command by number and refreshes the display.
    virtual void ExecuteCommand(int command);
    // The outermost macro run has ended: labels are popped, the open undo group is closed.
    virtual void OutermostRunEnded();
    // The arguments of the program's own command line (PARAM_STR, PARAM_COUNT).
    virtual std::vector<std::string> ProgramArguments();
};

// The host used when none is installed.
RuntimeHost& DefaultHost();

// The calls the runtime makes into the parts of the engine above it, behind the host's default
// answers and after page-4 built-ins: the engine assembly fills them once at start-up, so that
// every host, headless or windowed, gets the same behaviour. An empty entry does nothing.
struct EngineCalls
{
    void (*executeCommand)(int command) = nullptr;
    void (*bindMacroKey)(std::uint16_t key, std::uint8_t mode, std::string_view macro) = nullptr;
    // The display refresh of the current window after a page-4 built-in that changes state.
    void (*refreshDisplay)() = nullptr;
    // Called in order when the outermost run has ended.
    std::vector<void (*)()> runEnded;
};

// The calls in force.
EngineCalls& Calls();

} // namespace kov::runtime
