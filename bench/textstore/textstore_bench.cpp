// Measures the text store on a generated 1,000,000-line file: loading up to the last line,
// walking every line, and saving, each against common tools run on the same file.
#include "engine/platform/headless/headless_platform.h"
#include "engine/text/engine_state.h"
#include "engine/text/file_load.h"
#include "engine/text/file_save.h"
#include "engine/text/line_store.h"
#include "engine/text/vm.h"
#include "engine/text/window_table.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The best of `runs` timings of f, in seconds.
double Best(int runs, const std::function<void()>& f)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

double Command(const std::string& command)
{
    return Best(3, [&] {
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "failed: %s\n", command.c_str());
    });
}

// Lines of varied length that look like source code, about 60 bytes each on average.
void Generate(const std::string& path, int lines)
{
    std::ofstream out(path, std::ios::binary);
    std::mt19937 random(1);
    const char* words[] = {"int", "return", "value",  "if",   "(", ")",     "{",
                           "}",   "buffer", "=",      "line", "+", "count", ";",
                           "for", "while",  "struct", "->",   "0", "1"};
    std::string line;
    for (int i = 0; i < lines; ++i) {
        line.assign(random() % 4 * 4, ' ');
        const int target = 20 + static_cast<int>(random() % 80);
        while (static_cast<int>(line.size()) < target) {
            line += words[random() % 20];
            line += ' ';
        }
        line.back() = '\n';
        out << line;
    }
}

} // namespace

int main(int argc, char** argv)
{
    using namespace kov::text;
    const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const auto dir = std::filesystem::temp_directory_path() / "kov-textstore-bench";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "big.txt").string();
    const std::string saved = (dir / "saved.txt").string();
    Generate(file, lines);
    const auto bytes = std::filesystem::file_size(file);
    std::printf("file: %d lines, %.1f MB\n", lines, static_cast<double>(bytes) / 1e6);

    kov::platform::headless::HeadlessPlatform platform;
    platform.display.keepEvents = false;
    platform.Install();
    VmConfig config;
    config.swapDirectory = dir.string();
    VmInit(config);
    InitWindowTable();
    SetSetting(Setting::BACKUPS, 0);
    SetSetting(Setting::EOF_CR, 1);

    const double wc = Command("wc -l '" + file + "' > /dev/null");
    const double cat = Command("cat '" + file + "' > /dev/null");
    const double cp = Command("cp '" + file + "' '" + saved + "'");
    const double vim =
        Command("vim -es -u NONE -i NONE -c '$' -c 'q!' '" + file + "' > /dev/null 2>&1");

    std::int32_t reached = 0;
    double load = 1e30;
    for (int run = 0; run < 3; ++run) {
        // Giving the previous copy back is not part of loading.
        if (Windows().count > 0)
            DeleteWindow();
        load =
            std::min(load, Best(1, [&] {
                         (void)NewWindow();
                         Windows().currentBuffer->fileType = kFileTypeDetect;
                         if (!LoadFile(file, kLoadLinesNow, false))
                             std::fprintf(stderr, "load failed: %d\n", ErrorLevel());
                         reached =
                             FindLine(LineNumber(0x7FFFFF00), Windows().currentNumber).number.value;
                     }));
    }
    kov::TextBuffer<kov::kExpandedLineMaximum> text;
    std::uint64_t walked = 0;
    const double walk = Best(3, [&] {
        walked = 0;
        const int w = Windows().currentNumber;
        for (int i = 1; i <= reached; ++i) {
            GetLine(text, LineNumber(i), w);
            walked += text.Length();
        }
    });
    Windows().currentBuffer->fileName = saved;
    const double save = Best(3, [&] {
        if (!SaveFile())
            std::fprintf(stderr, "save failed: %d\n", ErrorLevel());
    });
    const bool same = std::filesystem::file_size(saved) == bytes;

    std::printf("reached line %d, walked %llu characters, saved %s\n", reached,
                static_cast<unsigned long long>(walked),
                same ? "the same size" : "A DIFFERENT SIZE");
    std::printf("%-34s %8.3f s\n", "wc -l", wc);
    std::printf("%-34s %8.3f s\n", "cat > /dev/null", cat);
    std::printf("%-34s %8.3f s\n", "cp", cp);
    std::printf("%-34s %8.3f s   %6.1f x wc -l\n", "vim -es -c '$' -c 'q!'", vim, vim / wc);
    std::printf("%-34s %8.3f s   %6.1f x wc -l   (goal 5)\n", "load and reach the last line", load,
                load / wc);
    std::printf("%-34s %8.3f s   %6.1f x cat\n", "walk every line with GetLine", walk, walk / cat);
    std::printf("%-34s %8.3f s   %6.1f x cp      (goal 3)\n", "save", save, save / cp);
    ShutdownWindowTable();
    CloseFilePool();
    VmShutdown();
    std::filesystem::remove_all(dir);
    return 0;
}
