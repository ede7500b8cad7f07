// The rows of a list window: each row is a line of a source buffer window, passed through an
// optional display macro, with up to ten columns read from it as parameters. Holds the list's
// state and the parts of its work that need no window system: fetching rows, heading rows,
// column values, type-ahead search and the skipping of heading rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kov::runtime {
class Runtime;
}
namespace kov::text {
struct WindowRecord;
}

namespace kov::shell {

inline constexpr std::size_t kMaxListColumns = 10;
// Bytes of a column descriptor as a macro builds it.
inline constexpr std::size_t kColumnDescriptorBytes = 42;
inline constexpr std::size_t kColumnKeyLength = 32;
// The longest type-ahead text and display macro command line.
inline constexpr std::size_t kListTextLimit = 80;
// A row whose text holds this key is a heading row (its value the caption, "~" a separator).
inline constexpr std::string_view kHeadingKey = "\x7F@\xFE=";

// What a column shows.
enum class ColumnKind : std::uint8_t
{
    Text = 0,        // the value as text
    Bitmap = 1,      // a bitmap reference of the control library
    KeyName = 2,     // the name of the key /K1= (code) and /K2= (flags)
    NamedBitmap = 3, // a bitmap resource name
    Check = 4,       // a check mark unless the value is empty or "0"
    Styled = 5,      // /FT= font, /FC= and /BC= colours, /TX= text, /SB= shadow
    Outline = 6,     // /TX= text, /SP= separator, /IN= indent level
};

struct ListColumn
{
    std::string key;
    std::int16_t x = 0;
    std::int16_t width = 0;
    std::uint8_t kind = 0;
};

// Reads a column descriptor: the key (NUL-terminated within bytes 0..32), x at 33, width at
// 35 (16-bit little-endian) and the kind at 37.
ListColumn ColumnFromDescriptor(const std::uint8_t (&bytes)[kColumnDescriptorBytes]);

// Flag bits of a list.
inline constexpr std::uint16_t kListNoSelectableRow = 0x01;
inline constexpr std::uint16_t kListTypeAhead = 0x02;
inline constexpr std::uint16_t kListCheckList = 0x04;

// The state of one list window.
struct ListState
{
    // The source window and its window id at the time it was chosen.
    text::WindowRecord* source = nullptr;
    std::uint16_t sourceId = 0;
    std::uint16_t innerId = 0;
    std::uintptr_t ownHandle = 0;
    std::uintptr_t innerHandle = 0;
    std::int16_t highlightIndent = 0;
    std::int16_t rowHeight = 14;
    std::uint32_t innerStyle = 0;
    // Row i (from 0) is line baseLine + i + 1 of the source buffer.
    std::int32_t baseLine = 0;
    int lastFocusedRow = -1;
    std::uint16_t flags = 0;
    std::uint8_t searchColumn = 0;
    std::vector<ListColumn> columns;
    std::string typeAhead;
    int lastMatchedRow = -1;
    std::uint16_t insertCommand = 0;
    std::uint16_t deleteCommand = 0;
    std::string displayMacro;
    bool caretCreated = false;

    // The runtime the display macro runs in (none: rows are the lines as they are).
    runtime::Runtime* rt = nullptr;
    // The box about a source window that is gone was shown (once until the list is re-based).
    bool invalidReported = false;
    // The display macro failed (an error or no string returned); rows are shown without it
    // until a display macro is set again.
    bool displayMacroFailed = false;
    // Set while the display macro runs: a row fetched meanwhile (a repaint behind a box the
    // macro shows) is fetched without it.
    bool inDisplayMacro = false;

    bool TypeAheadOn() const { return (flags & kListTypeAhead) != 0; }
    bool CheckListOn() const { return (flags & kListCheckList) != 0; }
};

// Makes window n (1..count) the list's source; false, and no source, when n is no window.
bool SetListSource(ListState& list, int window);

// True when the source window is still in the window table (its number byte is brought up to
// date). When it is not, the box "List window is invalid!" is shown once.
bool ListSourceValid(ListState& list);
// The same check without the box.
bool ListSourceAlive(const ListState& list);

// Fetches row `row` into text: the line's text after the display macro. False when the row
// does not exist (no source, past the end of the buffer, a negative row).
bool FetchListRow(ListState& list, int row, std::string& text);

// True when the row text holds the heading key at all; its caption (empty: not drawn as one).
bool IsHeadingRow(std::string_view text);
std::string HeadingCaption(std::string_view text);

// The column's value in the row text.
std::string ColumnValue(const ListColumn& column, std::string_view text);
// The name of the key a kind-2 value describes (empty for code 0).
std::string KeyNameValue(std::string_view value);
// The text a column shows: the value, the key name, or the /TX= text of kinds 5 and 6.
std::string ColumnText(const ListColumn& column, std::string_view value);
// The indent level of an outline value (at least 1).
int OutlineLevel(std::string_view value);
// The level of the outline column in row `row`, -1 when the row does not exist.
int NeighbourOutlineLevel(ListState& list, int row, const ListColumn& column);

// The text type-ahead compares for the search column in the row text.
std::string SearchCandidate(const ListState& list, std::string_view text);

// Type-ahead search over rows 0..itemCount-1 with an optional new character (0: none). The
// row found (its spelling becomes the type-ahead text), or -1 with the text as before.
int TypeAheadSearch(ListState& list, int itemCount, char ch);

// The row to select when row r, a heading row, has just received the focus; -1 when nothing is
// to happen. When no row can be selected flag kListNoSelectableRow is set.
int SkipHeadingRows(ListState& list, int r, int itemCount);

} // namespace kov::shell
