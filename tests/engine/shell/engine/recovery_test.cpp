// Recovery files: the format and its checks, the idle rule, atomic writes under faults, the
// owner lock, and kovrun sessions killed at random moments and recovered.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "common/buffered_file.h"
#include "common/file_system.h"
#include "engine/platform/platform.h"
#include "engine/shell/recovery.h"
#include "engine/text/file_load.h"
#include "engine/text/file_paths.h"
#include "engine/text/line_store.h"
#include "tests/engine/engine_fixture.h"

namespace kov::runtime::testing {
namespace {

namespace fs = std::filesystem;
using shell::Recovery;
using shell::RecoveryImage;

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> BufferLines(int window)
{
    std::vector<std::string> lines;
    for (std::int32_t n = 1;; ++n) {
        const text::FoundLine found = text::FindLine(text::LineNumber(n), window);
        if (VmIsNil(found.handle) || found.number.value != n) {
            return lines;
        }
        lines.push_back(text::GetLineText(text::LineNumber(n), window));
    }
}

void TypeLine(int window, std::int32_t line, const std::string& text)
{
    ASSERT_TRUE(text::PutLine(text, text::LineNumber(line), window, false));
    text::Buffer(window)->changed = 1;
    Recovery().NoteChange();
}

// Files of the recovery directory ending in extension.
std::vector<fs::path> FilesEnding(const fs::path& directory, const std::string& extension)
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(directory, ec)) {
        if (entry.path().extension() == extension) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Records the warnings the engine shows.
class RecordingMessages final : public platform::MessageService
{
public:
    void Beep() override {}
    void ShowFatalBox(std::string_view, std::string_view text) override
    {
        warnings.emplace_back(text);
    }
    void ShowWarning(std::string_view, std::string_view text) override
    {
        warnings.emplace_back(text);
    }
    void ShowStatus(std::string_view text) override { statuses.emplace_back(text); }
    [[noreturn]] void Halt(int) override { std::abort(); }

    std::vector<std::string> warnings;
    std::vector<std::string> statuses;
};

class RecoveryTest : public EngineTest
{
protected:
    RecoveryTest()
    {
        recoverDir = dir / "RECOVER";
        platform::Platform record = platform::Current();
        record.messages = &messages;
        platform::Install(record);
        Recovery().Start(recoverDir.string());
    }
    ~RecoveryTest() override
    {
        Recovery().Stop();
        DosClearFaults();
    }

    // A recovery file that an editor which is gone left behind.
    fs::path Orphan(const std::string& bytes, int id = 1)
    {
        fs::create_directories(recoverDir);
        const fs::path path = recoverDir / ("KOV999999_" + std::to_string(id) + ".REC");
        WriteBytes(path, bytes);
        return path;
    }

    RecoveryImage Sample()
    {
        RecoveryImage image;
        image.fileName = (dir / "a.txt").string();
        image.fileSize = 12;
        image.fileTime = 1700000000;
        image.writtenAt = 1700000100;
        image.fileType = text::kFileTypeUnix;
        image.terminator[0] = 10;
        image.terminator[1] = 0;
        image.formatLine = "T5 L1 R70";
        image.formatStatus = 1;
        image.cursorLine = 2;
        image.cursorColumn = 4;
        image.lines = {"first", "", std::string("nul\0and\xff", 8), "last"};
        return image;
    }

    RecordingMessages messages;
    fs::path recoverDir;
};

TEST_F(RecoveryTest, FormatRoundTripsEveryField)
{
    for (const bool neverSaved : {false, true}) {
        RecoveryImage image = Sample();
        image.neverSaved = neverSaved;
        if (neverSaved) {
            image.formatLine.reset();
        }
        RecoveryImage back;
        std::string problem;
        ASSERT_TRUE(shell::DecodeRecovery(shell::EncodeRecovery(image), back, problem)) << problem;
        EXPECT_EQ(back.neverSaved, neverSaved);
        EXPECT_EQ(back.fileName, image.fileName);
        EXPECT_EQ(back.fileSize, image.fileSize);
        EXPECT_EQ(back.fileTime, image.fileTime);
        EXPECT_EQ(back.writtenAt, image.writtenAt);
        EXPECT_EQ(back.fileType, image.fileType);
        EXPECT_EQ(back.terminator[0], 10);
        EXPECT_EQ(back.terminator[1], 0);
        EXPECT_EQ(back.formatLine, image.formatLine);
        EXPECT_EQ(back.formatStatus, image.formatStatus);
        EXPECT_EQ(back.cursorLine, 2);
        EXPECT_EQ(back.cursorColumn, 4);
        EXPECT_EQ(back.lines, image.lines);
    }
}

// Every kind of bad file is refused with a reason, and a start that finds them recovers the
// good ones, reports the others and leaves them where they are.
TEST_F(RecoveryTest, DamagedTruncatedAndForeignFilesAreReportedAndSkipped)
{
    const std::string good = shell::EncodeRecovery(Sample());
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x20;
    std::string badVersion = good;
    badVersion[8] = 7;
    const std::vector<std::string> bad = {
        "",
        "plain text that someone left here\n",
        good.substr(0, 10),
        good.substr(0, good.size() / 2),
        good.substr(0, good.size() - 1),
        good + "x",
        flipped,
        badVersion,
    };
    for (const std::string& bytes : bad) {
        RecoveryImage image;
        std::string problem;
        EXPECT_FALSE(shell::DecodeRecovery(bytes, image, problem)) << bytes.size();
        EXPECT_FALSE(problem.empty());
    }
    for (std::size_t i = 0; i < bad.size(); ++i) {
        Orphan(bad[i], static_cast<int>(i + 1));
    }
    Orphan(good, 100);
    EXPECT_EQ(Recovery().RecoverOrphans(), 1);
    int skipped = 0;
    for (const std::string& warning : messages.warnings) {
        skipped += warning.find("skipped") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(skipped, static_cast<int>(bad.size()));
    EXPECT_EQ(BufferLines(text::Windows().currentNumber), Sample().lines);
    EXPECT_EQ(FilesEnding(recoverDir, ".REC").size(), bad.size() + 1);
}

// A recovered buffer is as it was, marked changed, the file on disk untouched; a file that
// changed on disk since still opens and the user is told.
TEST_F(RecoveryTest, RecoveredBufferIsAsItWasAndTheDiskFileUntouched)
{
    WriteBytes(dir / "a.txt", "disk text\n");
    for (const bool changedOnDisk : {false, true}) {
        messages.warnings.clear();
        RecoveryImage image = Sample();
        ASSERT_EQ(text::FileGetSize(image.fileName, image.fileSize), 0);
        ASSERT_EQ(FileGetTime(image.fileName, image.fileTime), 0);
        if (changedOnDisk) {
            image.fileSize += 1;
        }
        const fs::path orphan = Orphan(shell::EncodeRecovery(image));
        ASSERT_EQ(Recovery().RecoverOrphans(), 1);
        const int window = text::Windows().currentNumber;
        const text::BufferRecord& b = *text::Buffer(window);
        EXPECT_EQ(BufferLines(window), image.lines);
        EXPECT_EQ(b.changed, 1);
        EXPECT_EQ(b.fileName, image.fileName);
        EXPECT_EQ(b.formatLine, image.formatLine);
        EXPECT_EQ(b.terminator[0], 10);
        EXPECT_EQ(text::Window(window)->cursorLine.value, 2);
        EXPECT_EQ(text::Window(window)->cursorColumn.value, 4);
        EXPECT_EQ(ReadBytes(dir / "a.txt"), "disk text\n");
        EXPECT_EQ(messages.warnings.size(), changedOnDisk ? 1u : 0u);
        // Taken over: the orphan is now this process's file.
        EXPECT_FALSE(fs::exists(orphan));
        EXPECT_TRUE(fs::exists(Recovery().FileFor(b.bufferId)));
    }
}

// Nothing is written until the idle delay has passed; then every changed buffer has a whole
// file, a save removes it, and the clean end removes the rest and the lock.
TEST_F(RecoveryTest, IdleRuleWritesAndSaveAndCleanEndRemove)
{
    TypeLine(1, 1, "typed");
    ASSERT_TRUE(text::NewWindow());
    TypeLine(2, 1, "second");
    Recovery().Poll();
    EXPECT_TRUE(FilesEnding(recoverDir, ".REC").empty());
    Recovery().SkipIdleDelay();
    Recovery().Poll();
    const std::string first = Recovery().FileFor(text::Buffer(1)->bufferId);
    const std::string second = Recovery().FileFor(text::Buffer(2)->bufferId);
    RecoveryImage image;
    std::string problem;
    ASSERT_TRUE(shell::DecodeRecovery(ReadBytes(first), image, problem)) << problem;
    EXPECT_TRUE(image.neverSaved);
    EXPECT_EQ(image.lines, std::vector<std::string>{"typed"});
    ASSERT_TRUE(fs::exists(second));
    EXPECT_EQ(FilesEnding(recoverDir, ".LCK").size(), 1u);
    // Another editor sees this one running and leaves its files alone.
    EXPECT_TRUE(Recovery().Orphans().empty());

    text::Buffer(2)->changed = 0; // as a save leaves it
    Recovery().Poll();
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(fs::exists(first));
    Recovery().Stop();
    EXPECT_TRUE(FilesEnding(recoverDir, ".REC").empty());
    EXPECT_TRUE(FilesEnding(recoverDir, ".LCK").empty());
}

// A disk that fills during a write leaves the previous recovery file whole; the user is told
// once, however often it fails.
TEST_F(RecoveryTest, FailedWritesKeepThePreviousFileWhole)
{
    TypeLine(1, 1, "kept version");
    ASSERT_TRUE(Recovery().WriteAll());
    const std::string path = Recovery().FileFor(text::Buffer(1)->bufferId);
    const std::string before = ReadBytes(path);
    struct Fault
    {
        const char* what;
        std::function<void()> arm;
    };
    const std::vector<Fault> faults = {
        {"short write", [] { DosShortNthWrite(1, 5); }},
        {"write error", [] { DosFailNthWrite(1, kDosWriteFault); }},
        {"commit error", [] { DosFailNthOperation(DosOperation::Commit, 1, kDosWriteFault); }},
        {"rename error", [] { DosFailNthOperation(DosOperation::Rename, 1, kDosAccessDenied); }},
    };
    int n = 0;
    for (const Fault& fault : faults) {
        TypeLine(1, 1, "newer text " + std::to_string(++n));
        ASSERT_EQ(BufferLines(1), std::vector<std::string>{"newer text " + std::to_string(n)});
        fault.arm();
        EXPECT_FALSE(Recovery().WriteAll()) << fault.what;
        DosClearFaults();
        EXPECT_EQ(ReadBytes(path), before) << fault.what;
        EXPECT_TRUE(FilesEnding(recoverDir, ".TMP").empty()) << fault.what;
    }
    EXPECT_EQ(messages.warnings.size(), 1u);
    // Once the disk has room again the next write goes through.
    EXPECT_TRUE(Recovery().WriteAll());
    RecoveryImage image;
    std::string problem;
    ASSERT_TRUE(shell::DecodeRecovery(ReadBytes(path), image, problem));
    EXPECT_EQ(image.lines, std::vector<std::string>{"newer text 4"});
}

// A recovery directory that cannot be made: editing goes on and the user is told once.
TEST_F(RecoveryTest, UnwritableDirectoryIsToldOnce)
{
    WriteBytes(dir / "plain", "a file, not a directory");
    Recovery().Start((dir / "plain" / "RECOVER").string());
    for (int i = 0; i < 3; ++i) {
        TypeLine(1, 1, "edit " + std::to_string(i));
        EXPECT_FALSE(Recovery().WriteAll());
    }
    EXPECT_EQ(messages.warnings.size(), 1u);
    EXPECT_EQ(BufferLines(1), std::vector<std::string>{"edit 2"});
}

// A file of `lines` numbered lines with DOS line ends.
std::string NumberedFile(int lines)
{
    std::string text;
    for (int i = 1; i <= lines; ++i) {
        text += "line " + std::to_string(i) + " of the file on disk\r\n";
    }
    return text;
}

// A large file keeps only what differs from the file on disk: the changed lines and runs of the
// file's own lines. Edits of every kind at random places (replaced, inserted and deleted lines,
// at the top, inside and at the end, in a file read only in part so far) are followed, and each
// recovery file rebuilds the buffer exactly.
TEST_F(RecoveryTest, LargeFilesKeepOnlyWhatDiffersAndRebuildExactly)
{
    const fs::path file = dir / "large.txt";
    WriteBytes(file, NumberedFile(3000));
    Recovery().SetWholeTextLimit(1);
    std::mt19937 random(16);
    for (const std::int32_t linesNow : {text::kLoadLinesNow, std::int32_t{5000}}) {
        SCOPED_TRACE(linesNow);
        ASSERT_TRUE(text::NewWindow());
        const int window = text::Windows().currentNumber;
        text::Buffer(window)->fileType = text::kFileTypeDetect;
        ASSERT_TRUE(text::LoadFile(file.string(), linesNow, false));
        for (int round = 0; round < 12; ++round) {
            for (int edit = 0; edit < 6; ++edit) {
                const std::int32_t count = text::Buffer(window)->lineCount;
                const auto at = static_cast<std::int32_t>(random() % (count + 1)) + 1;
                switch (random() % 3) {
                case 0:
                    TypeLine(window, std::min(at, count), "replaced " + std::to_string(round));
                    break;
                case 1:
                    ASSERT_TRUE(text::InsertLines(text::LineNumber(at), 2, window, true));
                    TypeLine(window, at, "inserted " + std::to_string(edit));
                    break;
                default:
                    text::DeleteLines(text::LineNumber(std::min(at, count)),
                                      static_cast<std::int32_t>(random() % 4) + 1, window, true,
                                      false);
                    text::Buffer(window)->changed = 1;
                    break;
                }
            }
            ASSERT_TRUE(Recovery().WriteAll());
            const std::string bytes = ReadBytes(Recovery().FileFor(text::Buffer(window)->bufferId));
            RecoveryImage image;
            std::string problem;
            ASSERT_TRUE(shell::DecodeRecovery(bytes, image, problem)) << problem;
            EXPECT_FALSE(image.pieces.empty());
            EXPECT_LT(image.lines.size(), 100u);
            EXPECT_LT(bytes.size(), 8000u);
            // Recovered as another editor would: the file becomes an orphan's and is opened.
            const std::vector<std::string> expected = BufferLines(window);
            Orphan(bytes, 1000 + round);
            ASSERT_EQ(Recovery().RecoverOrphans(), 1)
                << round << (messages.warnings.empty() ? "" : messages.warnings.back());
            const int recovered = text::Windows().currentNumber;
            EXPECT_EQ(BufferLines(recovered), expected) << round;
            EXPECT_EQ(text::Buffer(recovered)->changed, 1);
            text::SwitchToWindow(recovered);
            text::DeleteWindow();
            text::SwitchToWindow(window);
        }
        text::DeleteWindow();
    }
    EXPECT_TRUE(messages.warnings.empty());
}

// When the file on disk changed since, the changed lines alone cannot rebuild the text: the
// recovery file is reported and left for later, and nothing is opened.
TEST_F(RecoveryTest, ChangedLinesOfAFileChangedOnDiskAreLeftForLater)
{
    const fs::path file = dir / "large.txt";
    WriteBytes(file, NumberedFile(500));
    Recovery().SetWholeTextLimit(1);
    // Read whole, so that the file is closed again and can be changed on Windows too.
    ASSERT_TRUE(text::LoadFile(file.string(), 1000, false));
    TypeLine(1, 10, "changed");
    ASSERT_TRUE(Recovery().WriteAll());
    const std::string bytes = ReadBytes(Recovery().FileFor(text::Buffer(1)->bufferId));
    WriteBytes(file, NumberedFile(499));
    const fs::path orphan = Orphan(bytes);
    const int windows = text::Windows().count;
    EXPECT_EQ(Recovery().RecoverOrphans(), 0);
    EXPECT_EQ(text::Windows().count, windows);
    ASSERT_EQ(messages.warnings.size(), 1u);
    EXPECT_NE(messages.warnings[0].find("changed on disk"), std::string::npos);
    EXPECT_TRUE(fs::exists(orphan));
}

#ifndef _WIN32
// Two editors at once: the files of an editor that runs (its lock file there, its process
// alive) are neither taken nor deleted; once its lock is gone they are an orphan's.
TEST_F(RecoveryTest, FilesOfARunningEditorAreLeftAlone)
{
    const std::string other = std::to_string(getppid());
    fs::create_directories(recoverDir);
    const fs::path file = recoverDir / ("KOV" + other + "_1.REC");
    const fs::path temp = recoverDir / ("KOV" + other + "_2.TMP");
    WriteBytes(file, shell::EncodeRecovery(Sample()));
    WriteBytes(temp, "half written");
    WriteBytes(recoverDir / ("KOV" + other + ".LCK"), other + "\n");
    EXPECT_TRUE(Recovery().Orphans().empty());
    EXPECT_EQ(Recovery().RecoverOrphans(), 0);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(fs::exists(temp));
    fs::remove(recoverDir / ("KOV" + other + ".LCK"));
    EXPECT_EQ(Recovery().Orphans().size(), 1u);
}
#endif

#if defined(KOVRUN_PATH) && !defined(_WIN32)

// One kovrun run typing segments with an idle point after each, killed after delay (none:
// runs to the end). Returns the number of idle points it reported.
int RunKovrun(const fs::path& work, const std::vector<std::string>& segments, bool named,
              std::chrono::microseconds delay, bool kill, bool* killed = nullptr)
{
    std::vector<std::string> args = {KOVRUN_PATH};
    if (named) {
        args.push_back((work / "a.txt").string());
    }
    for (const std::string& segment : segments) {
        args.insert(args.end(), {"--keys", segment, "--idle"});
    }
    int out[2];
    if (pipe(out) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        const int null = open((work / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(null, 2);
        close(out[0]);
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        setenv("KOV_CFG_DIR", (work / "cfg").c_str(), 1);
        unsetenv("KOV_RECOVERY");
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    if (kill) {
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
    }
    std::string output;
    char chunk[4096];
    for (ssize_t got; (got = read(out[0], chunk, sizeof chunk)) > 0;) {
        output.append(chunk, static_cast<std::size_t>(got));
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (killed != nullptr) {
        *killed = WIFSIGNALED(status);
    }
    int last = 0;
    for (std::size_t at = 0; (at = output.find("idle ", at)) != std::string::npos; at += 5) {
        if (output.find('\n', at) != std::string::npos) {
            last = std::atoi(output.c_str() + at + 5);
        }
    }
    return last;
}

// Typed sessions killed with SIGKILL at random moments: each restart recovers, byte for byte,
// the text of the last idle point reported before the kill or of a later one, never less and
// never a damaged buffer, for files of `lineCount` lines and never-saved buffers alike. A file's
// recovery file never holds more than `mostBytes`.
void KillTrials(const fs::path& work, int lineCount, int trials, std::uintmax_t mostBytes,
                unsigned seed)
{
    fs::create_directories(work / "cfg");
    std::string original;
    for (int i = 1; i <= lineCount; ++i) {
        original += "line " + std::to_string(i) + " of the file on disk, long enough to matter\r\n";
    }
    const std::string lastLine =
        "line " + std::to_string(lineCount) + " of the file on disk, long enough to matter";
    const auto fileLines = static_cast<std::size_t>(lineCount);
    std::mt19937 random(seed);
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    auto session = [&] {
        std::vector<std::string> segments(12);
        for (std::string& s : segments) {
            s.resize(1 + random() % 4);
            for (char& c : s) {
                c = letters[random() % letters.size()];
            }
        }
        return segments;
    };
    // A run to the end gives the length of a session, the range the kills are spread over.
    WriteBytes(work / "a.txt", original);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunKovrun(work, session(), true, {}, false), 12);
    const auto length = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    EXPECT_TRUE(FilesEnding(work / "cfg" / "RECOVER", ".REC").empty());

    const fs::path recover = work / "cfg" / "RECOVER";
    int midWrite = 0;
    int endedFirst = 0;
    int recoveredTrials = 0;
    int recoveredFiles = 0;
    for (int trial = 0; trial < trials; ++trial) {
        const bool named = trial % 2 == 0;
        WriteBytes(work / "a.txt", original);
        const std::vector<std::string> segments = session();
        const auto delay = std::chrono::microseconds(random() % (length.count() * 9 / 10));
        bool killed = false;
        const int reported = RunKovrun(work, segments, named, delay, true, &killed);
        ASSERT_GE(reported, 0);
        // A session that ended before the kill removed its files as any clean end does.
        if (!killed) {
            ++endedFirst;
            EXPECT_TRUE(FilesEnding(recover, ".REC").empty());
            continue;
        }
        midWrite += FilesEnding(recover, ".TMP").empty() ? 0 : 1;
        for (const fs::path& file : FilesEnding(recover, ".REC")) {
            EXPECT_LE(fs::file_size(file), mostBytes) << "trial " << trial;
        }

        std::string listing;
        std::error_code listError;
        for (const auto& entry : fs::recursive_directory_iterator(work, listError)) {
            listing += entry.path().filename().string() + " ";
        }
        Recovery().Start(recover.string());
        const int windowsBefore = text::Windows().count;
        const int recovered = Recovery().RecoverOrphans();
        ASSERT_LE(recovered, 1);
        // Past the last idle point the session ends cleanly, and a clean end removes its
        // files: a kill then may find none left.
        if (reported > 0 && reported < static_cast<int>(segments.size())) {
            ASSERT_EQ(recovered, 1) << "trial " << trial << ", idle point " << reported << ": "
                                    << listing << ReadBytes(work / "stderr.txt");
        }
        if (recovered == 1) {
            ++recoveredTrials;
            recoveredFiles += named ? 1 : 0;
            const int window = text::Windows().currentNumber;
            const std::vector<std::string> lines = BufferLines(window);
            ASSERT_FALSE(lines.empty());
            // The text typed so far stands before the first line of the file.
            std::string typed;
            int point = -1;
            for (int k = 0; k <= static_cast<int>(segments.size()); ++k) {
                const std::string expected = named ? typed + "line 1 of the file on disk, long "
                                                             "enough to matter"
                                                   : typed;
                if (k >= reported && lines[0] == expected) {
                    point = k;
                }
                if (k < static_cast<int>(segments.size())) {
                    typed += segments[static_cast<std::size_t>(k)];
                }
            }
            EXPECT_GE(point, 1) << "trial " << trial << ": \"" << lines[0] << "\" after idle "
                                << reported;
            EXPECT_EQ(lines.size(), named ? fileLines : 1u) << "trial " << trial;
            if (named && lines.size() == fileLines) {
                EXPECT_EQ(lines.back(), lastLine);
                EXPECT_EQ(text::Buffer(window)->fileName, (work / "a.txt").string());
            }
            EXPECT_EQ(text::Buffer(window)->changed, 1);
            EXPECT_EQ(ReadBytes(work / "a.txt"), original);
            text::DeleteWindow();
        }
        ASSERT_EQ(text::Windows().count, windowsBefore);
        text::SwitchToWindow(1);
        Recovery().Stop();
        EXPECT_TRUE(FilesEnding(recover, ".REC").empty());
        EXPECT_TRUE(FilesEnding(recover, ".TMP").empty());
    }
    std::printf("%d of %d sessions recovered a buffer (%d of them the file's), %d kills came in "
                "the middle of a write, %d sessions ended first; a session takes %lld us\n",
                recoveredTrials, trials, recoveredFiles, midWrite, endedFirst,
                static_cast<long long>(length.count()));
    EXPECT_GT(recoveredFiles, 0);
}

TEST_F(RecoveryTest, KilledSessionsRecoverTheLastIdlePointOrLater)
{
    KillTrials(dir / "kill", 1000, 100, std::numeric_limits<std::uintmax_t>::max(), 24);
}

// The same with a file past the size from which only what differs is kept: its recovery file
// stays a few kilobytes while the file is 1.5 MB.
TEST_F(RecoveryTest, KilledSessionsOfALargeFileRecoverFromSmallFiles)
{
    KillTrials(dir / "kill-large", 26000, 100, 16 * 1024, 25);
}

#endif

} // namespace
} // namespace kov::runtime::testing
