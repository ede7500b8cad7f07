// Measures compile speed: the compiler library and the kovc program on a generated source of
// about 10 MB (many macros of loops, conditions, switches, calls and string work), against
// "luac5.4 -p" on a Lua source of the same size and shape. Prints MB/s of processor time and
// the ratios. KOV_BENCH_BASELINE may name another kovc program, timed in the same rounds.
#include "compiler/compile.h"
#include "compiler/disk_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "bench/common/rounds.h"

namespace {

namespace fs = std::filesystem;

// Only the macro source is measured against this size; the Lua source gets the same number of
// functions, whatever size that makes.
constexpr std::size_t kTargetBytes = 10 * 1024 * 1024;
constexpr int kRounds = 9;

// The number goes into the macro's name, an added constant and a string, so no two macros are
// alike: 7 gives CALC7, "count = a + 7;" and 'items in list 7'. A change to the body here needs
// the same change in LuaFunction, or the two compilers no longer do like work.
std::string KovaraMacro(int n)
{
    const std::string id = std::to_string(n);
    return "INT CALC" + id +
           "(INT a, STR s) {\n"
           "    INT i, total, count;\n"
           "    STR buf[80];\n"
           "    total = 0;\n"
           "    count = a + " +
           id +
           ";\n"
           "    FOR (i = 0; i < a; i++) {\n"
           "        IF ((i % 3) == 0) total += i * 2;\n"
           "        ELSE IF (i > 10) { total -= 1; BREAK; }\n"
           "        ELSE total = total + LENGTH(s);\n"
           "    }\n"
           "    WHILE (total > 100) { total = total / 2; count--; }\n"
           "    buf = s + STR(total) + 'items in list " +
           id +
           "';\n"
           "    SWITCH (total) {\n"
           "        CASE 1: total = 5; BREAK;\n"
           "        CASE 2: total = 6; BREAK;\n"
           "        DEFAULT: total = 0;\n"
           "    }\n"
           "    IF (POS('x', buf) > 0 && count != 7) MAKE_MESSAGE('Result: ' + buf);\n"
           "    GOTO_LINE(C_LINE + count);\n"
           "    RETURN(total + count);\n"
           "}\n\n";
}

// Follows KovaraMacro statement by statement. Lua has no switch, so that becomes an if chain, and
// its for loop includes the upper bound, hence "a - 1" for "i < a". The functions called here are
// defined as stubs at the head of the Lua source in main.
std::string LuaFunction(int n)
{
    const std::string id = std::to_string(n);
    return "function calc" + id +
           "(a, s)\n"
           "    local i, total, count\n"
           "    local buf = \"\"\n"
           "    total = 0\n"
           "    count = a + " +
           id +
           "\n"
           "    for i = 0, a - 1 do\n"
           "        if (i % 3) == 0 then total = total + i * 2\n"
           "        elseif i > 10 then total = total - 1; break\n"
           "        else total = total + #s end\n"
           "    end\n"
           "    while total > 100 do total = total // 2; count = count - 1 end\n"
           "    buf = s .. tostring(total) .. 'items in list " +
           id +
           "'\n"
           "    if total == 1 then\n"
           "        total = 5\n"
           "    elseif total == 2 then\n"
           "        total = 6\n"
           "    else total = 0\n"
           "    end\n"
           "    if string.find(buf, 'x') ~= nil and count ~= 7 then make_message('Result: ' .. "
           "buf) end\n"
           "    goto_line(c_line() + count)\n"
           "    return total + count\n"
           "end\n\n";
}

// Processor time (user and system) of this process or of its finished children, in seconds.
// Processor time rather than wall-clock time keeps the comparison fair on a busy machine.
double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    // Joins whole seconds and microseconds: 2 s and 500000 us give 2.5.
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Processor time of one run of a shell command; negative when it fails.
double TimeCommand(const std::string& command)
{
    // The figure for children is a running total of those already waited for. std::system waits
    // for its shell, so the growth across the call is this command's time: 4.0 before and 4.3
    // after give 0.3 s.
    const double start = CpuSeconds(RUSAGE_CHILDREN);
    // Non-zero covers both a shell that could not be started and a command that ended with an
    // error, such as 127 for a program not found.
    if (std::system(command.c_str()) != 0) {
        return -1;
    }
    return CpuSeconds(RUSAGE_CHILDREN) - start;
}

// Drops progress so that printing it does not add to the measured time, but still shows
// diagnostics, which tell why a compile failed.
class NullMessages : public kov::compiler::MessageSink
{
public:
    void Progress(std::string_view) override {}
    void Report(const kov::compiler::Diagnostic& d) override
    {
        std::fprintf(stderr, "%s\n", kov::compiler::FormatDiagnostic(d).c_str());
    }
};

} // namespace

