// Message boxes, status-line messages and the fatal stop, as the engine core asks for them.
#pragma once

#include <string_view>

namespace kov::platform {

// Shows what the core has to tell the user; implemented by the window system or recorded.
class MessageService
{
public:
    virtual ~MessageService() = default;
    // Sounds the warning beep.
    virtual void Beep() = 0;
    // Shows a modal box for an error after which the engine stops.
    virtual void ShowFatalBox(std::string_view title, std::string_view text) = 0;
    // Shows a modal box titled for a warning the engine survives.
    virtual void ShowWarning(std::string_view title, std::string_view text) = 0;
    // Asks a question in a modal box with Yes and No buttons; true when the answer is Yes.
    // A service that cannot ask shows the text as a warning and answers Yes.
    virtual bool AskYesNo(std::string_view title, std::string_view text)
    {
        ShowWarning(title, text);
        return true;
    }
    // Shows a one-line message on the status line.
    virtual void ShowStatus(std::string_view text) = 0;
    // Ends the process with the exit code; must not return.
    [[noreturn]] virtual void Halt(int exitCode) = 0;
};

} // namespace kov::platform
