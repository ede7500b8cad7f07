// The editor built-ins on the current window: registration of every family, and what the editor
// part answers for the rest of the engine (display refresh, end of the outermost run, the
// format line).
#include "engine/runtime/editor/editor_builtins.h"

#include "engine/display/display_state.h"
#include "engine/display/update_cycle.h"
#include "engine/editing/cursor.h"
#include "engine/runtime/editor/editor_internal.h"
#include "engine/runtime/runtime.h"
#include "engine/text/line_store.h"
#include "engine/text/undo.h"

namespace kov::runtime::editor {

void RefreshDisplay()
{
    if (CurrentWindow() == nullptr) {
        return;
    }
    text::FollowCursorPage();
    display::UpdateAllViews(display::UpdateKind::Light);
}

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

bool ReadFormatLine(std::string& text)
{
    const text::BufferRecord* buffer = text::Buffer(text::Windows().currentNumber);
    if (buffer == nullptr || !buffer->formatLine || buffer->fixedLineLength != 0) {
        return false;
    }
    text = *buffer->formatLine;
    return true;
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
}

} // namespace kov::runtime::editor
