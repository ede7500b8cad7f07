// A buffer fixture for the editing tests: one shown editing window, no display, and the editing
// settings at their start values.
#pragma once

#include "engine/editing/editing_state.h"
#include "engine/text/undo.h"

#include "tests/engine/text/test_support.h"

#include <string>
#include <vector>

namespace kov::text::testing {

using Texts = std::vector<std::string>;

class EditingTest : public BufferTest
{
protected:
    void SetUp() override
    {
        BufferTest::SetUp();
        ResetEditingState();
        Win().shown = 1;
        Win().cursorRow = 1;
        Win().visibleRows = 20;
    }
    void TearDown() override
    {
        ResetEditingState();
        BufferTest::TearDown();
    }
    void Set(Setting id, std::uint8_t value) { SetSetting(id, value); }
    void Cursor(int line, int col)
    {
        Win().cursorLine = LineNumber(line);
        Win().cursorColumn = Column(col);
    }
    int Line() { return Win().cursorLine.value; }
    int Col() { return Win().cursorColumn.value; }
    // A format line with the tab-stop character at every column of stops.
    static std::string FormatWithStops(std::initializer_list<int> stops, int length)
    {
        std::string f(static_cast<std::size_t>(length), '.');
        for (int s : stops)
            f[static_cast<std::size_t>(s - 1)] = kTabStopChar;
        return f;
    }
};

} // namespace kov::text::testing
