// Emission of compiled code: operations, constants, literal sharing and jump patching.
#include "compiler/code_buffer.h"

#include <cmath>

namespace kov::compiler {

using vocabulary::Operation;

// For -2.5, frexp gives 0.625 and exponent 2, so the first byte is 130. The fraction 0.25 becomes
// 2^37, which is 0x20 in the last byte, or 0xA0 with the sign. Zero is six zero bytes; infinities
// and NaN return false.
bool EncodeReal(double value, Real48& out)
{
    out.fill(0);
    if (value == 0.0 || !std::isfinite(value)) {
        return std::isfinite(value);
    }
    const bool negative = value < 0;
    int exponent = 0;
    double mantissa = std::frexp(std::fabs(value), &exponent); // [0.5, 1)
    int biased = exponent + 128;
    double fraction = (mantissa * 2.0 - 1.0) * 549755813888.0; // 2^39
    std::uint64_t bits = static_cast<std::uint64_t>(std::llround(fraction));
    // Rounding can carry a mantissa just below 1 up to 2^39, which would spill into the sign bit.
    // The carry goes to the exponent instead, so the range checks must follow it.
    if (bits >= (std::uint64_t{1} << 39)) {
        bits = 0;
        ++biased;
    }
    if (biased > 255) {
        return false;
    }
    if (biased < 1) {
        return true; // too small: zero
    }
    out[0] = static_cast<std::uint8_t>(biased);
    if (negative) {
        bits |= std::uint64_t{1} << 39;
    }
    for (int i = 1; i < 6; ++i) {
        out[i] = static_cast<std::uint8_t>(bits & 0xFF);
        bits >>= 8;
    }
    return true;
}

double DecodeReal(const Real48& in)
{
    if (in[0] == 0) {
        return 0.0;
    }
    std::uint64_t bits = 0;
    for (int i = 5; i >= 1; --i) {
        bits = (bits << 8) | in[i];
    }
    const bool negative = (bits >> 39) & 1;
    bits &= (std::uint64_t{1} << 39) - 1;
    // The encoder's 128 was for a mantissa from 0.5; here it starts at 1, hence 129. A first byte
    // of 130 with fraction 0.25 gives 1.25 * 2 = 2.5.
    double value = std::ldexp(1.0 + static_cast<double>(bits) / 549755813888.0, in[0] - 129);
    return negative ? -value : value;
}

void CodeBuffer::Reset()
{
    bytes_.clear();
    // The table holds offsets into the code just cleared, so both must be emptied together.
    literals_.clear();
}

void CodeBuffer::PushReal(const Real48& value)
{
    Op(Operation::LoadReal, 0);
    bytes_.insert(bytes_.end(), value.begin(), value.end());
}

std::size_t CodeBuffer::PushLiteral(std::string_view text)
{
    // The length must fit in one byte. Cutting before the lookup makes texts that agree in their
    // first 255 characters share one entry.
    if (text.size() > 255) {
        text = text.substr(0, 255);
    }
    const std::size_t at = Size();
    // One lookup that also enters a new literal with this offset.
    const auto [it, isNew] =
        literals_.try_emplace(std::string(text), static_cast<std::uint16_t>(at));
    if (!isNew) {
        Op(Operation::PushLiteralAt);
        Word(it->second);
        // The offset of this new operation, not of the shared text, so that ConvertLiteral changes
        // this use alone.
        return at;
    }
    Op(Operation::PushLiteral, static_cast<std::uint8_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return at;
}

void CodeBuffer::ConvertLiteral(std::size_t offset)
{
    if (offset >= bytes_.size()) {
        return;
    }
    std::uint8_t& op = bytes_[offset];
    if (op == static_cast<std::uint8_t>(Operation::PushLiteral)) {
        op = static_cast<std::uint8_t>(Operation::PushLiteralValue);
    } else if (op == static_cast<std::uint8_t>(Operation::PushLiteralAt) &&
               offset + 2 < bytes_.size()) {
        // The offset word is stored low byte first, so bit 15 is the top bit of its second byte:
        // 0x0123 becomes 0x8123.
        bytes_[offset + 2] |= 0x80;
    }
}

std::size_t CodeBuffer::ForwardJump(Operation op)
{
    Op(op);
    const std::size_t at = Size();
    Word(0);
    return at;
}

void CodeBuffer::Jump(Operation op, std::size_t target)
{
    Op(op);
    Word(static_cast<std::uint16_t>(target));
}

void CodeBuffer::PatchWord(std::size_t at, std::uint16_t value)
{
    // An offset without room for a whole word is ignored.
    if (at + 1 < bytes_.size()) {
        bytes_[at] = static_cast<std::uint8_t>(value & 0xFF);
        bytes_[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
}

void CodeBuffer::Truncate(std::size_t offset)
{
    if (offset >= bytes_.size()) {
        return;
    }
    bytes_.resize(offset);
    // Entries pointing into the dropped code must go too, or a later repeat of the text would
    // refer to code that is no longer there.
    for (auto it = literals_.begin(); it != literals_.end();) {
        if (it->second >= offset) {
            it = literals_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace kov::compiler
