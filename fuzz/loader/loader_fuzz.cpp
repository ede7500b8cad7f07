// Fuzz target: arbitrary bytes loaded as a compiled macro file, then every loaded macro's code
// read again on demand and the table listed.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/runtime/macro_loader.h"
#include "engine/runtime/runtime.h"

namespace {

// Answers for a user who isn't there: a yes/no question gets Yes, any other box false, and no
// break is ever reported, so a run never waits for input.
class QuietHost : public kov::runtime::RuntimeHost
{
public:
    bool MacroErrorBox(std::string_view, std::string_view, bool yesNo) override { return yesNo; }
    void MessageLine(std::string_view) override {}
    void Beep() override {}
    bool BreakPressed() override { return false; }
};

std::filesystem::path Folder()
{
    // Built once per process; the process id keeps parallel fuzzing processes from overwriting
    // each other's FUZZ.MAC.
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() /
                 ("kov-loader-fuzz-" + std::to_string(static_cast<long>(getpid())));
        std::filesystem::create_directories(p / "MAC");
        return p;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path folder = Folder();
    {
        // Truncation drops the tail of a longer earlier input, and the enclosing block closes the
        // stream so that the bytes are on disk before the load.
        std::ofstream out(folder / "MAC" / "FUZZ.MAC", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    QuietHost host;
    kov::runtime::Runtime rt(&host);
    rt.SetProgramDirectory(folder.string() + "/");
    (void)kov::runtime::LoadMacroFile(rt, "FUZZ");
    // The load result is ignored, so this walks whatever entries the table holds, possibly none.
    for (kov::runtime::MacroEntry* e = rt.macros.Head(); e != nullptr; e = e->next) {
        int dosError = 0;
        (void)kov::runtime::ReadMacroImage(rt, *e, dosError);
    }
    for (std::string n = rt.macros.FirstName(); !n.empty(); n = rt.macros.NextName()) {
    }
    return 0;
}
