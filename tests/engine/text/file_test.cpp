// Tests of loading and saving files: line-end types, the format line, Ctrl-Z, line ends at
// the end, lazy loading, backups, and saving under injected faults.
#include "engine/text/file_load.h"
#include "engine/text/file_save.h"
#include "engine/text/line_record.h"
#include "engine/text/line_store.h"
#include "engine/text/undo.h"
#include "engine/text/window_table.h"

#include "common/buffered_file.h"
#include "common/file_system.h"
#include "common/paths.h"
#include "engine/text/file_paths.h"
#include "engine/text/page_heap.h"
#include "test_support.h"

#include <memory>
#include <set>

namespace kov::text {
namespace {

using testing::ReadWhole;
using testing::WriteWhole;
using Texts = std::vector<std::string>;

class FileTest : public testing::BufferTest
{
protected:
    void SetUp() override
    {
        BufferTest::SetUp();
        Buf().fileType = kFileTypeDetect;
    }
    void TearDown() override
    {
        DosClearFaults();
        BufferTest::TearDown();
    }
    // Writes bytes to a file in the scratch directory and loads it whole.
    std::string Load(const std::string& bytes, const std::string& name = "file.txt",
                     std::int32_t lines = 1 << 30)
    {
        const std::string path = scratch.File(name);
        WriteWhole(path, bytes);
        EXPECT_TRUE(LoadFile(path, lines, false)) << ErrorLevel();
        return path;
    }
    // Loads bytes, saves them back unchanged and returns what was written.
    std::string RoundTrip(const std::string& bytes)
    {
        const std::string path = Load(bytes);
        EXPECT_TRUE(SaveFile()) << ErrorLevel();
        return ReadWhole(path);
    }
    // Starts a fresh store of the given pages and frame size, with one editing window.
    void RestartVm(std::uint64_t heap, int pages, std::uint32_t frameBytes = kFrameBytes)
    {
        ShutdownWindowTable();
        CloseFilePool();
        VmShutdown();
        StartVm(heap, kVmStartFrames, pages, frameBytes);
        InitWindowTable();
        ASSERT_TRUE(NewWindow());
        win = Windows().currentNumber;
        Buf().fileType = kFileTypeDetect;
    }
    std::string Numbered(int count, const char* end)
    {
        std::string s;
        for (int i = 1; i <= count; ++i)
            s += "line " + std::to_string(i) + end;
        return s;
    }
};

TEST(DetectFileType, DecidesFromTheFirstBytes)
{
    const struct
    {
        std::string bytes;
        int type;
    } cases[] = {
        {"", kFileTypeDos},
        {"abc\r\ndef\r\n", kFileTypeDos},
        {"abc\ndef\n", kFileTypeUnix},
        {"abc\ndef\r\n", kFileTypeUnix},
        {"abc\r\ndef\n", kFileTypeDos},
        {"abc\rdef", kFileTypeDos},
        {"no line end at all", kFileTypeBinary},
        {std::string(3000, 'x') + "\n", kFileTypeBinary},
        {std::string("a\0b\0c\0\n", 7), kFileTypeBinary},
        {std::string("\x01\x02\x03\x04\x05\x06\x07\x08x\n", 10), kFileTypeBinary},
        {std::string("text with one \0 zero\n", 21), kFileTypeUnix},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            DetectFileType(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()),
            c.type)
            << c.bytes;
}

TEST_F(FileTest, LineEndTypesSetTheTerminator)
{
    Load("a\r\nb\r\n");
    EXPECT_EQ(Lines(), (Texts{"a", "b"}));
    EXPECT_EQ(Buf().terminator, (std::array<std::uint8_t, 2>{13, 10}));
    Load("a\nb\r\nc");
    EXPECT_EQ(Lines(), (Texts{"a", "b\r", "c"}));
    EXPECT_EQ(Buf().terminator, (std::array<std::uint8_t, 2>{10, 0}));
    Load("0123456789abcdefXYZ");
    EXPECT_EQ(Lines(), (Texts{"0123456789abcdef", "XYZ"}));
    EXPECT_EQ(Buf().fixedLineLength, 16);
    EXPECT_EQ(Buf().terminator, (std::array<std::uint8_t, 2>{0, 0}));
    // A forced type wins over detection.
    Buf().fileType = kFileTypeDos;
    Load("a\nb\n");
    EXPECT_EQ(Lines(), (Texts{"a\nb\n"}));
}

TEST_F(FileTest, FilesComeBackByteForByte)
{
    SetSetting(Setting::TRUNCATE_SPACES, 0);
    SetSetting(Setting::EOF_CR, 1);
    std::string binary;
    for (int i = 0; i < 1000; ++i)
        binary += static_cast<char>(i * 7 % 256);
    const std::string cases[] = {
        "unix\nfile\n\nwith  trailing  \n",
        "dos\r\nfile\r\n\r\n",
        "mixed\nends\r\nhere\n",
        std::string("nul \0 bytes\nx\0\n", 15),
        binary,
        Numbered(5000, "\n"),
    };
    for (const std::string& bytes : cases)
        EXPECT_EQ(RoundTrip(bytes), bytes);
    SetSetting(Setting::EOF_CR, 0);
    EXPECT_EQ(RoundTrip("no final end\nhere"), "no final end\nhere");
}

TEST_F(FileTest, LongLinesAreSplitAndNothingIsLost)
{
    // Without a line end in its first 2048 bytes the file would count as binary.
    Buf().fileType = kFileTypeUnix;
    const std::string longLine(5000, 'q');
    Load(longLine + "\nshort\n");
    EXPECT_EQ(Lines(), (Texts{std::string(2048, 'q'), std::string(2048, 'q'), std::string(904, 'q'),
                              "short"}));
}

TEST_F(FileTest, EndOfFileCharacters)
{
    Load("one\ntwo\n\x1a");
    EXPECT_EQ(Lines(), (Texts{"one", "two"}));
    Load("one\ntwo\x1a");
    EXPECT_EQ(Lines(), (Texts{"one", "two"}));
    // On saving, EOF_CR decides the last line end and CTRL_Z adds the character.
    SetSetting(Setting::EOF_CR, 0);
    EXPECT_EQ(RoundTrip("a\nb\n"), "a\nb");
    SetSetting(Setting::EOF_CR, 1);
    SetSetting(Setting::CTRL_Z, 1);
    EXPECT_EQ(RoundTrip("a\r\nb"), "a\r\nb\r\n\x1a");
}

TEST_F(FileTest, FormatLineTravelsWithTheFile)
{
    const std::string format = "L---------R @KO.FORMAT";
    const std::string path = Load(format + "\r\nfirst\r\nsecond\r\n");
    ASSERT_TRUE(Buf().formatLine.has_value());
    EXPECT_EQ(*Buf().formatLine, "L---------R ");
    EXPECT_EQ(Buf().formatLine->size(), 12u);
    EXPECT_EQ(Win().rightMargin, 11);
    EXPECT_EQ(Buf().formatStatus, 1);
    EXPECT_EQ(Buf().useFormatLine, 1);
    EXPECT_EQ(Lines(), (Texts{"first", "second"}));
    SetSetting(Setting::EOF_CR, 1);
    ASSERT_TRUE(SaveFile());
    EXPECT_EQ(ReadWhole(path), "L---------R@KO.FORMAT \r\nfirst\r\nsecond\r\n");
    // Without a blank the marker goes at the end; the saved form loads back the same.
    ASSERT_TRUE(LoadFile(path, 200, false));
    EXPECT_EQ(*Buf().formatLine, "L---------R ");
    Buf().formatLine = "T...\x10";
    ASSERT_TRUE(SaveFile());
    EXPECT_EQ(ReadWhole(path).substr(0, 17), "T...\x10@KO.FORMAT\r\n");
}

TEST_F(FileTest, LinesAreReadLazily)
{
    const std::string bytes = Numbered(10000, "\r\n");
    const std::string path = Load(bytes, "big.txt", kLoadLinesNow);
    EXPECT_EQ(Buf().lineCount, 200);
    EXPECT_EQ(Buf().eofInMemory, 0);
    EXPECT_EQ(GetLineText(LineNumber(3000), win), "line 3000");
    EXPECT_EQ(Buf().lineCount, 3500);
    const FoundLine last = FindLine(LineNumber(99999), win);
    EXPECT_EQ(last.number, LineNumber(10000));
    EXPECT_EQ(Buf().eofInMemory, 1);
    EXPECT_EQ(Buf().openFile, 0u);

    // Nothing is read now with 0 lines; the first use reads from the top.
    ASSERT_TRUE(LoadFile(path, 0, false));
    EXPECT_EQ(Buf().lineCount, 0);
    EXPECT_EQ(GetLineText(LineNumber(1), win), "line 1");
    EXPECT_EQ(Buf().lineCount, 51);
}

TEST_F(FileTest, SavingAPartlyLoadedFileWritesEveryLine)
{
    const std::string bytes = Numbered(10000, "\r\n");
    const std::string path = Load(bytes, "big.txt", kLoadLinesNow);
    ASSERT_TRUE(PutLine("changed", LineNumber(2), win, false));
    ASSERT_TRUE(SaveFile());
    std::string expected = bytes;
    expected.replace(8, 6, "changed");
    ASSERT_TRUE(ReadWhole(path) == expected);
    EXPECT_EQ(Buf().eofInMemory, 0);
    // The rest is read on from the new file, and saving again still writes it all.
    EXPECT_EQ(GetLineText(LineNumber(9000), win), "line 9000");
    FindLine(LineNumber(20000), win);
    EXPECT_EQ(Buf().lineCount, 10000);
    // Now the whole file is in memory, so EOF_CR decides the last line end.
    SetSetting(Setting::EOF_CR, 1);
    ASSERT_TRUE(SaveFile());
    EXPECT_TRUE(ReadWhole(path) == expected);
    SetSetting(Setting::EOF_CR, 0);
    ASSERT_TRUE(SaveFile());
    EXPECT_TRUE(ReadWhole(path) == expected.substr(0, expected.size() - 2));
}

TEST_F(FileTest, MissingAndUnreadableFiles)
{
    Fill({"keep"});
    SetErrorLevel(0);
    EXPECT_FALSE(LoadFile(scratch.File("nothing.txt"), 200, false));
    EXPECT_EQ(ErrorLevel(), 3002);
    EXPECT_EQ(Lines(), (Texts{"keep"}));
    EXPECT_FALSE(LoadFile(scratch.Path().string(), 200, false));
    EXPECT_NE(ErrorLevel(), 0);
    WriteWhole(scratch.File("locked.txt"), "x\n");
    {
        DosFaultScope fault([](DosOperation op, DosHandle, std::uint32_t&) {
            return op == DosOperation::Open ? kDosAccessDenied : 0;
        });
        EXPECT_FALSE(LoadFile(scratch.File("locked.txt"), 200, false));
    }
    EXPECT_EQ(ErrorLevel(), kDosAccessDenied);
    EXPECT_EQ(Lines(), (Texts{"keep"}));
}

TEST_F(FileTest, AVanishedSourceStopsReadingButKeepsTheLines)
{
    const std::string path = Load(Numbered(10000, "\n"), "big.txt", kLoadLinesNow);
    // Other files take every pool entry, then the source goes away.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(NewWindow());
        Load("other\n", "other" + std::to_string(i) + ".txt", 10);
        Buf().eofInMemory = 0; // keep the entry busy
        int error = 0;
        ASSERT_NE(OpenSourceFile(*Windows().currentBuffer, error), nullptr);
    }
    SelectWindow(1);
    std::filesystem::remove(path);
    SetErrorLevel(0);
    EXPECT_EQ(FindLine(LineNumber(5000), win).number, LineNumber(200));
    EXPECT_NE(ErrorLevel(), 0);
    EXPECT_EQ(GetLineText(LineNumber(200), win), "line 200");
    // Saving would lose the unread rest: it fails instead.
    EXPECT_FALSE(SaveFile());
    EXPECT_EQ(Buf().lineCount, 200);
}

TEST_F(FileTest, AFileTooLargeForTheStoreLoadsInPartTellsTheUserAndSavesWhole)
{
    // A store of 60 pages holds about 45000 of these lines.
    RestartVm(kSmallHeap, 60);
    SetSetting(Setting::EOF_CR, 1);
    const std::string bytes = Numbered(100000, "\n");
    const std::string path = Load(bytes, "huge.txt");
    EXPECT_EQ(ErrorLevel(), 1002);
    EXPECT_EQ(Buf().eofInMemory, 0);
    const std::int32_t held = Buf().lineCount;
    EXPECT_GT(held, 10000);
    EXPECT_LT(held, 100000);
    // Going to the end stops at the last line held; the user is told once.
    EXPECT_EQ(FindLine(LineNumber(0x7FFFFF00), win).number.value, held);
    EXPECT_EQ(FindLine(LineNumber(held + 1), win).number.value, held);
    int warnings = 0;
    for (const auto& record : platform.messages.records)
        if (record.kind == platform::headless::MessageRecord::Kind::Warning) {
            ++warnings;
            EXPECT_EQ(record.title, "WARNING");
            EXPECT_NE(record.text.find("huge.txt"), std::string::npos) << record.text;
            EXPECT_NE(record.text.find(std::to_string(held)), std::string::npos) << record.text;
        }
    EXPECT_EQ(warnings, 1);
    // Nothing is lost: saving writes the lines in memory, edited ones included, and copies the
    // rest.
    const std::string last = "line " + std::to_string(held);
    ASSERT_TRUE(PutLine("first", LineNumber(1), win, false));
    ASSERT_TRUE(PutLine(last + " edited", LineNumber(held), win, false));
    ASSERT_TRUE(SaveFile());
    std::string expected = bytes;
    expected.insert(expected.find(last + "\n") + last.size(), " edited");
    expected.replace(0, 6, "first");
    EXPECT_TRUE(ReadWhole(path) == expected);
}

TEST_F(FileTest, AFilePastTheOldPageLimitIsHeldWholeEditedAndSaved)
{
    // Small pages take two of these long lines each: 10000 pages, more than the 9000 the store
    // once had, for a file of 40 MB.
    RestartVm(kSmallHeap, kVmPages, kVmSmallestFrame);
    SetSetting(Setting::EOF_CR, 1);
    constexpr int kLines = 20000;
    std::string bytes;
    bytes.reserve(kLines * 2001);
    for (int i = 1; i <= kLines; ++i) {
        std::string line = "line " + std::to_string(i) + " ";
        line.append(2000 - line.size(), static_cast<char>('a' + i % 26));
        bytes += line + "\n";
    }
    const std::string path = Load(bytes, "long.txt", kLoadLinesNow);
    ASSERT_EQ(FindLine(LineNumber(0x7FFFFF00), win).number.value, kLines);
    EXPECT_EQ(Buf().eofInMemory, 1);
    EXPECT_GT(VmStats().pageHighWater, 9000);
    EXPECT_GT(VmStats().swapHighWater, 9000);
    ASSERT_TRUE(PutLine("the last line", LineNumber(kLines), win, false));
    ASSERT_TRUE(SaveFile());
    bytes.replace(bytes.size() - 2001, 2000, "the last line");
    EXPECT_TRUE(ReadWhole(path) == bytes);
}

// When the swap file cannot be made (no directory to make it in, or no descriptor left) the
// frames fill up and reading stops with 1002; the line that found no room is read again later,
// so that neither reading on nor saving loses a line.
TEST_F(FileTest, ALineWithoutRoomIsReadAgainLater)
{
    SetSetting(Setting::EOF_CR, 1);
    const std::string bytes = Numbered(30000, "\n");
    const std::string path = scratch.File("lazy.txt");
    for (const int refusal : {kDosPathNotFound, kDosTooManyFiles}) {
        // A fresh store, whose swap file is not made yet.
        ShutdownWindowTable();
        CloseFilePool();
        StartVm(kSmallHeap);
        InitWindowTable();
        ASSERT_TRUE(NewWindow());
        win = Windows().currentNumber;
        Buf().fileType = kFileTypeDetect;
        WriteWhole(path, bytes);
        ASSERT_TRUE(LoadFile(path, 0, false));
        {
            DosFaultScope fault([refusal](DosOperation op, DosHandle, std::uint32_t&) {
                return op == DosOperation::Create ? refusal : 0;
            });
            SetErrorLevel(0);
            const FoundLine last = FindLine(LineNumber(30000), win);
            EXPECT_EQ(ErrorLevel(), 1002) << refusal;
            EXPECT_LT(last.number.value, 30000) << refusal;
            EXPECT_EQ(GetLineText(last.number, win), "line " + std::to_string(last.number.value));
        }
        // With room again the save copies the unread rest from the line that was refused.
        ASSERT_TRUE(SaveFile()) << ErrorLevel();
        EXPECT_TRUE(ReadWhole(path) == bytes) << refusal;
        EXPECT_EQ(FindLine(LineNumber(30000), win).number.value, 30000);
        EXPECT_EQ(GetLineText(LineNumber(30000), win), "line 30000");
    }
}

TEST_F(FileTest, FileLockingMarksTheFileReadOnlyWhileEdited)
{
    SetSetting(Setting::FILE_LOCKING, 1);
    const std::string path = Load("a\n");
    std::uint16_t attributes = 0;
    ASSERT_EQ(FileGetAttributes(path, attributes), 0);
    EXPECT_TRUE(attributes & kAttrReadOnly);
    EXPECT_EQ(Buf().readOnly, 0);
    DeleteWindow();
    ASSERT_EQ(FileGetAttributes(path, attributes), 0);
    EXPECT_FALSE(attributes & kAttrReadOnly);
}

TEST_F(FileTest, BackupsAreMadeOnTheFirstSaveOnly)
{
    const std::string path = Load("original\n");
    SetSetting(Setting::EOF_CR, 1);
    ASSERT_TRUE(PutLine("first save", LineNumber(1), win, false));
    ASSERT_TRUE(SaveFile());
    const std::string backup = scratch.File("file.BAK");
    EXPECT_EQ(ReadWhole(backup), "original\n");
    EXPECT_EQ(ReadWhole(path), "first save\n");
    ASSERT_TRUE(PutLine("second save", LineNumber(1), win, false));
    ASSERT_TRUE(SaveFile());
    EXPECT_EQ(ReadWhole(backup), "original\n");
    EXPECT_EQ(ReadWhole(path), "second save\n");
    // Bit 128 forces a new backup.
    SetSetting(Setting::BACKUPS, 129);
    ASSERT_TRUE(SaveFile());
    EXPECT_EQ(ReadWhole(backup), "second save\n");
}

TEST_F(FileTest, ModeTwoBackupsGoToTheBackupPath)
{
    std::filesystem::create_directory(scratch.Path() / "bak");
    StoreState().backupPath = (scratch.Path() / "bak").string() + std::string(1, kPathSeparator);
    SetSetting(Setting::BACKUPS, 2);
    SetSetting(Setting::EOF_CR, 1);
    const std::string path = Load("original\n", "two.txt");
    ASSERT_TRUE(PutLine("new", LineNumber(1), win, false));
    ASSERT_TRUE(SaveFile());
    EXPECT_EQ(ReadWhole(scratch.File("bak/two.txt")), "original\n");
    EXPECT_EQ(ReadWhole(path), "new\n");
}

TEST_F(FileTest, SaveMarksChangedLinesAndUndoItems)
{
    const std::string path = Load("a\nb\nc\n");
    ASSERT_TRUE(PutLine("x", LineNumber(1), win, true));
    ASSERT_TRUE(PutLine("z", LineNumber(3), win, true));
    EXPECT_EQ(Buf().changed, 1);
    SetSetting(Setting::SAVE_RESETS_CHANGED, 1);
    ASSERT_TRUE(SaveFile());
    EXPECT_EQ(Buf().changed, 0);
    // Both changed lines lose their mark, and the lines between them are written as they are.
    EXPECT_EQ(LineFlags(LineNumber(1), win) & kLineChanged, 0);
    EXPECT_EQ(LineFlags(LineNumber(3), win) & kLineChanged, 0);
    EXPECT_EQ(ReadWhole(path), "x\nb\nz");
    // Undoing a change made before the save marks the buffer changed again.
    Undo();
    EXPECT_EQ(GetLineText(LineNumber(1), win), "a");
    EXPECT_EQ(Buf().changed, 1);
}

TEST_F(FileTest, ReadOnlyBuffersAreNotSaved)
{
    const std::string path = Load("a\n");
    Buf().readOnly = 1;
    ASSERT_EQ(FileSetAttributes(path, kAttrReadOnly), 0);
    EXPECT_FALSE(SaveFile());
    EXPECT_EQ(ErrorLevel(), 1012);
    // Once the file may be written again, the save goes through.
    ASSERT_EQ(FileSetAttributes(path, 0), 0);
    EXPECT_TRUE(SaveFile());
    EXPECT_EQ(Buf().readOnly, 0);
}

// Makes the nth write of the file unit from now fail with error, or come up short. Writes of
// whole swap-file records pass: the virtual memory shares the raw file layer.
void FailFileWrite(int nth, int error, bool shortWrite)
{
    auto left = std::make_shared<int>(nth);
    DosSetFaultHook([=](DosOperation op, DosHandle, std::uint32_t& count) {
        if (op != DosOperation::Write || count == kFrameBytes || --*left != 0)
            return 0;
        if (shortWrite) {
            count /= 2;
            return 0;
        }
        return error;
    });
}

// Saving under injected faults never harms the file on disk.
TEST_F(FileTest, FailedSavesKeepTheOriginal)
{
    const std::string original = Numbered(20000, "\n");
    SetSetting(Setting::BACKUPS, 0);
    SetSetting(Setting::EOF_CR, 1);
    const struct
    {
        const char* what;
        std::function<void()> inject;
        std::uint16_t errorLevel;
        bool saved; // true when the text ends up in the temporary file the buffer now names
    } cases[] = {
        {"temporary file cannot be created",
         [] {
             DosSetFaultHook([](DosOperation op, DosHandle, std::uint32_t&) {
                 return op == DosOperation::Create ? kDosAccessDenied : 0;
             });
         },
         1011, false},
        {"write fails midway", [] { FailFileWrite(3, kDosWriteFault, false); }, kDosWriteFault,
         false},
        {"disk full midway", [] { FailFileWrite(2, 0, true); }, kBfShortWrite, false},
        {"rename fails", [] { DosFailNthOperation(DosOperation::Rename, 1, kDosAccessDenied); },
         kDosAccessDenied, true},
    };
    for (const auto& c : cases) {
        const std::string path = Load(original, "victim.txt");
        ASSERT_TRUE(PutLine("edited", LineNumber(1), win, false));
        c.inject();
        const bool result = SaveFile();
        DosClearFaults();
        EXPECT_EQ(result, c.saved) << c.what;
        EXPECT_EQ(ErrorLevel(), c.errorLevel) << c.what;
        EXPECT_EQ(ReadWhole(path), original) << c.what;
        EXPECT_EQ(GetLineText(LineNumber(1), win), "edited") << c.what;
        std::size_t others = 0;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.Path()))
            if (entry.path().filename() != "victim.txt" &&
                entry.path().filename() != std::filesystem::path(VmStats().swapName).filename())
                ++others;
        if (c.saved) {
            // The buffer names the temporary file, which holds the new text.
            EXPECT_NE(Buf().fileName, path) << c.what;
            EXPECT_EQ(ReadWhole(Buf().fileName).substr(0, 7), "edited\n") << c.what;
            std::filesystem::remove(Buf().fileName);
        } else {
            EXPECT_EQ(others, 0u) << c.what;
            EXPECT_EQ(Buf().fileName, ExpandFileName(path)) << c.what;
        }
    }
}

