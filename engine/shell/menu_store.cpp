// The macro menu store.
#include "engine/shell/menu_store.h"

#include <new>

#include "common/alloc_fault.h"

namespace kov::shell {
namespace {

// Stores menus in a fixed array of slots, where handle n is slot n - 1 and a null slot is a free
// handle. The methods that take a handle first resolve it through Find and answer BadHandle when
// that gives null; those that read or change one field then go through ItemOf, where a missing
// item is no error. Handles, items and fields all count from 1 outside and from 0 inside. Failed
// allocations while items are added or filled are turned into a status instead of leaving as
// exceptions.
std::size_t FieldIndex(std::int32_t field)
{
    // Field 3 gives index 2, while 0, 4 or -1 give index 0, so the result always fits the
    // three-element arrays of MenuItem.
    return field >= 1 && field <= 3 ? std::size_t(field - 1) : 0;
}

} // namespace

// A const method can hand out a mutable menu because constness of the array does not reach through
// unique_ptr; Text and Value rely on this to call ItemOf.
MenuStore::Menu* MenuStore::Find(std::int32_t handle) const
{
    if (handle < 1 || handle > kMenuHandles) {
        return nullptr;
    }
    return menus_[std::size_t(handle - 1)].get();
}

MenuItem* MenuStore::ItemOf(Menu& menu, std::int32_t item)
{
    // Item 0 has to be refused here: it would pass the size test and then index in front of the
    // first item.
    if (item < 1 || std::size_t(item) > menu.size()) {
        return nullptr;
    }
    // Points into the vector, so it is valid only until the menu grows or is deleted; callers use
    // it at once.
    return &menu[std::size_t(item - 1)];
}

MenuStatus MenuStore::Create(std::int32_t& handle)
{
    // The lowest free slot wins, so a deleted handle is soon given out again: with 1 and 3 in use,
    // the next menu gets 2.
    for (std::size_t i = 0; i < menus_.size(); ++i) {
        if (!menus_[i]) {
            menus_[i] = std::make_unique<Menu>();
            handle = std::int32_t(i + 1);
            return MenuStatus::Ok;
        }
    }
    handle = 0;
    return MenuStatus::NoHandles;
}

MenuStatus MenuStore::Delete(std::int32_t handle)
{
    if (!Find(handle)) {
        return MenuStatus::BadHandle;
    }
    menus_[std::size_t(handle - 1)].reset();
    return MenuStatus::Ok;
}

MenuStatus MenuStore::Count(std::int32_t handle, std::int32_t& count) const
{
    const Menu* menu = Find(handle);
    if (!menu) {
        return MenuStatus::BadHandle;
    }
    count = std::int32_t(menu->size());
    return MenuStatus::Ok;
}

MenuStatus MenuStore::CreateItem(std::int32_t handle)
{
    Menu* menu = Find(handle);
    if (!menu) {
        return MenuStatus::BadHandle;
    }
    if (menu->size() >= std::size_t(kMenuItemsMaximum)) {
        return MenuStatus::NoMemory;
    }
    try {
        // Inside the try, so that a bad_alloc thrown here is answered with NoMemory just like one
        // from the vector.
        CheckAllocation();
        menu->emplace_back();
    } catch (const std::bad_alloc&) {
        return MenuStatus::NoMemory;
    }
    return MenuStatus::Ok;
}

MenuStatus MenuStore::SetItem(std::int32_t handle, std::int32_t item, const MenuItem& fields)
{
    Menu* menu = Find(handle);
    if (!menu) {
        return MenuStatus::BadHandle;
    }
    // Tested before the resize below, so a huge item number is refused without allocating; 65535
    // is still accepted, 65536 is not.
    if (item > kMenuItemsMaximum) {
        return MenuStatus::NoMemory;
    }
    if (item >= 1) {
        try {
            // Only ever grows the menu: setting item 5 of a menu with 2 items adds empty items 3
            // and 4 as well, while setting item 1 leaves the size alone.
            if (menu->size() < std::size_t(item)) {
                menu->resize(std::size_t(item));
            }
            (*menu)[std::size_t(item - 1)] = fields;
        } catch (const std::bad_alloc&) {
            return MenuStatus::NoMemory;
        }
    }
    return MenuStatus::Ok;
}

MenuStatus MenuStore::SetText(std::int32_t handle, std::int32_t item, std::int32_t field,
                              std::string_view text)
{
    Menu* menu = Find(handle);
    if (!menu) {
        return MenuStatus::BadHandle;
    }
    if (MenuItem* it = ItemOf(*menu, item)) {
        try {
            it->text[FieldIndex(field)].assign(text);
        } catch (const std::bad_alloc&) {
            return MenuStatus::NoMemory;
        }
    }
    return MenuStatus::Ok;
}

MenuStatus MenuStore::SetValue(std::int32_t handle, std::int32_t item, std::int32_t field,
                               std::int32_t value)
{
    Menu* menu = Find(handle);
    if (!menu) {
        return MenuStatus::BadHandle;
    }
    if (MenuItem* it = ItemOf(*menu, item)) {
        it->value[FieldIndex(field)] = value;
    }
    return MenuStatus::Ok;
}

MenuStatus MenuStore::Text(std::int32_t handle, std::int32_t item, std::int32_t field,
                           std::string& text) const
{
    Menu* menu = Find(handle);
    if (!menu) {
        return MenuStatus::BadHandle;
    }
    const MenuItem* it = ItemOf(*menu, item);
    text = it ? it->text[FieldIndex(field)] : std::string();
    return MenuStatus::Ok;
}

MenuStatus MenuStore::Value(std::int32_t handle, std::int32_t item, std::int32_t field,
                            std::int32_t& value) const
{
    Menu* menu = Find(handle);
    if (!menu) {
        return MenuStatus::BadHandle;
    }
    const MenuItem* it = ItemOf(*menu, item);
    value = it ? it->value[FieldIndex(field)] : 0;
    return MenuStatus::Ok;
}

void MenuStore::Clear()
{
    for (auto& m : menus_) {
        m.reset();
    }
}

} // namespace kov::shell
