// KOVARA.EXE: starts the editor. When an editor already runs, its frame gets this command
// line (WM_COPYDATA, since a pointer cannot cross processes) and this program ends; otherwise
// KOVLIB.DLL is loaded from this program's own folder and KOV_GO runs the editor.
#include <windows.h>

#include <cstring>
#include <string>

namespace {

constexpr ULONG_PTR kHandOverCopyTag = 0x4B4F5648;

std::string OwnDirectory()
{
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string full(path, length);
    const std::size_t cut = full.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : full.substr(0, cut + 1);
}

bool HandOver(const char* commandLine)
{
    HWND frame = FindWindowA("KovMain", nullptr);
    if (!frame) {
        return false;
    }
    COPYDATASTRUCT data{};
    data.dwData = kHandOverCopyTag;
    data.cbData = static_cast<DWORD>(std::strlen(commandLine) + 1);
    data.lpData = const_cast<char*>(commandLine);
    DWORD_PTR answer = 0;
    // A frame that does not answer within 10 s is taken as gone.
    if (!SendMessageTimeoutA(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                             SMTO_ABORTIFHUNG, 10000, &answer)) {
        return false;
    }
    SetForegroundWindow(frame);
    return true;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int showCommand)
{
    if (HandOver(commandLine ? commandLine : "")) {
        return 0;
    }
    const std::string library = OwnDirectory() + "KOVLIB.DLL";
    HMODULE kovlib = LoadLibraryA(library.c_str());
    if (!kovlib) {
        MessageBoxA(nullptr, ("Cannot load " + library).c_str(), "Kovara", MB_ICONSTOP);
        return 1;
    }
    using Go = LONG(WINAPI*)(LPCSTR, LONG);
    auto go = reinterpret_cast<Go>(reinterpret_cast<void*>(GetProcAddress(kovlib, "KOV_GO")));
    if (!go) {
        MessageBoxA(nullptr, "KOVLIB.DLL has no KOV_GO.", "Kovara", MB_ICONSTOP);
        FreeLibrary(kovlib);
        return 1;
    }
    const LONG result = go(commandLine ? commandLine : "", showCommand);
    FreeLibrary(kovlib);
    return static_cast<int>(result);
}
