// A private temporary directory per test, and small helpers to write and read fixture files.
#pragma once

#include <string>
#include <string_view>

namespace kov::test {

// Creates a fresh directory under the system's temporary folder and removes it with its
// contents when destroyed.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory with a trailing separator.
    const std::string& Path() const { return path_; }
    // The full name of a file in the directory.
    std::string File(std::string_view name) const { return path_ + std::string(name); }

private:
    std::string path_;
};

// Writes bytes to a new file (replacing any old one).
void WriteFile(const std::string& path, std::string_view bytes);
// The whole contents of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Sets or removes (value null) an environment variable.
void SetEnvironment(const std::string& name, const char* value);

} // namespace kov::test
