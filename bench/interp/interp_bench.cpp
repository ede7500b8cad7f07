// Interpreter benchmark: four macro programs compiled with kovc and run with kovrun, each
// against the same program in Lua 5.4, measured in the same run; prints processor times and
// ratios.
#include <sys/resource.h>

#include "bench/common/pin_processor.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace {

struct Program
{
    const char* name;
    const char* macroSource;
    const char* luaSource;
    double goal; // the ratio to stay within
};

const Program kPrograms[] = {
    {"LOOP",
     "MACRO LOOP { INT i, s; s = 0; i = 0; while (i < 10000000) { s = s ^ i; i++; } "
     "MAKE_MESSAGE(STR(s)); }\n",
     "local s, i = 0, 0\nwhile i < 10000000 do s = s ~ i; i = i + 1 end\nprint(s)\n", 1.5},
    {"STRS",
     "MACRO STRS { STR s[2048]; INT n, i, c; c = 0; n = 0; while (n < 20000) { s = ''; i = 0; "
     "while (i < 200) { s = s + 'ab'; i++; } c = c + POS('ba', s) + LENGTH(s); n++; } "
     "MAKE_MESSAGE(STR(c)); }\n",
     "local c = 0\nfor n = 1, 20000 do\n  local s = ''\n  for i = 1, 200 do s = s .. 'ab' end\n"
     "  c = c + string.find(s, 'ba', 1, true) + #s\nend\nprint(c)\n",
     1.0},
    {"CALLS",
     "MACRO_FILE CALLS;\n"
     "INT FIB(INT n) { if (n < 2) { return(n); } return(FIB(n - 1) + FIB(n - 2)); }\n"
     "MACRO CALLS { MAKE_MESSAGE(STR(FIB(27))); }\n",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
     "print(fib(27))\n",
     3.0},
    {"GLOB",
     "MACRO GLOB { INT i; i = 0; SET_GLOBAL_INT('COUNTER', 1); while (i < 1000000) { "
     "SET_GLOBAL_INT('COUNTER', GLOBAL_INT('COUNTER') + 1); i++; } "
     "MAKE_MESSAGE(STR(GLOBAL_INT('COUNTER'))); }\n",
     "COUNTER = 1\nfor i = 1, 1000000 do _G['COUNTER'] = _G['COUNTER'] + 1 end\nprint(COUNTER)\n",
     0.0},
};

double ChildSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the two commands in turn, seven times each, and returns the least processor time (user
// and system) each took, in seconds, or negative values on failure. Processor time rather than
// wall time, the least of several runs, and the two commands taking turns keep the ratio steady
// on a machine that is busy with other work: a slow spell slows both.
std::pair<double, double> TimeInTurn(const std::string& first, const std::string& second)
{
    constexpr int kRuns = 7;
    double best[2] = {-1, -1};
    for (int i = 0; i < kRuns; ++i) {
        for (int which = 0; which < 2; ++which) {
            const double start = ChildSeconds();
            const int status = std::system((which == 0 ? first : second).c_str());
            const double used = ChildSeconds() - start;
            if (status != 0) {
                return {-1, -1};
            }
            if (best[which] < 0 || used < best[which]) {
                best[which] = used;
            }
        }
    }
    return {best[0], best[1]};
}

} // namespace

int main()
{
    PinToOneProcessor();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kov-interp-bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "MAC");
    const std::string d = dir.string();
    std::printf("%-6s %10s %10s %8s %8s  %s\n", "prog", "kovrun s", "lua s", "ratio", "goal",
                "output");
    for (const Program& p : kPrograms) {
        std::ofstream(dir / (std::string(p.name) + ".S")) << p.macroSource;
        std::ofstream(dir / (std::string(p.name) + ".lua")) << p.luaSource;
        const std::string compile =
            "cd '" + d + "' && '" KOVC_PROGRAM "' " + p.name + ".S >/dev/null && mv *.MAC MAC/";
        if (std::system(compile.c_str()) != 0) {
            std::printf("%-6s compile failed\n", p.name);
            return 1;
        }
        const std::string out = d + "/" + p.name;
        const auto [kov, lua] = TimeInTurn("'" KOVRUN_PROGRAM "' --home '" + d + "' --run " +
                                               p.name + " >'" + out + ".kov.out'",
                                           "lua5.4 '" + out + ".lua' >'" + out + ".lua.out'");
        std::string kovOut;
        std::string luaOut;
        std::getline(std::ifstream(out + ".kov.out"), kovOut);
        std::getline(std::ifstream(out + ".lua.out"), luaOut);
        if (kov < 0 || lua < 0) {
            std::printf("%-6s failed to run\n", p.name);
            return 1;
        }
        char goal[16] = "-";
        if (p.goal > 0) {
            std::snprintf(goal, sizeof goal, "%.1f", p.goal);
        }
        std::printf("%-6s %10.3f %10.3f %8.2f %8s  %s%s\n", p.name, kov, lua, kov / lua, goal,
                    kovOut.c_str(), kovOut == luaOut ? "" : "  (differs from Lua's)");
    }
    std::filesystem::remove_all(dir);
    return 0;
}
