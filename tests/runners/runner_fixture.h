// The fixture of the runner program tests: a fresh directory, files in it, and the runners
// started there on command files written by the test.
#pragma once

#include "tests/runners/runner_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kov::runners::test {

enum class Runner
{
    Shuttle,
    Ferry
};

// Names a runner in test names and messages.
inline void PrintTo(Runner runner, std::ostream* out)
{
    *out << (runner == Runner::Shuttle ? "shuttle" : "ferry");
}

// The built program of runner, and of the test's child program.
std::string RunnerPath(Runner runner);
std::string ChildPath();
// The marker file name of runner.
std::string MarkerName(Runner runner);

// How a runner ended, with what it wrote to its own output and error.
struct Ended
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

class RunnerFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The full name of name in the test directory.
    std::string Path(const std::string& name) const;
    // Writes text to the file name of the test directory (directories are created).
    void Write(const std::string& name, const std::string& text) const;
    // Writes a command file of lines (each ended by line end).
    void WriteCommands(const std::string& name, const std::vector<std::string>& lines,
                       const std::string& lineEnd = "\n") const;
    // The text of a file with its CR characters dropped, or nothing when it is missing.
    std::optional<std::string> Read(const std::string& name) const;
    bool Exists(const std::string& name) const;
    void Remove(const std::string& name) const;

    // Runs runner in the test directory with args to its end (bounded) and returns how it
    // ended; a runner that does not end fails the test.
    Ended RunToEnd(Runner runner, const std::vector<std::string>& args);
    // Starts runner in the test directory; its output goes to runner.out and runner.err.
    std::unique_ptr<Process> Start(Runner runner, const std::vector<std::string>& args);
    // Waits (bounded) for a started runner's end and returns how it ended.
    Ended Finish(Process& process);
    // Waits up to timeoutMs until done() holds.
    static bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 20000);
    // Starts one command of a resident runner: removes the old result and status files,
    // writes the go file and waits until the result file holds a line; returns that text.
    std::string Go(const std::string& goName, const std::string& resultName,
                   const std::string& statusName = {});

    std::filesystem::path dir_;
};

} // namespace kov::runners::test
