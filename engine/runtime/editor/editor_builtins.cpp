// The editor built-ins on the current window: registration of every family, and the engine
// services the editor part installs (editor commands, display refresh, end of the outermost
// run and the macro hand-off of the reformat).
#include "engine/runtime/editor/editor_builtins.h"

#include "engine/display/display_state.h"
#include "engine/display/update_cycle.h"
#include "engine/editing/cursor.h"
#include "engine/editing/editing_state.h"
#include "engine/runtime/editor/editor_internal.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/runtime_host.h"
#include "engine/text/line_store.h"
#include "engine/text/undo.h"

namespace kov::runtime::editor {

namespace {

Runtime* g_runtime = nullptr;

void RunMacroFromEditing(std::string_view commandLine);
bool BreakPressed();

} // namespace

void JoinEngine()
{
    text::EditingState& e = text::Editing();
    if (!e.runMacro) {
        e.runMacro = &RunMacroFromEditing;
    }
    if (!e.breakPressed) {
        e.breakPressed = &BreakPressed;
    }
}

namespace {

// The display refresh after a page-4 built-in or an editor command: the update cycle of the
// current window, which paints only what was marked dirty.
void RefreshDisplay()
{
    JoinEngine();
    if (CurrentWindow() == nullptr) {
        return;
    }
    text::FollowCursorPage();
    display::UpdateAllViews(display::UpdateKind::Light);
}

// At the end of the outermost run every undo group a macro left open is closed, so that what
// it changed is one undoable step and later edits start groups of their own.
void CloseOpenUndoGroups()
{
    text::WindowTable& table = text::Windows();
    for (int n = 1; n <= table.count; ++n) {
        text::BufferRecord* b = text::Buffer(n);
        if (b == nullptr || (b->undo.nesting == 0 && text::VmIsNil(b->undo.openItems))) {
            continue;
        }
        b->undo.nesting = 1;
        text::EndUndoGroup(n);
    }
}

// "TEXT^NEXT_PARAGRAPH" and any other macro the editing code asks for runs in the runtime of
// the macro in progress.
void RunMacroFromEditing(std::string_view commandLine)
{
    if (g_runtime != nullptr) {
        RunMacro(*g_runtime, commandLine, false, false);
    }
}

// EXPAND_TABS takes its tab stops from the current buffer's format line; buffers of fixed-length
// records have none.
bool ReadFormatLine(std::string& text)
{
    const text::BufferRecord* buffer = text::Buffer(text::Windows().currentNumber);
    if (buffer == nullptr || !buffer->formatLine || buffer->fixedLineLength != 0) {
        return false;
    }
    text = *buffer->formatLine;
    return true;
}

bool BreakPressed()
{
    return g_runtime != nullptr && g_runtime->Host().BreakPressed();
}

} // namespace

void NoteRuntime(Runtime& rt)
{
    g_runtime = &rt;
    JoinEngine();
}

std::string CursorLineText()
{
    const text::WindowRecord* w = CurrentWindow();
    return w == nullptr ? std::string() : text::GetLineText(w->cursorLine, CurrentNumber());
}

void RegisterEditorBuiltins()
{
    for (auto family : {TextBuiltins(), CursorBuiltins(), SearchBuiltins()}) {
        for (const EditorBuiltin& b : family) {
            RegisterBuiltin(b.name, b.handler, b.readsOnly);
        }
    }
    RegisterEditingVariables();

    EngineServices& services = Services();
    services.executeCommand = &ExecuteEditorCommand;
    services.refreshDisplay = &RefreshDisplay;
    services.runEnded.push_back(&CloseOpenUndoGroups);
    SetFormatLineReader(&ReadFormatLine);
    JoinEngine();
}

} // namespace kov::runtime::editor
