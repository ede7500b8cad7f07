// The dirty-row set of a text window: rows to repaint at the next update, recorded while
// painting is deferred or lines change.
#pragma once

#include "engine/display/metrics.h"
#include "engine/editing/cursor.h"
#include "engine/platform/surface.h"
#include "engine/text/change_observer.h"
#include "engine/text/text_types.h"
#include "engine/text/window_record.h"

namespace kov::display {

// Row bits of the set.
void SetDirtyRow(text::WindowRecord& window, ScreenRow row);
void ClearDirtyRow(text::WindowRecord& window, ScreenRow row);
bool RowIsDirty(const text::WindowRecord& window, ScreenRow row);

// Marks the rows showing lines first..last (last 0: to the bottom of the window) dirty.
// Nothing is recorded for a window without a child or one already due for a whole repaint.
void MarkLinesDirty(int window, text::LineNumber first, text::LineNumber last);

// Paints every dirty row up to the highest (at most visible rows + 1) and empties the set.
void PaintDirtyRows(int window, platform::Surface* surface);

// The text store's change notices, turned into dirty rows and repaint flags.
text::ChangeObserver& DirtyRowObserver();

} // namespace kov::display
