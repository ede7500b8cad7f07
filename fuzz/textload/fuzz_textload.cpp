// Fuzz target: the first two bytes choose the load settings (file type, tab expansion, trailing
// spaces, Ctrl-Z, the final line end, how many lines are read at once); the rest is the file.
// The file is loaded, read to its end, edited at a few places, saved and loaded again. Every
// line must be readable, no line may exceed the line limit, and the saved file must load.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/platform/headless/headless_platform.h"
#include "engine/settings/engine_values.h"
#include "engine/text/engine_state.h"
#include "engine/text/file_load.h"
#include "engine/text/file_save.h"
#include "engine/text/line_store.h"
#include "engine/text/vm.h"
#include "engine/text/window_table.h"

namespace {

using namespace kov;
using namespace kov::text;

constexpr std::size_t kMaxLine = 2048;

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() /
                 ("kov-textload-fuzz-" + std::to_string(static_cast<long>(getpid())));
        std::filesystem::create_directories(p);
        return p;
    }();
    return folder;
}

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "textload fuzz: %s\n", what);
        std::abort();
    }
}

// Reads every line of the current buffer, reading further lines until the end of the file is
// in memory; returns the number of lines.
std::int32_t ReadAll(int window)
{
    BufferRecord* buffer = Buffer(window);
    while (buffer->eofInMemory == 0) {
        const std::int32_t before = buffer->lineCount;
        Check(ReadMoreLines(window, 500), "a further read failed");
        if (buffer->lineCount == before && buffer->eofInMemory == 0) {
            Check(false, "reading more lines made no progress");
        }
    }
    for (std::int32_t i = 1; i <= buffer->lineCount; ++i) {
        Check(GetLineText(LineNumber(i), window).size() <= kMaxLine, "a line exceeds the limit");
    }
    return buffer->lineCount;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static platform::headless::HeadlessPlatform headless;
    static const bool ready = [] {
        headless.Install();
        VmConfig config;
        config.heapBytes = std::uint64_t(1) << 20;
        config.swapDirectory = Folder().string();
        VmInit(config);
        InitWindowTable();
        return NewWindow();
    }();
    if (!ready || size < 2 || size > 200000) {
        return 0;
    }
    const std::uint8_t choice = data[0];
    const std::uint8_t lines = data[1];
    const std::string path = (Folder() / "input.txt").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
    }

    ResetEngineState();
    SetSetting(Setting::TAB_EXPAND, choice & 1);
    SetSetting(Setting::TRUNCATE_SPACES, (choice >> 1) & 1);
    SetSetting(Setting::CTRL_Z, (choice >> 2) & 1);
    SetSetting(Setting::EOF_CR, (choice >> 3) & 1);
    SetSetting(Setting::UNDO_STAT, (choice >> 4) & 1);
    const int window = Windows().currentNumber;
    static const std::uint8_t kTypes[] = {kFileTypeDetect, kFileTypeDos, kFileTypeUnix,
                                          kFileTypeBinary};
    Buffer(window)->fileType = kTypes[(choice >> 5) & 3];
    const std::int32_t linesNow = (lines & 0x80) != 0 ? (1 << 30) : lines;

    if (!LoadFile(path, linesNow, false)) {
        return 0;
    }
    const std::int32_t count = ReadAll(window);

    // A few edits driven by the bytes themselves, then a save and a second load.
    if (count > 0) {
        const std::int32_t at = static_cast<std::int32_t>(lines % count) + 1;
        std::string text = GetLineText(LineNumber(at), window);
        text.insert(text.size() / 2, "x\ty");
        if (text.size() > kMaxLine) {
            text.resize(kMaxLine);
        }
        Check(PutLine(text, LineNumber(at), window, true), "changing a line failed");
        Check(InsertLines(LineNumber(at), 1, window, true), "inserting a line failed");
        DeleteLines(LineNumber(count > 1 ? count : 1), 1, window, true, false);
    }
    if (SaveFile()) {
        Buffer(window)->fileType = kFileTypeDetect;
        Check(LoadFile(path, 1 << 30, false), "the saved file does not load");
        ReadAll(window);
    }
    CloseFilePool();
    return 0;
}
