// Long-string operations, including the tab expansion between stored and in-editing lines.
#include "common/text_string.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <span>

namespace kov {

namespace {

// Edits length-and-capacity strings in place, cutting at the capacity or refusing the edit, so a
// record does not outgrow its block. Sources arrive as views that may point into the destination,
// hence the memmove calls and the copy in TsInsert. TsExpandTabs and TsCollapseTabs convert
// between stored lines, with bare tabs, and editing lines, where filler bytes pad each tab to its
// stop, and both carry a cursor column along. The other tab and filler functions work on the
// editing form.
constexpr char kFiller = static_cast<char>(kFillerByte);

bool IsFiller(char c)
{
    return static_cast<unsigned char>(c) == kFillerByte;
}

// True when view points into the storage of s, so that changing s would change view.
bool Overlaps(const TextString& s, std::string_view view)
{
    const char* begin = s.Data();
    const char* end = begin + s.Capacity();
    // std::less orders even pointers into unrelated objects, where the plain operators give no
    // specified result.
    return !view.empty() && std::less_equal<const char*>()(begin, view.data()) &&
           std::less<const char*>()(view.data(), end);
}

// True when column k (1-based) of the format line is a tab stop.
bool IsTabStop(std::string_view formatLine, std::size_t k)
{
    return k >= 1 && k <= formatLine.size() && formatLine[k - 1] == kTabStopChar;
}

// The number of fill characters after a tab standing at column (1-based): up to the next tab
// stop, none past the end of the format line.
std::size_t FillAfterTab(std::string_view formatLine, std::size_t column)
{
    // For a tab at column 3 and the next stop at 9 this returns 5: the fill takes columns 4 to 8
    // and the next character lands on the stop.
    for (std::size_t k = column + 1; k <= formatLine.size(); ++k) {
        if (formatLine[k - 1] == kTabStopChar) {
            return k - column - 1;
        }
    }
    return 0;
}

// The count characters of source from position (1-based), cut at its end; empty for a
// position of 0 or less or past the end.
std::string_view SubText(std::string_view source, int position, int count)
{
    // These tests keep substr from throwing and negative values from turning into huge unsigned
    // ones; substr itself cuts count at the end.
    if (position <= 0 || static_cast<std::size_t>(position) > source.size() || count <= 0) {
        return std::string_view();
    }
    return source.substr(static_cast<std::size_t>(position) - 1, static_cast<std::size_t>(count));
}

} // namespace

TextString* TextString::Place(void* block, std::uint16_t capacity)
{
    // Only the header is written; the characters keep whatever the block held. The caller still
    // owns the block.
    return new (block) TextString(capacity);
}

void TextString::SetLength(std::size_t length)
{
    length_ = static_cast<std::uint16_t>(std::min<std::size_t>(length, capacity_));
}

void TextString::Assign(std::string_view text)
{
    const std::size_t n = std::min<std::size_t>(text.size(), capacity_);
    if (n > 0) {
        std::memmove(Data(), text.data(), n);
    }
    length_ = static_cast<std::uint16_t>(n);
}

void TsCopy(TextString& destination, std::string_view source)
{
    destination.Assign(source);
}

void TsSub(TextString& destination, std::string_view source, int position, int count)
{
    destination.Assign(SubText(source, position, count));
}

void TsSubToShort(ShortString& destination, std::string_view source, int position, int count)
{
    destination.Assign(SubText(source, position, count));
}

void TsInsert(TextString& destination, std::string_view text, int position)
{
    // The insertion is all or nothing, unlike TsAppend, which keeps the part that fits.
    if (position <= 0 || destination.Length() + text.size() > destination.Capacity()) {
        return;
    }
    if (text.empty()) {
        return;
    }
    std::string copy;
    // Moving the tail below would alter a text that lies in the destination's own storage, so it
    // is copied out first.
    if (Overlaps(destination, text)) {
        copy.assign(text);
        text = copy;
    }
    const std::size_t length = destination.Length();
    const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(position) - 1, length);
    char* data = destination.Data();
    // Inserting "cd" at position 3 of "abef" gives at = 2: "ef" moves two places right and the gap
    // takes "cd". The tail must move before the text is written.
    std::memmove(data + at + text.size(), data + at, length - at);
    std::memcpy(data + at, text.data(), text.size());
    destination.SetLength(length + text.size());
}

