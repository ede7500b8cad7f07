// Function-key labels: the current label set and the stack of saved sets behind PUSH_LABELS and
// POP_LABELS.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kov::shell {

inline constexpr std::size_t kMaxLabelSets = 10;

class KeyLabels
{
public:
    using LabelSet = std::map<std::pair<std::int32_t, std::int32_t>, std::string>;

    // Sets the label of a key in a key mode; an empty text removes it.
    void Set(std::string_view text, std::int32_t key, std::int32_t mode);
    // The label of a key in a mode, empty when it has none.
    std::string Label(std::int32_t key, std::int32_t mode) const;
    const LabelSet& Current() const { return current_; }

    // Saves the current set; with ten sets saved already, nothing happens.
    void Push();
    // Restores the last saved set; with none saved, nothing happens.
    void Pop();
    // Restores the first saved set and empties the stack (the end of the outermost run).
    void PopAll();
    std::size_t Depth() const { return saved_.size(); }
    void Clear();

private:
    LabelSet current_;
    std::vector<LabelSet> saved_;
};

} // namespace kov::shell
