// The command-line hand-off queue.
#include "engine/shell/command_queue.h"

namespace kov::shell {

// Keeps its own copies of command lines, newest at the front, and drains them from there.
bool CommandQueue::HandOver(std::string_view commandLine)
{
    if (commandLine.empty()) {
        return false;
    }
    lines_.emplace_front(commandLine);
    return true;
}

void CommandQueue::ProcessAll(const std::function<void(const std::string& commandLine)>& process)
{
    while (!lines_.empty()) {
        const std::string line = std::move(lines_.front());
        // Removed before process runs, because process may put another line at the front.
        lines_.pop_front();
        if (process) {
            process(line);
        }
    }
}

} // namespace kov::shell
