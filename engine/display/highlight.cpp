// Highlighting definitions in virtual memory, the two working copies and the line scanner that
// computes comment states and colours cells.
#include "engine/display/highlight.h"

#include "common/short_string.h"
#include "engine/display/display_state.h"
#include "engine/display/metrics.h"
#include "engine/editing/cursor.h"
#include "engine/text/line_record.h"
#include "engine/text/line_store.h"
#include "engine/text/vm.h"
#include "engine/text/window_table.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <memory>

namespace kov::display {
namespace {

// The scanner treats this byte as a blank, like space and tab.
constexpr std::uint8_t kFiller = 255;
// Bits 5 to 9. The low five bits hold the slot, which DefineHighlighting sets itself.
constexpr std::uint16_t kColourBits = 0x3E0; // style and apply bits kept from the caller

// Field maximums in block order.
constexpr std::size_t kPrefixMax = 30, kTriggerMax = 50, kKeywordMax = 255, kWordMax = 40,
                      kSymbolMax = 40, kDelimiterMax = 10, kEscapeMax = 4, kLineCommentMax = 3,
                      kBlockCommentMax = 2, kNumberMax = 20;

// Sequential writer and reader of the block layout: strings are a length byte and `maximum`
// bytes, numbers are little-endian 16-bit words.
class BlockWriter
{
public:
    // Takes no length: the array must have room for the whole layout.
    explicit BlockWriter(std::uint8_t* p) : p_(p) {}
    void Byte(std::uint8_t v) { *p_++ = v; }
    void Word(std::uint16_t v)
    {
        Byte(std::uint8_t(v));
        Byte(std::uint8_t(v >> 8));
    }
    void String(const std::string& s, std::size_t maximum)
    {
        // Longer strings are cut. The length fits in its byte because no field maximum is above
        // 255.
        const std::size_t n = std::min(s.size(), maximum);
        Byte(std::uint8_t(n));
        std::memset(p_, 0, maximum);
        std::memcpy(p_, s.data(), n);
        // Moves on by the full maximum whatever the length, so every field has a fixed place. The
        // string "if" in a field of 4 is stored as 2, 'i', 'f', 0, 0.
        p_ += maximum;
    }
    std::uint8_t* At() const { return p_; }

private:
    std::uint8_t* p_;
};

class BlockReader
{
public:
    explicit BlockReader(const std::uint8_t* p) : p_(p) {}
    std::uint8_t Byte() { return *p_++; }
    std::uint16_t Word()
    {
        // Read in a statement of its own: two Byte calls in one expression could run in either
        // order and swap the halves.
        const std::uint16_t lo = Byte();
        return std::uint16_t(lo | Byte() << 8);
    }
    std::string String(std::size_t maximum)
    {
        // A length byte greater than the field is limited, so the string never reaches into the
        // next field.
        const std::size_t n = std::min<std::size_t>(Byte(), maximum);
        std::string s(reinterpret_cast<const char*>(p_), n);
        p_ += maximum;
        return s;
    }
    const std::uint8_t* At() const { return p_; }

private:
    const std::uint8_t* p_;
};

std::string Cut(std::string_view s, std::size_t maximum)
{
    return std::string(s.substr(0, maximum));
}

// One stored definition.
struct Entry
{
    // Working copies and buffers refer to an entry by its address. The list owns entries through
    // unique_ptr, so the address holds until the entry is removed.
    std::string name;
    text::VmHandle block;
};

// A definition held in memory, and which entry it came from.
struct WorkingCopy
{
    // Null marks an empty copy.
    const Entry* entry = nullptr;
    HighlightDefinition definition;
};

// Two copies let windows with two different definitions be painted in turn without reading virtual
// memory at each switch.
struct Store
{
    std::list<std::unique_ptr<Entry>> entries;
    std::array<WorkingCopy, 2> copies;
    int active = -1; // index of the working copy holding the active definition
    int reads = 0;
};

Store& Definitions()
{
    static Store store;
    return store;
}

Entry* FindEntry(std::string_view name)
{
    for (auto& e : Definitions().entries) {
        if (SameTextIgnoringCase(e->name, name))
            return e.get();
    }
    return nullptr;
}

bool Contains(std::string_view set, char c)
{
    return set.find(c) != std::string_view::npos;
}

// Makes the entry active, reading it from virtual memory when neither copy holds it.
const HighlightDefinition* ActivateEntry(const Entry* entry)
{
    Store& s = Definitions();
    // The active definition is returned at once, without touching virtual memory.
    if (s.active >= 0 && s.copies[std::size_t(s.active)].entry == entry)
        return &s.copies[std::size_t(s.active)].definition;
    // The copy that is not active is the one to be overwritten; with none active it is copy 0. A
    // returned pointer thus survives one switch to another definition, but a second switch may
    // replace what it points to.
    const int other = s.active == 0 ? 1 : 0;
    if (s.copies[std::size_t(other)].entry != entry) {
        const void* p = text::VmLock(entry->block);
        // On failure neither the copies nor the active index have changed.
        if (!p)
            return nullptr;
        std::array<std::uint8_t, kDefinitionBytes> bytes;
        // The bytes are copied out so that the block can be unlocked before decoding.
        std::memcpy(bytes.data(), p, kDefinitionBytes);
        text::VmUnlock(entry->block);
        s.copies[std::size_t(other)] = {entry, DecodeDefinition(bytes)};
        ++s.reads;
    }
    s.active = other;
    return &s.copies[std::size_t(other)].definition;
}

// Character classes of the scanner.
struct Classes
{
    // A reference, so the object must not outlive the definition it was made for.
    const HighlightDefinition& d;

