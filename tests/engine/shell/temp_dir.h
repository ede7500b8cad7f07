// A fresh directory below the system's temporary directory, removed with everything in it.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace kov::shell::testing {

class TempDir
{
public:
    TempDir()
    {
        std::random_device seed;
        std::mt19937 rng(seed());
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            path_ = base / ("kovshell-" + std::to_string(rng() % 1000000000));
            std::error_code error;
            if (std::filesystem::create_directory(path_, error)) {
                break;
            }
        }
    }
    ~TempDir()
    {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The full name of an entry of the directory.
    std::string operator/(std::string_view name) const { return (path_ / name).string(); }
    // Writes bytes to the named file and returns its full name.
    std::string Write(std::string_view name, std::string_view bytes) const
    {
        const std::string file = *this / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

private:
    std::filesystem::path path_;
};

} // namespace kov::shell::testing
