// Feedback during long operations: progress and the wait cursor.
#pragma once

#include <cstdint>

namespace kov::platform {

// Shows the user that a long operation is running.
class DisplayNotify
{
public:
    virtual ~DisplayNotify() = default;
    // A long operation has done `done` of `total` steps.
    virtual void Progress(std::int32_t done, std::int32_t total) = 0;
    // The long operation ended; the progress display goes away.
    virtual void ProgressEnd() = 0;
    // Shows (true) or removes (false) the wait cursor.
    virtual void WaitCursor(bool on) = 0;
};

} // namespace kov::platform
