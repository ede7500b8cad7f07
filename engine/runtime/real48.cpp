// The 48-bit real of the macro language: conversions, rounding and text forms.
#include "engine/runtime/real48.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kov::runtime {

namespace {

// Converts six-byte reals to and from double, and builds the integer and text forms on that pair.
// RealToDouble unpacks the bytes and RealFromDouble packs them, rounding and checking the range.
// The other functions go through these two, so the byte layout matters only there. An exponent
// byte e stands for 2^(e-129): 1.0 is 129 followed by five zero bytes.
constexpr int kBias = 129;
constexpr std::uint64_t kFractionBits = 39;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;

} // namespace

double RealToDouble(const Real48& r)
{
    if (r[0] == 0) {
        return 0.0;
    }
    std::uint64_t bits = 0;
    // Starting at byte 5 leaves the sign in bit 39 and the fraction in the 39 bits below it.
    for (int i = 5; i >= 1; --i) {
        bits = (bits << 8) | r[i];
    }
    const bool negative = (bits >> kFractionBits) & 1;
    const std::uint64_t fraction = bits & kFractionMask;
    // The leading 1 is implied, not stored: a last byte of 0x40 with the others zero is a fraction
    // of 2^38, so the mantissa is 1.5.
    const double mantissa = 1.0 + std::ldexp(static_cast<double>(fraction), -39);
    const double value = std::ldexp(mantissa, r[0] - kBias);
    return negative ? -value : value;
}

bool RealFromDouble(double d, Real48& out)
{
    if (!std::isfinite(d)) {
        return false;
    }
    if (d == 0.0) {
        out = Real48{};
        return true;
    }
    const bool negative = d < 0;
    int k = 0;
    const double m = std::frexp(std::fabs(d), &k); // |d| = m * 2^k, 0.5 <= m < 1
    // Scale 2m (1 <= 2m < 2) to 40 bits and round to the nearest integer, ties to even.
    double scaled = std::nearbyint(std::ldexp(m, 40));
    // The stored mantissa is 2m, hence k - 1: 1.0 is 0.5 * 2^1, which gives 129.
    int exponent = k - 1 + kBias;
    // Rounding up can carry to 2^40, one bit too many. This comes before the range tests because
    // the carry can move the exponent from 255 to 256, or from 0 to 1.
    if (scaled >= std::ldexp(1.0, 40)) {
        scaled = std::ldexp(1.0, 39);
        ++exponent;
    }
    if (exponent > 255) {
        return false;
    }
    if (exponent < 1) {
        out = Real48{};
        return true;
    }
    // The mask drops the leading 1 in bit 39, which makes room for the sign.
    std::uint64_t bits = static_cast<std::uint64_t>(scaled) & kFractionMask;
    if (negative) {
        bits |= std::uint64_t{1} << kFractionBits;
    }
    out[0] = static_cast<std::uint8_t>(exponent);
    for (int i = 1; i <= 5; ++i) {
        out[i] = static_cast<std::uint8_t>(bits & 0xFF);
        bits >>= 8;
    }
    return true;
}

bool RealToInt(const Real48& r, std::int32_t& out)
{
    const double rounded = std::round(RealToDouble(r)); // halves away from zero
    // Tested before the cast, which is undefined for a double out of range; 2147483647.5 rounds up
    // and is refused.
    if (rounded < -2147483648.0 || rounded > 2147483647.0) {
        return false;
    }
    out = static_cast<std::int32_t>(rounded);
    return true;
}

Real48 RealFromInt(std::int32_t i)
{
    Real48 r{};
    // Every 32-bit integer fits the 40-bit mantissa exactly.
    (void)RealFromDouble(static_cast<double>(i), r);
    return r;
}

std::string RealToText(const Real48& r, std::int32_t width, std::int32_t decimals)
{
    if (width < 0) {
        width = 0;
    }
    if (width > 255) {
        width = 255;
    }
    // Large enough for both forms: width is at most 255, and a value below 1e40 with 30 decimals
    // takes at most 72 characters.
    char text[400];
    const double value = RealToDouble(r);
    if (decimals < 0) {
        std::snprintf(text, sizeof text, "%*.*E", static_cast<int>(width), 10, value);
    } else {
        if (decimals > 30) {
            decimals = 30;
        }
        // Values beyond 1e40 would need more room than the field allows in fixed form.
        if (std::fabs(value) >= 1e40) {
            std::snprintf(text, sizeof text, "%*.*E", static_cast<int>(width), 10, value);
        } else {
            std::snprintf(text, sizeof text, "%*.*f", static_cast<int>(width),
                          static_cast<int>(decimals), value);
        }
    }
    std::string result(text);
    if (result.size() > 255) {
        result.resize(255);
    }
    return result;
}

std::int32_t RealFromText(const std::string& text, Real48& out)
{
    out = Real48{};
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') {
        ++i;
    }
    const std::size_t start = i;
    auto digit = [&](std::size_t at) { return at < n && text[at] >= '0' && text[at] <= '9'; };
    auto fail = [&](std::size_t at) { return static_cast<std::int32_t>(at + 1); };
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    bool digits = false;
    while (digit(i)) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (digit(i)) {
            ++i;
            digits = true;
        }
    }
    // "5." and ".5" pass, but "." alone fails at position 2.
    if (!digits) {
        return fail(i);
    }
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (!digit(i)) {
            return fail(i);
        }
        while (digit(i)) {
            ++i;
        }
    }
    // Anything left over is an error, even a trailing blank: "12 " returns 3.
    if (i < n) {
        return fail(i);
    }
    const std::string number = text.substr(start, i - start);
    const double value = std::strtod(number.c_str(), nullptr);
    // A number too large is reported at its first character, so "1E99" returns 1; one too small
    // becomes zero and succeeds.
    if (!RealFromDouble(value, out)) {
        out = Real48{};
        return fail(start);
    }
    return 0;
}

} // namespace kov::runtime
