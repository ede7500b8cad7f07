// Keyed byte shift with chaining: scrambling and restoring of macro texts.
#include "engine/shell/scrambler.h"

#include <algorithm>
#include <cstdint>

namespace kov::shell {

namespace {

// Walks the key positions 1, 2, ..., length, 1, 2, ... and remembers the previous key byte.
class KeyWalk
{
public:
    // The view does not copy the key, so its bytes must outlive the walk. An empty key is swapped
    // for a one-byte one so that the modulus in NextShift is never zero.
    explicit KeyWalk(std::string_view key) : key_(key.empty() ? std::string_view(kZero, 1) : key) {}

    // Advances to the next key position; returns the sum chain + key byte + position that
    // shifts the current character, and makes the key byte the next chain byte.
    std::uint8_t NextShift()
    {
        // The position counts from 1, so a key of three bytes gives 1, 2, 3 and then 3 % 3 + 1 = 1
        // again.
        position_ = position_ % key_.size() + 1;
        const auto k = static_cast<std::uint8_t>(key_[position_ - 1]);
        // The sum wraps at 256, and so does the subtraction in UnscrambleText, so the two cancel
        // exactly. With the key "A" the first shift is 75 + 65 + 1 = 141, and later ones are 65 +
        // 65 + 1 = 131.
        const auto shift = static_cast<std::uint8_t>(chain_ + k + position_);
        chain_ = k;
        return shift;
    }

private:
    static constexpr char kZero[1] = {0};
    std::string_view key_;
    std::size_t position_ = 0;
    std::uint8_t chain_ = kScrambleInitialChain;
};

} // namespace

bool IsScrambleReserved(unsigned char b)
{
    return b == ' ' || b == '\t' || b == '\n' || b == '\r' || b == 255 || b == kScrambleEscape;
}

std::string ScrambleText(std::string_view text, std::string_view key, std::size_t capacity)
{
    const std::size_t limit = std::min(capacity, kScrambleWorkingCapacity);
    std::string out;
    out.reserve(std::min(limit, 2 * text.size()));
    KeyWalk walk(key);
    for (const char t : text) {
        const auto s = static_cast<unsigned char>(walk.NextShift() + static_cast<unsigned char>(t));
        // With the key "A" a leading "r" becomes 114 + 141 = 255, which is reserved, so "~r" is
        // stored instead.
        if (IsScrambleReserved(s)) {
            if (out.size() + 2 > limit) {
                break;
            }
            out += static_cast<char>(kScrambleEscape);
            out += t;
        } else {
            if (out.size() + 1 > limit) {
                break;
            }
            out += static_cast<char>(s);
        }
    }
    return out;
}

std::string UnscrambleText(std::string_view scrambled, std::string_view key, std::size_t capacity)
{
    const std::size_t limit = std::min(capacity, kScrambleWorkingCapacity);
    std::string out;
    out.reserve(std::min(limit, scrambled.size()));
    KeyWalk walk(key);
    for (std::size_t i = 0; i < scrambled.size() && out.size() < limit; ++i) {
        // A shift is drawn for an escaped character too, though it goes unused, because
        // ScrambleText also advances the key once per source character.
        const std::uint8_t shift = walk.NextShift();
        const auto b = static_cast<unsigned char>(scrambled[i]);
        if (b == kScrambleEscape) {
            if (i + 1 == scrambled.size()) {
                break;
            }
            out += scrambled[++i];
        } else {
            out += static_cast<char>(static_cast<unsigned char>(b - shift));
        }
    }
    return out;
}

void EncryptStr(TextString& text, const TextString& key)
{
    // The result is built in a string of its own before text is overwritten, so reading and
    // replacing the same text do not collide.
    text.Assign(ScrambleText(text.View(), key.View(), text.Capacity()));
}

void DecypherStr(TextString& text, const TextString& key)
{
    text.Assign(UnscrambleText(text.View(), key.View(), text.Capacity()));
}

} // namespace kov::shell
