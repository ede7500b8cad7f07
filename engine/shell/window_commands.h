// The window-command table: command ids bound to macro command lines or editing commands, to
// accelerator keys and to options that enable, check and give help for menu items. One global
// list and one list per document window.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kov::shell {

// Flag bits of a window command.
inline constexpr std::uint32_t kWcmdKindMask = 0x0F; // 0 macro command line, 1 editing command
inline constexpr std::uint32_t kWcmdNeedsDocument = 0x10000;
// The character that starts each option inside the option text.
inline constexpr char kOptionMark = '\x7F';

// Option names the engine reads.
inline constexpr std::string_view kOptionOffId = "OFFID=";
inline constexpr std::string_view kOptionChecked = "CHECKED=";
inline constexpr std::string_view kOptionHelpIndex = "HNDX=";

struct WindowCommand
{
    std::uint16_t id = 0;
    std::uint32_t flags = 0;
    std::uint16_t key1 = 0;
    std::uint16_t key2 = 0;
    std::string command; // at most 255 characters
    std::string options; // at most 255 characters
};

// One list of window commands; new records go to the head.
class CommandList
{
public:
    // Replaces any record with the same id by the new one, put at the head.
    void Add(WindowCommand record);
    void Delete(std::uint16_t id);
    void Clear() { records_.clear(); }
    // The first record with that id, or null.
    const WindowCommand* FindId(std::uint16_t id) const;
    // The first record whose first or second key equals key (key 0 matches nothing).
    const WindowCommand* FindKey(std::uint16_t key) const;
    bool Empty() const { return records_.empty(); }

private:
    std::list<WindowCommand> records_;
};

// The global list and the lists of the document windows, kept by window id so that a list
// stays with its window when window numbers change.
class WindowCommandTable
{
public:
    CommandList& Global() { return global_; }
    // The list of a window by its id; null when it has none and create is false.
    CommandList* ListOf(std::uint16_t windowId, bool create);
    // Forgets the list of a window that was closed.
    void DropWindow(std::uint16_t windowId) { windows_.erase(windowId); }
    void Clear();

private:
    CommandList global_;
    std::map<std::uint16_t, CommandList> windows_;
};

// The text of option name (written with its "=") in an option text, up to the next option
// mark or the end; nothing when the option is absent.
std::optional<std::string_view> FindOption(std::string_view options, std::string_view name);

// How option values are worked out: a value starting with "=" runs the rest as a macro command
// line and takes the integer it leaves; any other value names a global integer variable.
struct OptionEvaluator
{
    std::function<std::optional<std::int32_t>(std::string_view commandLine)> runMacro;
    std::function<std::optional<std::int32_t>(std::string_view name)> globalInt;
};

// The low 16 bits of an option's value as a signed number; -1 when the option, the variable or
// the macro's result is missing.
std::int16_t EvaluateOption(std::string_view options, std::string_view name,
                            const OptionEvaluator& evaluator);

// The enabled test: a record that needs a document window is disabled when none is usable;
// otherwise an "OFFID=" value other than 0 and -1 disables it.
bool IsEnabled(const WindowCommand& record, bool documentUsable, const OptionEvaluator& evaluator);

enum class CheckMark
{
    Leave,
    Set,
    Clear,
};

// What "CHECKED=" asks of the item's check mark.
CheckMark CheckedState(const WindowCommand& record, const OptionEvaluator& evaluator);

} // namespace kov::shell
