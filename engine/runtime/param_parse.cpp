// Reading one "/KEY=value" parameter out of a parameter string.
#include "engine/runtime/runtime.h"

namespace kov::runtime {

std::string ParseStr(std::string_view key, std::string_view source, std::size_t capacity)
{
    if (key.empty()) {
        return {};
    }
    const char delimiter = key[0];
    const std::string_view rest = key.substr(1);
    std::size_t at = 0;
    for (;;) {
        at = source.find(delimiter, at);
        if (at == std::string_view::npos) {
            return {};
        }
        if (source.substr(at + 1, rest.size()) == rest) {
            break;
        }
        ++at;
    }
    std::string value;
    std::size_t i = at + key.size();
    while (i < source.size() && value.size() < capacity) {
        const char c = source[i];
        if (c == delimiter) {
            if (i + 1 < source.size() && source[i + 1] == delimiter) {
                value += delimiter; // a doubled delimiter stands for one
                i += 2;
                continue;
            }
            if (i + 1 < source.size()) {
                break; // a single delimiter ends the value
            }
            // A delimiter that is the very last character belongs to the value.
        }
        value += c;
        ++i;
    }
    return value;
}

std::int32_t ParseInt(std::string_view key, std::string_view source)
{
    const std::string value = ParseStr(key, source, 255);
    std::size_t i = 0;
    bool negative = false;
    if (i < value.size() && value[i] == '-') {
        negative = true;
        ++i;
    }
    std::uint32_t result = 0;
    int digits = 0;
    while (i < value.size() && value[i] >= '0' && value[i] <= '9') {
        result = result * 10u + static_cast<std::uint32_t>(value[i] - '0');
        ++digits;
        ++i;
    }
    if (digits <= 4) {
        // Short values are computed in 16 bits.
        auto v = static_cast<std::int16_t>(result);
        return negative ? -v : v;
    }
    const auto v = static_cast<std::int32_t>(result);
    return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v)) : v;
}

} // namespace kov::runtime
