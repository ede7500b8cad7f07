// Notifications from the text store to the display: changed lines, repaints, progress, title.
#pragma once

#include <cstdint>

namespace kov::platform {

// Receives what the text store changed so that the display can repaint it later.
class DisplayNotify
{
public:
    virtual ~DisplayNotify() = default;
    // One line of the buffer shown in window `window` changed.
    virtual void LineChanged(int window, std::int32_t line) = 0;
    // Every line from `line` to the end of the buffer changed.
    virtual void LinesChangedFrom(int window, std::int32_t line) = 0;
    // The whole window needs painting again.
    virtual void FullRepaint(int window) = 0;
    // The document window's caption needs refreshing.
    virtual void TitleRefresh(int window) = 0;
    // A long operation has done `done` of `total` steps.
    virtual void Progress(std::int32_t done, std::int32_t total) = 0;
    // The long operation ended; the progress display goes away.
    virtual void ProgressEnd() = 0;
    // Shows (true) or removes (false) the wait cursor.
    virtual void WaitCursor(bool on) = 0;
};

} // namespace kov::platform
