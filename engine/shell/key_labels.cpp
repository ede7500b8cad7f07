// Function-key label sets.
#include "engine/shell/key_labels.h"

namespace kov::shell {

// Keeps labels by pair of key and mode, together with a bounded stack of whole-set copies, so that
// label changes made after a save are undone by restoring it.
void KeyLabels::Set(std::string_view text, std::int32_t key, std::int32_t mode)
{
    if (text.empty()) {
        current_.erase({key, mode});
    } else {
        current_[{key, mode}] = std::string(text);
    }
}

std::string KeyLabels::Label(std::int32_t key, std::int32_t mode) const
{
    const auto it = current_.find({key, mode});
    return it == current_.end() ? std::string() : it->second;
}

void KeyLabels::Push()
{
    // A Push dropped here has no set of its own, so the Pop paired with it restores the tenth set
    // instead.
    if (saved_.size() < kMaxLabelSets) {
        saved_.push_back(current_);
    }
}

void KeyLabels::Pop()
{
    if (!saved_.empty()) {
        current_ = std::move(saved_.back());
        saved_.pop_back();
    }
}

void KeyLabels::PopAll()
{
    while (!saved_.empty()) {
        Pop();
    }
}

void KeyLabels::Clear()
{
    current_.clear();
    saved_.clear();
}

} // namespace kov::shell
