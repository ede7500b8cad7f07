// Every file under /usr/include loads and saves back byte for byte when nothing was edited.
#include "engine/text/file_load.h"
#include "engine/text/file_save.h"
#include "engine/text/window_table.h"

#include "test_support.h"

namespace kov::text {
namespace {

// Reasons a file cannot come back unchanged, each a documented effect of the line reader:
// lines longer than 2048 characters are split, a Ctrl-Z at the very end is dropped, a lone
// carriage return in a DOS file ends a line, and a zero byte right after a one-character line
// end is taken as the end's second character.
bool Reversible(const std::string& bytes, int type)
{
    if (!bytes.empty() && bytes.back() == 26)
        return false;
    if (type == kFileTypeBinary)
        return true;
    std::size_t start = 0;
    const char end = type == kFileTypeUnix ? '\n' : '\r';
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || bytes[i] == end) {
            if (i - start > 2048)
                return false;
            if (type == kFileTypeDos && i < bytes.size() &&
                (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
                return false;
            if (type == kFileTypeUnix && i + 1 < bytes.size() && bytes[i + 1] == '\0')
                return false;
            start = i + 1;
        }
    }
    return true;
}

using RealFilesTest = testing::BufferTest;

TEST_F(RealFilesTest, EveryFileUnderUsrIncludeComesBack)
{
    // Swapping has tests of its own; here the whole corpus should run at memory speed.
    ShutdownWindowTable();
    VmShutdown();
    StartVm(std::uint64_t(1) << 30);
    InitWindowTable();
    ASSERT_TRUE(NewWindow());
    win = Windows().currentNumber;
    SetSetting(Setting::TRUNCATE_SPACES, 0);
    SetSetting(Setting::BACKUPS, 0);
    platform.progress.keepEvents = false;
    const std::string copy = scratch.File("copy");
    int files = 0, skipped = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(
             "/usr/include", std::filesystem::directory_options::skip_permission_denied, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error || !it->is_regular_file(error) || it->is_symlink(error))
            continue;
        const std::string bytes = testing::ReadWhole(it->path().string());
        const int type = DetectFileType(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                        std::min<std::size_t>(bytes.size(), kPoolFileBytes - 22));
        if (!Reversible(bytes, type)) {
            ++skipped;
            continue;
        }
        testing::WriteWhole(copy, bytes);
        // The last line gets a line end when the original had one.
        const bool endsWithLineEnd =
            !bytes.empty() &&
            (bytes.back() == '\n' || (type == kFileTypeDos && bytes.back() == '\r'));
        SetSetting(Setting::EOF_CR, endsWithLineEnd ? 1 : 0);
        Buf().fileType = kFileTypeDetect;
        Buf().fixedLineLength = 0;
        ASSERT_TRUE(LoadFile(copy, 1 << 30, false)) << it->path();
        ASSERT_TRUE(SaveFile()) << it->path();
        ASSERT_TRUE(testing::ReadWhole(copy) == bytes) << it->path();
        ++files;
    }
    std::printf("%d files came back unchanged, %d skipped\n", files, skipped);
    EXPECT_GT(files, 1000);
    EXPECT_LT(skipped * 50, files);
}

} // namespace
} // namespace kov::text
