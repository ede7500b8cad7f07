// Times plain and pattern searches over a generated file of 1,000,000 lines and the same
// searches by grep -c in the same run, and prints the ratios. Usage: bench_search [lines].
#include "bench/common/rounds.h"
#include "engine/text/regex/searcher.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace kov::text::regex;
using Clock = std::chrono::steady_clock;

// Lines of words from a small vocabulary, like program text, about 50 characters each.
std::vector<std::string> MakeLines(int count)
{
    static const char* const kWords[] = {"int",   "return", "buffer", "line",  "count",  "for",
                                         "while", "if",     "else",   "text",  "window", "search",
                                         "=",     "+",      "(i)",    "{",     "}",      "value",
                                         "next",  "0;",     "void",   "static"};
    // The fixed seed makes every run search the same text, so times from different runs can be
    // compared.
    std::uint32_t seed = 12345;
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string line;
        // Words are added until the line has at least 40 characters. The longest word has 6
        // letters and a space follows each, so a line ends up between 40 and 46 characters,
        // trailing space included.
        while (line.size() < 40) {
            // A linear congruential step that relies on unsigned arithmetic wrapping at 32 bits.
            // The low bits of such a generator repeat after short periods, so the word is picked
            // from the upper 16.
            seed = seed * 1103515245u + 12345u;
            line += kWords[(seed >> 16) % std::size(kWords)];
            line += ' ';
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Best of three runs of a search from the top that is expected to find nothing.
double TimeSearch(const std::vector<std::string>& lines, const char* pattern,
                  const PatternOptions& options)
{
    // Larger than any real run, so the first run replaces it.
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        // The source and the last match are made anew for each run, so no run starts from the
        // state of the one before, and they are made before the clock starts.
        TextLines source(lines);
        LastMatch last;
        const auto start = Clock::now();
        const SearchOutcome outcome =
            SearchText(pattern, options, source, SearchRequest{}, nullptr, last);
        best = std::min(best, Seconds(start));
        // A match would end the search early and make its time meaningless, so it is reported,
        // though the run still counts. None is expected: the vocabulary has no q, and its one
        // digit is followed by a semicolon, never by x.
        if (outcome.found || outcome.errorLevel != 0) {
            std::printf("unexpected result for %s\n", pattern);
        }
    }
    return best;
}

// Best of three as in TimeSearch, but the time takes in starting the shell and grep and reading
// the file, while TimeSearch works on lines already in memory.
double TimeGrep(const std::string& args, const std::filesystem::path& file)
{
    const std::string command = "grep -c " + args + " '" + file.string() + "' > /dev/null";
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        const int rc = std::system(command.c_str());
        best = std::min(best, Seconds(start));
        // grep exits with 1 when nothing matches, the normal outcome for these patterns, so other
        // statuses are not looked at.
        if (rc == -1) {
            std::printf("grep could not be run\n");
        }
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const std::vector<std::string> lines = MakeLines(count);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "kov_search_bench.txt";
    {
        // The inner scope closes the stream, which writes out its last buffered bytes before the
        // file is measured and grep reads it.
        std::ofstream out(file, std::ios::binary);
        for (const std::string& line : lines) {
            out << line << '\n';
        }
    }
    PatternOptions plain;
    plain.regExp = false;
    plain.ignoreCase = false;
    PatternOptions plainFold = plain;
    plainFold.ignoreCase = true;
    PatternOptions pattern;
    pattern.dialect = Dialect::U;
    pattern.ignoreCase = false;
    PatternOptions patternFold = pattern;
    patternFold.ignoreCase = true;

    // Each row gives the same search twice: for the matcher, and as grep arguments quoted for the
    // shell. The options have to agree, with -F for plain text and -i where case is ignored, or
    // the ratio compares different work.
    struct Row
    {
        const char* name;
        const char* ours;
        PatternOptions options;
        const char* grepArgs;
    } rows[] = {
        {"plain, absent word", "qwertyuiop", plain, "-F qwertyuiop"},
        {"plain, absent word, ignoring case", "qwertyuiop", plainFold, "-F -i qwertyuiop"},
        {"pattern s[a-z]*ch [0-9]+x", "s[a-z]*ch [0-9]+x", pattern, "-E 's[a-z]*ch [0-9]+x'"},
        {"pattern ^while.*buffer.*qq", "^while.*buffer.*qq", pattern, "'^while.*buffer.*qq'"},
        {"pattern s[a-z]*ch [0-9]+x, ignoring case", "s[a-z]*ch [0-9]+x", patternFold,
         "-i -E 's[a-z]*ch [0-9]+x'"},
    };
    std::printf("%d lines, %.1f MB\n", count,
                static_cast<double>(std::filesystem::file_size(file)) / 1e6);
    for (const Row& row : rows) {
        const double ours = TimeSearch(lines, row.ours, row.options);
        const double grep = TimeGrep(row.grepArgs, file);
        // A ratio above 1 means that the matcher took longer than grep.
        std::printf("%-40s ours %.3f s  grep -c %.3f s  ratio %.2f\n", row.name, ours, grep,
                    ours / grep);
        kov::bench::PrintRow("search", std::string("matcher alone, in process: ") + row.name,
                             {ours}, "grep -c", {grep}, "-");
    }
    std::filesystem::remove(file);
    return 0;
}
