// The prototype table: a probed index of hash codes over the prototypes in declaration order.
#include "compiler/prototype_table.h"

#include <functional>

namespace kov::compiler {
namespace {

// Maps names to prototypes through an open-addressed index with linear probing. Find and Set share
// Probe, which gives either the name's slot or the free one where it would go. Slots hold
// positions into entries_, so Grow rebuilds only the index.
constexpr std::size_t kFirstSlots = 1024;

std::uint32_t HashOf(std::string_view name)
{
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(name));
}

} // namespace

std::size_t PrototypeTable::Probe(std::string_view name, std::uint32_t hash) const
{
    const std::size_t mask = slots_.size() - 1;
    // Ends because Set keeps at least half of the slots free. The index must not be empty here:
    // Find tests for that and Set grows first.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.entry == 0 || (slot.hash == hash && entries_[slot.entry - 1].name == name)) {
            return i;
        }
    }
}

const Prototype* PrototypeTable::Find(std::string_view name) const
{
    if (slots_.empty()) {
        return nullptr;
    }
    const Slot& slot = slots_[Probe(name, HashOf(name))];
    return slot.entry == 0 ? nullptr : &entries_[slot.entry - 1].proto;
}

void PrototypeTable::Set(const std::string& name, Prototype proto)
{
    // Growing comes before probing, since it would invalidate the slot reference. With 1024 slots,
    // the 513th name triggers it.
    if ((entries_.size() + 1) * 2 > slots_.size()) {
        Grow();
    }
    const std::uint32_t hash = HashOf(name);
    Slot& slot = slots_[Probe(name, hash)];
    if (slot.entry != 0) {
        entries_[slot.entry - 1].proto = std::move(proto);
        return;
    }
    entries_.push_back(Entry{name, std::move(proto)});
    slot.hash = hash;
    slot.entry = static_cast<std::uint32_t>(entries_.size());
}

void PrototypeTable::Grow()
{
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? kFirstSlots : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.entry == 0) {
            continue;
        }
        // The names are already distinct, so a free slot is enough and no names are compared.
        std::size_t i = slot.hash & mask;
        while (slots_[i].entry != 0) {
            i = (i + 1) & mask;
        }
        slots_[i] = slot;
    }
}

} // namespace kov::compiler
