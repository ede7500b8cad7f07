// The queue of command lines handed over by later launchers, processed newest first by the
// message loop.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace kov::shell {

class CommandQueue
{
public:
    // Puts a copy of the text at the head of the queue; an empty text is ignored. Returns
    // whether it was queued.
    bool HandOver(std::string_view commandLine);
    bool Empty() const { return lines_.empty(); }
    std::size_t Count() const { return lines_.size(); }

    // Takes the head of the queue and hands it to process, until the queue is empty; lines
    // handed over while one is processed are taken in the same pass.
    void ProcessAll(const std::function<void(const std::string& commandLine)>& process);

    void Clear() { lines_.clear(); }

private:
    std::deque<std::string> lines_;
};

} // namespace kov::shell