    static bool Blank(char c) { return c == ' ' || c == '\t' || std::uint8_t(c) == kFiller; }
    bool Word(char c) const
    {
        const unsigned char u = static_cast<unsigned char>(c);
        // ASCII letters, digits and the underscore count as word characters in every definition;
        // wordCharacters can only add to them.
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
               c == '_' || Contains(d.wordCharacters, c);
    }
    static bool Digit(char c) { return c >= '0' && c <= '9'; }
    bool Number(char c) const { return Digit(c) || Contains(d.numberCharacters, c); }
};

bool StartsWith(std::string_view text, std::size_t at, std::string_view s)
{
    // An empty mark never matches. Without this test an unused comment mark would match at every
    // position.
    return !s.empty() && text.substr(at, s.size()) == s;
}

// True when a line comment's column rule allows it to start at index i (first non-blank f).
bool RuleAllows(std::int16_t rule, std::size_t i, std::size_t f)
{
    if (rule == kFirstNonBlank)
        return i == f;
    // The rule holds a column counted from 1: rule 7 allows index 6.
    return rule == kAnyColumn || std::size_t(rule) == i + 1;
}

void Paint(std::uint8_t* attributes, std::size_t from, std::size_t to, std::uint16_t word)
{
    // Null means that only the end state of the line is wanted.
    if (!attributes)
        return;
    for (std::size_t i = from; i < to; ++i) {
        std::uint8_t a = attributes[i];
        // Slot and style are replaced independently, each only if its apply bit is set. With the
        // slot bit alone, slot 8 over a bold cell 0x20 gives 0x28 and the cell stays bold.
        if (word & kApplySlot)
            a = std::uint8_t((a & ~0x1F) | (word & 0x1F));
        if (word & kApplyStyle)
            a = std::uint8_t((a & 0x1F) | (word & 0x60));
        attributes[i] = a;
    }
}

// The kind is also the index into blockComments, so state bit and comment definition stay paired.
constexpr std::uint8_t StateBit(int kind)
{
    return kind == 0 ? text::kLineInComment1 : text::kLineInComment2;
}

} // namespace

// The order of the fields is the stored format. DecodeDefinition must read the same fields in the
// same order with the same maximums, and kDefinitionBytes must cover them all.
void EncodeDefinition(const HighlightDefinition& d, std::array<std::uint8_t, kDefinitionBytes>& out)
{
    BlockWriter w(out.data());
    w.Byte(d.caseSensitive ? 1 : 0);
    w.String(d.prefix, kPrefixMax);
    w.String(d.triggers, kTriggerMax);
    for (const std::string& k : d.keywords)
        w.String(k, kKeywordMax);
    w.String(d.wordCharacters, kWordMax);
    w.Word(d.keywordColour);
    w.String(d.symbols, kSymbolMax);
    w.Word(d.symbolColour);
    w.String(d.delimiters, kDelimiterMax);
    w.String(d.escapes, kEscapeMax);
    w.Word(d.stringColour);
    for (const auto& c : d.lineComments) {
        w.String(c.text, kLineCommentMax);
        w.Word(c.colour);
        // Stored as an unsigned word and cast back when read, so negative rule values survive.
        w.Word(std::uint16_t(c.rule));
    }
    for (const auto& c : d.blockComments) {
        w.String(c.open, kBlockCommentMax);
        w.String(c.close, kBlockCommentMax);
        w.Word(c.colour);
    }
    w.String(d.numberCharacters, kNumberMax);
    w.Word(d.numberColour);
}

HighlightDefinition DecodeDefinition(const std::array<std::uint8_t, kDefinitionBytes>& in)
{
    BlockReader r(in.data());
    HighlightDefinition d;
    d.caseSensitive = r.Byte() != 0;
    d.prefix = r.String(kPrefixMax);
    d.triggers = r.String(kTriggerMax);
    for (std::string& k : d.keywords)
        k = r.String(kKeywordMax);
    d.wordCharacters = r.String(kWordMax);
    d.keywordColour = r.Word();
    d.symbols = r.String(kSymbolMax);
    d.symbolColour = r.Word();
    d.delimiters = r.String(kDelimiterMax);
    d.escapes = r.String(kEscapeMax);
    d.stringColour = r.Word();
    for (auto& c : d.lineComments) {
        c.text = r.String(kLineCommentMax);
        c.colour = r.Word();
        c.rule = std::int16_t(r.Word());
    }
    for (auto& c : d.blockComments) {
        c.open = r.String(kBlockCommentMax);
        c.close = r.String(kBlockCommentMax);
        c.colour = r.Word();
    }
    d.numberCharacters = r.String(kNumberMax);
    d.numberColour = r.Word();
    return d;
}

void DefineHighlighting(std::string_view name, HighlightDefinition d)
{
    Store& s = Definitions();
    // Each element gets its own slot; the caller's value gives only style and apply bits.
    const auto slotted = [](std::uint16_t value, int slot) {
        // For example, 0x123 with slot 8 keeps 0x120 and becomes 0x128.
        return std::uint16_t((value & kColourBits) | slot);
    };
    d.keywordColour = slotted(d.keywordColour, 8);
    d.symbolColour = slotted(d.symbolColour, 9);
    d.stringColour = slotted(d.stringColour, 15);
    d.lineComments[0].colour = slotted(d.lineComments[0].colour, 10);
    d.lineComments[1].colour = slotted(d.lineComments[1].colour, 10);
    d.blockComments[0].colour = slotted(d.blockComments[0].colour, 12);
    d.blockComments[1].colour = slotted(d.blockComments[1].colour, 13);
    d.numberColour = slotted(d.numberColour, 14);
    // What is stored is what a read-back gives, so the working copy holds the cut form too.
    std::array<std::uint8_t, kDefinitionBytes> bytes{};
    EncodeDefinition(d, bytes);
    d = DecodeDefinition(bytes);

    auto entry = std::make_unique<Entry>();
    // Cut before the search below, so that a redefinition under the same long name finds the
    // stored, shortened one.
    entry->name = Cut(name, kDefinitionNameMaximum);
    void* p = text::VmAlloc(entry->block, kDefinitionBytes, text::kTagText);
    // When no memory can be had, an older definition of that name stays as it was, because nothing
    // has been replaced yet.
    if (!p)
        return;
    std::memcpy(p, bytes.data(), kDefinitionBytes);
    text::VmUnlock(entry->block);

    // The new entry is not in the list yet, so only an older one of the same name can be found.
    // All references to it are removed along with it, since a later entry could be given the same
    // address.
    if (Entry* old = FindEntry(entry->name)) {
        for (WorkingCopy& c : s.copies) {
            if (c.entry == old)
                c = WorkingCopy{};
        }
        // An active index must not point at an emptied copy.
        if (s.active >= 0 && !s.copies[std::size_t(s.active)].entry)
            s.active = -1;
        text::VmFree(old->block);
        s.entries.remove_if([old](const std::unique_ptr<Entry>& e) { return e.get() == old; });
        // Buffers that held the old entry find the new one by name.
        for (int w = 0; w <= text::kMaxWindows; ++w) {
            if (text::BufferRecord* b = text::Buffer(w); b && b->highlight.definition == old)
                b->highlight.definition = nullptr;
        }
    }
    // Uses the inactive copy, or copy 0 when none is active, so the previously active definition
    // stays in memory and the new one is ready without a read.
    const int target = s.active == 0 ? 1 : 0;
    s.copies[std::size_t(target)] = {entry.get(), std::move(d)};
    s.active = target;
    s.entries.push_back(std::move(entry));
}

void ClearDefinitions()
{
    Store& s = Definitions();
    for (auto& e : s.entries)
        text::VmFree(e->block);
    // Buffers may still hold pointers to the removed entries; ActivateForBuffer compares such a
    // pointer with the stored entries before using it.
    s = Store{};
}

const HighlightDefinition* ActiveDefinition()
{
    const Store& s = Definitions();
    return s.active >= 0 ? &s.copies[std::size_t(s.active)].definition : nullptr;
}

int DefinitionReads()
{
    return Definitions().reads;
}

const HighlightDefinition* ActivateForBuffer(text::BufferRecord& buffer)
{
    if (!SettingOn(SettingId::KEYWORD_HIGHLIGHTING) || buffer.highlight.keywords.empty())
        return nullptr;
    const Entry* entry = nullptr;
    // The kept reference is trusted only while it still names a stored entry.
    for (const auto& e : Definitions().entries) {
        // Compares addresses only and never follows the kept pointer, which may belong to an entry
        // that is gone.
        if (e.get() == buffer.highlight.definition)
            entry = e.get();
    }
    // The name is tested as well, because the buffer may have been given another definition name
    // since the pointer was kept.
    if (!entry || !SameTextIgnoringCase(entry->name, buffer.highlight.keywords))
        entry = FindEntry(buffer.highlight.keywords);
    buffer.highlight.definition = entry;
    return entry ? ActivateEntry(entry) : nullptr;
}

// Walks the line once from left to right, painting as it goes, and returns the state the next line
// starts with: 0, or the bit of the block comment still open. The state does not depend on
// attributes, so a call without them gives the same result as a painting call.
std::uint8_t ScanLine(const HighlightDefinition& d, std::string_view input, std::uint8_t carried,
                      std::uint8_t* attributes)
{
    std::string upper;
    std::string_view text = input;
    // Only the line is raised to upper case, so the keywords and marks of such a definition must
    // be in upper case to match.
    if (!d.caseSensitive) {
        upper.assign(input);
        StrUpper(upper);
        text = upper;
    }
    const Classes cls{d};
    const std::size_t n = text.size();
    std::size_t f = 0;
    while (f < n && Classes::Blank(text[f]))
        ++f;
    std::size_t i = f;

    carried &= text::kLineCommentBits;
    if (carried == 0) {
        // This rule is tested before the main loop, so such a comment is found even if its first
        // character is not among the triggers. A line that begins inside a block comment skips the
        // test.
        for (const auto& c : d.lineComments) {
            if (c.rule == kFirstNonBlank && StartsWith(text, f, c.text)) {
                Paint(attributes, f, n, c.colour);
                return 0;
            }
        }
    } else {
        const int kind = carried & text::kLineInComment1 ? 0 : 1;
        const auto& comment = d.blockComments[std::size_t(kind)];
        // The line starts inside a block comment, so its closing mark is looked for first. A
        // comment without a closing mark runs on through all following lines.
        const std::size_t close =
            comment.close.empty() ? std::string_view::npos : text.find(comment.close, f);
        if (close == std::string_view::npos) {
            Paint(attributes, f, n, comment.colour);
            // Also reached for blank lines, which pass the open comment on to the next line.
            return StateBit(kind);
        }
        i = close + comment.close.size();
        Paint(attributes, f, i, comment.colour);
    }

    while (i < n) {
        const char c = text[i];
        if (Classes::Blank(c)) {
            ++i;
            continue;
        }
        bool keywordStart = false;
        // Comments, strings and symbols are looked for only at trigger characters, so a definition
        // must list the first character of each of them. The tests run in a fixed order, and line
        // comments come before block comments, then strings, then symbols.
        if (Contains(d.triggers, c)) {
            for (const auto& lc : d.lineComments) {
                if (StartsWith(text, i, lc.text) && RuleAllows(lc.rule, i, f)) {
                    Paint(attributes, i, n, lc.colour);
                    return 0;
                }
            }
            bool matched = false;
            for (int kind = 0; kind < 2 && !matched; ++kind) {
                const auto& bc = d.blockComments[std::size_t(kind)];
                if (!StartsWith(text, i, bc.open))
                    continue;
                const std::size_t from = i + bc.open.size();
                const std::size_t close =
                    bc.close.empty() ? std::string_view::npos : text.find(bc.close, from);
                if (close == std::string_view::npos) {
                    Paint(attributes, i, n, bc.colour);
                    return StateBit(kind);
                }
                Paint(attributes, i, close + bc.close.size(), bc.colour);
                i = close + bc.close.size();
                matched = true;
            }
            if (matched)
                continue;
            if (Contains(d.delimiters, c)) {
                std::size_t j = i + 1;
                while (j < n && text[j] != c)
                    j += Contains(d.escapes, text[j]) ? 2 : 1;
                // An escape at the very end pushes j past the line, hence the minimum. An unclosed
                // string ends with its line and leaves no state for the next one.
                const std::size_t end = std::min(j + 1, n);
                Paint(attributes, i, end, d.stringColour);
                i = end;
                continue;
            }
            // Does not move on yet: a symbol may also be a prefix or word character and then be
            // repainted as part of a keyword.
            if (Contains(d.symbols, c))
                Paint(attributes, i, i + 1, d.symbolColour);
            // A prefix that is also a trigger starts a keyword even right after a word character;
            // the test further down for other prefixes requires that no word comes before.
            keywordStart = Contains(d.prefix, c);
            if (!keywordStart && !cls.Word(c)) {
                ++i;
                continue;
            }
        }
        // Can be true after a number: if the dot is a number character only and x is no number
        // character, .5x ends the number at x, and x is then not taken for a new word.
        const bool midWord = i > 0 && cls.Word(text[i - 1]);
        if (!keywordStart && Contains(d.prefix, c) && !midWord)
            keywordStart = true;
        if (cls.Word(c) || keywordStart) {
            // Starts after the prefix, which need not be a word character itself.
            std::size_t j = i + (keywordStart ? 1 : 0);
            while (j < n && cls.Word(text[j]))
                ++j;
            if (!midWord || keywordStart) {
                if (Classes::Digit(c)) {
                    std::size_t k = i;
                    // Goes on over number and word characters alike. If the dot is a number
                    // character, 1.5 is coloured whole, although the word loop above stopped at
                    // the dot.
                    while (k < n && (cls.Number(text[k]) || cls.Word(text[k])))
                        ++k;
                    Paint(attributes, i, k, d.numberColour);
                    j = std::max(j, k);
                } else if (attributes && j > i) {
                    // The blanks on both sides allow only whole words: " IN " is not found in "
                    // INT ". Each list must therefore begin and end with a blank, or its first and
                    // last words never match. The lookup is skipped without attributes, as it
                    // cannot change the state.
                    std::string probe = " ";
                    probe.append(text.substr(i, j - i));
                    probe.push_back(' ');
                    for (const std::string& list : d.keywords) {
                        if (list.find(probe) != std::string::npos) {
                            Paint(attributes, i, j, d.keywordColour);
                            break;
                        }
                    }
                }
            }
            i = std::max(j, i + 1);
            continue;
        }
        // Handles numbers that begin with a character that is not part of a word, such as .5; a
        // digit must follow, so a lone dot is passed over.
        if (cls.Number(c) && i + 1 < n && Classes::Digit(text[i + 1])) {
            std::size_t k = i;
            while (k < n && cls.Number(text[k]))
                ++k;
            Paint(attributes, i, k, d.numberColour);
            i = k;
            continue;
        }
        ++i;
    }
    return 0;
}

namespace {

// Stores line n's end state; true when it differs from what was stored.
bool StoreEndState(int window, text::LineNumber n, std::uint8_t state)
{
    const std::uint8_t flags = text::LineFlags(n, window);
    // Only the comment bits are replaced; the other flags of the line are kept.
    const std::uint8_t updated = std::uint8_t((flags & ~text::kLineCommentBits) | state);
    if (updated == flags)
        return false;
    text::SetLineFlags(n, window, updated);
    return true;
}

void RaiseValidThrough(text::BufferRecord& b, text::LineNumber n)
{
    if (b.highlight.validThrough < n)
        b.highlight.validThrough = n;
}

// True when the window shows a line below n: only those take their colours from n's end state.
// A line that scrolls in at the bottom row may get a new end state without the rows above it
// being painted again. A window without a cell size yet counts as showing every line.
bool LinesShownBelow(const text::WindowRecord& w, text::LineNumber n)
{
    if (w.charHeight <= 0)
        return true;
    return n < FirstVisibleLine(w) + (RowsCovering(w) - 1);
}

} // namespace

void ComputeEndState(std::string_view text, int window, text::LineNumber n, std::uint8_t carried)
{
    text::BufferRecord* b = text::Buffer(window);
    // Lines whose state is already valid are not scanned again. For a new line, carried must be
    // the end state of the line above it.
    if (!b || n <= b->highlight.validThrough)
        return;
    const HighlightDefinition* d = ActivateForBuffer(*b);
    if (!d)
        return;
    (void)StoreEndState(window, n, ScanLine(*d, text, carried, nullptr));
    RaiseValidThrough(*b, n);
}

void EnsureEndStates(int window, text::LineNumber through)
{
    text::BufferRecord* b = text::Buffer(window);
    if (!b || !ActivateForBuffer(*b))
        return;
    // Lines beyond those counted so far have no state to compute.
    through = std::min(through, text::LineNumber(b->lineCount));
    // Has to go upwards without gaps, because each line starts with the state that the line above
    // has just stored.
    for (text::LineNumber n = b->highlight.validThrough + 1; n <= through; ++n) {
        const std::uint8_t carried =
            n.value > 1 ? std::uint8_t(text::LineFlags(n - 1, window) & text::kLineCommentBits) : 0;
        ComputeEndState(text::GetLineText(n, window), window, n, carried);
    }
}

void ColourLine(std::string_view text, std::uint8_t* attributes, int window, text::LineNumber n)
{
    text::WindowRecord* w = text::Window(window);
    if (!w || !w->buffer)
        return;
    text::BufferRecord& b = *w->buffer;
    const HighlightDefinition* d = ActivateForBuffer(b);
    if (!d)
        return;
    // The state carried into line n is correct only when all lines above it have been scanned, so
    // this comes before the flags of line n - 1 are read.
    EnsureEndStates(window, n - 1);
    const std::uint8_t carried =
        n.value > 1 ? std::uint8_t(text::LineFlags(n - 1, window) & text::kLineCommentBits) : 0;
    // EnsureEndStates may have switched definitions while reading lines; take ours again.
    d = ActivateForBuffer(b);
    const std::uint8_t state = ScanLine(*d, text, carried, attributes);
    // A different end state can change the colours of all lines below, for instance when a block
    // comment is opened. They may already be painted, so the window is scheduled for a full
    // repaint.
    if (StoreEndState(window, n, state) && LinesShownBelow(*w, n))
        w->repaintLevel = std::max<std::uint16_t>(w->repaintLevel, 2);
    RaiseValidThrough(b, n);
}

} // namespace kov::display
