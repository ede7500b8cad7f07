// Shared set-up for the text-store tests: a scratch directory, the headless platform and a
// virtual memory with few frames so that pages really go to the swap file.
#pragma once

#include "engine/platform/headless/headless_platform.h"
#include "engine/text/engine_state.h"
#include "engine/text/file_load.h"
#include "engine/text/line_store.h"
#include "engine/text/vm.h"
#include "engine/text/window_table.h"
#include "tests/engine/text/bare_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kov::text::testing {

// A fresh directory under the system's temporary directory, removed at the end.
class ScratchDir
{
public:
    ScratchDir()
    {
        std::random_device rd;
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            path_ = base / ("kovtext-" + std::to_string(rd()));
            if (std::filesystem::create_directory(path_))
                break;
        }
    }
    ~ScratchDir()
    {
        std::error_code ec;
        // Files made read-only by a test must become writable before they can go.
        for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ec))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The full name of a file in the directory, as a string.
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::string ReadWhole(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteWhole(const std::string& name, const std::string& bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Installs the headless platform, fresh engine settings and a small virtual memory.
class TextStoreTest : public ::testing::Test
{
protected:
    // A heap of 1 MiB leaves no room for dynamic frames: the ten permanent ones are all.
    static constexpr std::uint64_t kSmallHeap = std::uint64_t(1) << 20;

    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        platform.Install();
        testing::UseBareSettings();
        StartVm(kSmallHeap);
    }
    void TearDown() override
    {
        VmShutdown();
        platform::Install({});
    }
    void StartVm(std::uint64_t heapBytes, int frames = kVmStartFrames, int pages = kVmPages,
                 std::uint32_t frameBytes = kFrameBytes)
    {
        VmConfig config;
        config.frames = frames;
        config.pages = pages;
        config.frameBytes = frameBytes;
        config.heapBytes = heapBytes;
        config.swapDirectory = scratch.Path().string();
        VmInit(config);
    }

    ScratchDir scratch;
    platform::headless::HeadlessPlatform platform;
};

// A text-store test with the window table set up and one editing window current.
class BufferTest : public TextStoreTest
{
protected:
    void SetUp() override
    {
        TextStoreTest::SetUp();
        InitWindowTable();
        ASSERT_TRUE(NewWindow());
        win = Windows().currentNumber;
    }
    void TearDown() override
    {
        ShutdownWindowTable();
        CloseFilePool();
        TextStoreTest::TearDown();
    }
    BufferRecord& Buf() { return *Buffer(win); }
    WindowRecord& Win() { return *Window(win); }
    // Puts the lines into the buffer from line 1, without undo.
    void Fill(const std::vector<std::string>& lines)
    {
        for (std::size_t i = 0; i < lines.size(); ++i)
            ASSERT_TRUE(PutLine(lines[i], LineNumber(static_cast<int>(i + 1)), win, false));
    }
    // Every line of the buffer in in-editing form.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (int i = 1; i <= Buf().lineCount; ++i)
            lines.push_back(GetLineText(LineNumber(i), win));
        return lines;
    }

    int win = 0;
};

} // namespace kov::text::testing
