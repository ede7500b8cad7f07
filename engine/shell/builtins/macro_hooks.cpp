// The hook list and the call of a hook macro with the values of one message.
#include "engine/shell/builtins/macro_hooks.h"

#include "engine/runtime/runtime.h"

namespace kov::shell {

HookNode* HookList::Find(std::uint32_t window)
{
    for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
        if (it->window == window) {
            nodes_.splice(nodes_.begin(), nodes_, it);
            return &nodes_.front();
        }
    }
    return nullptr;
}

HookNode& HookList::Add(HookNode node)
{
    nodes_.push_front(std::move(node));
    return nodes_.front();
}

bool HookList::Remove(std::uint32_t window)
{
    for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
        if (it->window == window) {
            nodes_.erase(it);
            return true;
        }
    }
    return false;
}

void HookList::RemoveDialogs(std::uint32_t target)
{
    nodes_.remove_if([target](const HookNode& n) { return n.dialog && n.target == target; });
}

HookList& Hooks()
{
    static HookList list;
    return list;
}

namespace {

// The macro name of a command line: its first word, after the file name and "^" when given.
std::string MacroName(std::string_view line)
{
    std::size_t end = line.find(' ', 1);
    line = line.substr(0, end);
    if (const std::size_t caret = line.find('^'); caret != std::string_view::npos) {
        line = line.substr(caret + 1);
    }
    return std::string(line);
}

} // namespace

std::int32_t RunHookMacro(runtime::Runtime& rt, HookNode& node, std::string_view commandLine,
                          std::initializer_list<std::int32_t> values, const std::string* text)
{
    if (node.failed || commandLine.empty() || rt.errorBoxesOpen > 0) {
        return 0;
    }
    // The node may go away while the macro runs (the window is destroyed): only copies are
    // used after it.
    const std::string line(commandLine);
    const std::uint32_t window = node.window;
    const std::uint32_t boxes = rt.errorBoxes;
    const std::uint32_t height = rt.stack.Height();
    for (const std::int32_t value : values) {
        rt.stack.PushInt(value);
    }
    if (text != nullptr) {
        rt.stack.PushString(*text);
    }
    runtime::RunMacro(rt, line, false, true);
    std::int32_t answer = 0;
    if (rt.stack.Height() == height + 4) {
        (void)rt.stack.PeekInt(answer);
    }
    rt.stack.CutTo(height);
    std::string name = MacroName(line);
    const bool missing = rt.macros.Find(name) == nullptr;
    if (missing || rt.errorBoxes != boxes) {
        if (HookNode* still = Hooks().Find(window)) {
            still->failed = true;
        }
        return 0;
    }
    return answer;
}

} // namespace kov::shell
