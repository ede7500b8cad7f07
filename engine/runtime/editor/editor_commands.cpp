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

namespace kov::runtime::editor {

namespace {

// Command numbers; the names are those of the vocabulary, the three unnamed ones are the
// display's offset check and the document-mode switch.
enum Command : int
{
    kLeft = 1,
    kRight = 2,
    kUp = 3,
    kDown = 4,
    kHome = 5,
    kEol = 6,
    kPageUp = 7,
    kPageDown = 8,
    kTof = 9,
    kEof = 10,
    kNextPageBreak = 11,
    kLastPageBreak = 12,
    kWordLeft = 13,
    kWordRight = 14,
    kMarkPos = 16,
    kGotoMark = 17,
    kOffsetCheck = 18,
    kFirstWord = 19,
    kTabRight = 20,
    kTabLeft = 21,
    kIndent = 22,
    kUndent = 23,
    kDelChar = 24,
    kBackSpace = 25,
    kDelLine = 26,
    kUndo = 27,
    kBlockBegin = 28,
    kBlockEnd = 29,
    kColBlockBegin = 30,
    kCopyBlock = 31,
    kMoveBlock = 32,
    kStrBlockBegin = 33,
    kDeleteBlock = 35,
    kBlockOff = 36,
    kSaveFile = 41,
    kDeleteWindow = 45,
    kEraseWindow = 46,
    kUnlinkWindow = 49,
    kCreateWindow = 52,
    kCr = 58,
    kDocumentModeOn = 60,
    kDocumentModeOff = 61,
    kRedraw = 63,
    kNewScreen = 64,
    kKeyRecord = 67,
    kPushUndo = 69,
    kPopUndo = 70,
    kMsLeft = 71,
    kRedo = 80,
    kVUp = 81,
    kVDown = 82,
    kVLeft = 100,
    kVRight = 101,
};

// ERASE_WINDOW: the window keeps its place but its buffer becomes an empty, unnamed text.
void EraseWindow(int window)
{
    text::EraseBuffer(window);
    display::Redraw();
}

// Carries out one command; false for a number that is not a command.
bool Carry(int command, text::WindowRecord& w)
{
    const int n = CurrentNumber();
    switch (command) {
    case kLeft:
    case kVLeft:
        text::CursorLeft();
        break;
    case kMsLeft:
        if (w.cursorColumn.value >= 2) {
            text::CursorLeft();
        }
        break;
    case kRight:
    case kVRight:
        text::CursorRight();
        break;
    case kUp:
    case kVUp:
        text::CursorUp(1);
        break;
    case kDown:
    case kVDown:
        text::CursorDown(1);
        break;
    case kHome:
        text::CursorHome();
        break;
    case kEol:
        text::CursorEol();
        break;
    case kPageUp:
        text::PageUp();
        break;
    case kPageDown:
        text::PageDown();
        break;
    case kTof:
        text::TopOfFile();
        break;
    case kEof:
        text::EndOfFile();
        break;
    case kNextPageBreak:
        text::NextPageBreak();
        break;
    case kLastPageBreak:
        text::LastPageBreak();
        break;
    case kWordLeft:
        text::WordLeft();
        break;
    case kWordRight:
        text::WordRight();
        break;
    case kFirstWord:
        text::FirstWord();
        break;
    case kTabRight:
        text::TabRight();
        break;
    case kTabLeft:
        text::TabLeft();
        break;
    case kMarkPos:
        text::MarkPos();
        break;
    case kGotoMark:
        text::GotoMark();
        break;
    case kOffsetCheck:
        text::CheckOffsetCommand();
        break;
    case kIndent:
        text::Indent();
        break;
    case kUndent:
        text::Undent();
        break;
    case kDelChar:
        (void)text::DeleteChars(1);
        break;
    case kBackSpace:
        text::BackSpace();
        break;
    case kDelLine:
        text::DeleteCursorLine();
        break;
    case kCr:
        text::SplitLine();
        break;
    case kUndo:
        text::Undo();
        break;
    case kRedo:
        text::Redo();
        break;
    case kPushUndo:
        text::BeginUndoGroup(n);
        break;
    case kPopUndo:
        text::EndUndoGroup(n);
        break;
    case kBlockBegin:
        text::BeginBlock(text::kLineBlock);
        break;
    case kColBlockBegin:
        text::BeginBlock(text::kColumnBlock);
        break;
    case kStrBlockBegin:
        text::BeginBlock(text::kStreamBlock);
        break;
    case kBlockEnd:
        text::EndBlock();
        break;
    case kCopyBlock:
        (void)text::CopyBlock(n);
        break;
    case kMoveBlock:
        (void)text::MoveBlock(n);
        break;
    case kDeleteBlock:
        (void)text::DeleteBlock(n);
        break;
    case kBlockOff:
        text::BlockOff();
        break;
    case kSaveFile:
        (void)text::SaveFile();
        break;
    case kDeleteWindow:
        text::DeleteWindow();
        break;
    case kEraseWindow:
        EraseWindow(n);
        break;
    case kUnlinkWindow:
        text::UnlinkWindow();
        break;
    case kCreateWindow:
        (void)text::NewWindow();
        break;
    case kDocumentModeOn:
    case kDocumentModeOff:
        display::SetDocumentMode(command == kDocumentModeOn);
        break;
    case kRedraw:
        display::Redraw();
        break;
    case kNewScreen:
        display::NewScreen();
        break;
    case kKeyRecord:
        // Recording needs the runtime the storing macro runs in: the key path (a key bound to
        // the command) and operation 57 carry it out before it reaches this table. Reached any
        // other way the command does nothing.
        break;
    default:
        return false;
    }
    return true;
}

} // namespace

void ExecuteEditorCommand(int command)
{
    text::WindowRecord* w = CurrentWindow();
    if (w == nullptr || !Carry(command, *w)) {
        return;
    }
    if (Calls().refreshDisplay != nullptr) {
        Calls().refreshDisplay();
    }
}

} // namespace kov::runtime::editor
