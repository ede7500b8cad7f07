// Computes the geometry of a text window from its child window and the normal font.
#include "engine/display/metrics.h"

#include "engine/display/display_state.h"
#include "engine/platform/platform.h"

#include <algorithm>

namespace kov::display {

platform::ViewWindow* ViewOf(const text::WindowRecord& window)
{
    // A child of 0 means the record has no child window yet, so null is returned before any
    // lookup.
    if (window.child == 0)
        return nullptr;
    return platform::ViewsOf().ViewOf(window.child);
}

bool ComputeMetrics(text::WindowRecord& window, platform::Surface* surface)
{
    platform::ViewWindow* view = ViewOf(window);
    if (!view)
        return false;
    platform::Surface* own = nullptr;
    if (!surface) {
        own = surface = view->GetSurface();
        if (!surface) {
            platform::Messages().ShowWarning("WARNING", "GetDC 1 = 0");
            return false;
        }
    }
    platform::TextExtent cell;
    const bool measured = surface->MeasureText("A", cell);
    // Only a surface obtained here is given back; a caller's surface leaves own null. The release
    // comes before the check of the measurement so that the failure path gives it back too.
    if (own)
        view->ReleaseSurface(own);
    if (!measured) {
        platform::Messages().ShowWarning("WARNING", "Select Object 1 = 0");
        return false;
    }
    const platform::PixelRect place = view->WindowRect();
    const platform::PixelRect client = view->ClientRect();
    // Writing to the record starts only after the last failure return, so a false result leaves
    // the old geometry whole.
    window.windowX = std::int16_t(place.left);
    window.windowY = std::int16_t(place.top);
    window.clientRect = {std::int16_t(client.left), std::int16_t(client.top),
                         std::int16_t(client.right), std::int16_t(client.bottom)};
    // The record keeps 16-bit sizes; larger windows are painted as far as those reach.
    window.clientWidth = std::int16_t(std::clamp(client.Width(), 0, 0x7FFF));
    window.clientHeight = std::int16_t(std::clamp(client.Height(), 0, 0x7FFF));
    window.charWidth = std::int16_t(std::max(1, cell.width));
    // The lower bound of 1 on both cell sizes keeps the divisions below from dividing by zero.
    window.charHeight =
        std::int16_t(std::max(1, cell.height) + (SettingOn(SettingId::CL_FOCUS_RECT) ? 1 : 0));
    const int textWidth = window.clientWidth - kGutterPixels;
    // Rounded up, so a partly visible last column counts: with 8-pixel cells, 88 pixels give 11
    // columns and 89 give 12.
    const int columns = textWidth > 0 ? (textWidth + window.charWidth - 1) / window.charWidth : 0;
    window.visibleColumns = std::int16_t(std::min(columns, kMaxColumn));
    // Rounded down, unlike the columns; stopping at 254 leaves RowsCovering room for a partial row
    // within 255.
    window.visibleRows =
        std::int16_t(std::min(window.clientHeight / window.charHeight, kMaxScreenRow - 1));
    window.metricsChanged = 0;
    ++Display().paintEpoch;
    return true;
}

} // namespace kov::display
