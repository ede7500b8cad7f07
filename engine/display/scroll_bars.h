// The scroll-bar ranges and positions of a text window, with the divisor used for long files.
#pragma once

#include "engine/text/buffer_record.h"
#include "engine/text/window_record.h"

#include <cstdint>

namespace kov::display {

// Window attribute bits that hide a scroll bar.
inline constexpr std::uint16_t kNoVerticalBar = 8;
inline constexpr std::uint16_t kNoHorizontalBar = 16;

// The vertical scale of a buffer: the line total (known or estimated from what was read), the
// divisor that keeps the range within 16 bits, and the range maximum for the window.
struct VerticalScale
{
    std::int32_t total = 1;
    std::int32_t divisor = 1;
    std::int32_t maximum = 1;
};
VerticalScale ScaleOf(const text::WindowRecord& window);

// Sets both bars of the window from its cursor and left offset.
void UpdateScrollBars(int window);

} // namespace kov::display
