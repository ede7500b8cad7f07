// Turning the command text of a command file into the program and arguments that are started.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kov::runners {

// A command split into the program to start and its parameter text.
struct CommandParts
{
    std::string program;
    std::string parameters;
};

// Splits command at its first space: the program name before it, the parameters after it
// (without that space). A command without a space has no parameters.
CommandParts SplitCommand(std::string_view command);

// When command contains "%COMSPEC", returns comspec followed by whatever follows "%COMSPEC"
// (text before it is dropped); otherwise returns command unchanged.
std::string RewriteComspec(std::string_view command, std::string_view comspec);

// Splits parameter text into arguments at blanks (spaces and tabs); double quotes group blanks
// into one argument and are removed, and "" gives an empty argument.
std::vector<std::string> SplitParameters(std::string_view parameters);

// The command line that names program and hands it the parameters: the program, then a space
// unless the parameters are empty or already begin with a space, then the parameters.
std::string JoinCommandLine(std::string_view program, std::string_view parameters);

} // namespace kov::runners
