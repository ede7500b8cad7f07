// The default runtime host over the platform record.
#include "engine/runtime/runtime_host.h"

#include "engine/platform/platform.h"

namespace kov::runtime {

bool RuntimeHost::MacroErrorBox(std::string_view caption, std::string_view text, bool yesNo)
{
    if (yesNo) {
        return platform::Messages().AskYesNo(caption, text);
    }
    platform::Messages().ShowWarning(caption, text);
    return false;
}

void RuntimeHost::MessageLine(std::string_view text)
{
    platform::Messages().ShowStatus(text);
}

void RuntimeHost::Beep()
{
    platform::Messages().Beep();
}

bool RuntimeHost::BreakPressed()
{
    return platform::Break().Pressed();
}

void RuntimeHost::BindMacroKey(std::uint16_t key, std::uint8_t mode, std::string_view macro)
{
    if (Calls().bindMacroKey != nullptr) {
        Calls().bindMacroKey(key, mode, macro);
    }
}

void RuntimeHost::ExecuteCommand(int command)
{
    if (Calls().executeCommand != nullptr) {
        Calls().executeCommand(command);
    }
}

void RuntimeHost::OutermostRunEnded()
{
    for (void (*ended)() : Calls().runEnded) {
        ended();
    }
}

std::vector<std::string> RuntimeHost::ProgramArguments()
{
    return {};
}

EngineCalls& Calls()
{
    static EngineCalls services;
    return services;
}

RuntimeHost& DefaultHost()
{
    static RuntimeHost host;
    return host;
}

} // namespace kov::runtime
