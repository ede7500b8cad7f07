// Global macro variables: named INT and STR values shared by every macro, kept in ten buckets
// chosen by the name's first character.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/runtime/address_space.h"
#include "engine/runtime/long_string.h"

namespace kov::runtime {

constexpr std::size_t kGlobalNameMax = 20;

enum class GlobalType : std::uint8_t
{
    Str = 0,
    Int = 1
};

struct GlobalRecord
{
    GlobalRecord* next = nullptr;
    GlobalType type = GlobalType::Int;
    std::string name; // upper case, at most 20 characters
    std::int32_t intValue = 0;
    TextStringPtr strValue; // STR globals; capacity equals the value's length
    FarAddress strAddress = 0;
};

class GlobalStore
{
public:
    explicit GlobalStore(AddressSpace& addresses);
    ~GlobalStore();
    GlobalStore(const GlobalStore&) = delete;
    GlobalStore& operator=(const GlobalStore&) = delete;

    // The record of that name and type, or a shared empty record (INT 0, empty string).
    const GlobalRecord& Find(std::string_view name, GlobalType type);
    // Replaces the INT global; 0 removes it. An empty name does nothing.
    void SetInt(std::string_view name, std::int32_t value);
    // Replaces the STR global; the empty string removes it.
    void SetStr(std::string_view name, std::string_view value);
    // Adds a STR global in front of any of the same name, which it hides until removed.
    void CreateStr(std::string_view name, std::string_view value);
    void Delete(std::string_view name, GlobalType type);

    // FIRST_GLOBAL / NEXT_GLOBAL: bucket 0 to 9, each from its head; empty after the last.
    std::string First(GlobalType& type);
    std::string Next(GlobalType& type);

    // The bucket of a name whose first character (upper-cased) is c.
    static int BucketOf(char c);

private:
    // A name as the store compares it: cut to 20 characters and upper-cased, held without
    // allocating.
    struct Key
    {
        explicit Key(std::string_view name);
        std::string_view View() const { return {text, size}; }
        bool Empty() const { return size == 0; }
        char text[kGlobalNameMax];
        std::size_t size;
    };
    GlobalRecord* Lookup(const Key& key, GlobalType type);
    void Add(const Key& key, GlobalType type, std::int32_t i, std::string_view s);
    void Delete(const Key& key, GlobalType type);

    AddressSpace& addresses_;
    std::array<GlobalRecord*, 10> buckets_{};
    GlobalRecord empty_;
    int cursorBucket_ = 10;
    GlobalRecord* cursor_ = nullptr;
};

} // namespace kov::runtime
