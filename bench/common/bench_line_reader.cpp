// Reads one generated text file by lines with the buffered file unit, std::getline and fgets,
// and skips over it with BfSkipLines, printing each time and its ratio to std::getline.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "common/buffered_file.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs body three times and returns the best time in milliseconds; body returns a checksum
// that is printed so that the work cannot be optimised away.
template <typename Body> double BestOf(Body body, long& checksum)
{
    // The start value lies far above the milliseconds of a real run, so the first run replaces it.
    double best = 1e18;
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        // Each run overwrites the checksum, so the caller gets the last run's value; the body must
        // do the same work each time for it to stand for all three.
        checksum = body();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        best = std::min(best, ms);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
    const std::string name =
        (std::filesystem::temp_directory_path() / ("kov_bench_lines_" + std::to_string(getpid())))
            .string();
    {
        // This block closes the stream, so the whole text is written out before file_size and the
        // timed readers look at the file.
        std::ofstream out(name, std::ios::binary);
        for (long i = 0; i < lines; ++i) {
            out << "line " << i << " of the benchmark text, with some words in it"
                << std::string(static_cast<std::size_t>(i % 40), 'x') << "\r\n";
        }
    }
    std::printf("file: %ld lines, %ld bytes\n", lines,
                static_cast<long>(std::filesystem::file_size(name)));

    long sum = 0;
    const double unit = BestOf(
        [&] {
            alignas(4) static std::uint8_t block[22 + 16384];
            auto& f = *reinterpret_cast<kov::BufferedFile*>(block);
            kov::BfOpen(name, kov::kModeRead, f, sizeof block);
            char text[2048];
            int length = 0;
            long total = 0;
            while (kov::BfReadLine(f, text, 2048, length) == 0) {
                // The length is added as returned, so this checksum matches the two below only if
                // BfReadLine counts neither CR nor LF.
                total += length;
            }
            kov::BfClose(f);
            return total;
        },
        sum);
    std::printf("BfReadLine      %8.1f ms  (checksum %ld)\n", unit, sum);

    const double getline = BestOf(
        [&] {
            std::ifstream in(name, std::ios::binary);
            std::string line;
            long total = 0;
            while (std::getline(in, line)) {
                total += static_cast<long>(line.size()) - 1; // without the CR
            }
            return total;
        },
        sum);
    std::printf("std::getline    %8.1f ms  (checksum %ld)\n", getline, sum);

    const double fgets = BestOf(
        [&] {
            std::FILE* in = std::fopen(name.c_str(), "rb");
            char text[2048];
            long total = 0;
            while (std::fgets(text, sizeof text, in) != nullptr) {
                // fgets keeps both CR and LF, so the first line has length 53 and again adds 51. A
                // line that did not fit in text would come in pieces and lose 2 for each; the
                // generated lines are far shorter.
                total += static_cast<long>(std::strlen(text)) - 2;
            }
            std::fclose(in);
            return total;
        },
        sum);
    std::printf("fgets           %8.1f ms  (checksum %ld)\n", fgets, sum);

    const double skip = BestOf(
        [&] {
            alignas(4) static std::uint8_t block[22 + 16384];
            auto& f = *reinterpret_cast<kov::BufferedFile*>(block);
            kov::BfOpen(name, kov::kModeRead, f, sizeof block);
            // Asking for ten lines more than were written makes the skip run into the end of the
            // file.
            const long left = kov::BfSkipLines(f, static_cast<std::int32_t>(lines) + 10);
            kov::BfClose(f);
            // Turns the returned rest into lines skipped: with 1000000 lines, a rest of 10 gives
            // 1000010 - 10 = 1000000.
            return lines + 10 - left;
        },
        sum);
    std::printf("BfSkipLines     %8.1f ms  (lines %ld)\n", skip, sum);

    std::printf("ratio BfReadLine / std::getline: %.2f\n", unit / getline);
    std::printf("ratio BfReadLine / fgets:        %.2f\n", unit / fgets);
    std::printf("ratio BfSkipLines / std::getline: %.2f\n", skip / getline);
    std::filesystem::remove(name);
    return 0;
}
