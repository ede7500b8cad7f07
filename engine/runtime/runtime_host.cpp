// The default runtime host over the platform services.
#include "engine/runtime/runtime_host.h"

#include <cstdio>

#if KOV_HAVE_PLATFORM
#include "engine/platform/platform.h"
#endif

namespace kov::runtime {

#if KOV_HAVE_PLATFORM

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

#else

// Without the platform services the box and the message line go to standard error.
bool RuntimeHost::MacroErrorBox(std::string_view caption, std::string_view text, bool yesNo)
{
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
    return yesNo;
}

void RuntimeHost::MessageLine(std::string_view text)
{
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

void RuntimeHost::Beep() {}

bool RuntimeHost::BreakPressed()
{
    return false;
}

#endif

void RuntimeHost::BindMacroKey(std::uint16_t key, std::uint8_t mode, std::string_view macro)
{
    if (Services().bindMacroKey != nullptr) {
        Services().bindMacroKey(key, mode, macro);
    }
}

void RuntimeHost::ExecuteCommand(int command)
{
    if (Services().executeCommand != nullptr) {
        Services().executeCommand(command);
    }
}

void RuntimeHost::OutermostRunEnded()
{
    for (void (*ended)() : Services().runEnded) {
        ended();
    }
}

std::vector<std::string> RuntimeHost::ProgramArguments()
{
    return {};
}

EngineServices& Services()
{
    static EngineServices services;
    return services;
}

RuntimeHost& DefaultHost()
{
    static RuntimeHost host;
    return host;
}

} // namespace kov::runtime
