// MAKE_LITERAL and MAKE_LITERAL_X: quoting text so that a pattern of either dialect matches it
// literally.
#pragma once

#include <string>
#include <string_view>

namespace kov::text::regex {

// The characters that MakeLiteral quotes: every metacharacter of both dialects and of
// replacement strings.
inline constexpr std::string_view kLiteralQuoted = "*+%$?[]~{}|#@^&()\\.";

// Escape characters of MAKE_LITERAL and MAKE_LITERAL_X.
inline constexpr char kMakeLiteralEscape = '@';
inline constexpr char kMakeLiteralXEscape = '\\';

// text with every character of kLiteralQuoted preceded by escape.
std::string MakeLiteral(std::string_view text, char escape);

} // namespace kov::text::regex
