// The macro table: lookup by name, unloading, list order and code images.
#include "engine/runtime/macro_table.h"

#include <new>

#include "common/short_string.h"

namespace kov::runtime {

MacroTable::~MacroTable()
{
    // Unlink moves head_ on to the next entry, which is what ends this loop.
    while (head_ != nullptr) {
        MacroEntry* e = head_;
        Unlink(e);
        Free(e);
    }
}

MacroEntry* MacroTable::Find(std::string& name)
{
    StrUpper(name);
    // A longer name is compared by its first 16 characters only. On a miss current_ keeps its old
    // value.
    const std::size_t n = name.size() < kMaxMacroName ? name.size() : kMaxMacroName;
    for (MacroEntry* e = head_; e != nullptr; e = e->next) {
        if (e->dir.name.size() == n && name.compare(0, n, e->dir.name) == 0) {
            current_ = e;
            return e;
        }
    }
    return nullptr;
}

bool MacroTable::Unload(std::string name)
{
    if (name.size() > 80) {
        name.resize(80);
    }
    MacroEntry* e = Find(name);
    if (e == nullptr) {
        return true;
    }
    // Tested before activeCount, so a protected macro is never marked for removal, even while it
    // runs.
    if (e->dir.flags & kFlagNoSwap) {
        return false;
    }
    if (e->activeCount > 0) {
        // The entry stays linked, since its run still needs the code, and Find can still return
        // it.
        e->dir.flags = static_cast<std::uint8_t>((e->dir.flags & ~kFlagTrans) | kFlagDump);
        return true;
    }
    Remove(e);
    return true;
}

void MacroTable::PrependChain(MacroEntry* first, MacroEntry* last)
{
    if (first == nullptr) {
        return;
    }
    // A new entry can hide an older one of the same name, so remembered lookups must be made
    // again. The prev links inside the chain are the caller's work.
    ++generation_;
    first->prev = nullptr;
    last->next = head_;
    if (head_ != nullptr) {
        head_->prev = last;
    }
    head_ = first;
}

void MacroTable::MoveUp(MacroEntry* entry)
{
    // A move is not a change of membership: the generation stays.
    const std::uint32_t generation = generation_;
    // Order A, B, C becomes C, A, B. Unlink also clears current_ when it is this entry.
    Unlink(entry);
    generation_ = generation;
    entry->next = head_;
    if (head_ != nullptr) {
        head_->prev = entry;
    }
    head_ = entry;
}

void MacroTable::Unlink(MacroEntry* e)
{
    ++generation_;
    if (e->prev != nullptr) {
        e->prev->next = e->next;
    } else if (head_ == e) {
        head_ = e->next;
    }
    if (e->next != nullptr) {
        e->next->prev = e->prev;
    }
    // Keeps a FirstName/NextName walk going when the entry it would return next leaves its place.
    if (cursor_ == e) {
        cursor_ = e->next;
    }
    if (current_ == e) {
        current_ = nullptr;
    }
    e->next = nullptr;
    e->prev = nullptr;
}

void MacroTable::Remove(MacroEntry* entry)
{
    Unlink(entry);
    Free(entry);
}

void MacroTable::Free(MacroEntry* entry)
{
    // The address must be unregistered before the memory goes, or it would still lead to freed
    // code.
    ReleaseImage(*entry);
    delete entry;
}

std::unique_ptr<std::uint8_t[]> MacroTable::NewImage(std::uint16_t codeLength)
{
    // The 1u widens the sum: a length of 65535 asks for 65536 bytes instead of wrapping to 0.
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[codeLength + 1u]);
}

bool MacroTable::SetImage(MacroEntry& entry, std::unique_ptr<std::uint8_t[]> image)
{
    // The old image goes first, so after a failed registration the entry has none. The image
    // passed in must not be null.
    ReleaseImage(entry);
    image[entry.dir.codeLength] = kCodeEndSentinel;
    const FarAddress address =
        addresses_.Register(image.get(), entry.dir.codeLength, RegionKind::Code);
    if (address == 0) {
        return false;
    }
    entry.image = std::move(image);
    entry.imageAddress = address;
    return true;
}

void MacroTable::ReleaseImage(MacroEntry& entry)
{
    if (entry.image != nullptr) {
        addresses_.Unregister(entry.imageAddress);
        entry.image.reset();
        entry.imageAddress = 0;
    }
}

std::string MacroTable::FirstName()
{
    cursor_ = head_;
    return NextName();
}

std::string MacroTable::NextName()
{
    if (cursor_ == nullptr) {
        return {};
    }
    std::string name = cursor_->dir.name;
    // Moved on before returning, so the caller may unload the named macro and continue the walk.
    cursor_ = cursor_->next;
    return name;
}

std::int32_t MacroTable::Inquire(std::string name)
{
    if (name.size() > 40) {
        name.resize(40);
    }
    // Find also makes the entry current, so an inquiry changes what Current returns.
    MacroEntry* e = Find(name);
    return e == nullptr ? -1 : e->dir.flags;
}

std::size_t MacroTable::Count() const
{
    std::size_t n = 0;
    for (MacroEntry* e = head_; e != nullptr; e = e->next) {
        ++n;
    }
    return n;
}

} // namespace kov::runtime
