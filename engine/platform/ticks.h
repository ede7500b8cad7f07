// The engine's time unit: the millisecond counter divided by 55.
#pragma once

#include <cstdint>

namespace kov::platform {

// Reads the tick counter that every engine time shown to macros is measured in.
class TickSource
{
public:
    virtual ~TickSource() = default;
    // Milliseconds since an arbitrary start, divided by 55.
    virtual std::int32_t Ticks() = 0;
};

} // namespace kov::platform
