// Paints one screen row of a text window: gutter, runs of equal attribute, right-margin line,
// mark markers and the cursor-line focus rectangle.
#pragma once

#include "engine/display/metrics.h"
#include "engine/platform/surface.h"
#include "engine/text/text_types.h"

namespace kov::display {

// Paints line n on screen row `row` of the window now, or only marks it dirty while painting is
// deferred. A null surface is obtained from the window for the call. Hidden, minimised and
// childless windows are left alone.
void PaintLine(int window, platform::Surface* surface, text::LineNumber n, ScreenRow row);

// Forgets the previous paint, so that the next row is drawn whole (after the window system
// erased or moved pixels).
void ForgetPreviousPaint();

} // namespace kov::display
