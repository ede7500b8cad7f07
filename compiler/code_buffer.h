// The code of the macro being compiled: emission of operations, constants and shared string
// literals, and the 6-byte real encoding.
#pragma once

#include "vocabulary/vocabulary.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kov::compiler {

using Real48 = std::array<std::uint8_t, 6>;

// Encodes value as a 6-byte real (exponent byte biased by 129 with 0 for zero, 39-bit fraction,
// sign in the top bit of the last byte); false when it is too large.
bool EncodeReal(double value, Real48& out);
double DecodeReal(const Real48& in);

class CodeBuffer
{
public:
    // Starts a new macro: empty code and an empty literal table.
    void Reset();

    std::size_t Size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::vector<std::uint8_t>& Bytes() { return bytes_; }

    // The emitters are defined here so the compilers' many small calls are made in line.
    void Byte(std::uint8_t b) { bytes_.push_back(b); }
    void Word(std::uint16_t w)
    {
        bytes_.push_back(static_cast<std::uint8_t>(w & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    void Dword(std::int32_t d)
    {
        const auto u = static_cast<std::uint32_t>(d);
        Word(static_cast<std::uint16_t>(u & 0xFFFF));
        Word(static_cast<std::uint16_t>(u >> 16));
    }
    // Emits the page byte (when not 0) and the code byte.
    void Op(vocabulary::BuiltinNumber number)
    {
        if (number.page != 0) {
            bytes_.push_back(number.page);
        }
        bytes_.push_back(number.code);
    }
    void Op(vocabulary::Operation op) { Op(vocabulary::NumberOf(op)); }
    // Emits op followed by a one-byte operand.
    void Op(vocabulary::Operation op, std::uint8_t operand)
    {
        Op(op);
        Byte(operand);
    }

    // Pushes an INT constant in its shortest form (61, 62 or 63).
    void PushInt(std::int32_t value)
    {
        if (value >= 0 && value <= 255) {
            Op(vocabulary::Operation::PushByte, static_cast<std::uint8_t>(value));
        } else if (value >= 256 && value <= 65535) {
            Op(vocabulary::Operation::PushWord);
            Word(static_cast<std::uint16_t>(value));
        } else {
            Op(vocabulary::Operation::PushDword);
            Dword(value);
        }
    }
    void PushReal(const Real48& value);
    // Pushes a string literal: 116 for the first occurrence in the macro, 121 with the offset
    // of the first one afterwards. Returns the offset of the emitted operation.
    std::size_t PushLiteral(std::string_view text);
    // Converts the literal emitted at offset to the form used in expressions that call user
    // macros (116 becomes 119; 121 gets bit 15 of its offset).
    void ConvertLiteral(std::size_t offset);

    // Emits op with a placeholder target word; returns the offset of the word.
    std::size_t ForwardJump(vocabulary::Operation op);
    // Emits op with a known target.
    void Jump(vocabulary::Operation op, std::size_t target);
    void PatchWord(std::size_t at, std::uint16_t value);
    // Sets the forward target at `at` to the current offset.
    void PatchHere(std::size_t at) { PatchWord(at, static_cast<std::uint16_t>(Size())); }

    // Drops the code from offset on, and any literals first emitted there.
    void Truncate(std::size_t offset);

private:
    std::vector<std::uint8_t> bytes_;
    std::unordered_map<std::string, std::uint16_t> literals_;
};

} // namespace kov::compiler
