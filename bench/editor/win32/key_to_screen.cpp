// Key-to-screen time of the editor under Wine: a 1000-line file in a document window, 1000
// typed keys (lines of 60 characters and Enter) and 1000 cursor moves, each posted as the keyboard
// driver would and taken through the message loop's steps (key dispatch, update cycle, blit).
// Prints the median, the 99th percentile and the largest time per key, in milliseconds, measured
// inside the process.
//   wine key_to_screen.exe MACRO-SOURCE-FOLDER
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/editor/win32/editor_bench.h"
#include "engine/shell/win32/shell_win32.h"
#include "engine/text/window_table.h"

namespace fs = std::filesystem;
using namespace kov;

namespace {

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency)
{
    return double(to.QuadPart - from.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// Posts the messages of one key and times the loop until all of them are handled.
double TimeKey(HWND child, UINT vk, char typed, LARGE_INTEGER frequency)
{
    const LPARAM lParam = 1 | (LPARAM(MapVirtualKeyA(vk, 0)) << 16);
    if (typed) {
        PostMessageA(child, WM_CHAR, static_cast<unsigned char>(typed), 1);
    } else {
        PostMessageA(child, WM_KEYDOWN, vk, lParam | (vk == VK_RETURN ? 0 : 1 << 24));
    }
    PostMessageA(child, WM_KEYUP, vk, lParam | (LPARAM(3) << 30));
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    shell::win32::PumpWaiting();
    QueryPerformanceCounter(&end);
    return Milliseconds(start, end, frequency);
}

void Report(const char* what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("%-22s keys %5zu  median %7.3f ms  p99 %7.3f ms  max %7.3f ms\n", what,
                times.size(), times[times.size() / 2], times[times.size() * 99 / 100],
                times.back());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: key_to_screen MACRO-SOURCE-FOLDER\n");
        return 2;
    }
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const fs::path dir = fs::path(temp) / ("kovbench" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(dir / "MAC");
    if (!bench::CompileMacros(argv[1], dir / "MAC", "KEYS") ||
        !bench::CompileMacros(argv[1], dir / "MAC", "KOV")) {
        return 1;
    }
    const fs::path file = dir / "lines.txt";
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 1; i <= 1000; ++i) {
            out << "line " << i << ": the quick brown fox jumps over the lazy dog\n";
        }
    }
    shell::win32::Shell().programDirectory = dir.string() + "\\";
    if (!shell::win32::StartUp(file.string().c_str(), SW_SHOWNORMAL)) {
        return 1;
    }
    for (int i = 0; i < 5; ++i) {
        shell::win32::PumpWaiting();
        Sleep(20);
    }
    HWND child = reinterpret_cast<HWND>(text::Windows().current->child);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);

    std::vector<double> typing, moves;
    // Lines of 60 characters, as typed text has them: each 61st key is Enter.
    for (int i = 0; i < 1000; ++i) {
        if (i % 61 == 60) {
            typing.push_back(TimeKey(child, VK_RETURN, 0, frequency));
            continue;
        }
        const char c = static_cast<char>('a' + i % 26);
        typing.push_back(TimeKey(child, static_cast<UINT>(VkKeyScanA(c) & 0xFF), c, frequency));
    }
    for (int i = 0; i < 1000; ++i) {
        // Down through the file (the view scrolls), then back up.
        moves.push_back(TimeKey(child, i < 500 ? VK_DOWN : VK_UP, 0, frequency));
    }
    Report("typed keys", typing);
    Report("cursor moves", moves);
    std::vector<double> all = typing;
    all.insert(all.end(), moves.begin(), moves.end());
    Report("all keys", all);

    DestroyWindow(shell::win32::Shell().frame);
    while (shell::win32::PumpWaiting()) {
    }
    shell::win32::RunUnloadActions();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
