// Windows whose messages go to macros: the engine-wide list of hooked common dialogs and
// subclassed windows, and the call of a hook macro with the values of one message.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <list>
#include <string>
#include <string_view>

namespace kov::runtime {
class Runtime;
}

namespace kov::shell {

// One hooked window. A common dialog's node holds the address of the macro's record; a
// subclassed window's node holds its previous window procedure, the macro and the data text.
struct HookNode
{
    std::uint32_t window = 0;
    std::uint32_t target = 0;
    std::string macro;   // subclassed windows: at most 20 characters
    std::string data;    // subclassed windows: at most 255 characters
    bool dialog = false; // a common dialog's node (else a subclassed window's)
    // Set once the macro could not be found or ended in a macro error: it is not called again
    // for this window, so a macro that fails on every message shows its error once.
    bool failed = false;
};

// The hook list, newest first. A lookup moves the node it finds to the head, so the window
// that is most active is found first.
class HookList
{
public:
    // The first node of window (moved to the head), or null.
    HookNode* Find(std::uint32_t window);
    // Puts a node at the head and returns it.
    HookNode& Add(HookNode node);
    // Removes the first node of window; false when there is none.
    bool Remove(std::uint32_t window);
    // Removes every common-dialog node whose record is target.
    void RemoveDialogs(std::uint32_t target);
    std::size_t Count() const { return nodes_.size(); }
    void Clear() { nodes_.clear(); }

private:
    std::list<HookNode> nodes_;
};

// The engine's one hook list.
HookList& Hooks();

// Macro command lines of common dialogs as the record's custom-data field carries them: a
// length byte and the characters.
inline constexpr std::size_t kDialogMacroMax = 255;
inline constexpr std::size_t kPrintMacroMax = 64;
inline constexpr std::size_t kSubclassMacroMax = 20;
inline constexpr std::size_t kSubclassDataMax = 255;

// Runs the node's hook macro commandLine for one message: the INT values are pushed first to
// last, then the text when one is given, and the macro runs keeping its results. The INT it
// returns is the answer; 0 when it left no INT (it was not found, took no parameters or
// stopped with an error). A macro that is missing or ends with a macro error marks the node
// failed; while a macro error box is on the screen no hook macro runs (the box's own messages
// would run the failing macro again and again).
std::int32_t RunHookMacro(runtime::Runtime& rt, HookNode& node, std::string_view commandLine,
                          std::initializer_list<std::int32_t> values,
                          const std::string* text = nullptr);

} // namespace kov::shell
