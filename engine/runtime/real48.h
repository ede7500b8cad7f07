// The macro language's 48-bit real: exact conversion to double, rounding from double, INT_R and
// the text forms written by RSTR and read by RVAL.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kov::runtime {

// Six bytes: biased binary exponent (0 means zero), then a 39-bit fraction, least significant
// byte first, with the sign in the top bit of the last byte.
using Real48 = std::array<std::uint8_t, 6>;

// The exact value of r; every 48-bit real is representable as a double.
double RealToDouble(const Real48& r);

// Rounds d to the nearest 48-bit real (ties to even). Values too small to represent become zero.
// Returns false, leaving out unchanged, for infinities, NaN and values too large.
[[nodiscard]] bool RealFromDouble(double d, Real48& out);

// INT_R: rounds to the nearest integer with halves away from zero; false when the rounded value
// lies outside the 32-bit signed range.
[[nodiscard]] bool RealToInt(const Real48& r, std::int32_t& out);

// REAL_I: an integer converted exactly.
Real48 RealFromInt(std::int32_t i);

// RSTR: the value right-aligned in a field of width characters (at most 255). With decimals
// 0 or more the fixed-point form with that many decimals (at most 30) is written, with decimals
// below 0 the exponent form with 11 significant digits. The result is at most 255 characters.
std::string RealToText(const Real48& r, std::int32_t width, std::int32_t decimals);

// RVAL: converts text (leading blanks allowed, an optional sign, digits with an optional point
// and an optional exponent) to a real. Returns 0 on success, else the 1-based position of the
// first character that could not be converted (out is then zero).
std::int32_t RealFromText(const std::string& text, Real48& out);

} // namespace kov::runtime
