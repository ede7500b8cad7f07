// Helpers shared by the editing modules: the current window, repainting, undo groups held for
// a scope, and the in-editing form of tabs.
#pragma once

#include "engine/editing/editing_state.h"
#include "engine/text/change_observer.h"
#include "engine/text/line_store.h"
#include "engine/text/undo.h"
#include "engine/text/window_table.h"

#include <string>

namespace kov::text::detail {

inline int CurrentNumber()
{
    return Windows().currentNumber;
}
inline WindowRecord& CurrentWindow()
{
    return *Windows().current;
}
inline BufferRecord& CurrentBuffer()
{
    return *Windows().current->buffer;
}

// Marks lines first..last of window for repainting.
inline void RepaintLines(int window, LineNumber first, LineNumber last)
{
    if (first > last)
        std::swap(first, last);
    Changes().LinesChanged(window, first, last);
}

// Holds one undo group open for the lifetime of the object.
class UndoScope
{
public:
    explicit UndoScope(int window) : window_(window) { BeginUndoGroup(window_); }
    ~UndoScope() { EndUndoGroup(window_); }
    UndoScope(const UndoScope&) = delete;
    UndoScope& operator=(const UndoScope&) = delete;

private:
    int window_;
};

// The length of a line as a column count.
inline int Length(const std::string& s)
{
    return static_cast<int>(s.size());
}

// Extends line with spaces to length characters.
inline void PadTo(std::string& line, int length)
{
    if (Length(line) < length)
        line.append(static_cast<std::size_t>(length - Length(line)), ' ');
}

inline bool IsFiller(char c)
{
    return c == kFillerChar;
}

// When 1-based column col of line lies on the filler of a tab, that tab and all its fillers
// become spaces, so the columns stay where they are while the tab is cut apart.
inline void BreakTabAt(std::string& line, int col)
{
    if (col < 1 || col > static_cast<int>(line.size()) || !IsFiller(line[col - 1]))
        return;
    int t = col - 1;
    while (t > 0 && IsFiller(line[t - 1]))
        --t;
    if (t > 0 && line[t - 1] == '\t')
        --t;
    for (std::size_t i = static_cast<std::size_t>(t);
         i < line.size() && (i == static_cast<std::size_t>(t) || IsFiller(line[i])); ++i)
        line[i] = ' ';
}

// Turns the tab at 1-based column col and its fillers into spaces.
inline void TabToSpaces(std::string& line, int col)
{
    if (col < 1 || col > static_cast<int>(line.size()) || line[col - 1] != '\t')
        return;
    line[col - 1] = ' ';
    for (std::size_t i = static_cast<std::size_t>(col); i < line.size() && IsFiller(line[i]); ++i)
        line[i] = ' ';
}

// True when the buffer holds no line after line n (and no more are to be read from its file).
inline bool IsLastLine(const BufferRecord& b, LineNumber n)
{
    return b.eofInMemory && n.value >= b.lineCount;
}

// Moves the cursor row one row down or up with the cursor line, within the visible rows.
inline void RowDown(WindowRecord& w)
{
    if (w.visibleRows <= 0 || w.cursorRow < w.visibleRows)
        ++w.cursorRow;
}
inline void RowUp(WindowRecord& w)
{
    if (w.cursorRow > 1)
        --w.cursorRow;
}

} // namespace kov::text::detail
