// The fixture of the runner program tests.
#include "tests/runners/runner_fixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace kov::runners::test {

namespace {

// Only Finish uses this bound. It is longer than the 20000 ms default of WaitUntil.
constexpr int kRunBoundMs = 30000;

} // namespace

std::string RunnerPath(Runner runner)
{
    return NativePath(runner == Runner::Shuttle ? SHUTTLE_PATH : FERRY_PATH);
}

// The static is set by the first call alone, so every later call returns the same path and one
// copy serves the whole test program.
std::string ChildPath()
{
    // FERRY takes program names of at most 79 characters, so the tests run a copy of the child
    // from the temporary folder, whatever the length of the build tree's path. The copy is
    // removed when the test program ends.
    static const std::string path = [] {
        const std::filesystem::path source(NativePath(CHILD_PATH));
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        // The remainder keeps the name short: a stamp of 1234567890123 gives "kovchild-567890123".
        // The source's extension is kept, since Windows needs it to run the copy as a program.
        const std::filesystem::path copy =
            std::filesystem::temp_directory_path() /
            ("kovchild-" + std::to_string(stamp % 1000000000) + source.extension().string());
        std::error_code error;
        std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing,
                                   error);
        if (error)
            return source.string();
        // std::atexit takes a plain function, so the lambda can't capture copy and reads this
        // static instead. It is built before the handler is registered, so the handler runs before
        // it is destroyed.
        static const std::filesystem::path removeAtExit = copy;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove(removeAtExit, ignored);
        });
        return NativePath(copy.string());
    }();
    return path;
}

std::string MarkerName(Runner runner)
{
    return runner == Runner::Shuttle ? "SHUTTLE.RUN" : "FERRY.RUN";
}

void RunnerFixture::SetUp()
{
    static int counter = 0;
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The counter separates the tests of one process even within one clock tick; a stamp of
    // 1234567890123 gives "kovrun-67890123-2" for the second test.
    dir_ = std::filesystem::temp_directory_path() /
           ("kovrun-" + std::to_string(stamp % 100000000) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(dir_);
}

void RunnerFixture::TearDown()
{
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string RunnerFixture::Path(const std::string& name) const
{
    return (dir_ / name).string();
}

void RunnerFixture::Write(const std::string& name, const std::string& text) const
{
    std::filesystem::path path = dir_ / name;
    // A name such as "gate/placeholder" thus also makes its directory.
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps line ends as given; text mode on Windows would turn "\r\n" into "\r\r\n".
    std::ofstream file(path, std::ios::binary);
    file << text;
}

void RunnerFixture::WriteCommands(const std::string& name, const std::vector<std::string>& lines,
                                  const std::string& lineEnd) const
{
    std::string text;
    for (const std::string& line : lines) {
        text += line + lineEnd;
    }
    Write(name, text);
}

std::optional<std::string> RunnerFixture::Read(const std::string& name) const
{
    std::ifstream file(dir_ / name, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << file.rdbuf();
    std::string text = buffer.str();
    std::string result;
    for (char c : text) {
        // With CR dropped, "hello\r\n" and "hello\n" compare equal, so the tests expect one text
        // on every system.
        if (c != '\r') {
            result += c;
        }
    }
    return result;
}

bool RunnerFixture::Exists(const std::string& name) const
{
    return std::filesystem::exists(dir_ / name);
}

void RunnerFixture::Remove(const std::string& name) const
{
    std::error_code ignored;
    std::filesystem::remove(dir_ / name, ignored);
}

std::unique_ptr<Process> RunnerFixture::Start(Runner runner, const std::vector<std::string>& args)
{
    auto process = std::make_unique<Process>();
    bool started = process->Start(RunnerPath(runner), args, dir_.string(), Path("runner.out"),
                                  Path("runner.err"));
    if (!started) {
        ADD_FAILURE() << "cannot start " << RunnerPath(runner);
    }
    return process;
}

Ended RunnerFixture::Finish(Process& process)
{
    Ended ended;
    // The output is read only after the process has ended, when it is complete. On a timeout the
    // caller gets the defaults: exit code -1 and empty texts.
    std::optional<int> code = process.Wait(kRunBoundMs);
    if (!code) {
        ADD_FAILURE() << "the runner did not end";
        process.Kill();
        return ended;
    }
    ended.exitCode = *code;
    ended.out = Read("runner.out").value_or("");
    ended.err = Read("runner.err").value_or("");
    return ended;
}

Ended RunnerFixture::RunToEnd(Runner runner, const std::vector<std::string>& args)
{
    std::unique_ptr<Process> process = Start(runner, args);
    return Finish(*process);
}

bool RunnerFixture::WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the clock, so it is tried at least once even with a timeout
    // of 0.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string RunnerFixture::Go(const std::string& goName, const std::string& resultName,
                              const std::string& statusName)
{
    // Old files must go before the go file is written, or a result left by the previous command
    // would end the wait at once. The command file must be ready before this call.
    Remove(resultName);
    if (!statusName.empty()) {
        Remove(statusName);
    }
    Write(goName, "");
    // A file may exist while still empty or half written, so its newline is awaited, not its mere
    // presence.
    auto hasLine = [&](const std::string& name) {
        std::optional<std::string> text = Read(name);
        return text && text->find('\n') != std::string::npos;
    };
    // Without a status name only the result is awaited; a test that reads the status then needs
    // Finish first.
    bool done = WaitUntil(
        [&] { return hasLine(resultName) && (statusName.empty() || hasLine(statusName)); });
    EXPECT_TRUE(done) << "no result after the go file " << goName;
    EXPECT_FALSE(Exists(goName)) << "the go file was not deleted";
    return Read(resultName).value_or("");
}

} // namespace kov::runners::test
