// The directory search of FIRST_FILE and NEXT_FILE: the 43-byte DOS search record, patterns with
// "*" and "?" matched ignoring case, DOS attribute filtering and packed dates and times.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kov::runtime::files {

// The search record as DOS lays it out: 21 bytes the search keeps for itself, then the
// attribute byte, the packed time and date words, the size and the name (12 characters and a
// zero). The first bytes here hold the search's slot, generation and next entry, so that a
// record read as a string and restored later continues where it stood.
inline constexpr std::size_t kSearchRecordSize = 43;
inline constexpr std::size_t kRecordAttr = 21;
inline constexpr std::size_t kRecordTime = 22;
inline constexpr std::size_t kRecordDate = 24;
inline constexpr std::size_t kRecordSize = 26;
inline constexpr std::size_t kRecordName = 30;
inline constexpr std::size_t kRecordNameLength = 12;

using SearchRecord = std::array<std::uint8_t, kSearchRecordSize>;

// True when name matches pattern, ignoring the case of a..z: "?" stands for one character, "*"
// for any run of characters, and a pattern ending in ".*" also matches names without a dot.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The local time of a time stamp (seconds since 1970) as the packed DOS date in the high word
// and time in the low word; times before 1980 give 1980-01-01 00:00.
std::uint32_t PackedDosTime(std::int64_t seconds);

// Starts a search for the entries of pattern's directory whose names match its last part and
// whose hidden, system and directory bits all lie in attributes. 0 with the first entry in the
// current record, 18 when nothing matches, 3 when the directory does not exist.
int FindFirst(std::string_view pattern, std::uint8_t attributes);
// The next entry of the search the current record belongs to: 0, or 18 at the end (also for a
// record whose search has been forgotten).
int FindNext();

// The current search record.
const SearchRecord& CurrentRecord();
// Replaces the current record with a record read earlier (cut or padded with zeros to 43 bytes).
void RestoreRecord(std::string_view bytes);

// The full name of the entry in the current record (the record's own field keeps 12
// characters); empty before any search found something.
std::string LastFoundName();
std::uint8_t LastFoundAttributes();
std::uint32_t LastFoundSize();
// Packed date (high word) and time (low word).
std::uint32_t LastFoundTime();

// Forgets every search and clears the record.
void ResetSearches();

// Binds FIRST_FILE, NEXT_FILE, LAST_FILE_NAME, LAST_FILE_ATTR, LAST_FILE_SIZE, LAST_FILE_TIME
// and the FILE_SEARCH_REC system variable.
void RegisterSearchBuiltins();

} // namespace kov::runtime::files
