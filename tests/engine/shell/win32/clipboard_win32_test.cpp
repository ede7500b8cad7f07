// The clipboard exports in the running editor: blocks to CF_TEXT with CR LF line ends and back,
// memory blocks of the caller's own, the frame's clipboard viewer, and the inputs that must not
// paste half: 10 MB of text, a clipboard without text, a read-only buffer.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "engine/settings/engine_values.h"
#include "engine/shell/win32/clipboard_exports.h"
#include "engine/text/buffer_record.h"
#include "engine/text/undo.h"
#include "tests/engine/shell/win32/shell_fixture.h"

namespace kov::shell::win32 {
namespace {

// A block of global memory holding bytes and a NUL.
HGLOBAL MemoryWith(const std::string& bytes)
{
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    char* p = static_cast<char*>(GlobalLock(memory));
    std::memcpy(p, bytes.c_str(), bytes.size() + 1);
    GlobalUnlock(memory);
    return memory;
}

std::string TextOf(HGLOBAL memory)
{
    const char* p = static_cast<const char*>(GlobalLock(memory));
    std::string text = p ? std::string(p, strnlen(p, GlobalSize(memory))) : std::string();
    GlobalUnlock(memory);
    return text;
}

// Puts bytes on the clipboard as CF_TEXT, as another program would.
void PutText(const std::string& bytes)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, MemoryWith(bytes));
    CloseClipboard();
}

std::string ClipboardText()
{
    std::string text;
    if (OpenClipboard(nullptr)) {
        if (HANDLE memory = GetClipboardData(CF_TEXT)) {
            text = TextOf(memory);
        }
        CloseClipboard();
    }
    return text;
}

class ClipboardTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Start("\"" + WriteText("clip.txt", "alpha\nbeta\tgamma\ndelta\n").string() + "\"");
        ASSERT_EQ(text::Windows().count, 1);
    }
    static text::WindowRecord& W() { return *text::Windows().current; }
    static std::vector<std::string> Text()
    {
        std::vector<std::string> lines;
        for (int n = 1; n <= W().buffer->lineCount; ++n) {
            lines.push_back(Line(n));
        }
        return lines;
    }
    // A line block of lines first..last, as F6 and F7 mark it.
    static void MarkLines(int first, int last)
    {
        text::BlockFields& block = W().buffer->block;
        block.status = 1;
        block.line1 = text::LineNumber(first);
        block.line2 = text::LineNumber(last);
        block.column1 = 1;
        block.column2 = 2048;
    }
};

TEST_F(ClipboardTest, BlocksGoToTheClipboardWithCrLfAndComeBackAsLinesInOneUndoStep)
{
    const std::vector<std::string> before = Text();
    MarkLines(1, 3);
    EXPECT_EQ(WIN3_COPY(), 0);
    EXPECT_EQ(ClipboardText(), "alpha\r\nbeta\tgamma\r\ndelta\r\n");
    EXPECT_EQ(WIN3_CLIPBOARD(), 1);

    // Into memory of the caller's own: what fits of 20 bytes (8 in reserve), made as small as
    // the text; or the whole block.
    HGLOBAL memory = nullptr;
    MarkLines(1, 3);
    EXPECT_EQ(TEXTTOBUFFER(&memory, 20, 1), 2);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(TextOf(memory), "alpha\r\n");
    EXPECT_EQ(GlobalSize(memory), 8u);
    GlobalFree(memory);
    MarkLines(2, 2);
    EXPECT_EQ(TEXTTOBUFFER(&memory, 65535, 0), 0);
    EXPECT_EQ(TextOf(memory), "beta\tgamma\r\n");
    EXPECT_GE(GlobalSize(memory), 65535u);
    GlobalFree(memory);

    // A paste at the start of line 3: Unix, DOS and Mac line ends each end a line; the pasted
    // text is the marked stream block, the cursor after it; one undo takes it all back.
    W().cursorLine = text::LineNumber(3);
    W().cursorColumn = text::Column(1);
    PutText("one\r\ntwo\nthree\rfour ");
    EXPECT_EQ(WIN3_PASTE(), 0);
    EXPECT_EQ(Text(), (std::vector<std::string>{"alpha", "beta\tgamma", "one", "two", "three",
                                                "four delta"}));
    const text::BlockFields& block = W().buffer->block;
    EXPECT_EQ(block.status, 3);
    EXPECT_EQ(block.line1.value, 3);
    EXPECT_EQ(block.line2.value, 6);
    EXPECT_EQ(block.column2, 5);
    EXPECT_EQ(W().cursorLine.value, 6);
    EXPECT_EQ(W().cursorColumn.value, 6);
    text::Undo();
    EXPECT_EQ(Text(), before);

    // The same through a memory block; no block pastes nothing.
    memory = MemoryWith("x\r\ny");
    EXPECT_EQ(BUFFERTOTEXT(memory), 1);
    GlobalFree(memory);
    EXPECT_EQ(Line(3), "x");
    EXPECT_EQ(Line(4), "ydelta");
    text::Undo();
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(BUFFERTOTEXT(nullptr), 0);
}

TEST_F(ClipboardTest, TheFramesViewerNotesNewTextOnTheClipboard)
{
    runtime::SetSetting(runtime::SettingId::NEWCLIPBOARDDATA, 0);
    PutText("from elsewhere");
    Settle();
    EXPECT_EQ(runtime::GetSetting(runtime::SettingId::NEWCLIPBOARDDATA), 1);
}

TEST_F(ClipboardTest, TenMegabytesPasteWholeAndUndoInOneStep)
{
    const std::vector<std::string> before = Text();
    std::string big;
    const int lines = 10 * 1024 * 1024 / 32;
    for (int i = 0; i < lines; ++i) {
        char line[40];
        std::snprintf(line, sizeof line, "line %08d of the big paste\r\n", i);
        big += line;
    }
    ASSERT_EQ(big.size(), std::size_t(10 * 1024 * 1024));
    PutText(big);
    W().cursorLine = text::LineNumber(1);
    W().cursorColumn = text::Column(1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WIN3_PASTE(), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    std::printf("10 MB pasted in %lld ms\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    ASSERT_EQ(W().buffer->lineCount, lines + 3);
    EXPECT_EQ(Line(1), "line 00000000 of the big paste");
    EXPECT_EQ(Line(lines), "line 00327679 of the big paste");
    EXPECT_EQ(Line(lines + 1), "alpha");
    // Copied back whole: the same bytes.
    MarkLines(1, lines);
    EXPECT_EQ(WIN3_COPY(), 0);
    EXPECT_EQ(ClipboardText() == big, true);
    text::Undo();
    EXPECT_EQ(Text(), before);
}

TEST_F(ClipboardTest, NoTextOnTheClipboardOrAReadOnlyBufferPastesNothing)
{
    const std::vector<std::string> before = Text();
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(RegisterClipboardFormatA("Kovara test data"), MemoryWith("not text"));
    CloseClipboard();
    EXPECT_EQ(WIN3_CLIPBOARD(), 0);
    EXPECT_EQ(WIN3_PASTE(), 101);
    EXPECT_EQ(Text(), before);

    PutText("one\r\ntwo");
    W().buffer->readOnly = 1;
    W().cursorColumn = text::Column(3);
    EXPECT_EQ(WIN3_PASTE(), 102);
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(W().cursorLine.value, 1);
    EXPECT_EQ(W().cursorColumn.value, 3);
    EXPECT_EQ(W().buffer->changed, 0);
}

} // namespace
} // namespace kov::shell::win32
