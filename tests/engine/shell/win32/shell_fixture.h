// The fixture of the Windows shell tests: each test starts the editor in its own process with
// a compiled macro set (the key map and the file commands of the macro library, and logging
// stand-ins for the names the engine runs by itself), and drives its real windows.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "compiler/compile.h"
#include "compiler/source.h"
#include "engine/runtime/runtime.h"
#include "engine/shell/win32/shell_win32.h"
#include "engine/text/line_store.h"
#include "engine/text/window_table.h"

namespace kov::shell::win32 {

namespace fs = std::filesystem;

class QuietSink : public compiler::MessageSink
{
public:
    void Progress(std::string_view) override {}
    void Report(const compiler::Diagnostic& d) override { text += d.text + "\n"; }
    std::string text;
};

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// This process's message box (a dialog of class #32770) of the caption, or of any caption when
// it is empty; null when there is none. Other test programs on the shared display may show a
// box of the same caption at the same time.
struct BoxSearch
{
    const std::string& caption;
    HWND found = nullptr;
};

inline BOOL CALLBACK FindOwnBox(HWND window, LPARAM param)
{
    auto& s = *reinterpret_cast<BoxSearch*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char className[16] = {};
    wchar_t wide[64] = {};
    GetClassNameA(window, className, sizeof className);
    // Without a message: the thread of the window may be waiting for this one.
    InternalGetWindowText(window, wide, 64);
    const std::string text(wide, wide + wcslen(wide));
    if (process == GetCurrentProcessId() && std::string_view(className) == "#32770" &&
        IsWindowVisible(window) && (s.caption.empty() || s.caption == text)) {
        s.found = window;
        return FALSE;
    }
    return TRUE;
}

inline HWND OwnBox(const std::string& caption = "Kovara")
{
    BoxSearch search{caption};
    EnumWindows(&FindOwnBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Answers the next message box of the caption with the button id, from another thread, while
// the editor's thread waits in the box; the box's text is kept in asked. Gives up after 10 s.
inline std::thread AnswerBox(int button, std::string& asked, std::string caption = "Kovara")
{
    return std::thread([button, &asked, caption] {
        for (int i = 0; i < 500; ++i) {
            if (HWND box = OwnBox(caption)) {
                char text[512] = {};
                GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
                asked = text;
                PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
                return;
            }
            Sleep(20);
        }
    });
}

// Each test starts the editor once in its own process (ctest runs every test alone).
class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A hung window test must not hang the run.
        std::thread([] {
            Sleep(40000);
            ExitProcess(3);
        }).detach();
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // (The name of a test of a table holds a '/', which command lines take for a switch.)
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '_');
        dir = fs::path(temp) / ("kovshell" + std::to_string(GetCurrentProcessId()) + "_" + test);
        fs::remove_all(dir);
        fs::create_directories(dir / "MAC");
        Compile("KEYS", ReadFile(fs::path(KOV_MACRO_SOURCES) / "KEYS.S"));
        Compile("KOV", ReadFile(fs::path(KOV_MACRO_SOURCES) / "KOV.S"));
        // The names the engine runs by itself, logged in order into the global LOG.
        Compile("KOVLOGO", "MACRO_FILE KOVLOGO;\n"
                           "MACRO KOVLOGO { SET_GLOBAL_STR('LOG', GLOBAL_STR('LOG') + 'logo' + "
                           "MPARM_STR + ','); }\n");
        Compile("KovProc", "MACRO_FILE KovProc;\n"
                           "MACRO KovActivate { SET_GLOBAL_STR('LOG', GLOBAL_STR('LOG') + "
                           "'activate,'); }\n"
                           "MACRO UpdateToolboxes { }\n"
                           "MACRO QUICKLOAD { SET_GLOBAL_STR('LOG', GLOBAL_STR('LOG') + "
                           "'quickload' + MPARM_STR + ','); }\n");
        Shell().programDirectory = dir.string() + "\\";
    }

    void TearDown() override
    {
        if (Shell().frame) {
            DestroyWindow(Shell().frame);
        }
        while (PumpWaiting()) {
        }
        RunUnloadActions();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void Compile(const std::string& name, const std::string& source)
    {
        compiler::MemorySources sources;
        sources.Add(name + ".S", source);
        QuietSink messages;
        compiler::ErrorReporter errors(messages);
        compiler::MemoryMacroSink sink;
        ASSERT_TRUE(compiler::CompileSource(sources, name + ".S", {}, errors, sink))
            << messages.text;
        const std::vector<std::uint8_t> image = sink.Image();
        std::ofstream out(dir / "MAC" / (name + ".MAC"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()),
                  static_cast<std::streamsize>(image.size()));
    }

    fs::path WriteText(const std::string& name, const std::string& text)
    {
        const fs::path file = dir / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    // Starts the editor on the files and lets it settle.
    void Start(const std::string& commandLine)
    {
        ASSERT_TRUE(StartUp(commandLine.c_str(), SW_SHOWNORMAL));
        Settle();
    }

    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(PumpWaiting());
            Sleep(10);
        }
    }

    static HWND Child()
    {
        const text::WindowRecord* w = text::Windows().current;
        return w ? reinterpret_cast<HWND>(w->child) : nullptr;
    }

    // A key pressed in the current document window, as the keyboard driver posts it.
    static void Key(UINT vk, bool extended = false)
    {
        const LPARAM lParam = 1 | (LPARAM(MapVirtualKeyA(vk, 0)) << 16) | (extended ? 1 << 24 : 0);
        PostMessageA(Child(), WM_KEYDOWN, vk, lParam);
        PostMessageA(Child(), WM_KEYUP, vk, lParam | (LPARAM(3) << 30));
        Settle();
    }
    static void Type(const std::string& text)
    {
        // The character as TranslateMessage gives it, then the key's release.
        for (char c : text) {
            const UINT vk = static_cast<UINT>(VkKeyScanA(c) & 0xFF);
            PostMessageA(Child(), WM_CHAR, static_cast<unsigned char>(c), 1);
            PostMessageA(Child(), WM_KEYUP, vk, 1 | (LPARAM(3) << 30));
        }
        Settle();
    }

    static std::string Line(int n)
    {
        return text::GetLineText(text::LineNumber(n), text::Windows().currentNumber);
    }

    // What the logging macros wrote so far.
    static std::string Log()
    {
        const runtime::GlobalRecord& g = Shell().rt->globals.Find("LOG", runtime::GlobalType::Str);
        return g.strValue ? std::string(g.strValue->View()) : std::string();
    }

    fs::path dir;
};

} // namespace kov::shell::win32
