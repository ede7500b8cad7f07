// Expanding buffer file names and reading file sizes.
#include "engine/text/file_paths.h"

#include "common/buffered_file.h"
#include "common/file_system.h"
#include "common/paths.h"

#include <filesystem>
#include <system_error>

namespace kov::text {

// Expands names under the store's own length limit and reads file sizes, giving errors as DOS
// numbers.
std::string ExpandFileName(std::string_view name)
{
    return PathExpand(name, kFileNameMaximum);
}

int FileGetSize(std::string_view path, std::int64_t& size)
{
    std::error_code error;
    const auto bytes = std::filesystem::file_size(ResolveExistingPath(path), error);
    // Every failure, whatever its cause, is reported as file not found, with the size set to 0.
    if (error) {
        size = 0;
        return kDosFileNotFound;
    }
    size = static_cast<std::int64_t>(bytes);
    return 0;
}

} // namespace kov::text
