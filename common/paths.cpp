// Path names: splitting, joining, expanding and shortening for display.
#include "common/paths.h"

#include "common/platform_internal.h"
#include "common/short_string.h"

namespace kov {

namespace {

// The index just past the directory part (drive and separators included).
std::size_t DirectoryEnd(std::string_view path)
{
    // Scans from the end, with i one past the character tested: "/a/b.txt" gives 3. A colon counts
    // only as the second character, so "C:file" gives 2 where drives exist.
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsPathSeparator(path[i - 1]) || (kPathHasDrives && path[i - 1] == ':' && i == 2)) {
            return i;
        }
    }
    return 0;
}

} // namespace

std::string PathCut(std::string_view path, std::size_t maximum)
{
    return std::string(path.substr(0, std::min(path.size(), maximum)));
}

PathParts PathSplit(std::string_view path)
{
    // The three parts joined again always give the original path; the functions below build on
    // that.
    const std::size_t dirEnd = DirectoryEnd(path);
    const std::string_view file = path.substr(dirEnd);
    PathParts parts;
    parts.directory.assign(path.substr(0, dirEnd));
    // A dot that starts the name (".profile", "..") does not begin an extension.
    const std::size_t dot = file.find_last_of('.');
    // The last dot of ".." is at index 1, so the test for 0 misses it and the name needs its own
    // check. "a.tar.gz" splits into "a.tar" and ".gz".
    if (dot == std::string_view::npos || dot == 0 || file == "..") {
        parts.name.assign(file);
    } else {
        parts.name.assign(file.substr(0, dot));
        parts.extension.assign(file.substr(dot));
    }
    return parts;
}

std::string PathDirectory(std::string_view path)
{
    return PathSplit(path).directory;
}

std::string PathNameExt(std::string_view path)
{
    PathParts parts = PathSplit(path);
    return parts.name + parts.extension;
}

std::string PathDirName(std::string_view path)
{
    PathParts parts = PathSplit(path);
    return parts.directory + parts.name;
}

std::string PathExtension(std::string_view path)
{
    const std::string extension = PathSplit(path).extension;
    // The empty case is kept apart because substr(1) on an empty string throws.
    return extension.empty() ? extension : extension.substr(1);
}

std::string PathAddSlash(std::string_view path)
{
    std::string result(path);
    // Blanks go first, so a path of blanks alone ends up empty and gets no separator, which would
    // have made it the root.
    while (!result.empty() && (result.back() == ' ' || result.back() == '\t')) {
        result.pop_back();
    }
    // Only a case-insensitive file system lets the name be upper-cased without changing it.
    if (kPathHasDrives) {
        for (char& c : result) {
            c = AsciiUpper(c);
        }
    }
    // A bare "C:" stays as it is, since it means the drive's current directory and "C:\" its root.
    if (!result.empty() && !IsPathSeparator(result.back()) &&
        !(kPathHasDrives && result.back() == ':')) {
        result.push_back(kPathSeparator);
    }
    return result;
}

std::string PathExpand(std::string_view path, std::size_t maximum)
{
    std::string full = detail::PlatformFullPath(detail::SystemName(path));
    // When the system cannot form a full path, the name is used as given, still subject to the
    // cut.
    if (full.empty()) {
        full.assign(path);
    }
    return PathCut(full, maximum);
}

std::string PathFit(std::string_view path, const TextMeasure& measure, int width)
{
    std::string text(path);
    // Calling an empty std::function would throw, so without a measure the path is returned
    // unshortened.
    if (!measure) {
        return text;
    }
    std::size_t from = 0; // where the next directory name to replace is looked for
    while (measure(text) > width) {
        std::size_t open = from;
        while (open < text.size() && !IsPathSeparator(text[open])) {
            ++open;
        }
        std::size_t close = open + 1;
        while (close < text.size() && !IsPathSeparator(text[close])) {
            ++close;
        }
        // The last component has no separator after it, so close reaches the end and no directory
        // is left. The bare name is returned even if it is still wider than width.
        if (open >= text.size() || close >= text.size()) {
            return PathNameExt(text);
        }
        text.replace(open + 1, close - open - 1, "..");
        // The three characters "/.." are skipped, so from lands on the closing separator, which
        // opens the next name. "/home/user/a.txt" becomes "/../user/a.txt" with from = 3, then
        // "/../../a.txt". Moving forward each time is what ends the loop.
        from = open + 3;
    }
    return text;
}

} // namespace kov
