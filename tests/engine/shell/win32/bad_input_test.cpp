// Bad input to the windowed editor: start-up macros that are missing or fail, files on the
// command line that cannot be read, a dropped folder, and a save that fails while the editor
// closes. In each case the editor stays up, says what went wrong and keeps the text.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/status_window.h"
#include "engine/runtime/runtime.h"
#include "engine/shell/win32/shell_win32.h"
#include "engine/text/buffer_record.h"
#include "engine/text/line_store.h"
#include "engine/text/window_table.h"
#include "tests/engine/shell/win32/shell_fixture.h"

namespace kov::shell::win32 {
namespace {

// The editor is still there and still takes messages.
void ExpectEditorUp()
{
    ASSERT_NE(Shell().frame, nullptr);
    EXPECT_TRUE(IsWindowVisible(Shell().frame));
    EXPECT_TRUE(PumpWaiting());
}

struct StartUpCase
{
    const char* name;
    const char* kovSource; // KOV.MAC compiled from this; null: the library's; "": no macros
    bool keepKeys;         // KEYS.MAC stays
    const char* box;       // a message box holding this text is shown (answered with OK)
    const char* message;   // the message line then starts with this
    int windows;           // document windows afterwards
};

void PrintTo(const StartUpCase& c, std::ostream* out)
{
    *out << c.name;
}

class StartUpMacrosTest : public ShellTest, public ::testing::WithParamInterface<StartUpCase>
{};

TEST_P(StartUpMacrosTest, SaysWhatFailed)
{
    const StartUpCase& c = GetParam();
    if (c.kovSource && !*c.kovSource) {
        fs::remove_all(dir / "MAC");
    } else if (c.kovSource) {
        Compile("KOV", c.kovSource);
    }
    if (!c.keepKeys) {
        fs::remove(dir / "MAC" / "KEYS.MAC");
    }
    const fs::path file = WriteText("start.txt", "text\n");
    std::string asked;
    std::thread answer = AnswerBox(IDOK, asked, "");
    Start("\"" + file.string() + "\"");
    answer.join();
    ExpectEditorUp();
    EXPECT_NE(asked.find(c.box), std::string::npos) << asked;
    if (!*c.box) {
        EXPECT_EQ(asked, "");
    }
    EXPECT_EQ(platform::RecordedStatus().message.rfind(c.message, 0), 0u)
        << platform::RecordedStatus().message;
    EXPECT_EQ(text::Windows().count, c.windows);
    if (!c.kovSource || *c.kovSource) {
        // Reported and cleared. (Without any macros each event the engine runs is missing.)
        EXPECT_EQ(Shell().rt->values.errorLevel, 0);
    }
}

const StartUpCase kStartUpCases[] = {
    // Neither KOV.MCL nor the individual files: an empty frame and a box naming what is missing.
    {"NoMacroFiles", "", false, "KOV^KOV_BEGIN was not found: neither the macro library KOV.MCL",
     "", 0},
    // KOV.MAC without KEYS.MAC: the file still opens, the missing macro is reported.
    {"KeysMissing", nullptr, false, "", "Error 5001: Macro not found", 1},
    // A run-time error inside KOV_BEGIN: the macro error box, then an editor without windows.
    {"BeginDividesByZero", "MACRO_FILE KOV;\nMACRO KOV_BEGIN { INT z; z = 0; z = 5 / z; }\n", true,
     "Divide by zero", "", 0},
    // KOV_BEGIN leaves an error number: the error macro names it after start-up.
    {"BeginLeavesAnError",
     "MACRO_FILE KOV;\nMACRO KOV_BEGIN { ERROR_LEVEL = 1012; }\n"
     "MACRO KOERROR { MAKE_MESSAGE('Error ' + STR(ERROR_LEVEL)); }\n",
     true, "", "Error 1012", 0},
};

INSTANTIATE_TEST_SUITE_P(BadInput, StartUpMacrosTest, ::testing::ValuesIn(kStartUpCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without any macros the exit macro is missing too.
class WithoutMacrosTest : public ShellTest
{
protected:
    // Starts the editor without any macro file and answers the box that says so.
    void StartWithoutMacros()
    {
        fs::remove_all(dir / "MAC");
        std::string asked;
        std::thread answer = AnswerBox(IDOK, asked);
        Start("");
        answer.join();
        ASSERT_NE(Shell().frame, nullptr);
    }
};

// The editor still closes, at once when nothing is changed ...
TEST_F(WithoutMacrosTest, TheEditorStillCloses)
{
    StartWithoutMacros();
    SendMessageA(Shell().frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(Shell().frame, nullptr);
}

// ... and asks before changes would be lost: No keeps the editor, Yes closes it.
TEST_F(WithoutMacrosTest, ChangedFilesAreNotDroppedUnasked)
{
    StartWithoutMacros();
    ASSERT_TRUE(text::NewWindow());
    text::Windows().current->buffer->changed = 1;
    std::string asked;
    std::thread answer = AnswerBox(IDNO, asked);
    SendMessageA(Shell().frame, WM_CLOSE, 0, 0);
    answer.join();
    EXPECT_NE(asked.find("1 file has unsaved changes. Close and lose them?"), std::string::npos)
        << asked;
    ExpectEditorUp();
    answer = AnswerBox(IDYES, asked);
    SendMessageA(Shell().frame, WM_CLOSE, 0, 0);
    answer.join();
    EXPECT_EQ(Shell().frame, nullptr);
}

// Files named on the command line that cannot be read: a path whose folder does not exist
// (a new file, which cannot be saved there), a file another program holds open without
// sharing, and a folder. The editor opens; typing and saving never write over the file.
class UnreadableFileTest : public ShellTest, public ::testing::WithParamInterface<int>
{};

TEST_P(UnreadableFileTest, NotOverwritten)
{
    Compile("KovProc", ReadFile(fs::path(KOV_MACRO_SOURCES) / "KOVPROC.S"));
    const fs::path locked = WriteText("locked.txt", "kept\n");
    fs::create_directories(dir / "folder");
    HANDLE lock =
        CreateFileA(locked.string().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    const fs::path names[] = {dir / "nowhere" / "none.txt", locked, dir / "folder"};
    const fs::path& name = names[GetParam()];
    Start("\"" + name.string() + "\"");
    ExpectEditorUp();
    ASSERT_EQ(text::Windows().count, 1);
    Type("typed");
    Key(VK_F2);
    ExpectEditorUp();
    CloseHandle(lock);
    EXPECT_EQ(Line(1).rfind("typed", 0), 0u);
    EXPECT_EQ(ReadFile(locked), "kept\n");
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    if (GetParam() == 0) {
        // The new file keeps its name; the save says why it failed.
        EXPECT_EQ(fs::path(text::Windows().current->buffer->fileName), name);
        EXPECT_EQ(platform::RecordedStatus().message.rfind("Not saved: ", 0), 0u)
            << platform::RecordedStatus().message;
        EXPECT_EQ(text::Windows().current->buffer->changed, 1);
    }
}

const char* const kUnreadableNames[] = {"MissingFolder", "Locked", "Folder"};

INSTANTIATE_TEST_SUITE_P(BadInput, UnreadableFileTest, ::testing::Values(0, 1, 2),
                         [](const auto& info) {
                             return std::string(kUnreadableNames[info.param]);
                         });

// A drop as the shell hands it over: the names in a DROPFILES block.
HGLOBAL DropOf(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& n : names) {
        list += n;
        list += '\0';
    }
    list += '\0';
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size());
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = FALSE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size());
    GlobalUnlock(memory);
    return memory;
}

TEST_F(ShellTest, ADroppedFolderOpensNothingAndTheFilesDroppedWithItOpen)
{
    Compile("KovProc", ReadFile(fs::path(KOV_MACRO_SOURCES) / "KOVPROC.S"));
    const fs::path file = WriteText("first.txt", "first\n");
    const fs::path dropped = WriteText("dropped.txt", "dropped\n");
    const fs::path folder = dir / "folder";
    fs::create_directories(folder);
    Start("\"" + file.string() + "\"");
    for (const auto& names : {std::vector<std::string>{folder.string()},
                              std::vector<std::string>{folder.string(), dropped.string()}}) {
        PostMessageA(Shell().frame, WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(names)), 0);
        Settle();
        ExpectEditorUp();
        // No window takes the folder for its file.
        for (int n = 1; n <= text::Windows().count; ++n) {
            EXPECT_NE(fs::path(text::Window(n)->buffer->fileName), folder) << n;
        }
    }
    EXPECT_EQ(fs::path(text::Windows().current->buffer->fileName), dropped);
    EXPECT_EQ(Line(1), "dropped");
    EXPECT_TRUE(fs::is_directory(folder));
}

// Closing with a changed file whose save fails (its folder removed, or a folder now standing
// where the file was): the exit question is answered Yes, the save fails, and the editor stays
// open with the text.
class FailedSaveTest : public ShellTest, public ::testing::WithParamInterface<int>
{};

TEST_P(FailedSaveTest, StaysOpen)
{
    fs::create_directories(dir / "sub");
    const fs::path file = WriteText("sub\\kept.txt", "x\n");
    Start("\"" + file.string() + "\"");
    Type("changed ");
    fs::remove_all(dir / "sub");
    if (GetParam() == 1) {
        fs::create_directories(file);
    }
    std::string asked;
    std::thread answer = AnswerBox(IDYES, asked);
    SendMessageA(Shell().frame, WM_CLOSE, 0, 0);
    answer.join();
    EXPECT_NE(asked.find("Save changes to "), std::string::npos) << asked;
    ExpectEditorUp();
    ASSERT_EQ(text::Windows().count, 1);
    EXPECT_EQ(Line(1), "changed x");
    EXPECT_EQ(text::Windows().current->buffer->changed, 1);
    EXPECT_EQ(platform::RecordedStatus().message.rfind("Not saved: ", 0), 0u)
        << platform::RecordedStatus().message;
    // Once the folder is back the same close saves and ends the editor.
    fs::remove_all(dir / "sub");
    fs::create_directories(dir / "sub");
    answer = AnswerBox(IDYES, asked);
    SendMessageA(Shell().frame, WM_CLOSE, 0, 0);
    answer.join();
    EXPECT_EQ(Shell().frame, nullptr);
    EXPECT_EQ(ReadFile(file), "changed x\n");
}

INSTANTIATE_TEST_SUITE_P(BadInput, FailedSaveTest, ::testing::Values(0, 1), [](const auto& info) {
    return std::string(info.param ? "FolderInItsPlace" : "FolderRemoved");
});

} // namespace
} // namespace kov::shell::win32
