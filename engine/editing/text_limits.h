// ERROR_LEVEL codes of the editing operations.
#pragma once

#include <cstdint>

namespace kov::text {

inline constexpr std::uint16_t kErrorLineTooLong = 1003;
inline constexpr std::uint16_t kErrorBadWindow = 1100;

} // namespace kov::text
