// Key assignment lists: the global list and one list per document window, each newest first,
// with the mode rules by which a key is found, replaced and removed.
#pragma once

#include <cstdint>
#include <forward_list>
#include <string>
#include <string_view>

namespace kov::runtime::keys {

// What an assignment does.
enum class KeyKind : std::uint8_t
{
    Macro = 0,         // run a macro command line by name
    KeyMacro = 1,      // play the keystroke macro held in a global string variable
    Command = 2,       // run an editor command
    WindowCommand = 3, // a command of the window-command kind (handled as 2)
};

// Key modes with names; other values are the macros' own.
inline constexpr std::uint8_t kModeEdit = 0;
inline constexpr std::uint8_t kModeAll = 255;

// One assignment: kinds 0 and 1 carry a name (at most 255 characters), kinds 2 and 3 a command.
struct KeyAssignment
{
    KeyKind kind = KeyKind::Macro;
    std::uint16_t key = 0;
    std::uint8_t mode = 0;
    std::string name;
    std::uint16_t command = 0;
};

// Newest assignment first.
using KeyList = std::forward_list<KeyAssignment>;

inline constexpr std::size_t kMaxKeyMacroName = 255;

// FindKey: the first assignment of key that belongs to mode: one made for every mode (255), for
// this mode, for any bit-7 mode when mode has bit 7, or whose mode without bit 7 is mode when
// mode has bit 7 clear. Null when none.
const KeyAssignment* FindKey(const KeyList& list, std::uint16_t key, std::uint8_t mode);

// RemoveKey: removes the assignment FindKey finds when it was made for exactly this mode; one
// found only through the every-mode or bit-7 rules stays.
void RemoveKey(KeyList& list, std::uint16_t key, std::uint8_t mode);

// AssignName / AssignCommand: replace the key's assignment in this mode by a new one at the
// head. When memory is short nothing is assigned.
void AssignName(KeyList& list, std::string_view name, std::uint16_t key, std::uint8_t mode,
                KeyKind kind);
void AssignCommand(KeyList& list, std::uint16_t command, std::uint16_t key, std::uint8_t mode);

void ClearKeys(KeyList& list);

// The global list.
KeyList& GlobalKeys();

// The list of the window with this window id, created on first use; lists of windows that no
// longer exist are dropped on the way. WindowKeysIfAny does not create one.
KeyList& WindowKeys(std::uint16_t windowId);
const KeyList* WindowKeysIfAny(std::uint16_t windowId);

// Empties the global list and every window's list (engine restart, tests).
void ClearAllKeyLists();

} // namespace kov::runtime::keys
