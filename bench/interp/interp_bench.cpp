// Interpreter benchmark: four macro programs compiled with kovc and run with kovrun, each
// against the same program in Lua 5.4, measured in the same run; prints processor times and
// ratios.
#include <sys/resource.h>

#include "bench/common/rounds.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace {

// One benchmark in both languages. The name is the stem of the files and the argument of --run, so
// it must match the macro in macroSource, and it stands unquoted in a shell command, so keep it to
// plain letters. Both sources must print the same first line, since main compares them.
struct Program
{
    const char* name;
    const char* macroSource;
    const char* luaSource;
    // Zero means no goal and is shown as "-". The goal is only printed; missing it does not change
    // the exit code.
    double goal; // the ratio to stay within
};

// Each pair must do the same number of steps. FORIF makes 10000000 passes in both languages, as
// Lua's bound 9999999 is included, and counts 3333334 multiples of 3. In STRS the Lua side adds 2
// + 400 for each string, 8040000 in all; CALLS gives 196418 and GLOB 1000001.
const Program kPrograms[] = {
    {"LOOP",
     "MACRO LOOP { INT i, s; s = 0; i = 0; while (i < 10000000) { s = s ^ i; i++; } "
     "MAKE_MESSAGE(STR(s)); }\n",
     "local s, i = 0, 0\nwhile i < 10000000 do s = s ~ i; i = i + 1 end\nprint(s)\n", 1.5},
    {"FORIF",
     "MACRO FORIF { INT i, s; s = 0; FOR (i = 0; i < 10000000; i++) { IF (i % 3 == 0) s = s + 1; "
     "} MAKE_MESSAGE(STR(s)); }\n",
     "local s = 0\nfor i = 0, 9999999 do if i % 3 == 0 then s = s + 1 end end\nprint(s)\n", 1.0},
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

} // namespace

int main()
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kov-interp-bench";
    // Starts from an empty folder, so that a .MAC file left by an interrupted run is not picked up
    // by the mv below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "MAC");
    const std::string d = dir.string();
    std::printf("%-6s %10s %10s %8s %8s  %s\n", "prog", "kovrun s", "lua s", "ratio", "goal",
                "output");
    for (const Program& p : kPrograms) {
        std::ofstream(dir / (std::string(p.name) + ".S")) << p.macroSource;
        std::ofstream(dir / (std::string(p.name) + ".lua")) << p.luaSource;
        // The steps are joined by &&, so a failure of any one reaches the test below. Moving the
        // result into MAC leaves no .MAC file behind for the next program's wildcard to match.
        const std::string compile =
            "cd '" + d + "' && '" KOVC_PROGRAM "' " + p.name + ".S >/dev/null && mv *.MAC MAC/";
        if (std::system(compile.c_str()) != 0) {
            std::printf("%-6s compile failed\n", p.name);
            return 1;
        }
        const std::string out = d + "/" + p.name;
        // Seven rounds, the two taking turns: processor time, so that a machine busy with
        // other work still gives usable ratios.
        const std::string kovCommand =
            "'" KOVRUN_PROGRAM "' --home '" + d + "' --run " + p.name + " >'" + out + ".kov.out'";
        const std::string luaCommand = "lua5.4 '" + out + ".lua' >'" + out + ".lua.out'";
        // Index 0 is kovrun and 1 is Lua; even rounds start with kovrun, odd ones with Lua. The
        // lambdas may hold references because they are called only within this statement.
        const auto times =
            kov::bench::RunRounds({[&] { return kov::bench::RunCommand(kovCommand); },
                                   [&] { return kov::bench::RunCommand(luaCommand); }},
                                  7);
        const bool failed =
            std::any_of(times[0].begin(), times[0].end(), [](double t) { return t < 0; }) ||
            std::any_of(times[1].begin(), times[1].end(), [](double t) { return t < 0; });
        const double kov = failed ? -1 : kov::bench::Least(times[0]);
        const double lua = failed ? -1 : kov::bench::Least(times[1]);
        std::string kovOut;
        std::string luaOut;
        // Every round rewrites the output files, so this is the first line of the last round; a
        // file that cannot be read leaves the string empty.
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
        // The ratio is time over time, so less is better: 0.30 s against 0.20 s prints 1.50.
        // Differing output is only marked, and the run goes on.
        std::printf("%-6s %10.3f %10.3f %8.2f %8s  %s%s\n", p.name, kov, lua, kov / lua, goal,
                    kovOut.c_str(), kovOut == luaOut ? "" : "  (differs from Lua's)");
        // This row takes its ratios round by round from all seven times, so they can differ from
        // the ratio of least times printed above.
        kov::bench::PrintRow("interp", std::string("interpreter ") + p.name, times[0], "lua5.4",
                             times[1], goal);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
