// Strong types for positions in a buffer: line numbers and 1-based columns.
#pragma once

#include <compare>
#include <cstdint>

namespace kov::text {

// A 1-based line number in a buffer (32-bit signed; 0 and below lie before the first line).
struct LineNumber
{
    std::int32_t value = 0;

    constexpr LineNumber() = default;
    constexpr explicit LineNumber(std::int32_t v) : value(v) {}
    friend constexpr auto operator<=>(LineNumber, LineNumber) = default;

    constexpr LineNumber operator+(std::int32_t n) const { return LineNumber(value + n); }
    constexpr LineNumber operator-(std::int32_t n) const { return LineNumber(value - n); }
    // The number of lines from other to this one.
    constexpr std::int32_t operator-(LineNumber other) const { return value - other.value; }
    constexpr LineNumber& operator+=(std::int32_t n)
    {
        value += n;
        return *this;
    }
    constexpr LineNumber& operator-=(std::int32_t n)
    {
        value -= n;
        return *this;
    }
    constexpr LineNumber& operator++() { return *this += 1; }
    constexpr LineNumber& operator--() { return *this -= 1; }
};

// A 1-based column in the in-editing form of a line (tabs expanded with filler bytes).
struct Column
{
    std::int32_t value = 1;

    constexpr Column() = default;
    constexpr explicit Column(std::int32_t v) : value(v) {}
    friend constexpr auto operator<=>(Column, Column) = default;
};

} // namespace kov::text
