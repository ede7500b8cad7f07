// Feedback while a long operation runs: the progress display and the wait cursor.
#pragma once

#include <cstdint>

namespace kov::platform {

class ProgressFeedback
{
public:
    virtual ~ProgressFeedback() = default;
    // A long operation has done `done` of `total` steps.
    virtual void Progress(std::int32_t /*done*/, std::int32_t /*total*/) {}
    // The long operation ended; the progress display goes away.
    virtual void ProgressEnd() {}
    // Shows (true) or removes (false) the wait cursor.
    virtual void WaitCursor(bool /*on*/) {}
};

} // namespace kov::platform
