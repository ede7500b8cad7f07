// Tests of undo and redo: groups, nesting, MAX_UNDO, UNDO_STAT, and a randomised comparison of
// editing, undoing and redoing against a plain model with pages going through the swap file.
#include "engine/text/file_save.h"
#include "engine/text/line_store.h"
#include "engine/text/undo.h"
#include "engine/text/window_table.h"

#include "test_support.h"

#include <deque>

namespace kov::text {
namespace {

using Texts = std::vector<std::string>;

// Edits a buffer with undo recording on, then checks lines, cursor, block state and group counts
// after Undo and Redo. What happens between BeginUndoGroup and EndUndoGroup is undone in one step;
// Replace wraps a single line that way, and tests with several edits open the group themselves.
// Fill records nothing, so its text is the starting point that undo cannot go behind. Undo and
// Redo take no window and work on the current one, which the fixture made. The last test runs the
// same calls at random beside a simple model.
class UndoTest : public testing::BufferTest
{
protected:
    // One change in its own group, as an editing command makes it.
    void Replace(int line, const std::string& text)
    {
        BeginUndoGroup(win);
        ASSERT_TRUE(PutLine(text, LineNumber(line), win, true));
        EndUndoGroup(win);
    }
    std::string LastStatus() const
    {
        const auto texts = platform.messages.StatusTexts();
        // Without any status text yet this gives an empty string, as back() on an empty list is
        // undefined.
        return texts.empty() ? std::string() : texts.back();
    }
};

TEST_F(UndoTest, UndoThenRedoGivesTheChangeBack)
{
    Fill({"a", "b"});
    Replace(1, "typed");
    Undo();
    EXPECT_EQ(Lines(), (Texts{"a", "b"}));
    EXPECT_EQ(LastStatus(), kUndoDoneMessage);
    EXPECT_EQ(RedoGroupCount(win), 1);
    Redo();
    EXPECT_EQ(Lines(), (Texts{"typed", "b"}));
    EXPECT_EQ(RedoGroupCount(win), 0);
    // The redone change can be undone again.
    Undo();
    EXPECT_EQ(Lines(), (Texts{"a", "b"}));
    // A new change after an undo makes redo impossible.
    Replace(2, "new");
    EXPECT_EQ(RedoGroupCount(win), 0);
    // With no redo group left this must not touch the lines.
    Redo();
    EXPECT_EQ(Lines(), (Texts{"a", "new"}));
}

TEST_F(UndoTest, MaxUndoKeepsTheNewestGroups)
{
    // Three changes with room for two: the step from "0" to "1" is dropped, so two undos end at
    // "1" and the third finds nothing.
    MaxUndo() = 2;
    Fill({"0"});
    Replace(1, "1");
    Replace(1, "2");
    Replace(1, "3");
    EXPECT_EQ(UndoGroupCount(win), 2);
    Undo();
    Undo();
    EXPECT_EQ(Lines(), (Texts{"1"}));
    Undo();
    EXPECT_EQ(Lines(), (Texts{"1"}));
    EXPECT_EQ(LastStatus(), kUndoEmptyMessage);
}

TEST_F(UndoTest, NothingIsRecordedWithUndoOff)
{
    // The setting wins over the true that Replace passes to PutLine to ask for recording.
    SetSetting(Setting::UNDO_STAT, 0);
    Fill({"a"});
    Replace(1, "b");
    EXPECT_EQ(UndoGroupCount(win), 0);
    Undo();
    EXPECT_EQ(LastStatus(), kUndoEmptyMessage);
    EXPECT_EQ(Lines(), (Texts{"b"}));
}

TEST_F(UndoTest, OneOuterGroupIsUndoneInOneStep)
{
    Fill({"1", "2", "3", "4", "5", "6", "7", "8"});
    // Fill counts as a change, so the flag is cleared here to see that undo brings back 0.
    Buf().changed = 0;
    Win().cursorLine = LineNumber(2);
    Win().cursorColumn = Column(4);
    BeginUndoGroup(win);
    DeleteLines(LineNumber(2), 5, win, true, true);
    Win().cursorLine = LineNumber(1);
    ASSERT_TRUE(PutLine("changed", LineNumber(1), win, true));
    ASSERT_TRUE(InsertLines(LineNumber(5), 2, win, true));
    EndUndoGroup(win);
    EXPECT_EQ(Lines(), (Texts{"changed", "7", "8", "", "", ""}));
    EXPECT_EQ(UndoGroupCount(win), 1);
    Undo();
    EXPECT_EQ(Lines(), (Texts{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(Win().cursorLine, LineNumber(2));
    EXPECT_EQ(Win().cursorColumn, Column(4));
    EXPECT_EQ(Buf().changed, 0);
    Redo();
    EXPECT_EQ(Lines(), (Texts{"changed", "7", "8", "", "", ""}));
}

TEST_F(UndoTest, BlockStateComesBack)
{
    Fill({"1", "2", "3", "4"});
    Buf().block = BlockFields{1, LineNumber(2), LineNumber(3), 1, 5, LineNumber(2), 1, 0};
    BeginUndoGroup(win);
    DeleteLines(LineNumber(2), 2, win, true, true);
    EndUndoGroup(win);
    // Deleting the lines the block covers also clears its status, so undo has to restore the block
    // as well as the text.
    EXPECT_EQ(Buf().block.status, 0);
    Undo();
    EXPECT_EQ(Buf().block.status, 1);
    EXPECT_EQ(Buf().block.line1, LineNumber(2));
    EXPECT_EQ(Buf().block.line2, LineNumber(3));
    EXPECT_EQ(Buf().block.column2, 5);
    EXPECT_EQ(Lines(), (Texts{"1", "2", "3", "4"}));
}

TEST_F(UndoTest, PaddedLinesAreTakenBackToo)
{
    Fill({"a"});
    Replace(5, "e");
    EXPECT_EQ(Buf().lineCount, 5);
    Undo();
    EXPECT_EQ(Lines(), (Texts{"a"}));
}

TEST_F(UndoTest, DiscardUndoFreesEverything)
{
    Fill({"a"});
    for (int i = 0; i < 50; ++i)
        Replace(1, std::string(500, 'a' + i % 26));
    // Leaves groups on the redo side as well, so that DiscardUndo has both histories to free.
    Undo();
    DiscardUndo(win);
    EXPECT_EQ(UndoGroupCount(win), 0);
    EXPECT_EQ(RedoGroupCount(win), 0);
    // Only the one text line is left in the store.
    int pages = 0;
    // Pages count from 1 and state 0 is a vacant page. Undo data has pages of its own tag, so a
    // block left behind would show up here as an extra page.
    for (int page = 1; page <= VmStats().pageHighWater; ++page)
        if (VmPageState(page) != 0) {
            ++pages;
            EXPECT_EQ(VmPageTag(page), kTagText);
        }
    EXPECT_EQ(pages, 1);
}

// Thousands of random edits, undos and redos on a buffer whose store has three frames, checked
// after every step against a vector of strings with its own undo and redo history.
TEST_F(UndoTest, RandomEditsMatchAModel)
{
    // Takes down what SetUp built, in the order TearDown uses, to start again with fewer frames.
    // The new window may have another number, so win is read again below.
    ShutdownWindowTable();
    VmShutdown();
    // A heap this small allows no dynamic frames.
    StartVm(64 * 1024, 3);
    InitWindowTable();
    ASSERT_TRUE(NewWindow());
    win = Windows().currentNumber;
    Buf().terminator = {10, 0};
    SetSetting(Setting::EOF_CR, 1);
    const int maxUndo = 40;
    MaxUndo() = maxUndo;
    platform.progress.keepEvents = false;

    // The fixed seed repeats the same run, so the step number in a failure can be reached again.
    std::mt19937 random(20240601);
    auto text = [&] {
        // One text in ten has 300 to 1999 characters, the others 0 to 59, so empty lines occur
        // too.
        const int length = random() % 10 == 0 ? 300 + random() % 1700 : random() % 60;
        std::string s(static_cast<std::size_t>(length), 'x');
        for (char& c : s)
            c = static_cast<char>('a' + random() % 26);
        return s;
    };
    Texts model;
    std::deque<Texts> undo;
    std::vector<Texts> redo;
    // Must run before the model is altered, as it saves the state to go back to. Like the store,
    // it drops the oldest state beyond the limit and forgets what could be redone.
    auto change = [&] {
        undo.push_back(model);
        if (undo.size() > static_cast<std::size_t>(maxUndo))
            undo.pop_front();
        redo.clear();
    };

    // About 85,000 characters on average, more than three frames can hold, so pages must be
    // swapped from the start.
    for (int i = 0; i < 600; ++i)
        model.push_back(text());
    Fill(model);

    for (int step = 0; step < 3000; ++step) {
        const int n = static_cast<int>(model.size());
        const unsigned op = random() % 10;
        if (op < 2) { // insert lines and fill them
            // From 1 to n + 1, where n + 1 appends.
            const int at = 1 + static_cast<int>(random() % (n + 1));
            const int count = 1 + static_cast<int>(random() % 4);
            change();
            BeginUndoGroup(win);
            ASSERT_TRUE(InsertLines(LineNumber(at), count, win, true));
            for (int k = 0; k < count; ++k) {
                const std::string t = text();
                ASSERT_TRUE(PutLine(t, LineNumber(at + k), win, true));
                model.insert(model.begin() + at - 1 + k, t);
            }
            EndUndoGroup(win);
        } else if (op < 5) { // replace a line, sometimes beyond the end
            // Usually 1 to n + 1, but one time in twenty up to n + 6, which makes the store pad.
            const int at = 1 + static_cast<int>(random() % (n + (random() % 20 == 0 ? 5 : 0) + 1));
            const std::string t = text();
            change();
            BeginUndoGroup(win);
            ASSERT_TRUE(PutLine(t, LineNumber(at), win, true));
            EndUndoGroup(win);
            if (at > n)
                model.resize(static_cast<std::size_t>(at));
            model[at - 1] = t;
        } else if (op < 7) { // delete lines
            // Avoids a remainder by zero below. Nothing was changed, so the checks of this step
            // can be skipped.
            if (n == 0)
                continue;
            const int at = 1 + static_cast<int>(random() % n);
            const int count = 1 + static_cast<int>(random() % 6);
            change();
            BeginUndoGroup(win);
            DeleteLines(LineNumber(at), count, win, true, true);
            EndUndoGroup(win);
            model.erase(model.begin() + at - 1, model.begin() + std::min(n, at - 1 + count));
        } else if (op < 9) {
            // Called even when the model has no history, to check that an undo with nothing to
            // undo changes nothing.
            Undo();
            if (!undo.empty()) {
                redo.push_back(model);
                model = undo.back();
                undo.pop_back();
            }
        } else {
            Redo();
            if (!redo.empty()) {
                // A redo becomes undoable again under the same limit, but unlike a new change it
                // keeps the remaining redo states.
                undo.push_back(model);
                if (undo.size() > static_cast<std::size_t>(maxUndo))
                    undo.pop_front();
                model = redo.back();
                redo.pop_back();
            }
        }
        // The checks in the loop end the test at once, because after the first difference the
        // later steps would fail too.
        ASSERT_EQ(Buf().lineCount, static_cast<int>(model.size())) << "step " << step;
        for (int k = 0; k < static_cast<int>(model.size()); ++k)
            ASSERT_EQ(GetLineText(LineNumber(k + 1), win), model[k])
                << "step " << step << " line " << k + 1;
        ASSERT_EQ(UndoGroupCount(win), static_cast<int>(undo.size())) << "step " << step;
        ASSERT_EQ(RedoGroupCount(win), static_cast<int>(redo.size())) << "step " << step;
    }
    // Shows that pages really went out and came back; without that the run would prove nothing
    // about swapping.
    EXPECT_GT(VmStats().swapReads, 100u);
    EXPECT_GT(VmStats().swapWrites, 100u);

    const std::string path = scratch.File("model.txt");
    Buf().fileName = path;
    ASSERT_TRUE(SaveFile());
    std::string expected;
    for (const std::string& line : model)
        expected += line + "\n";
    // Compares inside EXPECT_TRUE, so a failure does not print both complete files.
    EXPECT_TRUE(testing::ReadWhole(path) == expected);
}

} // namespace
} // namespace kov::text
