// The window table and the operations that create, delete, link, select and reset windows.
#include "engine/text/window_table.h"

#include "engine/text/change_observer.h"
#include "engine/text/engine_state.h"
#include "engine/text/file_load.h"
#include "engine/text/line_store.h"
#include "engine/text/line_store_internal.h"
#include "engine/text/undo.h"

#include "common/file_system.h"

#include <new>

namespace kov::text {
namespace {

// Keeps the editing windows in numbered slots and tracks which one is current. Buffers hang off
// the windows, and linked windows point at one BufferRecord whose linkCount is the number of other
// windows showing it. A new record goes into its slot first, then ResetBuffer fills it in by
// window number, then MakeCurrent selects it. current and currentBuffer repeat pointers held in
// the slots, so code that replaces either one must run MakeCurrent again.
WindowTable table;

std::uint16_t NextId(std::uint16_t& counter)
{
    // The ids run from 1 to 65535 and then start again at 1, so 0 is never handed out.
    counter = counter == 0xFFFF ? 1 : static_cast<std::uint16_t>(counter + 1);
    return counter;
}

void MakeCurrent(int n)
{
    table.currentNumber = static_cast<std::uint8_t>(n);
    table.current = table.windows[n];
    table.currentBuffer = table.current ? table.current->buffer : nullptr;
}

// Frees a buffer no window shows any more: its file, undo records and lines.
void DisposeBuffer(int window, BufferRecord* buffer)
{
    // DiscardUndo and EraseLines take a window number, so the buffer hangs on the window while
    // they run. If it was already the window's own, the window is left pointing at the freed
    // record, and the caller must replace that pointer or drop the window at once.
    WindowRecord* w = table.windows[window];
    BufferRecord* shown = w->buffer;
    w->buffer = buffer;
    DiscardUndo(window);
    CloseSourceFile(*buffer);
    EraseLines(window);
    w->buffer = shown;
    delete buffer;
}

} // namespace

WindowTable& Windows()
{
    return table;
}

WindowRecord* Window(int n)
{
    if (n < 0 || n > table.count)
        return nullptr;
    return table.windows[n];
}

BufferRecord* Buffer(int n)
{
    WindowRecord* w = Window(n);
    return w ? w->buffer : nullptr;
}

BufferRecord* NewBufferRecord()
{
    auto* b = new (std::nothrow) BufferRecord;
    if (!b)
        return nullptr;
    // The record gets no buffer id here; that comes from ResetBuffer, which callers run once the
    // record hangs on a window.
    b->terminator = {13, 10};
    b->fixedLineLength = 0;
    return b;
}

void ResetBuffer(int window)
{
    WindowRecord* w = Window(window);
    if (!w || !w->buffer)
        return;
    // A buffer still holding text gives it back first, so that no line is left behind in the
    // virtual memory.
    if (!VmIsNil(w->buffer->firstLine) || !VmIsNil(w->buffer->undo.newestGroup) ||
        !VmIsNil(w->buffer->undo.redoTop) || !VmIsNil(w->buffer->undo.openItems)) {
        DiscardUndo(window);
        EraseLines(window);
    }
    w->documentMode = 1;
    w->wordWrap = 0;
    w->cursorRow = 1;
    w->cursorLine = LineNumber(1);
    w->cursorColumn = Column(1);
    w->leftOffset = 0;
    w->indentLevel = 1;
    w->rightMargin = 2048;
    w->displayByte = 0;

    BufferRecord& b = *w->buffer;
    // What is carried into fresh survives the reset; the other fields go back to their defaults.
    // The result is moved into the same record, so linked windows and currentBuffer still point at
    // it.
    BufferRecord fresh;
    fresh.formatLine = std::move(b.formatLine);
    fresh.fixedLineLength = b.fixedLineLength;
    fresh.terminator = b.terminator;
    fresh.fileType = b.fileType;
    fresh.keyAssignments = b.keyAssignments;
    // The link count says how many other windows show this record; a reset changes the text,
    // not who shows it.
    fresh.linkCount = b.linkCount;
    b = std::move(fresh);
    // Set after the move, which would overwrite it. A reset takes a new id even though the record
    // stays the same.
    b.bufferId = NextId(table.bufferIdCounter);
    b.clearedByReset = 1;
    b.pageNumber = 1;
    b.pageBreakLine = LineNumber(0);
    b.sourceName = kNoFileName;
    b.fileName = kNoFileName;
    b.eofInMemory = 1;
}

void InitWindowTable()
{
    ShutdownWindowTable();
    auto* w = new WindowRecord;
    w->buffer = NewBufferRecord();
    table.windows[0] = w;
    table.count = 0;
    MakeCurrent(0);
    ResetBuffer(0);
    w->buffer->sourceName = kScratchBufferName;
    w->buffer->fileName = kScratchBufferName;
}

void ShutdownWindowTable(bool storeGoesToo)
{
    if (!table.windows[0])
        return;
    if (storeGoesToo) {
        for (int n = 0; n <= table.count; ++n)
            ForgetLines(*table.windows[n]->buffer);
    }
    // Going from the last window down means no slots have to shift. DeleteWindow selects another
    // window when it ends, so each pass must make the last one current again.
    while (table.count > 0) {
        MakeCurrent(table.count);
        DeleteWindow();
    }
    MakeCurrent(0);
    DisposeBuffer(0, table.windows[0]->buffer);
    delete table.windows[0];
    table = WindowTable{};
}

bool NewWindow()
{
    if (table.count >= kMaxWindows) {
        SetErrorLevel(1001);
        return false;
    }
    auto* w = new (std::nothrow) WindowRecord;
    BufferRecord* b = w ? NewBufferRecord() : nullptr;
    if (!w || !b) {
        delete w;
        SetErrorLevel(1002);
        return false;
    }
    const int n = table.count + 1;
    // ResetBuffer finds the window by number and ignores numbers above count, so the slot, count
    // and buffer must be set before it runs.
    table.windows[n] = w;
    table.count = static_cast<std::uint8_t>(n);
    w->number = static_cast<std::uint8_t>(n);
    w->windowId = NextId(table.windowIdCounter);
    w->buffer = b;
    ResetBuffer(n);
    MakeCurrent(n);
    w->repaintAll = 1;
    Changes().FullRepaint(n);
    return true;
}

void CloseBuffer(int window)
{
    BufferRecord* b = Buffer(window);
    if (!b)
        return;
    CloseSourceFile(*b);
    if (!b->readOnly && b->sourceName != kNoFileName && b->sourceName != kScratchBufferName &&
        FileExists(b->sourceName) == 1)
        (void)FileSetAttributes(b->sourceName, b->currentAttributes);
}

void DeleteWindow()
{
    const int n = table.currentNumber;
    WindowRecord* w = table.current;
    if (!w)
        return;
    if (w->buffer->linkCount > 0) {
        // The other windows keep the shared text, its undo records and its file; this window
        // only lets go of it. Window 0 stays and needs a buffer of its own.
        BufferRecord* own = nullptr;
        // Allocated before the link count changes, so that running out of memory leaves the window
        // as it was.
        if (n == 0 && !(own = NewBufferRecord())) {
            SetErrorLevel(1002);
            return;
        }
        --w->buffer->linkCount;
        w->buffer = own;
        if (own)
            ResetBuffer(n);
    } else {
        DiscardUndo(n);
        BufferRecord& b = *w->buffer;
        // Must come before ResetBuffer, which wipes the source name and attributes that
        // CloseBuffer needs.
        CloseBuffer(n);
        b.highlight = HighlightFields{};
        EraseLines(n);
        ResetBuffer(n);
    }
    if (n == 0) {
        w->buffer->sourceName = kScratchBufferName;
        w->buffer->fileName = kScratchBufferName;
        MakeCurrent(0);
        return;
    }
    // Null after the shared branch, where the buffer lives on in the other windows.
    delete w->buffer;
    delete w;
    // With 4 windows, deleting 2 moves 3 and 4 down to 2 and 3, and the old window 3 becomes
    // current. Deleting 4 leaves SelectWindow a number above the count, so it picks window 1.
    for (int i = n; i < table.count; ++i) {
        table.windows[i] = table.windows[i + 1];
        table.windows[i]->number = static_cast<std::uint8_t>(i);
    }
    table.windows[table.count] = nullptr;
    --table.count;
    SelectWindow(n);
}

bool LinkWindow(int other)
{
    // Window 0 cannot be linked to, but it may be the current window and so come to share
    // another's buffer.
    if (other <= 0 || other > table.count || other == table.currentNumber) {
        SetErrorLevel(1100);
        return false;
    }
    WindowRecord* w = table.current;
    const int n = table.currentNumber;
    // If two windows already share the buffer and are linked again, the count drops from 1 to 0
    // here and returns to 1 below.
    if (w->buffer->linkCount > 0)
        --w->buffer->linkCount;
    else
        DisposeBuffer(n, w->buffer);
    const WindowRecord own = *w;
    *w = *table.windows[other];
    // The whole record was copied, cursor and view settings included; now the fields that belong
    // to this window are put back. A new field of that kind must be added to this list.
    w->child = own.child;
    w->statusStrip = own.statusStrip;
    w->verticalScroll = own.verticalScroll;
    w->horizontalScroll = own.horizontalScroll;
    w->sizeBox = own.sizeBox;
    w->name = own.name;
    w->number = own.number;
    w->windowId = own.windowId;
    w->attributes = own.attributes;
    w->shown = own.shown;
    w->colours = own.colours;
    // The copied sizes are those of the other window.
    w->metricsChanged = 1;
    ++w->buffer->linkCount;
    MakeCurrent(n);
    return true;
}

void UnlinkWindow()
{
    WindowRecord* w = table.current;
    if (!w || w->buffer->linkCount == 0)
        return;
    BufferRecord* fresh = NewBufferRecord();
    if (!fresh) {
        SetErrorLevel(1002);
        return;
    }
    --w->buffer->linkCount;
    w->buffer = fresh;
    ResetBuffer(table.currentNumber);
    MakeCurrent(table.currentNumber);
}

void EraseBuffer(int window)
{
    if (!Buffer(window))
        return;
    BufferEraseNoReset(window);
    ResetBuffer(window);
}

bool LinkCountsAgree()
{
    for (int i = 0; i <= table.count; ++i) {
        const BufferRecord* b = table.windows[i] ? table.windows[i]->buffer : nullptr;
        if (!b)
            return false;
        // The window counts itself, so a buffer shown once gives 1 and needs linkCount 0; one
        // shown by three windows needs 2.
        int sharing = 0;
        for (int j = 0; j <= table.count; ++j)
            sharing += table.windows[j]->buffer == b ? 1 : 0;
        if (b->linkCount + 1 != sharing)
            return false;
    }
    return true;
}

void SelectWindow(int n)
{
    // With only the scratch window left, every n ends up as 0.
    if (n > table.count)
        n = table.count > 0 ? 1 : 0;
    if (n <= 0)
        n = table.count;
    MakeCurrent(n);
}

void MakeWindowCurrent(int n)
{
    if (n >= 0 && n <= table.count && table.windows[std::size_t(n)]) {
        MakeCurrent(n);
    }
}

void SwitchToWindow(int n)
{
    // FIXME: activating the window's MDI child when REFRESH is on belongs to the shell, which
    // hooks in here once document windows exist.
    SelectWindow(n);
}

} // namespace kov::text
