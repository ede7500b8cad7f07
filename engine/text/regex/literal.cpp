// Quoting of pattern metacharacters.
#include "engine/text/regex/literal.h"

namespace kov::text::regex {

// Puts the escape character before each operator character, so a*b becomes a@*b with '@', and
// copies all other characters unchanged.
static_assert(kLiteralQuoted.size() == 19);

std::string MakeLiteral(std::string_view text, char escape)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        if (kLiteralQuoted.find(c) != std::string_view::npos) {
            out += escape;
        }
        out += c;
    }
    return out;
}

} // namespace kov::text::regex
