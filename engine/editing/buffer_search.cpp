// Buffer search over the pattern engine: the buffer as a line source, the cursor and highlight
// after a match, and REPLACE applied to the buffer's lines.
#include "engine/editing/buffer_search.h"

#include "common/short_string.h"
#include "engine/editing/cursor.h"
#include "engine/editing/editing_internal.h"
#include "engine/editing/text_limits.h"
#include "engine/editing/text_ops.h"
#include "engine/text/regex/replacement.h"
#include "engine/text/regex/searcher.h"
#include "engine/text/regex/tab_columns.h"

#include <algorithm>
#include <cstring>

namespace kov::text {

using namespace detail;

namespace {

// The break key is polled at one searched line in 21, the countdown kept across searches.
regex::BreakPoll& Poll()
{
    static regex::BreakPoll poll([] {
        const auto& pressed = Editing().breakPressed;
        return pressed && pressed();
    });
    return poll;
}

bool Search(std::string_view pattern, const regex::PatternOptions& options, std::int32_t lineCount,
            bool backward)
{
    const int cur = CurrentNumber();
    WindowRecord& w = CurrentWindow();
    EditingState& e = Editing();
    regex::SearchRequest request;
    request.line = w.cursorLine.value;
    request.col = w.cursorColumn.value;
    request.lineLimit = std::max(lineCount, 0);
    request.backward = backward;
    request.tabExpand = SettingOn(Setting::TAB_EXPAND);
    // Backward from beyond the last line, the search starts at the end of the last line: the
    // line numbers between hold no text to match, however many there are.
    if (backward && request.line > 1) {
        const FoundLine last = FindLine(LineNumber(request.line), cur);
        if (last.number.value < request.line) {
            request.line = last.number.value;
            request.col = static_cast<int>(GetLineText(last.number, cur).size()) + 1;
        }
    }
    regex::SearchOutcome outcome;
    {
        SettingScope refresh(Setting::REFRESH, 0);
        BufferLines source(cur);
        outcome = regex::SearchText(pattern, options, source, request, &Poll(), e.lastMatch);
    }
    e.dialect = regex::Dialect::C;
    if (outcome.errorLevel != 0)
        SetErrorLevel(outcome.errorLevel);
    if (!outcome.found)
        return false;
    e.lastMatchBuffer = w.buffer->bufferId;
    const regex::LastMatch& m = e.lastMatch;
    GotoLine(m.start.line);
    GotoColumn(m.start.col);
    w.cursorLine = LineNumber(m.start.line);
    w.cursorColumn = Column(m.start.col);
    SetSearchHighlight(w.buffer->bufferId);
    return true;
}

} // namespace

BufferLines::BufferLines(int window) : window_(window), reader_(window)
{
    const BufferRecord& b = *Buffer(window);
    for (const std::uint8_t t : b.terminator)
        if (t != 0)
            terminator_.push_back(static_cast<char>(t));
        else
            break;
    expandsTabs_ = b.formatLine && b.fixedLineLength == 0;
}

namespace {

bool Holds(std::string_view text, char c)
{
    return std::memchr(text.data(), c, text.size()) != nullptr;
}

} // namespace

bool BufferLines::GetLine(std::int32_t n, std::string& text)
{
    std::string_view stored;
    if (n < 1 || !reader_.Stored(LineNumber(n), stored))
        return false;
    // Without a tab to expand the in-editing form is the stored text.
    if (stored.size() <= static_cast<std::size_t>(kMaxLineLength) &&
        !(expandsTabs_ && Holds(stored, '\t'))) {
        text.assign(stored);
        return true;
    }
    text = GetLineText(LineNumber(n), window_);
    return true;
}

namespace {

// True when data holds text (not empty) anywhere.
bool HoldsText(std::string_view data, std::string_view text)
{
    const char first = text[0];
    for (std::size_t at = 0; at + text.size() <= data.size(); ++at) {
        const void* hit = std::memchr(data.data() + at, first, data.size() - text.size() - at + 1);
        if (!hit)
            return false;
        at = static_cast<std::size_t>(static_cast<const char*>(hit) - data.data());
        if (data.compare(at, text.size(), text) == 0)
            return true;
    }
    return false;
}

} // namespace

BufferLines::Screened BufferLines::Screen(std::int32_t n, std::string_view text, bool stored,
                                          std::int32_t most, std::int32_t& after)
{
    after = 0;
    std::string_view record;
    if (n < 1 || !reader_.Stored(LineNumber(n), record))
        return Screened::NoLine;
    // The in-editing form turns tabs into something else; the stored form is the record's text
    // (or a part of it) unless fillers in the record drop out.
    if (!stored && expandsTabs_)
        return Screened::Maybe;
    PageScreen& s = screen_;
    if (s.page != reader_.Page() || s.finds != reader_.Finds() || s.text != text.data() ||
        s.size != text.size()) {
        // A line lies whole inside its page: a page that nowhere holds the text has no line
        // that does. The page is looked at once, for all its lines.
        const std::string_view data = reader_.PageData();
        s.page = reader_.Page();
        s.finds = reader_.Finds();
        s.text = text.data();
        s.size = text.size();
        s.holds = HoldsText(data, text);
        s.filler = !s.holds && stored && Holds(data, static_cast<char>(kFillerByte));
    }
    if (s.holds || (stored && s.filler))
        return Screened::Maybe;
    // The lines that follow on the same page are ruled out as well.
    after = reader_.SkipOnPage(most);
    return Screened::Without;
}

bool BufferLines::GetStoredLine(std::int32_t n, std::string& text, std::string& scratch)
{
    // The in-editing form comes back to the record's text unless it has fillers of its own.
    if (!GetLine(n, text))
        return false;
    if (Holds(text, static_cast<char>(kFillerByte))) {
        scratch.swap(text);
        regex::StoredFormInto(scratch, text);
    }
    return true;
}

bool BufferLines::RecordMode() const
{
    const BufferRecord& b = *Buffer(window_);
    return b.fixedLineLength != 0 && terminator_.empty();
}

bool SearchBuffer(std::string_view pattern, std::int32_t lineCount, int flags)
{
    return Search(pattern, regex::OptionsFromFlags(flags), lineCount,
                  (flags & regex::kFlagBackward) != 0);
}

namespace {

regex::PatternOptions CurrentOptions()
{
    regex::PatternOptions options;
    options.regExp = Editing().regExpStat;
    options.dialect = Editing().dialect;
    options.ignoreCase = IgnoreCase();
    return options;
}

} // namespace

bool SearchForward(std::string_view pattern)
{
    return Search(pattern, CurrentOptions(), 0, false);
}

bool SearchBackward(std::string_view pattern)
{
    return Search(pattern, CurrentOptions(), 0, true);
}

const regex::LastMatch& LastFound()
{
    return Editing().lastMatch;
}

void SetSearchHighlight(std::int32_t owner)
{
    regex::LastMatch& m = Editing().lastMatch;
    FoundText& found = Editing().found;
    m.highlightOwner = owner;
    if (owner <= 0 || !m.valid) {
        found.bufferId = 0;
        return;
    }
    found.bufferId = owner;
    found.firstLine = m.start.line;
    found.firstColumn = m.start.col;
    found.lastLine = m.end.line;
    found.lastColumn = m.end.col - 1;
    if (owner == CurrentBuffer().bufferId)
        RepaintLines(CurrentNumber(), LineNumber(m.start.line), LineNumber(m.end.line));
}

std::int32_t SearchHighlight()
{
    const std::int32_t shown = Editing().found.bufferId;
    Editing().lastMatch.highlightOwner = shown;
    return shown;
}

void ClearFoundHighlight()
{
    const std::int32_t id = CurrentBuffer().bufferId;
    FoundText& found = Editing().found;
    if (found.bufferId != 0 && found.bufferId == id) {
        RepaintLines(CurrentNumber(), LineNumber(found.firstLine), LineNumber(found.lastLine));
        found.bufferId = 0;
    }
    regex::LastMatch& m = Editing().lastMatch;
    if (m.highlightOwner == id)
        m.highlightOwner = 0;
}

namespace {

// Where the cursor is, as a character offset into the text of lines first onwards.
std::int64_t OffsetFrom(LineNumber first, LineNumber line, int col, int window)
{
    std::int64_t offset = col - 1;
    for (LineNumber n = first; n < line; ++n)
        offset += Length(GetLineText(n, window));
    return offset;
}

// Re-cuts the text of a fixed-length record buffer from line first into records of the record
// length, after an edit changed the lengths of lines first..touchedLast. The lines after
// touchedLast were records of full length before the edit, so the work ends at the first record
// boundary past them; a length change that is not a multiple of the record length moves every
// later boundary, and then the whole rest is re-cut. Returns false when a line could not be
// stored (memory ran out); the text written so far stays, nothing is dropped from what was read.
bool ResplitRecords(LineNumber first, LineNumber touchedLast, int window)
{
    const BufferRecord& b = *Buffer(window);
    const std::size_t length = b.fixedLineLength;
    std::string pending;
    LineNumber in = first;  // next line to read
    LineNumber out = first; // next record to write; never after in
    auto write = [&](std::string_view record) {
        if (out == in) {
            if (!InsertLines(out, 1, window, true))
                return false;
            ++in;
        }
        if (!PutLine(record, out, window, true))
            return false;
        ++out;
        return true;
    };
    for (;;) {
        if (pending.empty() && in > touchedLast)
            break;
        const FoundLine found = FindLine(in, window);
        if (VmIsNil(found.handle) || found.number != in) {
            // End of the text: what is left is the last, shorter record.
            if (!pending.empty() && !write(pending))
                return false;
            pending.clear();
            break;
        }
        pending += GetLineText(in, window);
        ++in;
        std::size_t used = 0;
        while (pending.size() - used >= length) {
            if (!write(std::string_view(pending).substr(used, length)))
                return false;
            used += length;
        }
        pending.erase(0, used);
    }
    if (out < in)
        DeleteLines(out, in - out, window, true, false);
    return true;
}

} // namespace

bool ReplaceFound(std::string_view r)
{
    EditingState& e = Editing();
    const regex::LastMatch m = e.lastMatch;
    const int cur = CurrentNumber();
    WindowRecord& w = CurrentWindow();
    BufferRecord& b = *w.buffer;
    if (!m.valid || e.lastMatchBuffer != b.bufferId || m.end.line < m.start.line ||
        (m.end.line == m.start.line && m.end.col < m.start.col))
        return false;
    const LineNumber first(m.start.line);
    const LineNumber last(m.end.line);
    std::string head = GetLineText(first, cur);
    std::string tailLine = first == last ? head : GetLineText(last, cur);
    if (m.start.col > Length(head) + 1 || m.end.col > Length(tailLine) + 1 ||
        (last > first && (b.lineCount < last.value)))
        return false;
    const std::string tail = tailLine.substr(static_cast<std::size_t>(m.end.col - 1));
    head.resize(static_cast<std::size_t>(m.start.col - 1));

    const bool plain = !m.regExp && first == last;
    const std::vector<regex::ReplaceStep> steps =
        plain ? std::vector<regex::ReplaceStep>{{regex::ReplaceAction::InsertText, std::string(r)}}
              : regex::ExpandReplacement(r, m);
    if (plain && Length(head) + static_cast<int>(r.size()) + Length(tail) > kMaxLineLength) {
        SetErrorLevel(kErrorLineTooLong);
        return false;
    }
    if (!plain && Length(head) + Length(tail) > kMaxLineLength) {
        SetErrorLevel(kErrorLineTooLong);
        return false;
    }

    UndoScope undo(cur);
    const bool insertMode = runtime::Values().insertMode;
    runtime::Values().insertMode = true;
    (void)PutLine(head + tail, first, cur, true);
    if (last > first)
        DeleteLines(first + 1, last - first, cur, true, false);
    w.cursorLine = first;
    w.cursorColumn = Column(m.start.col);
    bool cursorMarked = false;
    LineNumber markLine;
    int markCol = 1;
    bool ok = true;
    for (const regex::ReplaceStep& step : steps) {
        switch (step.action) {
        case regex::ReplaceAction::InsertText:
            ok = InsertText(step.text, true) && ok;
            break;
        case regex::ReplaceAction::NewLine:
            SplitLine();
            break;
        case regex::ReplaceAction::DeleteNext:
            (void)DeleteChars(1);
            break;
        case regex::ReplaceAction::CursorHere:
            cursorMarked = true;
            markLine = w.cursorLine;
            markCol = w.cursorColumn.value;
            break;
        }
    }
    const LineNumber touchedLast = w.cursorLine;
    if (cursorMarked) {
        w.cursorLine = markLine;
        w.cursorColumn = Column(markCol);
    }
    runtime::Values().insertMode = insertMode;
    if (b.fixedLineLength != 0) {
        // Records have no line ends: the replaced text is cut into records of the record
        // length again, and the cursor keeps its place in the character stream.
        const int length = b.fixedLineLength;
        const std::int64_t offset = OffsetFrom(first, w.cursorLine, w.cursorColumn.value, cur);
        ok = ResplitRecords(first, touchedLast, cur) && ok;
        std::int64_t line = first.value + offset / length;
        int col = static_cast<int>(offset % length) + 1;
        if (line > b.lineCount && col == 1 && line > first.value) {
            --line; // at the very end of a full last record
            col = length + 1;
        }
        w.cursorLine = LineNumber(static_cast<std::int32_t>(line));
        w.cursorColumn = Column(col);
    }
    ClearFoundHighlight();
    RepaintLines(cur, first, LineNumber(std::max(b.lineCount, first.value)));
    return ok;
}

} // namespace kov::text
