// Path names: splitting, joining, expanding and shortening for display.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kov {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
inline constexpr bool kPathHasDrives = true;
#else
inline constexpr char kPathSeparator = '/';
inline constexpr bool kPathHasDrives = false;
#endif

// The length of the system's path strings: expanded paths are cut at 80 characters unless the
// caller allows more (the expanded swap-file directory is allowed 128). Splitting, joining and
// shortening never cut, since a cut path names another file.
inline constexpr std::size_t kPathMaximum = 80;
inline constexpr std::size_t kLongPathMaximum = 128;

// True for a separator of the platform ('\' and '/' on Windows, '/' on Linux).
inline bool IsPathSeparator(char c)
{
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

// Cuts a path at maximum characters.
std::string PathCut(std::string_view path, std::size_t maximum = kPathMaximum);

// The parts of a path: the directory with its trailing separator (with the drive on Windows),
// the name, and the extension with its dot (from the last dot of the last component; a dot
// that starts the name, as in ".profile", begins no extension). Nothing is cut.
struct PathParts
{
    std::string directory;
    std::string name;
    std::string extension;
};
PathParts PathSplit(std::string_view path);
// The directory with its trailing separator.
std::string PathDirectory(std::string_view path);
// The name and extension.
std::string PathNameExt(std::string_view path);
// The directory and name without the extension.
std::string PathDirName(std::string_view path);
// The extension without its dot.
std::string PathExtension(std::string_view path);
// Trailing blanks removed, a separator appended unless the path is empty or ends in a
// separator (or, on Windows, a colon); on Windows the letters are also upper-cased, while a
// case-sensitive file system keeps them as written.
std::string PathAddSlash(std::string_view path);
// The full path: drive and current directory resolved, "." and ".." removed; cut at maximum.
std::string PathExpand(std::string_view path, std::size_t maximum = kPathMaximum);

// Measures the width of a text as it would be drawn (pixels or any unit).
using TextMeasure = std::function<int(std::string_view text)>;
// Shortens path for display until measure says it fits in width: the directory names from the
// left (the text between two separators) are replaced one by one by "..", and when none is
// left to replace only the name and extension remain.
std::string PathFit(std::string_view path, const TextMeasure& measure, int width);

} // namespace kov