// The names in the scratch directory other than the swap file.
std::set<std::string> NamesIn(const std::filesystem::path& directory)
{
    std::set<std::string> names;
    const std::string swap = std::filesystem::path(VmStats().swapName).filename().string();
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.path().filename() != swap)
            names.insert(entry.path().filename().string());
    return names;
}

// A folder now standing at the file's name cannot be replaced: the save fails, the buffer keeps
// its name and stays changed, and no temporary file is left behind.
TEST_F(FileTest, AFolderAtTheFilesNameFailsTheSave)
{
    const std::string path = Load("old\n", "taken.txt");
    ASSERT_TRUE(PutLine("new", LineNumber(1), win, false));
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_FALSE(SaveFile());
    EXPECT_EQ(ErrorLevel(), kDosAccessDenied);
    EXPECT_EQ(Buf().fileName, ExpandFileName(path));
    EXPECT_EQ(Buf().changed, 1);
    EXPECT_EQ(GetLineText(LineNumber(1), win), "new");
    EXPECT_EQ(NamesIn(scratch.Path()), std::set<std::string>{"taken.txt"});
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

// At every rename or link a save makes, the file's name still holds the old text, the new text
// is already committed to the disk in a temporary file with a recognisable name, and the
// backup, when one is made, is complete the moment it gets its name.
TEST_F(FileTest, TheFileIsReplacedInOneStep)
{
    SetSetting(Setting::EOF_CR, 1);
    for (const int backups : {0, 1}) {
        SetSetting(Setting::BACKUPS, static_cast<std::uint8_t>(backups));
        const std::string path = Load("old\n", "atomic.txt");
        ASSERT_TRUE(PutLine("new", LineNumber(1), win, false));
        std::vector<std::string> seen;
        bool committed = false;
        {
            DosFaultScope watch([&](DosOperation op, DosHandle, std::uint32_t&) {
                if (op == DosOperation::Commit)
                    committed = true;
                if (op != DosOperation::Rename && op != DosOperation::Link)
                    return 0;
                seen.push_back(op == DosOperation::Rename ? "rename" : "link");
                EXPECT_EQ(ReadWhole(path), "old\n") << backups;
                EXPECT_TRUE(committed) << backups;
                bool temporary = false;
                for (const std::string& name : NamesIn(scratch.Path()))
                    temporary = temporary || (name.rfind("!!KO!!", 0) == 0 && name.size() > 10 &&
                                              name.substr(name.size() - 4) == ".TMP");
                EXPECT_TRUE(temporary) << backups;
                return 0;
            });
            ASSERT_TRUE(SaveFile()) << ErrorLevel();
        }
        EXPECT_EQ(ReadWhole(path), "new\n");
        const std::set<std::string> expected =
            backups ? std::set<std::string>{"atomic.BAK", "atomic.txt"}
                    : std::set<std::string>{"atomic.txt"};
        EXPECT_EQ(NamesIn(scratch.Path()), expected) << backups;
        if (backups) {
            EXPECT_EQ(ReadWhole(scratch.File("atomic.BAK")), "old\n");
            // The backup is a link and the new file replaces the name: two renames-or-links.
            EXPECT_EQ(seen, (std::vector<std::string>{"link", "rename", "rename"}));
            std::filesystem::remove(scratch.File("atomic.BAK"));
        } else {
            EXPECT_EQ(seen, std::vector<std::string>{"rename"});
        }
    }
}

// Where no link can be made the backup is a copy; a copy that fails leaves the old backup as
// it was (never a truncated one) and no temporary file, and the save still goes through.
TEST_F(FileTest, ABackupIsALinkOrACompleteCopy)
{
    SetSetting(Setting::EOF_CR, 1);
    const std::string original = Numbered(20000, "\n");
    const struct
    {
        const char* what;
        bool copyFails;
    } cases[] = {{"copied", false}, {"copy fails", true}};
    for (const auto& c : cases) {
        WriteWhole(scratch.File("kept.BAK"), "older backup\n");
        const std::string path = Load(original, "kept.txt");
        Buf().backupMade = 0;
        ASSERT_TRUE(PutLine("edited", LineNumber(1), win, false));
        int commits = 0;
        {
            DosFaultScope fault([&](DosOperation op, DosHandle, std::uint32_t&) {
                if (op == DosOperation::Link)
                    return kDosAccessDenied;
                // The new text is committed first, then the copy of the old one.
                if (op == DosOperation::Commit && ++commits == 2 && c.copyFails)
                    return kDosWriteFault;
                return 0;
            });
            EXPECT_TRUE(SaveFile()) << c.what;
        }
        EXPECT_EQ(ErrorLevel(), c.copyFails ? 1017 : 0) << c.what;
        EXPECT_EQ(ReadWhole(scratch.File("kept.BAK")), c.copyFails ? "older backup\n" : original)
            << c.what;
        EXPECT_EQ(ReadWhole(path).substr(0, 7), "edited\n") << c.what;
        EXPECT_EQ(NamesIn(scratch.Path()), (std::set<std::string>{"kept.BAK", "kept.txt"}))
            << c.what;
    }
}

// A buffer that never had a file name, or lost it to a refused load, is not written to a file
// named "?No-File?" in the current directory.
TEST_F(FileTest, ABufferWithoutAFileNameIsNotSaved)
{
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(scratch.Path());
    Fill({"unnamed text"});
    for (const char* name : {kNoFileName, ""}) {
        Buf().fileName = name;
        SetErrorLevel(0);
        EXPECT_FALSE(SaveFile()) << name;
        EXPECT_EQ(ErrorLevel(), kDosFileNotFound) << name;
    }
    EXPECT_TRUE(NamesIn(scratch.Path()).empty());
    std::filesystem::current_path(cwd);
}

TEST_F(FileTest, CopyFileCopiesAndAppends)
{
    WriteWhole(scratch.File("from.txt"), "abc");
    EXPECT_EQ(CopyFile(scratch.File("from.txt"), scratch.File("to.txt"), false), 0);
    EXPECT_EQ(CopyFile(scratch.File("from.txt"), scratch.File("to.txt"), true), 0);
    EXPECT_EQ(ReadWhole(scratch.File("to.txt")), "abcabc");
    EXPECT_EQ(CopyFile("", scratch.File("to.txt"), false), 2);
    EXPECT_NE(CopyFile(scratch.File("none.txt"), scratch.File("to.txt"), false), 0);
}

} // namespace
} // namespace kov::text