int main()
{
    const fs::path dir = fs::temp_directory_path() / "kovc_bench";
    fs::create_directories(dir);
    const std::string kovSource = (dir / "bench.s").string();
    const std::string luaSource = (dir / "bench.lua").string();
    std::string kov = "MACRO_FILE bench\n";
    std::string lua = "local function make_message(s) end\nlocal function goto_line(n) end\n"
                      "local function c_line() return 1 end\n";
    int macros = 0;
    // The size is tested before each addition, so the source ends at the target or less than one
    // macro above it.
    while (kov.size() < kTargetBytes) {
        kov += KovaraMacro(macros);
        lua += LuaFunction(macros);
        ++macros;
    }
    // The unnamed stream is destroyed at the end of the statement, which closes the file before a
    // compiler reads it; the next line relies on the same.
    std::ofstream(kovSource, std::ios::binary) << kov;
    std::ofstream(luaSource, std::ios::binary) << lua;
    const double kovMb = static_cast<double>(kov.size()) / (1024.0 * 1024.0);
    const double luaMb = static_cast<double>(lua.size()) / (1024.0 * 1024.0);

    // The library: read from disk and compile into memory, in this process.
    std::size_t compiled = 0;
    // Each call builds its own sources, reporter and sink, so no round starts with objects used by
    // an earlier one. They are built before the clock starts, and the macros are counted after it
    // stops.
    auto library = [&]() -> double {
        kov::compiler::DiskSources sources;
        NullMessages messages;
        kov::compiler::ErrorReporter errors(messages);
        kov::compiler::MemoryMacroSink sink;
        const double start = CpuSeconds(RUSAGE_SELF);
        if (!kov::compiler::CompileSource(sources, kovSource, {}, errors, sink)) {
            std::fprintf(stderr, "compile failed\n");
            return -1;
        }
        const double used = CpuSeconds(RUSAGE_SELF) - start;
        compiled = sink.Count();
        return used;
    };
    // The inner lambda must hold its own copy of the text, because it is called from RunRounds
    // long after this parameter is gone.
    auto command = [](std::string text) { return [text] { return TimeCommand(text); }; };
    auto kovcCommand = [&](const std::string& program) {
        return command(program + " -W -P" + dir.string() + " " + kovSource + " > /dev/null");
    };
    // The order matters: the results are read below by index, 0 for the kovc program, 1 for luac,
    // 2 for the library and 3 for the optional baseline. RunRounds rotates the order of running
    // but stores each time under its measure's index.
    std::vector<std::function<double()>> measures = {
        kovcCommand(KOVC_PROGRAM), command("luac5.4 -p " + luaSource + " 2> /dev/null"), library};
    // Another build of kovc to compare with in the same run (say, the one before a change).
    const char* baseline = std::getenv("KOV_BENCH_BASELINE");
    // A variable that is set but empty counts as not set.
    if (baseline != nullptr && *baseline != '\0') {
        measures.push_back(kovcCommand(baseline));
    }
    const std::vector<std::vector<double>> rounds = kov::bench::RunRounds(measures, kRounds);
    std::vector<double> times;
    for (const std::vector<double>& r : rounds) {
        // One failed round fails the whole measure: 0.41, -1, 0.40 gives -1, not 0.40.
        times.push_back(std::any_of(r.begin(), r.end(), [](double t) { return t < 0; })
                            ? -1
                            : kov::bench::Least(r));
    }
    const double program = times[0];
    const double luac = times[1];
    const double best = times[2];
    // Only the library's result is indispensable; when kovc or luac fails, the lines that need its
    // time are left out.
    if (best < 0) {
        return 1;
    }

    std::printf("source: %d macros, Kovara %.1f MB, Lua %.1f MB (%zu macros compiled)\n", macros,
                kovMb, luaMb, compiled);
    std::printf("(processor time, best of %d)\n", kRounds);
    std::printf("kovc library   %8.3f s  %7.1f MB/s\n", best, kovMb / best);
    if (program > 0) {
        std::printf("kovc program   %8.3f s  %7.1f MB/s (reads, compiles, writes the file)\n",
                    program, kovMb / program);
    }
    if (luac > 0) {
        std::printf("luac5.4 -p     %8.3f s  %7.1f MB/s\n", luac, luaMb / luac);
        // Each speed uses the size of its own source, so a difference in length between the two
        // languages cancels out. 10 MB in 0.5 s against 10 MB in 1.0 s is 20 over 10, printed as
        // 2.00.
        std::printf("ratio library/luac (MB/s): %.2f\n", (kovMb / best) / (luaMb / luac));
        if (program > 0) {
            std::printf("ratio program/luac (MB/s): %.2f\n", (kovMb / program) / (luaMb / luac));
        }
    } else {
        std::printf("luac5.4 not found: no ratio\n");
    }
    // Least times above zero mean that every round of both measures is above zero, so the
    // divisions below meet no failed or zero time.
    if (program > 0 && luac > 0) {
        // Speed ratio of each round: Kovara MB/s over Lua MB/s.
        std::vector<double> speed;
        for (std::size_t r = 0; r < rounds[0].size(); ++r) {
            // Both times come from the same round, so a slow spell of the machine tends to affect
            // both sides of the ratio.
            speed.push_back((kovMb / rounds[0][r]) / (luaMb / rounds[1][r]));
        }
        // Unlike in PrintRow, the ratio here is speed over speed, so more is better and the least
        // value is the worst round.
        std::printf("ROW|compile|compile 10 MB of macro source: speed over luac -p (kovc "
                    "program)|%.3f|luac5.4 -p|%.3f|%.2f|%.2f|>= 3 (higher is better)\n",
                    program, luac, kov::bench::Least(speed), kov::bench::Median(speed));
    }
    // The fourth entry exists only when a baseline was given, so this test also guards the use of
    // the baseline pointer below.
    if (times.size() > 3 && times[3] > 0) {
        std::printf("baseline kovc  %8.3f s  %7.1f MB/s (%s)\n", times[3], kovMb / times[3],
                    baseline);
        if (luac > 0) {
            std::printf("ratio baseline/luac (MB/s): %.2f\n", (kovMb / times[3]) / (luaMb / luac));
        }
    }
    // The variable's presence alone, even with an empty value, keeps the generated sources.
    if (std::getenv("KOV_BENCH_KEEP") == nullptr) {
        fs::remove_all(dir);
    }
    return 0;
}
