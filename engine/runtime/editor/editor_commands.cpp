// The editor commands of operation 57: cursor motion, marks, text operations, undo, blocks,
// saving, windows and the display, each followed by the display refresh.
#include "engine/display/scrolling.h"
#include "engine/display/update_cycle.h"
#include "engine/editing/blocks.h"
#include "engine/editing/cursor.h"
#include "engine/editing/marks.h"
#include "engine/editing/text_ops.h"
#include "engine/editing/word_moves.h"
#include "engine/runtime/editor/editor_builtins.h"
#include "engine/runtime/editor/editor_internal.h"
#include "engine/runtime/runtime_host.h"
#include "engine/text/file_save.h"
#include "engine/text/line_store.h"
#include "engine/text/undo.h"
#include "engine/text/window_table.h"
#include "vocabulary/vocabulary.h"

#include <array>
#include <string>
#include <vector>

namespace kov::runtime::editor {

namespace {

using CommandFn = void (*)();

// An editor command bound by its name in the vocabulary, which gives its number, as the
// built-ins are bound.
struct NamedCommand
{
    std::string_view name;
    CommandFn carry;
};

// A command the vocabulary does not name: the display's offset check and the document-mode
// switch, bound by number.
struct NumberedCommand
{
    std::uint8_t number;
    CommandFn carry;
};

// ERASE_WINDOW: the window keeps its place but its buffer becomes an empty, unnamed text.
void EraseWindow(int window)
{
    text::EraseBuffer(window);
    display::Redraw();
}

const NamedCommand kNamedCommands[] = {
    {"LEFT", [] { text::CursorLeft(); }},
    {"V_LEFT", [] { text::CursorLeft(); }},
    {"MS_LEFT",
     [] {
         if (CurrentWindow()->cursorColumn.value >= 2) {
             text::CursorLeft();
         }
     }},
    {"RIGHT", [] { text::CursorRight(); }},
    {"V_RIGHT", [] { text::CursorRight(); }},
    {"UP", [] { text::CursorUp(1); }},
    {"V_UP", [] { text::CursorUp(1); }},
    {"DOWN", [] { text::CursorDown(1); }},
    {"V_DOWN", [] { text::CursorDown(1); }},
    {"HOME", [] { text::CursorHome(); }},
    {"EOL", [] { text::CursorEol(); }},
    {"PAGE_UP", [] { text::PageUp(); }},
    {"PAGE_DOWN", [] { text::PageDown(); }},
    {"TOF", [] { text::TopOfFile(); }},
    {"EOF", [] { text::EndOfFile(); }},
    {"NEXT_PAGE_BREAK", [] { text::NextPageBreak(); }},
    {"LAST_PAGE_BREAK", [] { text::LastPageBreak(); }},
    {"WORD_LEFT", [] { text::WordLeft(); }},
    {"WORD_RIGHT", [] { text::WordRight(); }},
    {"FIRST_WORD", [] { text::FirstWord(); }},
    {"TAB_RIGHT", [] { text::TabRight(); }},
    {"TAB_LEFT", [] { text::TabLeft(); }},
    {"MARK_POS", [] { text::MarkPos(); }},
    {"GOTO_MARK", [] { text::GotoMark(); }},
    {"INDENT", [] { text::Indent(); }},
    {"UNDENT", [] { text::Undent(); }},
    {"DEL_CHAR", [] { (void)text::DeleteChars(1); }},
    {"BACK_SPACE", [] { text::BackSpace(); }},
    {"DEL_LINE", [] { text::DeleteCursorLine(); }},
    {"CR", [] { text::SplitLine(); }},
    {"UNDO", [] { text::Undo(); }},
    {"REDO", [] { text::Redo(); }},
    {"PUSH_UNDO", [] { text::BeginUndoGroup(CurrentNumber()); }},
    {"POP_UNDO", [] { text::EndUndoGroup(CurrentNumber()); }},
    {"BLOCK_BEGIN", [] { text::BeginBlock(text::kLineBlock); }},
    {"COL_BLOCK_BEGIN", [] { text::BeginBlock(text::kColumnBlock); }},
    {"STR_BLOCK_BEGIN", [] { text::BeginBlock(text::kStreamBlock); }},
    {"BLOCK_END", [] { text::EndBlock(); }},
    {"COPY_BLOCK", [] { (void)text::CopyBlock(CurrentNumber()); }},
    {"MOVE_BLOCK", [] { (void)text::MoveBlock(CurrentNumber()); }},
    {"DELETE_BLOCK", [] { (void)text::DeleteBlock(CurrentNumber()); }},
    {"BLOCK_OFF", [] { text::BlockOff(); }},
    {"SAVE_FILE", [] { (void)text::SaveFile(); }},
    {"DELETE_WINDOW", [] { text::DeleteWindow(); }},
    {"ERASE_WINDOW", [] { EraseWindow(CurrentNumber()); }},
    {"UNLINK_WINDOW", [] { text::UnlinkWindow(); }},
    {"CREATE_WINDOW", [] { (void)text::NewWindow(); }},
    {"REDRAW", [] { display::Redraw(); }},
    {"NEW_SCREEN", [] { display::NewScreen(); }},
    // Recording needs the runtime the storing macro runs in: the key path (a key bound to the
    // command) and operation 57 carry it out before it reaches this table. Reached any other
    // way the command does nothing.
    {"KEY_RECORD", [] {}},
};

const NumberedCommand kNumberedCommands[] = {
    {18, [] { text::CheckOffsetCommand(); }},
    {60, [] { display::SetDocumentMode(true); }},
    {61, [] { display::SetDocumentMode(false); }},
};

// The commands by number, bound once; a number without a command holds null. Problems found
// while binding (a name the vocabulary does not know as a command, a vocabulary command
// without a binding, two bindings on one number) are kept for the tests.
struct CommandTable
{
    std::array<CommandFn, 256> commands{};
    std::vector<std::string> problems;
};

const CommandTable& Commands()
{
    static const CommandTable table = [] {
        CommandTable t;
        auto bind = [&t](std::uint8_t number, CommandFn carry) {
            if (t.commands[number] != nullptr) {
                t.problems.push_back("two commands on number " + std::to_string(number));
            }
            t.commands[number] = carry;
        };
        for (const NamedCommand& c : kNamedCommands) {
            const vocabulary::Procedure* p = vocabulary::FindEditorCommand(c.name);
            if (p == nullptr) {
                t.problems.push_back(std::string(c.name) + " is no editor command");
                continue;
            }
            bind(p->number.code, c.carry);
        }
        for (const NumberedCommand& c : kNumberedCommands) {
            bind(c.number, c.carry);
        }
        for (const vocabulary::Procedure& p : vocabulary::Procedures()) {
            if (p.isCommand && t.commands[p.number.code] == nullptr) {
                t.problems.push_back(std::string(p.name) + " has no binding");
            }
        }
        return t;
    }();
    return table;
}

} // namespace

std::span<const std::string> EditorCommandProblems()
{
    return Commands().problems;
}

void ExecuteEditorCommand(int command)
{
    const CommandFn carry = command >= 0 && command < 256
                                ? Commands().commands[static_cast<std::size_t>(command)]
                                : nullptr;
    if (CurrentWindow() == nullptr || carry == nullptr) {
        return;
    }
    carry();
    if (Calls().refreshDisplay != nullptr) {
        Calls().refreshDisplay();
    }
}

} // namespace kov::runtime::editor
