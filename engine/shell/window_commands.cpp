// The window-command lists and option evaluation.
#include "engine/shell/window_commands.h"

namespace kov::shell {

void CommandList::Add(WindowCommand record)
{
    // Deleting first keeps ids unique, which lets Delete stop at its first match.
    Delete(record.id);
    records_.push_front(std::move(record));
}

void CommandList::Delete(std::uint16_t id)
{
    for (auto it = records_.begin(); it != records_.end(); ++it) {
        if (it->id == id) {
            records_.erase(it);
            // The erased iterator is no longer valid, so the loop must not advance it.
            return;
        }
    }
}

const WindowCommand* CommandList::FindId(std::uint16_t id) const
{
    for (const WindowCommand& r : records_) {
        if (r.id == id) {
            return &r;
        }
    }
    return nullptr;
}

const WindowCommand* CommandList::FindKey(std::uint16_t key) const
{
    // Unused key slots hold 0, so without this test key 0 would find a record that has no
    // accelerator.
    if (key == 0) {
        return nullptr;
    }
    // Newer records come first, so of two ids sharing a key the one added last wins.
    for (const WindowCommand& r : records_) {
        if (r.key1 == key || r.key2 == key) {
            return &r;
        }
    }
    return nullptr;
}

CommandList* WindowCommandTable::ListOf(std::uint16_t windowId, bool create)
{
    auto it = windows_.find(windowId);
    if (it != windows_.end()) {
        return &it->second;
    }
    // Map entries stay in place, so the pointer holds until DropWindow or Clear removes the list.
    return create ? &windows_[windowId] : nullptr;
}

void WindowCommandTable::Clear()
{
    global_.Clear();
    windows_.clear();
}

std::optional<std::string_view> FindOption(std::string_view options, std::string_view name)
{
    // A name counts only directly after a mark: with "OFFID=", the text
    // \x7FOFFID=busy\x7FCHECKED=on yields "busy". The result is a view into options and must not
    // outlive that text.
    std::size_t at = 0;
    while ((at = options.find(kOptionMark, at)) != std::string_view::npos) {
        ++at;
        if (options.substr(at, name.size()) == name) {
            const std::size_t start = at + name.size();
            const std::size_t end = options.find(kOptionMark, start);
            return options.substr(start, end == std::string_view::npos ? end : end - start);
        }
    }
    return std::nullopt;
}

std::int16_t EvaluateOption(std::string_view options, std::string_view name,
                            const OptionEvaluator& evaluator)
{
    const std::optional<std::string_view> value = FindOption(options, name);
    if (!value || value->empty()) {
        return -1;
    }
    std::optional<std::int32_t> result;
    if ((*value)[0] == '=') {
        if (evaluator.runMacro) {
            result = evaluator.runMacro(value->substr(1));
        }
    } else if (evaluator.globalInt) {
        result = evaluator.globalInt(*value);
    }
    if (!result) {
        return -1;
    }
    // Only the low half survives: 65536 becomes 0, and 65535 becomes -1, the same as a missing
    // value.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(*result & 0xFFFF));
}

bool IsEnabled(const WindowCommand& record, bool documentUsable, const OptionEvaluator& evaluator)
{
    // Testing the document first means no option macro runs for a record that is disabled anyway.
    if ((record.flags & kWcmdNeedsDocument) && !documentUsable) {
        return false;
    }
    const std::int16_t off = EvaluateOption(record.options, kOptionOffId, evaluator);
    return off == 0 || off == -1;
}

CheckMark CheckedState(const WindowCommand& record, const OptionEvaluator& evaluator)
{
    const std::int16_t checked = EvaluateOption(record.options, kOptionChecked, evaluator);
    // A value that evaluates to -1 also lands here, not just an absent option.
    if (checked == -1) {
        return CheckMark::Leave;
    }
    return checked == 0 ? CheckMark::Clear : CheckMark::Set;
}

} // namespace kov::shell
