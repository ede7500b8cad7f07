// Undo items and groups in tag-255 pages; UNDO, REDO and the bookkeeping around them.
#include "engine/text/undo.h"

#include "engine/platform/platform.h"
#include "engine/text/engine_state.h"
#include "engine/text/line_store.h"
#include "engine/text/line_store_internal.h"
#include "engine/text/window_table.h"

#include <cstring>

namespace kov::text {
namespace {

// Item record layout (offsets in bytes).
constexpr int kItemNext = 0;
// The link at offset 0 has six bytes before this field, so the layout relies on a VmHandle being
// no longer than that. Fields are packed without padding: the line at 7 takes 4 bytes, the column
// at 11 takes 2, the row at 13 takes 1.
constexpr int kItemType = 6;
constexpr int kItemCursorLine = 7;
constexpr int kItemCursorColumn = 11;
constexpr int kItemCursorRow = 13;
// Position of the item within its open list, counted from 1. As new items go to the front, the
// first item of a group also holds the number of items in it.
constexpr int kItemSequence = 14;
constexpr int kItemHeader = 16;
// Line deleted / replaced.
constexpr int kLineFlags = 16;
constexpr int kLineNumber = 17;
constexpr int kLineChangedFlag = 21;
// RecordLine writes the length twice, as 16-bit values at 22 and 24, which is why the text starts
// at 26. ApplyItem reads the one at 22.
constexpr int kLineTextLength = 22;
constexpr int kLineText = 26;
// Lines inserted.
constexpr int kInsertedFirst = 16;
constexpr int kInsertedChanged = 20;
constexpr int kInsertedCount = 21;
constexpr int kInsertedSize = 26;
// Cursor.
constexpr int kCursorFlag = 16;
constexpr int kCursorSize = 17;
// Block.
constexpr int kBlockMarking = 16;
constexpr int kBlockStatus = 17;
constexpr int kBlockLine1 = 18;
constexpr int kBlockLine2 = 22;
constexpr int kBlockColumn1 = 26;
constexpr int kBlockColumn2 = 28;
constexpr int kBlockSize = 30;
// Group record.
constexpr int kGroupOlder = 0;
// Undo groups form a list linked both ways: the older link leads from newestGroup back, the newer
// link lets DropOldest move oldestGroup forward without a walk.
constexpr int kGroupNewer = 6;
constexpr int kGroupFirst = 12;
constexpr int kGroupSize = 18;

// Progress is shown above this number of items: a group of 50 is taken back silently, one of 51
// reports each step.
constexpr int kProgressThreshold = 50;

// Copies the bytes instead of casting the pointer, because packed fields sit at odd offsets such
// as 7 and 11, where a direct 32-bit or 16-bit access would be misaligned. T must be trivially
// copyable.
template <typename T> T Get(const void* block, int at)
{
    T value;
    std::memcpy(&value, static_cast<const std::uint8_t*>(block) + at, sizeof(T));
    return value;
}

template <typename T> void Put(void* block, int at, T value)
{
    std::memcpy(static_cast<std::uint8_t*>(block) + at, &value, sizeof(T));
}

// Reads one field of a record.
template <typename T> T Field(const VmHandle& h, int at)
{
    const void* p = VmLock(h);
    const T value = Get<T>(p, at);
    VmUnlock(h);
    return value;
}

// Takes the write lock, unlike Field, since the record is altered. No pointer into the record
// outlives the call.
template <typename T> void SetField(const VmHandle& h, int at, T value)
{
    void* p = VmLockForWrite(h);
    Put<T>(p, at, value);
    VmUnlock(h);
}

// Frees a whole item list; a nil handle is an empty list. The next link is read before the record
// is freed. The handle is passed by value, so the caller's own copy still names a freed record and
// must be cleared or overwritten.
void FreeItems(VmHandle item)
{
    while (!VmIsNil(item)) {
        VmHandle next = Field<VmHandle>(item, kItemNext);
        VmFree(item);
        item = next;
    }
}

void DiscardOpenItems(BufferRecord& b)
{
    FreeItems(b.undo.openItems);
    VmClearHandle(b.undo.openItems);
}

// Frees the items first, as their list can be reached only through the group record. Links in
// neighbouring groups are left alone; the caller has to repair them or free those groups too.
void FreeGroup(VmHandle group)
{
    FreeItems(Field<VmHandle>(group, kGroupFirst));
    VmFree(group);
}

void DiscardRedo(BufferRecord& b)
{
    VmHandle group = b.undo.redoTop;
    while (!VmIsNil(group)) {
        VmHandle older = Field<VmHandle>(group, kGroupOlder);
        FreeGroup(group);
        group = older;
    }
    VmClearHandle(b.undo.redoTop);
}

// Removes the group at the far end of the undo stack. The next newer group becomes the oldest and
// loses its older link, so walks from newestGroup end there; if there is none, both ends become
// nil.
void DropOldest(BufferRecord& b)
{
    if (b.undo.groupCount > 0)
        --b.undo.groupCount;
    if (VmIsNil(b.undo.oldestGroup))
        return;
    VmHandle oldest = b.undo.oldestGroup;
    VmHandle newer = Field<VmHandle>(oldest, kGroupNewer);
    FreeGroup(oldest);
    b.undo.oldestGroup = newer;
    if (VmIsNil(newer))
        VmClearHandle(b.undo.newestGroup);
    else
        SetField<VmHandle>(newer, kGroupOlder, VmHandle{});
}

// Turns the open items into a group on top of the undo stack.
void CloseGroup(BufferRecord& b)
{
    b.undo.reserved = 0;
    if (VmIsNil(b.undo.openItems))
        return;
    // The new group is counted before it exists, so that the limit makes room for it. With a limit
    // of 3 and 3 groups held, the count goes to 4, DropOldest brings it to 3, and the new group is
    // the third. If the allocation then fails, the count goes down to 2, matching the two groups
    // left.
    ++b.undo.groupCount;
    if (b.undo.groupCount > static_cast<int>(MaxUndo()))
        DropOldest(b);
    VmHandle group;
    void* p = VmAlloc(group, kGroupSize, kTagUndo);
    if (!p) {
        SetErrorLevel(1016);
        --b.undo.groupCount;
        DiscardOpenItems(b);
        return;
    }
    // A fresh edit makes the redo list obsolete, as its items describe a buffer state that no
    // longer exists. While an undo or redo runs, the list must survive, because the group being
    // closed is part of that operation.
    if (!StoreState().undoInProgress)
        DiscardRedo(b);
    Put<VmHandle>(p, kGroupOlder, b.undo.newestGroup);
    Put<VmHandle>(p, kGroupNewer, VmHandle{});
    Put<VmHandle>(p, kGroupFirst, b.undo.openItems);
    VmUnlock(group);
    // The items now belong to the group. Clearing the handle starts the next group empty and keeps
    // DiscardOpenItems from freeing them.
    VmClearHandle(b.undo.openItems);
    if (VmIsNil(b.undo.newestGroup))
        b.undo.oldestGroup = group;
    else
        SetField<VmHandle>(b.undo.newestGroup, kGroupNewer, group);
    b.undo.newestGroup = group;
}

// Allocates an item with its header filled, locked; null (nothing recorded) when recording is
// off or memory ran out.
void* RecordItem(int window, UndoItemType type, int size, VmHandle& item)
{
    WindowRecord& w = *Window(window);
    BufferRecord& b = *w.buffer;
    VmClearHandle(item);
    // With recording off, items already open are dropped as well, not just the new one. Running
    // out of memory below has the same effect and also sets the error level.
    if (!SettingOn(Setting::UNDO_STAT)) {
        DiscardOpenItems(b);
        return nullptr;
    }
    void* p = VmAlloc(item, static_cast<std::uint32_t>(size), kTagUndo);
    if (!p) {
        DiscardOpenItems(b);
        SetErrorLevel(1016);
        return nullptr;
    }
    const std::uint16_t sequence =
        VmIsNil(b.undo.openItems) ? 1 : Field<std::uint16_t>(b.undo.openItems, kItemSequence) + 1;
    // The item is put in front of the open list, so a walk from the head meets the latest change
    // first, which is the order needed to take changes back.
    Put<VmHandle>(p, kItemNext, b.undo.openItems);
    Put<std::uint8_t>(p, kItemType, type);
    Put<std::int32_t>(p, kItemCursorLine, w.cursorLine.value);
    Put<std::int16_t>(p, kItemCursorColumn, static_cast<std::int16_t>(w.cursorColumn.value));
    Put<std::uint8_t>(p, kItemCursorRow, w.cursorRow);
    Put<std::uint16_t>(p, kItemSequence, sequence);
    // The item is already linked while its type-specific part is still unwritten. The caller must
    // fill that part and then unlock the item.
    b.undo.openItems = item;
    return p;
}

// True inside a begin/end pair even when nothing was recorded yet, and also for items recorded
// outside a pair that still wait to be closed.
bool GroupOpen(const BufferRecord& b)
{
    return b.undo.nesting > 0 || !VmIsNil(b.undo.openItems);
}

void SetChanged(BufferRecord& b, std::uint8_t changed)
{
    if (b.changed != changed)
        StoreState().titleRefresh = true;
    b.changed = changed;
}

// Applies one item to the window's buffer; the changes are recorded as open items.
void ApplyItem(int window, const std::uint8_t* item)
{
    WindowRecord& w = *Window(window);
    BufferRecord& b = *w.buffer;
    // Each item carries the cursor as it was when the item was recorded. It is put back before the
    // change itself, so a case below may still override it, as the deleted line does.
    w.cursorRow = Get<std::uint8_t>(item, kItemCursorRow);
    w.cursorLine = LineNumber(Get<std::int32_t>(item, kItemCursorLine));
    w.cursorColumn = Column(Get<std::int16_t>(item, kItemCursorColumn));
    switch (Get<std::uint8_t>(item, kItemType)) {
    case kUndoLineDeleted:
    case kUndoLineReplaced: {
        const LineNumber line(Get<std::int32_t>(item, kLineNumber));
        const std::uint16_t length = Get<std::uint16_t>(item, kLineTextLength);
        const std::string_view text(reinterpret_cast<const char*>(item) + kLineText, length);
        // A deleted line needs a new empty line at its number before the text can be put there; a
        // replaced line still exists and only has its text overwritten.
        if (Get<std::uint8_t>(item, kItemType) == kUndoLineDeleted) {
            (void)InsertLines(line, 1, window, true);
            (void)PutStoredLine(text, line, window, false);
            w.cursorLine = line;
        } else {
            (void)PutStoredLine(text, line, window, true);
        }
        SetLineFlags(line, window, Get<std::uint8_t>(item, kLineFlags));
        // Restored after the edits above, so that the saved value is the one that stands.
        SetChanged(b, Get<std::uint8_t>(item, kLineChangedFlag));
        break;
    }
    case kUndoLinesInserted:
        DeleteLines(LineNumber(Get<std::int32_t>(item, kInsertedFirst)),
                    Get<std::int32_t>(item, kInsertedCount), window, true, true);
        SetChanged(b, Get<std::uint8_t>(item, kInsertedChanged));
        break;
    // The position itself came from the item header, so just the flag is left to restore.
    case kUndoCursor:
        b.editSinceCursorRecord = Get<std::uint8_t>(item, kCursorFlag);
        break;
    case kUndoBlock:
        b.block.marking = Get<std::uint8_t>(item, kBlockMarking);
        b.block.status = Get<std::uint8_t>(item, kBlockStatus);
        b.block.line1 = LineNumber(Get<std::int32_t>(item, kBlockLine1));
        b.block.line2 = LineNumber(Get<std::int32_t>(item, kBlockLine2));
        b.block.column1 = Get<std::uint16_t>(item, kBlockColumn1);
        b.block.column2 = Get<std::uint16_t>(item, kBlockColumn2);
        break;
    default:
        break;
    }
}

// Takes back the newest group; in redo mode the changes go to the undo stack, otherwise to the
// redo list.
void UndoNewest(bool redoMode)
{
    const int window = Windows().currentNumber;
    WindowRecord& w = *Windows().current;
    BufferRecord& b = *w.buffer;
    // Tells CloseGroup to keep the redo list. It must be cleared on each way out, or later edits
    // would leave an outdated redo list in place.
    StoreState().undoInProgress = true;
    // Changes not yet closed become a group of their own, which is then the newest and the one
    // taken back.
    if (GroupOpen(b)) {
        b.undo.nesting = 0;
        CloseGroup(b);
    }
    if (b.undo.groupCount <= 0 || VmIsNil(b.undo.newestGroup)) {
        platform::Messages().ShowStatus(kUndoEmptyMessage);
        StoreState().undoInProgress = false;
        return;
    }
    VmHandle group = b.undo.newestGroup;
    const VmHandle older = Field<VmHandle>(group, kGroupOlder);
    VmHandle item = Field<VmHandle>(group, kGroupFirst);
    b.undo.newestGroup = older;
    if (VmIsNil(older))
        VmClearHandle(b.undo.oldestGroup);
    else
        SetField<VmHandle>(older, kGroupNewer, VmHandle{});
    --b.undo.groupCount;
    // Only the group record is freed here. Its items are now held by the local handle alone and
    // are freed one by one in the loop.
    VmFree(group);

    const int count = VmIsNil(item) ? 0 : Field<std::uint16_t>(item, kItemSequence);
    const bool progress = count > kProgressThreshold;
    if (progress)
        platform::Progress().Progress(0, count);
    ++b.undo.nesting; // window 0 too: the changes below must stay open items
    // Cursor and block are recorded ahead of the changes, so they end up last in the reverse
    // group. Taking that group back therefore finishes with the cursor and block as they are now.
    RecordCursor(window);
    RecordBlock(window);
    int done = 0;
    while (!VmIsNil(item)) {
        // The item is copied out so that no lock is held while the buffer changes.
        const void* p = VmLock(item);
        std::uint8_t copy[kLineText + 2048 + 8];
        std::memcpy(copy, p, std::min<std::size_t>(item.size, sizeof copy));
        VmUnlock(item);
        if (progress)
            platform::Progress().Progress(++done, count);
        ApplyItem(window, copy);
        // The link is taken from the copy, as the record is about to be freed.
        VmHandle next = Get<VmHandle>(copy, kItemNext);
        VmFree(item);
        item = next;
    }
    if (redoMode) {
        b.undo.nesting = 0;
        CloseGroup(b);
    } else {
        // The reverse changes are made into a redo group by hand, since CloseGroup would put them
        // on the undo stack and count them. Redo groups are not part of groupCount.
        b.undo.nesting = 0;
        VmHandle redo;
        void* g = VmAlloc(redo, kGroupSize, kTagUndo);
        // Without memory for the group the undo itself still stands, but it cannot be redone.
        if (!g) {
            SetErrorLevel(1016);
            DiscardOpenItems(b);
        } else {
            Put<VmHandle>(g, kGroupOlder, b.undo.redoTop);
            Put<VmHandle>(g, kGroupNewer, VmHandle{});
            Put<VmHandle>(g, kGroupFirst, b.undo.openItems);
            VmUnlock(redo);
            if (!VmIsNil(b.undo.redoTop))
                SetField<VmHandle>(b.undo.redoTop, kGroupNewer, redo);
            b.undo.redoTop = redo;
            VmClearHandle(b.undo.openItems);
        }
    }
    (void)FindLine(w.cursorLine, window);
    if (progress)
        platform::Progress().ProgressEnd();
    platform::Messages().ShowStatus(kUndoDoneMessage);
    StoreState().undoInProgress = false;
}

} // namespace

void BeginUndoGroup(int window)
{
    if (window == 0)
        return;
    ++Buffer(window)->undo.nesting;
}

// Only the outermost end closes the group: two begins followed by two ends take the nesting from 2
// to 1 to 0, and the group closes at 0. A call with the nesting already 0 closes whatever items
// are open.
void EndUndoGroup(int window)
{
    BufferRecord& b = *Buffer(window);
    if (b.undo.nesting > 0)
        --b.undo.nesting;
    if (b.undo.nesting == 0)
        CloseGroup(b);
}

// The buffer's changed flag is read here, so the call must come before the edit sets it; otherwise
// undoing would restore the later value. RecordLinesInserted takes the flag as an argument
// instead.
void RecordLine(std::string_view text, UndoItemType type, LineNumber line, int window,
                std::uint8_t flags)
{
    VmHandle item;
    void* p = RecordItem(window, type, kLineText + static_cast<int>(text.size()), item);
    if (!p)
        return;
    Put<std::uint8_t>(p, kLineFlags, flags);
    Put<std::int32_t>(p, kLineNumber, line.value);
    Put<std::uint8_t>(p, kLineChangedFlag, Buffer(window)->changed);
    Put<std::uint16_t>(p, kLineTextLength, static_cast<std::uint16_t>(text.size()));
    Put<std::uint16_t>(p, kLineTextLength + 2, static_cast<std::uint16_t>(text.size()));
    if (!text.empty())
        std::memcpy(static_cast<std::uint8_t*>(p) + kLineText, text.data(), text.size());
    VmUnlock(item);
}

void RecordLinesInserted(LineNumber first, std::int32_t count, std::uint8_t changed, int window)
{
    VmHandle item;
    void* p = RecordItem(window, kUndoLinesInserted, kInsertedSize, item);
    if (!p)
        return;
    Put<std::int32_t>(p, kInsertedFirst, first.value);
    Put<std::uint8_t>(p, kInsertedChanged, changed);
    Put<std::int32_t>(p, kInsertedCount, count);
    VmUnlock(item);
}

// The begin/end pair makes the cursor a group of its own when no group is open; inside one, it
// just joins that group.
void RecordCursor(int window)
{
    BufferRecord& b = *Buffer(window);
    BeginUndoGroup(window);
    VmHandle item;
    if (void* p = RecordItem(window, kUndoCursor, kCursorSize, item)) {
        Put<std::uint8_t>(p, kCursorFlag, b.editSinceCursorRecord);
        VmUnlock(item);
    }
    // The flags are cleared even when nothing could be recorded. The old value of the first was
    // saved above, so taking the item back restores it.
    b.editSinceCursorRecord = 0;
    b.clearedByReset = 0;
    EndUndoGroup(window);
}

void RecordBlock(int window)
{
    BufferRecord& b = *Buffer(window);
    BeginUndoGroup(window);
    VmHandle item;
    if (void* p = RecordItem(window, kUndoBlock, kBlockSize, item)) {
        Put<std::uint8_t>(p, kBlockMarking, b.block.marking);
        Put<std::uint8_t>(p, kBlockStatus, b.block.status);
        Put<std::int32_t>(p, kBlockLine1, b.block.line1.value);
        Put<std::int32_t>(p, kBlockLine2, b.block.line2.value);
        Put<std::uint16_t>(p, kBlockColumn1, b.block.column1);
        Put<std::uint16_t>(p, kBlockColumn2, b.block.column2);
        VmUnlock(item);
    }
    EndUndoGroup(window);
}

void Undo()
{
    UndoNewest(false);
}

void Redo()
{
    WindowRecord& w = *Windows().current;
    BufferRecord& b = *w.buffer;
    if (VmIsNil(b.undo.redoTop))
        return;
    // Closing pending edits normally discards the redo list, and then there is nothing left to
    // redo. If the group was open but empty, the list survives and the redo goes on.
    if (GroupOpen(b)) {
        b.undo.nesting = 0;
        CloseGroup(b);
        if (VmIsNil(b.undo.redoTop))
            return;
    }
    // The redo group becomes the open items and is closed onto the undo stack, from where the
    // undo machinery takes it back.
    VmHandle top = b.undo.redoTop;
    // Open items were closed above, so this overwrites no list. With 4 undo groups, UndoNewest
    // closes these items as the fifth, takes that group off again, and closes the reverse changes
    // as the new fifth.
    b.undo.openItems = Field<VmHandle>(top, kGroupFirst);
    b.undo.redoTop = Field<VmHandle>(top, kGroupOlder);
    if (!VmIsNil(b.undo.redoTop))
        SetField<VmHandle>(b.undo.redoTop, kGroupNewer, VmHandle{});
    VmFree(top);
    // Refresh and word wrap are switched off while the lines are replayed and put back afterwards,
    // so the saved values must be read before the two are set to 0.
    const std::uint8_t refresh = GetSetting(Setting::REFRESH);
    const std::uint8_t wrap = w.wordWrap;
    SetSetting(Setting::REFRESH, 0);
    w.wordWrap = 0;
    UndoNewest(true);
    SetSetting(Setting::REFRESH, refresh);
    w.wordWrap = wrap;
}

// Frees open items, redo groups and undo groups. The nesting is left as it is, so a begin/end pair
// around the call stays balanced.
void DiscardUndo(int window)
{
    BufferRecord& b = *Buffer(window);
    DiscardOpenItems(b);
    DiscardRedo(b);
    VmHandle group = b.undo.newestGroup;
    while (!VmIsNil(group)) {
        VmHandle older = Field<VmHandle>(group, kGroupOlder);
        FreeGroup(group);
        group = older;
    }
    VmClearHandle(b.undo.newestGroup);
    VmClearHandle(b.undo.oldestGroup);
    b.undo.groupCount = 0;
    b.undo.reserved = 0;
}

// Sets the saved changed flag to 1 in the line and insertion items of the open list, the undo
// stack and the redo list. Taking back one of these items then leaves the buffer marked as
// changed. Cursor and block items hold no such flag and are skipped.
void MarkUndoChanged(int window)
{
    BufferRecord& b = *Buffer(window);
    auto mark = [](VmHandle item) {
        while (!VmIsNil(item)) {
            void* p = VmLockForWrite(item);
            const std::uint8_t type = Get<std::uint8_t>(p, kItemType);
            if (type == kUndoLineDeleted || type == kUndoLineReplaced)
                Put<std::uint8_t>(p, kLineChangedFlag, 1);
            else if (type == kUndoLinesInserted)
                Put<std::uint8_t>(p, kInsertedChanged, 1);
            const VmHandle next = Get<VmHandle>(p, kItemNext);
            VmUnlock(item);
            item = next;
        }
    };
    mark(b.undo.openItems);
    for (VmHandle g = b.undo.newestGroup; !VmIsNil(g); g = Field<VmHandle>(g, kGroupOlder))
        mark(Field<VmHandle>(g, kGroupFirst));
    for (VmHandle g = b.undo.redoTop; !VmIsNil(g); g = Field<VmHandle>(g, kGroupOlder))
        mark(Field<VmHandle>(g, kGroupFirst));
}

// Counts by walking the older links instead of using groupCount. Items still open are not
// included, as they belong to no group yet.
int UndoGroupCount(int window)
{
    int n = 0;
    for (VmHandle g = Buffer(window)->undo.newestGroup; !VmIsNil(g);
         g = Field<VmHandle>(g, kGroupOlder))
        ++n;
    return n;
}

// The redo list has no stored count, so its length comes from a walk down from redoTop.
int RedoGroupCount(int window)
{
    int n = 0;
    for (VmHandle g = Buffer(window)->undo.redoTop; !VmIsNil(g);
         g = Field<VmHandle>(g, kGroupOlder))
        ++n;
    return n;
}

} // namespace kov::text
