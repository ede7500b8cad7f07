// A private temporary directory per test, and fixture file helpers.
#include "tests/common/temp_dir.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "common/paths.h"

namespace kov::test {

// Gives a test object its own directory and removes it again. The constructor tries names under
// the system's temporary folder, or the current one if that is unknown, until one is newly made;
// the destructor works on the stored path. The free functions need no such object and handle raw
// bytes or environment variables.
TempDir::TempDir()
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    if (error) {
        base = fs::current_path();
    }
    static unsigned serial = 0;
    // The mask keeps the low 24 bits, so the number has at most eight digits and the name stays
    // short.
    const auto stamp = static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count() & 0xFFFFFF);
    for (unsigned attempt = 0;; ++attempt) {
        const fs::path candidate =
            base / ("kovt" + std::to_string(stamp) + "_" + std::to_string(++serial + attempt));
        // An existing directory makes this return false, so another run's folder is not taken
        // over.
        if (fs::create_directory(candidate, error)) {
            path_ = candidate.string();
            break;
        }
    }
    if (path_.empty() || !IsPathSeparator(path_.back())) {
        path_.push_back(kPathSeparator);
    }
}

TempDir::~TempDir()
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Read-only files left by a test must not keep the directory alive.
    for (auto it = fs::recursive_directory_iterator(path_, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, error);
    }
    // Passing error makes failures go there instead of an exception leaving the destructor.
    fs::remove_all(path_, error);
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SetEnvironment(const std::string& name, const char* value)
{
#ifdef _WIN32
    // In the Windows runtime an empty value removes the variable.
    _putenv_s(name.c_str(), value == nullptr ? "" : value);
#else
    if (value == nullptr) {
        unsetenv(name.c_str());
    } else {
        setenv(name.c_str(), value, 1);
    }
#endif
}

} // namespace kov::test
