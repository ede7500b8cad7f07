// The table of loaded macros, kept in most-recently-run order.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/runtime/address_space.h"
#include "engine/runtime/macro_file.h"

namespace kov::runtime {

// The byte after every code image: an operation byte without handler (error 7).
constexpr std::uint8_t kCodeEndSentinel = 30;

// Search modes of the macro file search; the one a file was found with is kept per entry so
// that a later on-demand read opens the same file.
enum SearchMode : std::uint8_t
{
    kSearchMacroDir = 0,
    kSearchUserDir = 1,
    kSearchFull = 255,
};

struct MacroEntry;

// A remembered macro call of a code image: the offset of the literal that names the macro, the
// table generation the lookup was made in, and the entry it found.
struct CallSite
{
    std::uint16_t offset = 0;
    std::uint32_t generation = 0;
    MacroEntry* target = nullptr;
};

// One loaded macro. The file-name field of dir names the file it was loaded from (base name cut
// to 8 characters, point, extension; empty for the default library) and its code offset is an
// absolute file position.
struct MacroEntry
{
    MacroEntry* next = nullptr; // toward older
    MacroEntry* prev = nullptr;
    std::unique_ptr<std::uint8_t[]> image; // code image while resident
    FarAddress imageAddress = 0;           // where macros see the image
    std::uint8_t activeCount = 0;
    std::uint8_t foundInUserDir = kSearchFull; // search mode the file was found with
    MacroDirEntry dir;
    // Calls this macro's code makes by literal name, by literal offset modulo the array size.
    std::array<CallSite, 8> calls{};

    bool Resident() const { return image != nullptr; }
};

class MacroTable
{
public:
    explicit MacroTable(AddressSpace& addresses) : addresses_(addresses) {}
    ~MacroTable();
    MacroTable(const MacroTable&) = delete;
    MacroTable& operator=(const MacroTable&) = delete;

    // Upper-cases name in place (a-z only) and returns the first entry, from the head, whose
    // stored name equals the name's first 16 characters; the entry becomes the current one.
    MacroEntry* Find(std::string& name);

    // Unloads by name (cut to 80 characters): true when not loaded or removed (or, when a run
    // is in progress, marked for removal at its end); false when the entry is protected.
    bool Unload(std::string name);

    // Puts a chain of new entries (linked through next, first to last) in front of the table.
    void PrependChain(MacroEntry* first, MacroEntry* last);
    void MoveToHead(MacroEntry* entry)
    {
        if (entry != head_) {
            MoveUp(entry);
        }
    }
    // Unlinks and frees an entry whose runs have all ended.
    void Remove(MacroEntry* entry);

    // Gives an entry its code image and registers it; false without memory. The image holds
    // the entry's code length plus one byte, which is set to the end sentinel.
    bool SetImage(MacroEntry& entry, std::unique_ptr<std::uint8_t[]> image);
    // Allocates an image for an entry's code (code length + 1 bytes), or null.
    static std::unique_ptr<std::uint8_t[]> NewImage(std::uint16_t codeLength);
    void ReleaseImage(MacroEntry& entry);

    MacroEntry* Head() const { return head_; }
    MacroEntry* Current() const { return current_; }
    // Makes an entry found through a remembered lookup the current one, as Find would.
    void SetCurrent(MacroEntry* entry) { current_ = entry; }

    // Changes whenever an entry joins or leaves the table: a lookup result remembered with the
    // generation it was made in holds while the generation is the same, because only those
    // changes alter which entry a name finds (moving the found entry to the head does not).
    std::uint32_t Generation() const { return generation_; }

    // FIRST_MACRO / NEXT_MACRO: names in list order, empty after the last.
    std::string FirstName();
    std::string NextName();

    // INQ_MACRO: -1 when not loaded, else the flags byte (name cut to 40 characters).
    std::int32_t Inquire(std::string name);

    std::size_t Count() const;

private:
    void MoveUp(MacroEntry* entry); // MoveToHead for an entry that is not the head
    void Unlink(MacroEntry* entry);
    void Free(MacroEntry* entry);

    AddressSpace& addresses_;
    MacroEntry* head_ = nullptr;
    MacroEntry* current_ = nullptr;
    MacroEntry* cursor_ = nullptr;
    std::uint32_t generation_ = 1; // never 0, the generation of a call site not yet filled
};

} // namespace kov::runtime