void TsDelete(TextString& s, int position, int count)
{
    const std::size_t length = s.Length();
    if (position <= 0 || static_cast<std::size_t>(position) > length || count <= 0) {
        return;
    }
    const std::size_t at = static_cast<std::size_t>(position) - 1;
    // Deleting 9 characters from position 3 of "abcd" cuts n to 2 and leaves "ab".
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), length - at);
    char* data = s.Data();
    std::memmove(data + at, data + at + n, length - at - n);
    s.SetLength(length - n);
}

void TsAppend(TextString& destination, std::string_view source)
{
    const std::size_t length = destination.Length();
    const std::size_t n = std::min<std::size_t>(source.size(), destination.Capacity() - length);
    if (n > 0) {
        std::memmove(destination.Data() + length, source.data(), n);
    }
    destination.SetLength(length + n);
}

void TsAppendChar(TextString& s, char c)
{
    if (s.Length() < s.Capacity()) {
        s.Data()[s.Length()] = c;
        s.SetLength(s.Length() + 1u);
    }
}

void TsFromShort(TextString& destination, const ShortString& source)
{
    destination.Assign(source.View());
}

void TsToShort(ShortString& destination, std::string_view source, int maximum)
{
    // A negative maximum would become a huge size in the cast, so it counts as 0 and empties the
    // destination.
    destination.Assign(source, maximum <= 0 ? 0 : static_cast<std::size_t>(maximum));
}

