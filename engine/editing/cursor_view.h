// What cursor motion asks of the view that shows a window: whether it paints now, painting a row
// at once, moving the window's pixels, bringing the window up to date, placing the caret. The
// display implements it and sets it when it starts; until then there is no view, and motion
// only changes the window record and schedules repaints.
#pragma once

#include "engine/text/text_types.h"
#include "engine/text/window_record.h"

namespace kov::text {

class CursorView
{
public:
    virtual ~CursorView() = default;
    // True while painting waits for the update cycle.
    virtual bool PaintingDeferred() { return true; }
    // True when the window's text area is on screen, so that its rows can be painted and its
    // pixels moved.
    virtual bool OnScreen(const WindowRecord& /*window*/) { return false; }
    // Paints line n on screen row `row` of the window now (while deferred: marks it dirty).
    virtual void PaintLine(int /*window*/, LineNumber /*n*/, int /*row*/) {}
    // Moves the pixels of the window's text area by `rows` rows (positive: down); the rows that
    // come into view are painted by the caller.
    virtual void ScrollPixels(int /*window*/, int /*rows*/) {}
    // Paints what the window system still owes the window.
    virtual void UpdateNow(int /*window*/) {}
    // The left offset changed during a move: the whole window is painted again now, unless
    // painting is deferred.
    virtual void OffsetMoved(int /*window*/) {}
    // Puts the caret at the cursor.
    virtual void PlaceCaret(int /*window*/) {}
};

// The view in force: the one without a screen until SetCursorView sets another.
CursorView& CurrentCursorView();
// Makes `view` the view of every cursor move; null puts the one without a screen back.
void SetCursorView(CursorView* view);

} // namespace kov::text
