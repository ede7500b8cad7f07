// File names as the text store keeps them, and the file facts it needs beyond the file unit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kov::text {

// Buffers keep full paths; current systems use far longer ones than the old 80 characters.
inline constexpr std::size_t kFileNameMaximum = 1024;

// The full path of a file name, resolved against the current directory.
std::string ExpandFileName(std::string_view name);
// The size of a file in bytes; 0 or a DOS error number.
int FileGetSize(std::string_view path, std::int64_t& size);

} // namespace kov::text