int TsCompare(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    // Empty views may hold a null pointer, so memcmp is skipped for them. When the common part is
    // equal the shorter text sorts first: "ab" before "abc".
    const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    if (c != 0) {
        return c < 0 ? -1 : 1;
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

int TsPos(std::string_view needle, std::string_view text, int start, int end)
{
    if (needle.empty() || end < 1) {
        return 0;
    }
    const std::size_t first = static_cast<std::size_t>(std::max(start, 1));
    const std::size_t last = std::min<std::size_t>(static_cast<std::size_t>(end), text.size());
    // The first test guards the subtraction in the second, which would wrap if start lay past the
    // end.
    if (first > last || last - first + 1 < needle.size()) {
        return 0;
    }
    const std::string_view window = text.substr(first - 1, last - first + 1);
    const std::size_t found = window.find(needle);
    // found is 0-based within the window and first is 1-based, so their sum is the 1-based
    // position: "bc" in "abcabc" from 3 has window "cabc", found 2 and result 5.
    return found == std::string_view::npos ? 0 : static_cast<int>(first + found);
}

int TsCharPos(char c, std::string_view text, int start, int end)
{
    return TsPos(std::string_view(&c, 1), text, start, end);
}

void TsFill(TextString& s, char c, int length)
{
    // Negative lengths leave here as well, before the cast to an unsigned size.
    if (length <= s.Length()) {
        return;
    }
    const std::size_t target =
        std::min<std::size_t>(static_cast<std::size_t>(length), s.Capacity());
    std::memset(s.Data() + s.Length(), static_cast<unsigned char>(c), target - s.Length());
    s.SetLength(target);
}

void TsTrimRight(TextString& s)
{
    std::size_t n = s.Length();
    while (n > 0 && IsBlankChar(s.Data()[n - 1])) {
        --n;
    }
    s.SetLength(n);
}

void TsBlankToEmpty(TextString& s)
{
    const std::string_view v = s.View();
    if (std::all_of(v.begin(), v.end(), IsBlankChar)) {
        s.Clear();
    }
}

void TsNormalizeSpaces(TextString& s)
{
    // Trimming first means that no single space is left at the end by the loop below.
    TsTrimRight(s);
    char* data = s.Data();
    const std::size_t length = s.Length();
    std::size_t in = 0;
    while (in < length && data[in] == ' ') {
        ++in;
    }
    std::size_t out = 0;
    for (; in < length; ++in) {
        // The comparison is with the last character kept, so "a   b" becomes "a b". Tabs are not
        // spaces here and stay. Since out does not pass in, the copy can run in place.
        if (data[in] == ' ' && out > 0 && data[out - 1] == ' ') {
            continue;
        }
        data[out++] = data[in];
    }
    s.SetLength(out);
}

void TsUpper(TextString& s)
{
    for (char& c : std::span<char>(s.Data(), s.Length())) {
        c = AsciiUpper(c);
    }
}

void TsLower(TextString& s)
{
    for (char& c : std::span<char>(s.Data(), s.Length())) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
}

void TsExpandTabs(TextString& s, std::string_view formatLine, int& column, bool keepTabs)
{
    const std::size_t limit = std::min<std::size_t>(s.Capacity(), kExpandedLineMaximum);
    // The result is built apart because it can grow past the characters still to be read; in views
    // s until the final Assign.
    char out[kExpandedLineMaximum];
    std::size_t n = 0;
    const std::string_view in = s.View();
    int shift = 0;
    for (std::size_t i = 0; i < in.size() && n < limit; ++i) {
        const char c = in[i];
        if (c != '\t') {
            out[n++] = c;
            continue;
        }
        // Stops are measured in the expanded line, so the fill of earlier tabs counts towards this
        // column.
        const std::size_t at = n + 1; // column of the tab, at most limit
        const std::size_t fill = std::min(FillAfterTab(formatLine, at), limit - at);
        out[n++] = keepTabs ? '\t' : ' ';
        std::memset(out + n, keepTabs ? kFillerByte : ' ', fill);
        n += fill;
        // column is compared with the position in the unexpanded text. For "a", tab, "b" with a
        // stop at 9 and column 3, the tab at 2 gets 6 fillers and column becomes 9, still on the
        // "b".
        if (static_cast<int>(i) + 1 < column) {
            shift += static_cast<int>(fill);
        }
    }
    s.Assign(std::string_view(out, n));
    column += shift;
}

void TsCollapseTabs(TextString& s, int& column)
{
    char* data = s.Data();
    const std::size_t length = s.Length();
    std::size_t out = 0;
    int removedBefore = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = data[i];
        // The test looks at the last character kept, so the whole run after a tab goes. A run
        // without a tab before it keeps its first filler.
        if (IsFiller(c) && out > 0 && (data[out - 1] == '\t' || IsFiller(data[out - 1]))) {
            // Undoes the shift of TsExpandTabs: with a tab at 2 and fillers at 3 to 8, column 9
            // returns to 3. A column inside the fill moves to just after the tab.
            if (static_cast<int>(i) + 1 < column) {
                ++removedBefore;
            }
            continue;
        }
        data[out++] = c;
    }
    s.SetLength(out);
    column -= removedBefore;
}

void TsTabsToSpaces(TextString& s)
{
    // inTab stays set through the fillers after a tab, so fillers elsewhere are left alone. The
    // length does not change, and columns keep their meaning.
    char* data = s.Data();
    bool inTab = false;
    for (std::size_t i = 0; i < s.Length(); ++i) {
        if (data[i] == '\t') {
            data[i] = ' ';
            inTab = true;
        } else if (inTab && IsFiller(data[i])) {
            data[i] = ' ';
        } else {
            inTab = false;
        }
    }
}

void TsZerosToSpaces(TextString& s)
{
    std::replace(s.Data(), s.Data() + s.Length(), '\0', ' ');
}

void TsFillersToSpaces(TextString& s, int position)
{
    char* data = s.Data();
    const std::size_t length = s.Length();
    if (position == 0) {
        for (std::size_t i = 0; i < length && IsFiller(data[i]); ++i) {
            data[i] = ' ';
        }
        // Trailing fillers are handled from the end backwards; a string of nothing but fillers has
        // already been changed by the first loop.
        for (std::size_t i = length; i > 0 && IsFiller(data[i - 1]); --i) {
            data[i - 1] = ' ';
        }
        return;
    }
    if (position < 0) {
        return;
    }
    // A position past the end, or on a character that is not a filler, changes nothing.
    for (std::size_t i = static_cast<std::size_t>(position) - 1; i < length && IsFiller(data[i]);
         ++i) {
        data[i] = ' ';
    }
}

// The whole capacity is overwritten, so earlier contents are lost and the length becomes the
// capacity.
void TsIndentLine(TextString& s, bool tabs, std::string_view formatLine)
{
    const std::size_t capacity = s.Capacity();
    char* data = s.Data();
    if (!tabs) {
        std::memset(data, ' ', capacity);
    } else if (formatLine.empty()) {
        std::memset(data, '\t', capacity);
    } else {
        for (std::size_t k = 1; k <= capacity; ++k) {
            // Column 1 gets a tab even when it is no stop, so the fillers up to the first stop
            // follow a tab and TsCollapseTabs can remove them all.
            data[k - 1] = (k == 1 || IsTabStop(formatLine, k)) ? '\t' : kFiller;
        }
    }
    s.SetLength(capacity);
}

} // namespace kov
