// The macro menu store: 30 handles of menu structures that macros build and read back; the
// engine keeps them and never draws them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kov::shell {

inline constexpr int kMenuHandles = 30;

enum class MenuStatus
{
    Ok,
    BadHandle, // outside 1..30 or an empty slot
    NoHandles, // every handle is in use
    NoMemory,  // the menu would pass kMenuItemsMaximum items, or memory ran out
};

// Items one menu may hold: a menu is a list a user picks from, and a macro asking for item
// 2147483647 must not make the engine try to hold that many.
inline constexpr std::int32_t kMenuItemsMaximum = 65535;

// One menu item: three strings and three integers, numbered 1..3.
struct MenuItem
{
    std::array<std::string, 3> text;
    std::array<std::int32_t, 3> value{};
};

class MenuStore
{
public:
    // Takes the first free handle for a new empty menu; NoHandles with handle 0 when none is free.
    MenuStatus Create(std::int32_t& handle);
    MenuStatus Delete(std::int32_t handle);
    MenuStatus Count(std::int32_t handle, std::int32_t& count) const;
    // Appends an empty item.
    MenuStatus CreateItem(std::int32_t handle);
    // Appends empty items until item exists, then sets all its fields; item 0 or below sets
    // nothing.
    MenuStatus SetItem(std::int32_t handle, std::int32_t item, const MenuItem& fields);
    // Sets one field of an existing item; a missing item is left alone. A field outside 1..3
    // counts as 1.
    MenuStatus SetText(std::int32_t handle, std::int32_t item, std::int32_t field,
                       std::string_view text);
    MenuStatus SetValue(std::int32_t handle, std::int32_t item, std::int32_t field,
                        std::int32_t value);
    // Reads one field; a missing item gives the empty string or 0.
    MenuStatus Text(std::int32_t handle, std::int32_t item, std::int32_t field,
                    std::string& text) const;
    MenuStatus Value(std::int32_t handle, std::int32_t item, std::int32_t field,
                     std::int32_t& value) const;

    // Empties every handle.
    void Clear();

private:
    using Menu = std::vector<MenuItem>;
    Menu* Find(std::int32_t handle) const;
    static MenuItem* ItemOf(Menu& menu, std::int32_t item);

    std::array<std::unique_ptr<Menu>, kMenuHandles> menus_;
};

} // namespace kov::shell
