// Runs KOVC.EXE with its progress dialog under a time bound: a good source gives exit code 0 and
// the compiled file, a bad one exit code 2 and no file; the lines it prints match the log file.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr DWORD kTimeLimitMs = 60000;

std::string ProgramPath()
{
    std::string path = KOVC_EXE;
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path; // the build tree seen through Wine's root drive
    }
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return path;
}

// A folder with a short path: output directories hold at most 40 characters.
std::string TempFolder(const char* name)
{
    std::string dir = std::string("C:\\") + name;
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir + "\\";
}

std::string ReadFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts the program and waits for it; the process is ended when it runs past the bound.
DWORD RunProgram(const std::string& arguments, const std::string& outputFile)
{
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE out = CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out;
    si.hStdError = out;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    std::string command = "\"" + ProgramPath() + "\" " + arguments;
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                        &pi)) {
        CloseHandle(out);
        return 1000;
    }
    DWORD code = 1001;
    if (WaitForSingleObject(pi.hProcess, kTimeLimitMs) == WAIT_OBJECT_0) {
        GetExitCodeProcess(pi.hProcess, &code);
    } else {
        TerminateProcess(pi.hProcess, 1002);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    CloseHandle(out);
    return code;
}

TEST(KovcExe, CompilesWithTheDialogAndEndsWithoutWaiting)
{
    const std::string dir = TempFolder("kovcexe");
    std::ofstream(dir + "good.s", std::ios::binary) << "MACRO_FILE good\r\nMACRO ONE { CR; }\r\n";
    std::ofstream(dir + "bad.s", std::ios::binary) << "MACRO TWO { 5; }\r\n";
    DeleteFileA((dir + "GOOD.MAC").c_str());

    EXPECT_EQ(RunProgram("-W /P" + dir + " /O" + dir + "good.log " + dir + "good", dir + "out.txt"),
              0u);
    const std::string compiled = ReadFile(dir + "GOOD.MAC");
    ASSERT_GT(compiled.size(), 2u + 41u);
    EXPECT_EQ(compiled[0], 1);
    const std::string printed = ReadFile(dir + "out.txt");
    EXPECT_NE(printed.find("Output-file = "), std::string::npos) << printed;
    EXPECT_EQ(ReadFile(dir + "good.log"), printed);

    EXPECT_EQ(RunProgram("/w -P" + dir + " " + dir + "bad", dir + "out2.txt"), 2u);
    EXPECT_NE(ReadFile(dir + "out2.txt").find("ERROR 1: Syntax Error:  '5'"), std::string::npos);
    EXPECT_EQ(GetFileAttributesA((dir + "TWO.MAC").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Return on the focused "Ok" button at the end of a run ends the program, as Esc and a click do.
TEST(KovcExe, ReturnOnTheOkButtonEnds)
{
    const std::string dir = TempFolder("kovcret");
    std::ofstream(dir + "ret.s", std::ios::binary) << "MACRO RET { CR; }\r\n";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string command = "\"" + ProgramPath() + "\" -P" + dir + " " + dir + "ret";
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &si, &pi));
    HWND button = nullptr;
    for (int i = 0; i < 300 && button == nullptr; ++i) {
        Sleep(100);
        HWND dialog = FindWindowA(nullptr, " Kovara Macro Compiler V7.00");
        char text[16] = {};
        if (dialog != nullptr && GetDlgItemTextA(dialog, 2, text, sizeof text) > 0 &&
            std::string(text) == "Ok") {
            button = GetDlgItem(dialog, 2);
        }
    }
    EXPECT_NE(button, nullptr);
    if (button != nullptr) {
        PostMessageA(button, WM_KEYDOWN, VK_RETURN, 0);
        PostMessageA(button, WM_KEYUP, VK_RETURN, 0);
    }
    const bool ended = WaitForSingleObject(pi.hProcess, 10000) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended);
    if (!ended) {
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

} // namespace
