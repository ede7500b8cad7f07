// Key assignment lists and their mode rules.
#include "engine/runtime/keys/key_assignments.h"

#include <map>
#include <new>

#include "engine/text/window_table.h"

namespace kov::runtime::keys {

namespace {

// Keeps key assignments in singly linked lists, one global and one per window id, searched from
// the newest record. Assigning first tries to remove the record for the same key and mode, then
// pushes the new one at the head, so it is found before older matches. Lists of closed windows are
// dropped only when WindowKeys is called.
constexpr std::uint8_t kBit7 = 0x80;

bool ModeMatches(std::uint8_t recordMode, std::uint8_t mode)
{
    if (recordMode == kModeAll || recordMode == mode) {
        return true;
    }
    // Low bits are ignored here: mode 0x81 accepts a record made for 0x85, but not one for 0x01.
    if ((mode & kBit7) != 0) {
        return (recordMode & kBit7) != 0;
    }
    // A bit-7 record also answers its plain mode: 0x83 without bit 7 is 3, so it matches mode 3.
    return (recordMode & ~kBit7) == mode;
}

// The position before the matching record (before_begin for the head), or end when none.
KeyList::iterator FindBefore(KeyList& list, std::uint16_t key, std::uint8_t mode)
{
    // before trails it by one because a forward_list can only erase after a position.
    for (auto before = list.before_begin(), it = list.begin(); it != list.end(); before = it++) {
        if (it->key == key && ModeMatches(it->mode, mode)) {
            return before;
        }
    }
    return list.end();
}

KeyList globalKeys;
std::map<std::uint16_t, KeyList> windowKeys;

bool WindowIdInUse(std::uint16_t id)
{
    const text::WindowTable& table = text::Windows();
    for (int n = 1; n <= table.count; ++n) {
        const text::WindowRecord* w = table.windows[static_cast<std::size_t>(n)];
        if (w != nullptr && w->windowId == id) {
            return true;
        }
    }
    return false;
}

void DropListsOfClosedWindows()
{
    for (auto it = windowKeys.begin(); it != windowKeys.end();) {
        // erase returns the following iterator, so the loop never advances an invalidated one.
        it = WindowIdInUse(it->first) ? std::next(it) : windowKeys.erase(it);
    }
}

} // namespace

const KeyAssignment* FindKey(const KeyList& list, std::uint16_t key, std::uint8_t mode)
{
    for (const KeyAssignment& record : list) {
        if (record.key == key && ModeMatches(record.mode, mode)) {
            return &record;
        }
    }
    return nullptr;
}

void RemoveKey(KeyList& list, std::uint16_t key, std::uint8_t mode)
{
    const auto before = FindBefore(list, key, mode);
    if (before != list.end() && std::next(before)->mode == mode) {
        list.erase_after(before);
    }
}

void AssignName(KeyList& list, std::string_view name, std::uint16_t key, std::uint8_t mode,
                KeyKind kind)
{
    // Removal precedes the allocation, so when memory is short the old assignment is gone too.
    // name must not view the removed record's text.
    RemoveKey(list, key, mode);
    try {
        KeyAssignment record;
        record.kind = kind;
        record.key = key;
        record.mode = mode;
        record.name = name.substr(0, kMaxKeyMacroName);
        list.push_front(std::move(record));
    } catch (const std::bad_alloc&) {
        // Not assigned: key operations report nothing to the macro.
    }
}

void AssignCommand(KeyList& list, std::uint16_t command, std::uint16_t key, std::uint8_t mode)
{
    RemoveKey(list, key, mode);
    try {
        KeyAssignment record;
        record.kind = KeyKind::Command;
        record.key = key;
        record.mode = mode;
        record.command = command;
        list.push_front(std::move(record));
    } catch (const std::bad_alloc&) {
        // Not assigned, as above.
    }
}

void ClearKeys(KeyList& list)
{
    list.clear();
}

KeyList& GlobalKeys()
{
    return globalKeys;
}

KeyList& WindowKeys(std::uint16_t windowId)
{
    // Pruning comes before the lookup, so an id no longer in use gets a fresh empty list.
    DropListsOfClosedWindows();
    return windowKeys[windowId];
}

const KeyList* WindowKeysIfAny(std::uint16_t windowId)
{
    const auto it = windowKeys.find(windowId);
    // A closed window's leftover list is hidden here but not erased.
    if (it == windowKeys.end() || !WindowIdInUse(windowId)) {
        return nullptr;
    }
    return &it->second;
}

void ClearAllKeyLists()
{
    globalKeys.clear();
    // References obtained from WindowKeys dangle after this; the one from GlobalKeys stays valid.
    windowKeys.clear();
}

} // namespace kov::runtime::keys
