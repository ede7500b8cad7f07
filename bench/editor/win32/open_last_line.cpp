// The editor opening a large file under Wine: the start-up sequence with the file on the
// command line, then Ctrl+End, until the status window shows the last line's number. Prints
// the time that took inside the process (milliseconds), the processor time of the process so
// far and its resident memory (working set, and its peak) once the whole file is held.
//   wine open_last_line.exe MACRO-SOURCE-FOLDER FILE LINES
//   wine open_last_line.exe --generate FILE LINES     (writes the benchmark's file)
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/common/source_lines.h"
#include "bench/editor/win32/editor_bench.h"
#include "engine/platform/status_window.h"
#include "engine/shell/win32/shell_win32.h"
#include "engine/text/window_table.h"

namespace fs = std::filesystem;
using namespace kov;

namespace {

double ProcessorSeconds()
{
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    const auto seconds = [](const FILETIME& t) {
        return double((std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// Ctrl+End as the keyboard driver posts it, with Ctrl held in the thread's key state.
void CtrlEnd(HWND child)
{
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    const LPARAM lParam = 1 | (LPARAM(MapVirtualKeyA(VK_END, 0)) << 16) | (1 << 24);
    PostMessageA(child, WM_KEYDOWN, VK_END, lParam);
    PostMessageA(child, WM_KEYUP, VK_END, lParam | (LPARAM(3) << 30));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--generate") {
        bench::GenerateSourceLines(argv[2], std::atoi(argv[3]));
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: open_last_line MACRO-SOURCE-FOLDER FILE LINES\n");
        return 2;
    }
    const std::int32_t lines = std::atoi(argv[3]);
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const fs::path dir = fs::path(temp) / ("kovopen" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(dir / "MAC");
    if (!bench::CompileMacros(argv[1], dir / "MAC", "KEYS") ||
        !bench::CompileMacros(argv[1], dir / "MAC", "KOV")) {
        return 1;
    }
    shell::win32::Shell().programDirectory = dir.string() + "\\";

    const double start = bench::NowMilliseconds();
    const std::string commandLine = std::string("\"") + argv[2] + "\"";
    if (!shell::win32::StartUp(commandLine.c_str(), SW_SHOWNORMAL)) {
        return 1;
    }
    const text::WindowRecord* w = text::Windows().current;
    if (!w || !w->child) {
        std::fprintf(stderr, "no document window\n");
        return 1;
    }
    CtrlEnd(reinterpret_cast<HWND>(w->child));
    while (platform::RecordedStatus().line != lines) {
        if (!shell::win32::PumpWaiting() || bench::NowMilliseconds() - start > 600000) {
            std::fprintf(stderr, "the status never showed line %d\n", lines);
            return 1;
        }
        if (platform::RecordedStatus().line != lines) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        }
    }
    const double elapsed = bench::NowMilliseconds() - start;
    const double processor = ProcessorSeconds();
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    std::printf("open-to-last-line ms %.1f\nprocessor s %.3f\nworking set bytes %lu\n"
                "peak working set bytes %lu\n",
                elapsed, processor, static_cast<unsigned long>(memory.WorkingSetSize),
                static_cast<unsigned long>(memory.PeakWorkingSetSize));
    std::fflush(stdout);
    // The end is not measured: the process ends without closing the buffers one by one.
    std::error_code ec;
    fs::remove_all(dir, ec);
    ExitProcess(0);
}
