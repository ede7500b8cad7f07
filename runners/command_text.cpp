// Splitting and rewriting the command text of a command file.
#include "runners/command_text.h"

namespace kov::runners {

namespace {

constexpr std::string_view kComspecMark = "%COMSPEC";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

CommandParts SplitCommand(std::string_view command)
{
    // Only a space splits here, not a tab. A leading space leaves the program empty, which
    // RunCommand refuses to start.
    std::size_t space = command.find(' ');
    if (space == std::string_view::npos) {
        return {std::string(command), {}};
    }
    return {std::string(command.substr(0, space)), std::string(command.substr(space + 1))};
}

std::string RewriteComspec(std::string_view command, std::string_view comspec)
{
    std::size_t at = command.find(kComspecMark);
    if (at == std::string_view::npos) {
        return std::string(command);
    }
    // With an empty comspec, "%COMSPEC /c dir" becomes " /c dir", so SplitCommand then finds no
    // program name.
    std::string result(comspec);
    result.append(command.substr(at + kComspecMark.size()));
    return result;
}

std::vector<std::string> SplitParameters(std::string_view parameters)
{
    std::vector<std::string> arguments;
    std::string current;
    // Kept apart from current being empty, so that "" still yields an argument while a run of
    // blanks yields none.
    bool inArgument = false;
    bool quoted = false;
    for (char c : parameters) {
        if (c == '"') {
            // A quote may open or close inside an argument: a"b c"d becomes the single argument ab
            // cd.
            quoted = !quoted;
            inArgument = true;
        } else if (IsBlank(c) && !quoted) {
            if (inArgument) {
                arguments.push_back(current);
                current.clear();
                inArgument = false;
            }
        } else {
            current.push_back(c);
            inArgument = true;
        }
    }
    // No blank follows the last argument, so it is stored here, as is one whose quote was never
    // closed.
    if (inArgument) {
        arguments.push_back(current);
    }
    return arguments;
}

std::string JoinCommandLine(std::string_view program, std::string_view parameters)
{
    std::string line(program);
    if (!parameters.empty() && parameters.front() != ' ') {
        line.push_back(' ');
    }
    line.append(parameters);
    return line;
}

} // namespace kov::runners
