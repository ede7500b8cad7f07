// The recovery file of a large file with a few changed lines against a save of the same file:
// the engine loads a generated file (1,000,000 lines of 43 bytes unless a count is given), and
// each round changes a few lines, then writes the recovery files and saves, each timed on the
// wall clock (both end in a commit to the disk). The recovery file's size is printed too.
// Usage: recovery_bench [lines [rounds]].
#include "bench/common/rounds.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "engine/shell/engine.h"
#include "engine/shell/recovery.h"
#include "engine/text/file_load.h"
#include "engine/text/file_save.h"
#include "engine/text/line_store.h"
#include "engine/text/window_table.h"

namespace {

namespace fs = std::filesystem;
using namespace kov;

// Lines of 42 characters and a line end.
void Generate(const fs::path& path, int count)
{
    std::ofstream out(path, std::ios::binary);
    std::string line;
    for (int i = 1; i <= count; ++i) {
        line = "line " + std::to_string(i) + " of the large file under test ";
        line.resize(42, '.');
        out << line << '\n';
    }
}

double Seconds(const std::chrono::steady_clock::time_point& since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const fs::path work =
        fs::temp_directory_path() / ("kov-recovery-bench-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const fs::path file = work / "large.txt";
    Generate(file, lines);

    runtime::Runtime rt;
    shell::Engine engine(platform::Current(), rt);
    shell::EngineConfig config;
    config.vm.heapBytes = std::uint64_t(1) << 30;
    config.vm.swapDirectory = work.string();
    config.recoveryDirectory = (work / "RECOVER").string();
    engine.Start(config);
    if (!text::NewWindow()) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    text::Buffer(1)->fileType = text::kFileTypeDetect;
    if (!text::LoadFile(file.string(), lines, false)) {
        std::fprintf(stderr, "the file did not load\n");
        return 1;
    }
    std::vector<double> recoveryTimes;
    std::vector<double> saveTimes;
    std::uintmax_t recoveryBytes = 0;
    for (int r = 0; r < rounds; ++r) {
        for (int k = 1; k <= 5; ++k) {
            const std::int32_t at = static_cast<std::int32_t>(k) * (lines / 6) + r;
            (void)text::PutLine("changed in round " + std::to_string(r), text::LineNumber(at), 1,
                                true);
        }
        (void)text::InsertLines(text::LineNumber(lines / 2), 1, 1, true);
        auto start = std::chrono::steady_clock::now();
        if (!shell::Recovery().WriteAll()) {
            std::fprintf(stderr, "the recovery file was not written\n");
            return 1;
        }
        recoveryTimes.push_back(Seconds(start));
        recoveryBytes = fs::file_size(shell::Recovery().FileFor(text::Buffer(1)->bufferId));
        start = std::chrono::steady_clock::now();
        if (!text::SaveFile()) {
            std::fprintf(stderr, "the file was not saved\n");
            return 1;
        }
        saveTimes.push_back(Seconds(start));
    }
    const std::string work1 = std::to_string(lines) + " lines, 6 changed: recovery file";
    bench::PrintRow("recovery", work1 + " written against a save", recoveryTimes, "save", saveTimes,
                    "< 0.10");
    bench::PrintFigure("recovery", work1 + " size",
                       std::to_string(recoveryBytes) + " bytes of " +
                           std::to_string(fs::file_size(file)),
                       "kilobytes");
    engine.Stop();
    fs::remove_all(work);
    return 0;
}
