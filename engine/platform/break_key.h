// The poll for the break key that long operations use to let the user stop them.
#pragma once

namespace kov::platform {

// Answers whether the user pressed the break key since the last poll.
class BreakKey
{
public:
    virtual ~BreakKey() = default;
    // True once for each press of the break key.
    virtual bool Pressed() = 0;
};

} // namespace kov::platform
