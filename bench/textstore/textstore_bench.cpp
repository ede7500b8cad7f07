// The text store as a user meets it: kovrun runs small macros over a generated file of source-
// like lines (1,000,000 unless a count is given), each a whole process timed against its peer
// in the same rounds: loading and going to the last line against wc -l and vim, plain and
// pattern search in the loaded buffer against grep, changing one line and saving against cp
// (each as the process's time less the time of the process that only loads, divided by the
// repetitions), and the resident memory that holds the whole file. Usage: textstore_bench [lines
// [rounds]]. KOV_BENCH_KOVRUN names another kovrun to measure.
#include "bench/common/rounds.h"
#include "bench/common/source_lines.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace kov::bench;

// The macros: each loads the file as Unix text and goes to its last line first; the searches
// and the save run several times, so that their cost stands well above the load's variation.
constexpr int kSearches = 20;
constexpr int kPatternSearches = 3;
constexpr int kSaves = 5;
std::string Macros()
{
    const std::string load = "FILETYPE_OVERRIDE = 2; LOAD_FILE('big.txt'); EOF; ";
    auto times = [](int n, const std::string& body) {
        return "i = 0; while (i < " + std::to_string(n) + ") { " + body + " i++; } ";
    };
    return "MACRO_FILE TS;\n"
           "MACRO LOADEND { " +
           load + "MAKE_MESSAGE(STR(C_LINE)); }\n" + "MACRO PLAIN { INT i; " + load + "TOF; " +
           times(kSearches, "MAKE_MESSAGE(STR(FIND_TEXT('qwertyuiop', 0, 4)));") + "}\n" +
           "MACRO REGEX { INT i; " + load + "TOF; " +
           times(kPatternSearches, "MAKE_MESSAGE(STR(FIND_TEXT('s[a-z]*ch [0-9]+x', 0, 5)));") +
           "}\n" + "MACRO EDITSAVE { INT i; BACKUPS = 0; " + load +
           times(kSaves, "GOTO_LINE(C_LINE / 2); PUT_LINE(GET_LINE); SAVE_FILE;") +
           "MAKE_MESSAGE(STR(ERROR_LEVEL)); }\n";
}

// Per round, the cost of one of the count repetitions that `runs` does beyond `base`.
std::vector<double> Each(const std::vector<double>& runs, const std::vector<double>& base,
                         int count)
{
    std::vector<double> d = Difference(runs, base);
    for (double& t : d) {
        t /= count;
    }
    return d;
}

} // namespace

int main(int argc, char** argv)
{
    const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
    const fs::path dir =
        fs::temp_directory_path() / ("kov-textstore-bench-" + std::to_string(getpid()));
    fs::create_directories(dir / "MAC");
    const std::string d = dir.string();
    const std::string file = (dir / "big.txt").string();
    GenerateSourceLines(file, lines);
    const auto bytes = fs::file_size(file);
    std::ofstream(dir / "TS.S") << Macros();
    if (std::system(
            ("cd '" + d + "' && '" KOVC_PROGRAM "' TS.S >/dev/null && mv TS.MAC MAC/").c_str()) !=
        0) {
        std::fprintf(stderr, "compile failed\n");
        return 1;
    }
    std::printf("file: %d lines, %.1f MB; processor time of whole processes, %d rounds\n", lines,
                static_cast<double>(bytes) / 1e6, rounds);

    // KOV_BENCH_KOVRUN may name another kovrun to measure (say, the one before a change).
    const char* other = std::getenv("KOV_BENCH_KOVRUN");
    const std::string program = other != nullptr && *other != '\0' ? other : KOVRUN_PROGRAM;
    long loadRss = 0;
    auto kovrun = [&](const char* macro, long* rss) {
        const std::string command = "cd '" + d + "' && '" + program + "' --home '" + d +
                                    "' --run TS^" + macro + " >/dev/null";
        return [command, rss] { return RunCommand(command, rss); };
    };
    auto shell = [](const std::string& command) {
        return [command] { return RunCommand(command); };
    };
    const std::string q = "'" + file + "'";
    enum
    {
        kWc,
        kVim,
        kLoad,
        kGrepF,
        kPlain,
        kGrepE,
        kRegex,
        kCp,
        kSave
    };
    const std::vector<std::function<double()>> measures = {
        shell("wc -l " + q + " >/dev/null"),
        shell("vim -es -u NONE -i NONE -c '$' -c 'q!' " + q + " >/dev/null 2>&1"),
        kovrun("LOADEND", &loadRss),
        shell("grep -cF qwertyuiop " + q + " >/dev/null; true"),
        kovrun("PLAIN", nullptr),
        shell("grep -cE 's[a-z]*ch [0-9]+x' " + q + " >/dev/null; true"),
        kovrun("REGEX", nullptr),
        shell("cp " + q + " '" + d + "/copy.txt'"),
        kovrun("EDITSAVE", nullptr),
    };
    const auto t = RunRounds(measures, rounds);
    const char* b = "textstore";
    PrintRow(b, "load and go to the last line", t[kLoad], "wc -l", t[kWc], "5");
    PrintRow(b, "load and go to the last line", t[kLoad], "vim -es", t[kVim], "0.3");
    PrintRow(b, "plain search for an absent word, each", Each(t[kPlain], t[kLoad], kSearches),
             "grep -cF", t[kGrepF], "2", true);
    PrintRow(b, "pattern search, each", Each(t[kRegex], t[kLoad], kPatternSearches), "grep -cE",
             t[kGrepE], "2", true);
    PrintRow(b, "change one line and save, each", Each(t[kSave], t[kLoad], kSaves), "cp", t[kCp],
             "1.5", true);
    char memory[64];
    std::snprintf(memory, sizeof memory, "%.2f x the file",
                  static_cast<double>(loadRss) * 1024.0 / static_cast<double>(bytes));
    PrintFigure(b, "resident memory holding the whole file", memory, "1.2");
    fs::remove_all(dir);
    return 0;
}
