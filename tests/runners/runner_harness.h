// Starting programs from the runner tests: a process with its output in files, waited for
// with a bound, and the system's names for paths and environment changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kov::runners::test {

// A program started by a test; it is killed when the object goes while it still runs.
class Process
{
public:
    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    // Starts program with args in directory dir, its standard output and error written to the
    // files outFile and errFile; false when it could not be started.
    bool Start(const std::string& program, const std::vector<std::string>& args,
               const std::string& dir, const std::string& outFile, const std::string& errFile);
    // Waits up to timeoutMs for the end; the exit code, or nothing when it still runs.
    std::optional<int> Wait(int timeoutMs);
    // Ends the process at once.
    void Kill();
    // The process id (POSIX) or process handle (Win32) while it runs, else -1.
    std::intptr_t Id() const { return id_; }

private:
    std::intptr_t id_ = -1;
};

// The name under which the running system reaches path as given by the build (a Unix path
// becomes a Z: path under Wine).
std::string NativePath(const std::string& path);
// Sets (or with an empty value, removes) a variable of this process's environment, which
// programs started afterwards inherit.
void SetEnvironment(const std::string& name, const std::string& value);

} // namespace kov::runners::test
