// The rows of a list window: fetching, heading rows, column values, type-ahead and heading
// skipping.
#include "engine/shell/builtins/list_rows.h"

#include <algorithm>
#include <cstring>

#include "common/text_string.h"
#include "engine/platform/platform.h"
#include "engine/runtime/keys/key_codes.h"
#include "engine/runtime/keys/key_names.h"
#include "engine/runtime/runtime.h"
#include "engine/text/line_store.h"
#include "engine/text/window_table.h"

namespace kov::shell {
namespace {

// Turns lines of a source buffer window into list rows and reads columns, headings and outline
// levels out of their text. FetchListRow is the common path: it checks the source, reads the line
// and passes it through the display macro, and the type-ahead search, heading skipping and outline
// neighbour lookup all fetch through it. State between calls sits in the caller's ListState; until
// SetListSource has chosen a window, fetches return false.
constexpr std::size_t kRowCapacity = 2048;

void UpperInPlace(std::string& s)
{
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
}

// The source's index in the window table (1..count), 0 when it is not there: the record must
// be there and still carry the window id it had when it was chosen.
int SourceIndex(const ListState& list)
{
    if (list.source == nullptr) {
        return 0;
    }
    const text::WindowTable& table = text::Windows();
    for (int n = 1; n <= table.count; ++n) {
        // The pointer is compared with the table entries before it is dereferenced, so a pointer
        // to a record that has left the table is not read. The id then tells apart a different
        // window that took over the same record.
        if (table.windows[std::size_t(n)] == list.source) {
            return list.source->windowId == list.sourceId ? n : 0;
        }
    }
    return 0;
}

// Runs the display macro over text: the text is pushed, the macro runs keeping its results,
// and the string it leaves replaces the text. False when the macro failed.
bool RunDisplayMacro(ListState& list, std::string& text)
{
    runtime::Runtime& rt = *list.rt;
    const std::uint32_t height = rt.stack.Height();
    const bool stopped = rt.stop;
    // A copy, so the command line stays intact if list.displayMacro changes while the macro runs.
    const std::string macro = list.displayMacro;
    rt.stack.PushString(text);
    list.inDisplayMacro = true;
    runtime::RunMacro(rt, macro, false, true);
    list.inDisplayMacro = false;
    // The height was taken before the text was pushed, so the macro must leave something above it.
    // If it was 40 and the macro takes the text and returns nothing, 40 > 40 is false and the run
    // counts as failed.
    const bool ok = !rt.stop && rt.stack.Height() > height;
    if (ok) {
        text = rt.stack.PopString(static_cast<std::uint16_t>(kRowCapacity));
    }
    // Drops whatever the macro left besides its result, so drawing a row does not change the stack
    // of a macro that is already running.
    rt.stack.CutTo(height);
    // A failed display macro ends only itself, not a macro whose message drew the row.
    rt.stop = stopped;
    return ok;
}

// The first row from `from` on (forward) or down (backward) that exists and is no heading; the
// search ends on the last row (or row 0) when there is none.
bool SearchSelectable(ListState& list, int from, int itemCount, bool forward, int& ended)
{
    std::string text;
    if (forward) {
        // Rows that cannot be fetched are passed over like headings. A start past either end is
        // harmless: from is clamped here, and the loop condition ends the search.
        for (int i = std::max(from, 0); i < itemCount; ++i) {
            if (FetchListRow(list, i, text) && !IsHeadingRow(text)) {
                ended = i;
                return true;
            }
        }
        ended = itemCount - 1;
        return false;
    }
    for (int i = std::min(from, itemCount - 1); i >= 0; --i) {
        if (FetchListRow(list, i, text) && !IsHeadingRow(text)) {
            ended = i;
            return true;
        }
    }
    ended = 0;
    return false;
}

} // namespace

ListColumn ColumnFromDescriptor(const std::uint8_t (&bytes)[kColumnDescriptorBytes])
{
    ListColumn c;
    const char* key = reinterpret_cast<const char*>(bytes);
    // Measures at most 33 bytes, so a key without a NUL does not run into x at byte 33; the next
    // line then cuts such a key to 32 characters.
    c.key.assign(key, strnlen(key, kColumnKeyLength + 1));
    c.key.resize(std::min(c.key.size(), kColumnKeyLength));
    // Low byte first: 0x2C and 0x01 give 0x2C | 0x100 = 300. The cast to 16 bits keeps the sign,
    // so 0xFF 0xFF gives -1.
    c.x = static_cast<std::int16_t>(bytes[33] | bytes[34] << 8);
    c.width = static_cast<std::int16_t>(bytes[35] | bytes[36] << 8);
    c.kind = bytes[37];
    return c;
}

bool SetListSource(ListState& list, int window)
{
    // Cleared even when the window number is refused, so the warning box can appear once more for
    // the new choice.
    list.invalidReported = false;
    if (window < 1 || window > text::Windows().count) {
        list.source = nullptr;
        list.sourceId = 0;
        return false;
    }
    list.source = text::Window(window);
    list.sourceId = list.source->windowId;
    return true;
}

bool ListSourceAlive(const ListState& list)
{
    return SourceIndex(list) != 0;
}

bool ListSourceValid(ListState& list)
{
    const int n = SourceIndex(list);
    if (n != 0) {
        // FetchListRow addresses the buffer by this number, so it has to follow the record's
        // current place in the table.
        list.source->number = static_cast<std::uint8_t>(n);
        return true;
    }
    // A box each time a row is drawn would be shown again by every repaint behind it.
    if (!list.invalidReported) {
        list.invalidReported = true;
        platform::Messages().ShowWarning("SEVERE ERROR!", "List window is invalid!");
    }
    return false;
}

bool FetchListRow(ListState& list, int row, std::string& text)
{
    text.clear();
    // A negative row is refused before the source is checked, so it does not bring up the warning
    // box.
    if (row < 0 || !ListSourceValid(list)) {
        return false;
    }
    const int window = list.source->number;
    const std::int64_t wanted = std::int64_t(list.baseLine) + row + 1;
    if (wanted < 1 || wanted > INT32_MAX) {
        return false;
    }
    const text::LineNumber line(static_cast<std::int32_t>(wanted));
    const text::FoundLine found = text::FindLine(line, window);
    if (found.number != line || text::VmIsNil(found.handle)) {
        return false;
    }
    text = text::GetLineText(line, window);
    if (text.size() > kRowCapacity) {
        text.resize(kRowCapacity);
    }
    if (!list.displayMacro.empty() && !list.displayMacroFailed && !list.inDisplayMacro &&
        list.rt != nullptr) {
        std::string shown = text;
        if (RunDisplayMacro(list, shown)) {
            text = std::move(shown);
        } else {
            // The current row still succeeds with the plain line in text.
            list.displayMacroFailed = true;
        }
        // The macro may have deleted the source window.
        if (!ListSourceAlive(list)) {
            // text can already be filled here, so callers must go by the return value.
            return false;
        }
    }
    return true;
}

bool IsHeadingRow(std::string_view text)
{
    return text.find(kHeadingKey) != std::string_view::npos;
}

std::string HeadingCaption(std::string_view text)
{
    return runtime::ParseStr(kHeadingKey, text);
}

std::string ColumnValue(const ListColumn& column, std::string_view text)
{
    return runtime::ParseStr(column.key, text);
}

std::string KeyNameValue(std::string_view value)
{
    // /K2= is the high byte and /K1= the low one: 1 and 65 give 321 (0x0141). Only the low 16 bits
    // count, so /K2=256 with /K1=0 is also code 0.
    const std::int32_t code =
        runtime::ParseInt("/K2=", value) * 256 + runtime::ParseInt("/K1=", value);
    if ((code & 0xFFFF) == 0) {
        return {};
    }
    return runtime::keys::KeyName(
        runtime::keys::KeyCode::FromWord(static_cast<std::uint16_t>(code)), 79);
}

std::string ColumnText(const ListColumn& column, std::string_view value)
{
    switch (static_cast<ColumnKind>(column.kind)) {
    case ColumnKind::KeyName:
        return KeyNameValue(value);
    case ColumnKind::Styled:
        return runtime::ParseStr("/TX=", value);
    case ColumnKind::Outline: {
        std::string text = runtime::ParseStr("/TX=", value);
        // Only the first ampersand goes: "&File" becomes "File" and "a&b&c" becomes "ab&c".
        // Type-ahead therefore compares without that marker.
        if (const std::size_t amp = text.find('&'); amp != std::string::npos) {
            text.erase(amp, 1);
        }
        return text;
    }
    default:
        return std::string(value);
    }
}

int OutlineLevel(std::string_view value)
{
    return std::max<std::int32_t>(runtime::ParseInt("/IN=", value), 1);
}

int NeighbourOutlineLevel(ListState& list, int row, const ListColumn& column)
{
    std::string text;
    if (!FetchListRow(list, row, text)) {
        // Real levels start at 1, so -1 cannot be taken for one.
        return -1;
    }
    return OutlineLevel(ColumnValue(column, text));
}

std::string SearchCandidate(const ListState& list, std::string_view text)
{
    // searchColumn counts from 1; 0 or a number past the last column selects the whole row text.
    if (list.searchColumn == 0 || list.searchColumn > list.columns.size()) {
        return std::string(text);
    }
    const ListColumn& column = list.columns[list.searchColumn - 1u];
    return ColumnText(column, ColumnValue(column, text));
}

int TypeAheadSearch(ListState& list, int itemCount, char ch)
{
    const std::string remembered = list.typeAhead;
    // At the length limit the new character is dropped and the search runs with the old text.
    if (ch != 0 && list.typeAhead.size() < kListTextLimit) {
        list.typeAhead += ch;
    }
    std::string wanted = list.typeAhead;
    UpperInPlace(wanted);
    std::string text;
    for (int row = 0; row < itemCount; ++row) {
        if (!FetchListRow(list, row, text)) {
            continue;
        }
        const std::string candidate = SearchCandidate(list, text);
        // For an empty or all-blank candidate find_first_not_of gives npos; the minimum turns it
        // into the size, which substr accepts instead of throwing.
        const std::size_t blanks = std::min(candidate.find_first_not_of(' '), candidate.size());
        std::string part = candidate.substr(blanks, wanted.size());
        UpperInPlace(part);
        // A prefix match that ignores ASCII case: for "  Delete" and "dE", two blanks are skipped,
        // "De" and "dE" both become "DE", and typeAhead is then "De". An empty search text matches
        // the first row that can be fetched.
        if (part == wanted) {
            list.typeAhead = candidate.substr(blanks, wanted.size());
            list.lastMatchedRow = row;
            return row;
        }
    }
    list.typeAhead = remembered;
    return -1;
}

int SkipHeadingRows(ListState& list, int r, int itemCount)
{
    std::string text;
    if ((list.flags & kListNoSelectableRow) || itemCount <= 0 || !FetchListRow(list, r, text) ||
        !IsHeadingRow(text)) {
        return -1;
    }
    int ended = r;
    bool found;
    // The search goes on in the direction the focus moved, then sweeps back from the far end. With
    // headings at rows 0 and 3 of four and the focus going from 2 to 3, nothing follows row 3, so
    // the backward sweep returns 2.
    if (r >= list.lastFocusedRow || r == 0) {
        found = SearchSelectable(list, r + 1, itemCount, true, ended) ||
                SearchSelectable(list, itemCount - 1, itemCount, false, ended);
    } else {
        found = SearchSelectable(list, r - 1, itemCount, false, ended) ||
                SearchSelectable(list, 0, itemCount, true, ended);
    }
    // The flag makes later calls return -1 without scanning. This call still returns where the
    // second sweep ended: row 0 after going forward first, the last row otherwise.
    if (!found) {
        list.flags |= kListNoSelectableRow;
    }
    return ended;
}

} // namespace kov::shell
