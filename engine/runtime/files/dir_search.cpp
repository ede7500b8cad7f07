// The directory search of FIRST_FILE and NEXT_FILE over snapshots of directory listings.
#include "engine/runtime/files/dir_search.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <ctime>
#include <vector>

#include "common/buffered_file.h"
#include "common/file_system.h"
#include "common/paths.h"
#include "common/short_string.h"
#include "engine/runtime/dispatch.h"
#include "engine/runtime/files/file_builtins.h"
#include "engine/runtime/files/file_platform.h"
#include "engine/settings/engine_values.h"

namespace kov::runtime::files {

namespace {

// Searches are kept in a ring of slots; a record names its slot and the generation the slot
// had, so a record whose search has since been replaced ends instead of reading another one.
constexpr std::size_t kSearchSlots = 64;

struct Search
{
    // Stays 0 until the slot is first used, while given numbers start at 1.
    std::uint32_t generation = 0;
    std::vector<DirectoryEntry> entries; // the matching entries, sorted by name
};

// State shared by all the functions below. The slots hold the listings and the record holds the
// position, so a search goes on from whichever record is current.
struct SearchState
{
    std::array<Search, kSearchSlots> slots;
    // The slot the next successful listing overwrites, whether or not its search is still in use;
    // after 64 further searches a slot is taken again.
    std::size_t nextSlot = 0;
    std::uint32_t nextGeneration = 1;
    // The one current record. A macro can copy it out through FILE_SEARCH_REC, run another search
    // and put it back to go on with the first.
    SearchRecord record{};
};

SearchState& State()
{
    static SearchState state;
    return state;
}

// The setting that holds the attributes of FIRST_FILE.

void PutWord(SearchRecord& r, std::size_t at, std::uint16_t v)
{
    // Low byte first whatever the host's order: 0x1234 is stored as 34 12.
    r[at] = static_cast<std::uint8_t>(v);
    r[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
std::uint16_t GetWord(const SearchRecord& r, std::size_t at)
{
    return static_cast<std::uint16_t>(r[at] | (r[at + 1] << 8));
}
void PutDword(SearchRecord& r, std::size_t at, std::uint32_t v)
{
    PutWord(r, at, static_cast<std::uint16_t>(v));
    PutWord(r, at + 2, static_cast<std::uint16_t>(v >> 16));
}
std::uint32_t GetDword(const SearchRecord& r, std::size_t at)
{
    return GetWord(r, at) | (static_cast<std::uint32_t>(GetWord(r, at + 2)) << 16);
}

// Layout of the search's own bytes: slot + 1 (0 = no search), generation, next entry index.
constexpr std::size_t kOwnSlot = 0;
// Takes four bytes, 2 to 5, which is why the next index starts at 6.
constexpr std::size_t kOwnGeneration = 2;
constexpr std::size_t kOwnNext = 6;
constexpr std::size_t kOwnAttributes = 10;

// Compares the whole name, ignoring ASCII case. With "acab" against "a*b", the star first stands
// for nothing, then "c", then "ca", after which the final "b" matches.
bool Match(std::string_view name, std::string_view pattern)
{
    // Iterative matching with one back-track point for the last "*".
    std::size_t n = 0, p = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || AsciiUpper(pattern[p]) == AsciiUpper(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the last star takes one more character of the name and matching
            // resumes just behind it. Earlier stars need no retry, since a later star can absorb
            // whatever they would have.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over once the name is used up match nothing, so "ab" fits "ab*".
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// The entry the current record was filled from, or null when its search is gone.
const DirectoryEntry* RecordEntry()
{
    SearchState& s = State();
    const std::uint16_t slot = GetWord(s.record, kOwnSlot);
    const std::uint16_t next = GetWord(s.record, kOwnNext);
    // The record's bytes may come from a macro, so the numbers are checked before they index
    // anything. A next index of 0 means that the search has delivered no entry.
    if (slot == 0 || slot > kSearchSlots || next == 0) {
        return nullptr;
    }
    const Search& search = s.slots[slot - 1u];
    if (search.generation != GetDword(s.record, kOwnGeneration) || next > search.entries.size()) {
        return nullptr;
    }
    // The stored index points past the entry last delivered, so the current one lies just before
    // it. This still holds after FindNext has reached the end, because it then leaves the record
    // as it was.
    return &search.entries[next - 1u];
}

// Fills the record's public part from entry and moves its next index on.
void FillRecord(const DirectoryEntry& entry, std::uint16_t next)
{
    SearchRecord& r = State().record;
    PutWord(r, kOwnNext, next);
    r[kRecordAttr] = static_cast<std::uint8_t>(entry.attributes);
    const std::uint32_t stamp = PackedDosTime(entry.modified);
    PutWord(r, kRecordTime, static_cast<std::uint16_t>(stamp));
    PutWord(r, kRecordDate, static_cast<std::uint16_t>(stamp >> 16));
    // The field has 32 bits; a larger size is stored as 0xFFFFFFFF instead of losing its high
    // bits.
    PutDword(r, kRecordSize,
             static_cast<std::uint32_t>(std::min<std::uint64_t>(entry.size, 0xFFFFFFFFu)));
    // Cleared first so that a short name leaves no tail of the previous one. A name that fills the
    // field has no terminating zero.
    std::memset(r.data() + kRecordName, 0, kSearchRecordSize - kRecordName);
    std::memcpy(r.data() + kRecordName, entry.name.data(),
                std::min(entry.name.size(), kRecordNameLength));
}

// FIRST_FILE(pattern): 0 when an entry was found, else the DOS error.
void BuiltinFirstFile(Run& run)
{
    const std::string pattern = run.rt.stack.PopString(kNameArgumentMaximum);
    if (run.rt.stop) {
        return;
    }
    PushInt(run, FindFirst(pattern, run.rt.values[SettingId::FILE_SEARCH_ATTR]));
}
void BuiltinNextFile(Run& run)
{
    PushInt(run, FindNext());
}
void BuiltinLastFileName(Run& run)
{
    run.rt.stack.PushString(LastFoundName());
}
void BuiltinLastFileAttr(Run& run)
{
    PushInt(run, LastFoundAttributes());
}
// LAST_FILE_SIZE: sizes beyond the INT range read as its largest value.
void BuiltinLastFileSize(Run& run)
{
    PushInt(run, static_cast<std::int32_t>(std::min<std::uint32_t>(LastFoundSize(), 0x7FFFFFFF)));
}
void BuiltinLastFileTime(Run& run)
{
    // The date is in the upper half, so from the year 2044 on the top bit is set and the INT is
    // negative.
    PushInt(run, static_cast<std::int32_t>(LastFoundTime()));
}
void LoadFileSearchRec(Run& run)
{
    const SearchRecord& r = CurrentRecord();
    // The length is passed explicitly because the record contains zero bytes.
    run.rt.stack.PushString(
        std::string_view(reinterpret_cast<const char*>(r.data()), kSearchRecordSize));
}
void StoreFileSearchRec(Run& run)
{
    const std::string bytes = run.rt.stack.PopString();
    if (!run.rt.stop) {
        RestoreRecord(bytes);
    }
}

const NamedHandler kBuiltins[] = {
    {"FIRST_FILE", &BuiltinFirstFile},        {"NEXT_FILE", &BuiltinNextFile},
    {"LAST_FILE_NAME", &BuiltinLastFileName}, {"LAST_FILE_ATTR", &BuiltinLastFileAttr},
    {"LAST_FILE_SIZE", &BuiltinLastFileSize}, {"LAST_FILE_TIME", &BuiltinLastFileTime},
};

} // namespace

// "*.*" finds "MAKEFILE" through the second attempt: the name has no dot, so the pattern is cut to
// "*".
bool MatchesPattern(std::string_view name, std::string_view pattern)
{
    if (Match(name, pattern)) {
        return true;
    }
    // "NAME.*" also names "NAME" without an extension.
    return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
           name.find('.') == std::string_view::npos &&
           Match(name, pattern.substr(0, pattern.size() - 2));
}

std::uint32_t PackedDosTime(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    const std::tm* local = std::localtime(&t);
    // A time that cannot be converted, or one before 1980, becomes 1 January 1980, 00:00, the
    // earliest date the format can hold.
    if (local == nullptr || local->tm_year < 80) {
        return (1u << 5 | 1u) << 16;
    }
    // The year has seven bits counted from 1980, so later years stay at 2107.
    const std::uint32_t year = static_cast<std::uint32_t>(std::min(local->tm_year - 80, 127));
    const std::uint32_t date = year << 9 | static_cast<std::uint32_t>(local->tm_mon + 1) << 5 |
                               static_cast<std::uint32_t>(local->tm_mday);
    // Seconds are kept in steps of two. 15 March 2024, 10:30:20 gives date 0x586F and time 0x53CA.
    const std::uint32_t time = static_cast<std::uint32_t>(local->tm_hour) << 11 |
                               static_cast<std::uint32_t>(local->tm_min) << 5 |
                               static_cast<std::uint32_t>(local->tm_sec / 2);
    return date << 16 | time;
}

int FindFirst(std::string_view pattern, std::uint8_t attributes)
{
    const std::string directory = PathDirectory(pattern);
    const std::string namePattern = PathNameExt(pattern);
    std::vector<DirectoryEntry> listing;
    // Returns before any state changes, so after a failed listing the previous record and its
    // search remain usable.
    if (const int error = ListDirectory(ResolveExistingPath(directory), listing)) {
        return error;
    }
    SearchState& s = State();
    const std::size_t slot = s.nextSlot;
    s.nextSlot = (s.nextSlot + 1) % kSearchSlots;
    Search& search = s.slots[slot];
    // The new number cuts off saved records that still name this slot; their next FindNext reports
    // no more files.
    search.generation = s.nextGeneration++;
    search.entries.clear();
    constexpr std::uint16_t kSelectable = kAttrHidden | kAttrSystem | kAttrDirectory;
    for (DirectoryEntry& entry : listing) {
        // A hidden, system or directory entry is left out unless its bit was asked for; a hidden
        // directory needs both bits. Other attribute bits never exclude an entry.
        if ((entry.attributes & kSelectable & ~attributes) == 0 &&
            MatchesPattern(entry.name, namePattern)) {
            search.entries.push_back(std::move(entry));
        }
    }
    std::sort(search.entries.begin(), search.entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    // The record's next index has 16 bits. With at most 65535 entries, the index after the last
    // one still fits.
    if (search.entries.size() > 0xFFFF) {
        search.entries.resize(0xFFFF);
    }
    // Cleared even when nothing matches, so the previous search's name, size and time do not
    // linger.
    s.record.fill(0);
    PutWord(s.record, kOwnSlot, static_cast<std::uint16_t>(slot + 1));
    PutDword(s.record, kOwnGeneration, search.generation);
    s.record[kOwnAttributes] = attributes;
    if (search.entries.empty()) {
        return kDosNoMoreFiles;
    }
    FillRecord(search.entries.front(), 1);
    return 0;
}

int FindNext()
{
    SearchState& s = State();
    const std::uint16_t slot = GetWord(s.record, kOwnSlot);
    if (slot == 0 || slot > kSearchSlots) {
        return kDosNoMoreFiles;
    }
    const Search& search = s.slots[slot - 1u];
    const std::uint16_t next = GetWord(s.record, kOwnNext);
    // At the end the record is left untouched, so the LAST_FILE built-ins still describe the last
    // entry and further calls give the same answer.
    if (search.generation != GetDword(s.record, kOwnGeneration) || next >= search.entries.size()) {
        return kDosNoMoreFiles;
    }
    FillRecord(search.entries[next], static_cast<std::uint16_t>(next + 1));
    return 0;
}

const SearchRecord& CurrentRecord()
{
    return State().record;
}

void RestoreRecord(std::string_view bytes)
{
    SearchRecord& r = State().record;
    // A string shorter than the record leaves the rest zero, and an empty one leaves slot 0, which
    // means no search. Bytes beyond the record's size are ignored.
    r.fill(0);
    std::memcpy(r.data(), bytes.data(), std::min(bytes.size(), kSearchRecordSize));
}

std::string LastFoundName()
{
    const SearchRecord& r = State().record;
    const char* name = reinterpret_cast<const char*>(r.data() + kRecordName);
    // Bounded by the field length, because a name of full length has no zero behind it.
    const std::string_view field(name, strnlen(name, kRecordNameLength));
    // The record's field is the entry's name cut at 12 characters; the whole name is taken
    // from the search when the record still belongs to it.
    if (const DirectoryEntry* entry = RecordEntry();
        entry != nullptr && std::string_view(entry->name).substr(0, kRecordNameLength) == field) {
        return entry->name;
    }
    return std::string(field);
}

std::uint8_t LastFoundAttributes()
{
    return State().record[kRecordAttr];
}

std::uint32_t LastFoundSize()
{
    return GetDword(State().record, kRecordSize);
}

std::uint32_t LastFoundTime()
{
    const SearchRecord& r = State().record;
    return static_cast<std::uint32_t>(GetWord(r, kRecordDate)) << 16 | GetWord(r, kRecordTime);
}

void ResetSearches()
{
    State() = SearchState();
}

void RegisterSearchBuiltins()
{
    BindAll(kBuiltins);
    // The call stays outside the assert, which vanishes with NDEBUG and would take the
    // registration with it.
    const bool bound =
        RegisterSystemVariable("FILE_SEARCH_REC", &LoadFileSearchRec, &StoreFileSearchRec);
    assert(bound);
    (void)bound;
}

} // namespace kov::runtime::files
