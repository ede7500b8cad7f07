// Macros calling functions of a dynamic library built by the project, through IMPORT
// declarations and the library-call operation; the DLL registry that finds the libraries.
#include <filesystem>
#include <fstream>
#ifndef _WIN32
#include <unistd.h>
#endif
#include <map>

#include "engine/runtime/dll_registry.h"
#include "engine/runtime/library_calls.h"
#include "tests/engine/runtime/compiled_fixture.h"

namespace kov::runtime::testing {
namespace {

const char* const kImports = "IMPORT INT ADD3(INT a, INT b, INT c) KOVTEST;\n"
                             "IMPORT INT SUB2(INT a, INT b) KOVTEST;\n"
                             "IMPORT INT TEXTLEN(ASCIIZ s) KOVTEST;\n"
                             "IMPORT VOID SHOUT(*ASCIIZ s) KOVTEST;\n"
                             "IMPORT DWORD STOREWORD(*WORD p, DWORD v) KOVTEST;\n"
                             "IMPORT INT NOTTHERE(INT a) KOVTEST;\n"
                             "IMPORT INT NOLIB(INT a) NOSUCHLB;\n";

TEST_F(CompiledTest, CallsIntoATestLibrary)
{
    RunSource(std::string(kImports) + "INT T() { INT r; r = ADD3(1, 2, 3) * 1000 + SUB2(10, 3); "
                                      "r = r + TEXTLEN('abcd'); return(r); }");
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(PopInt(), 14007 + 4);
    // Running the same resident code again uses the addresses kept in the code image.
    RunMacro(rt, "T", false, true);
    EXPECT_EQ(PopInt(), 14011);
}

TEST_F(CompiledTest, LibraryCallsWriteVariables)
{
    RunSource(std::string(kImports) +
              "STR T() { STR s[20]; INT w, r; s = 'hey'; w = $7FFF0000; SHOUT(s); "
              "r = STOREWORD(w, $ABCD); return(s + ' ' + HEX_STR(w) + ' ' + HEX_STR(r)); }");
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(PopString(), "HEY! ABCD 12345678");
}

TEST_F(CompiledTest, MissingFunctionOrLibraryStopsWithError50)
{
    for (const char* call : {"NOTTHERE(1)", "NOLIB(1)"}) {
        SCOPED_TRACE(call);
        host.captions.clear();
        host.texts.clear();
        RunSource(std::string(kImports) + "INT T() { return(" + call + "); }");
        ASSERT_EQ(host.captions.size(), 1u);
        EXPECT_EQ(host.captions[0], "MACRO ERROR #50");
        EXPECT_EQ(host.texts[0].substr(host.texts[0].size() - 3), "\r\n\n");
    }
}

// A loader over invented modules: files it can load, modules "already in the process", and a
// count of loads and frees per handle.
class FakeLoader final : public LibraryLoader
{
public:
    std::string FileName(std::string_view name) override { return std::string(name) + ".DLL"; }
    ModuleHandle Load(const std::string& fileName) override
    {
        loadsOf.push_back(fileName);
        const auto f = files.find(fileName);
        if (f == files.end()) {
            return 2;
        }
        ++count[f->second];
        return f->second;
    }
    ModuleHandle FindLoaded(std::string_view name) override
    {
        const auto m = inProcess.find(std::string(name));
        return m == inProcess.end() ? 0 : m->second;
    }
    void Free(ModuleHandle module) override
    {
        --count[module];
        ++frees;
    }
    void* FindExport(ModuleHandle, std::uint16_t, const std::string&) override { return nullptr; }
    std::uint32_t Call(void*, const std::vector<platform::CallArgument>&) override { return 0; }

    std::map<std::string, ModuleHandle> files;
    std::map<std::string, ModuleHandle> inProcess;
    std::map<ModuleHandle, int> count;
    std::vector<std::string> loadsOf;
    int frees = 0;
};

TEST(DllRegistryTest, RegisteringLoadsOnceByExactName)
{
    FakeLoader loader;
    loader.files = {{"TOOLS.DLL", 0x1000}, {"tools.DLL", 0x2000}, {"BROKEN.DLL", 11}};
    DllRegistry registry(loader);
    EXPECT_EQ(registry.Register("TOOLS", false), 0x1000u);
    EXPECT_EQ(registry.Register("TOOLS", false), 0x1000u);
    EXPECT_EQ(registry.Register("TOOLS", true), 0x1000u);
    // Names compare case-sensitively: another spelling is another entry.
    EXPECT_EQ(registry.Register("tools", false), 0x2000u);
    EXPECT_EQ(loader.loadsOf, (std::vector<std::string>{"TOOLS.DLL", "tools.DLL"}));
    EXPECT_EQ(loader.count[0x1000], 1);
    // Load failures come back unchanged and leave the table as it was.
    EXPECT_EQ(registry.Register("MISSING", false), 2u);
    EXPECT_EQ(registry.Register("BROKEN", false), 11u);
    EXPECT_EQ(registry.Count(), 2u);
    EXPECT_EQ(registry.Find("MISSING"), nullptr);
}

TEST(DllRegistryTest, AlreadyLoadedModulesAreTakenOnlyWhenAccepted)
{
    FakeLoader loader;
    loader.files = {{"ENGINE.DLL", 0x3000}, {"TOOLS.DLL", 0x1000}};
    loader.inProcess = {{"ENGINE", 0x3000}, {"TOOLS", 0x1000}};
    DllRegistry registry(loader);
    // Accepted: taken as it is, not loaded, never freed by the registry.
    EXPECT_EQ(registry.Register("ENGINE", true), 0x3000u);
    ASSERT_NE(registry.Find("ENGINE"), nullptr);
    EXPECT_FALSE(registry.Find("ENGINE")->loadedHere);
    // Not accepted (KOV_REGISTERDLL): loaded again although the process has it.
    EXPECT_EQ(registry.Register("TOOLS", false), 0x1000u);
    EXPECT_TRUE(registry.Find("TOOLS")->loadedHere);
    EXPECT_EQ(loader.loadsOf, (std::vector<std::string>{"TOOLS.DLL"}));
    // An accepted name that is not in the process is loaded.
    loader.files["OTHER.DLL"] = 0x4000;
    EXPECT_EQ(registry.Register("OTHER", true), 0x4000u);
    EXPECT_TRUE(registry.Find("OTHER")->loadedHere);

    registry.FreeAll();
    EXPECT_EQ(registry.Count(), 0u);
    EXPECT_EQ(loader.frees, 2);
    EXPECT_EQ(loader.count[0x1000], 0);
    EXPECT_EQ(loader.count[0x3000], 0);
    // After freeing, a name is loaded afresh.
    EXPECT_EQ(registry.Register("TOOLS", false), 0x1000u);
    EXPECT_EQ(loader.count[0x1000], 1);
}

TEST(DllRegistryTest, NamesAndTableHaveLimits)
{
    FakeLoader loader;
    for (int i = 1; i <= 101; ++i) {
        loader.files["M" + std::to_string(i) + ".DLL"] = static_cast<ModuleHandle>(0x1000 + i);
    }
    loader.files["NINECHARS.DLL"] = 0x9000;
    loader.files["TENCHARSXY.DLL"] = 0x9001;
    DllRegistry registry(loader);
    EXPECT_EQ(registry.Register("", false), 0u);
    EXPECT_EQ(registry.Register("TENCHARSXY", false), 0u);
    EXPECT_EQ(registry.Register("NINECHARS", false), 0x9000u);
    for (int i = 1; i <= 99; ++i) {
        ASSERT_EQ(registry.Register("M" + std::to_string(i), false), 0x1000u + i) << i;
    }
    EXPECT_EQ(registry.Count(), 100u);
    EXPECT_EQ(registry.Register("M100", false), 0u);
    // A registered name is still found in a full table.
    EXPECT_EQ(registry.Register("M99", false), 0x1000u + 99);
    EXPECT_EQ(loader.loadsOf.size(), 100u);
}

int BuiltInTwice(int v)
{
    return v * 2;
}
void* BuiltInExports(const std::string& name)
{
    return name == "TWICE" ? reinterpret_cast<void*>(&BuiltInTwice) : nullptr;
}

// A module the engine provides itself is found before any file, answers its exports from its
// table, takes no place in the table and outlives FreeAll; other modules still go to the loader.
TEST(DllRegistryTest, BuiltInModulesAnswerBeforeTheLoader)
{
    FakeLoader loader;
    loader.files = {{"ENGINE.DLL", 0x3000}, {"TOOLS.DLL", 0x1000}};
    DllRegistry registry(loader);
    registry.AddBuiltIn("ENGINE", 0x7000, &BuiltInExports);
    EXPECT_EQ(registry.Register("ENGINE", false), 0x7000u);
    EXPECT_EQ(registry.Register("ENGINE", true), 0x7000u);
    EXPECT_TRUE(loader.loadsOf.empty());
    EXPECT_EQ(registry.Count(), 0u);
    EXPECT_EQ(registry.FindExport(0x7000, 65535, "TWICE"), reinterpret_cast<void*>(&BuiltInTwice));
    EXPECT_EQ(registry.FindExport(0x7000, 65535, "THRICE"), nullptr);
    EXPECT_EQ(registry.FindExport(0x7000, 1, "TWICE"), nullptr);
    EXPECT_EQ(registry.Register("TOOLS", false), 0x1000u);
    registry.FreeAll();
    EXPECT_EQ(loader.frees, 1);
    EXPECT_EQ(registry.Register("ENGINE", false), 0x7000u);
    EXPECT_EQ(loader.loadsOf, (std::vector<std::string>{"TOOLS.DLL"}));
}

// The platform's loader against the project's test library.
TEST(DllRegistryTest, NativeLoaderFindsTheTestLibrary)
{
    DllRegistry registry;
    const ModuleHandle module = registry.Register("KOVTEST", false);
    ASSERT_TRUE(IsModuleHandle(module)) << module;
    EXPECT_EQ(registry.Register("KOVTEST", false), module);
    void* sub2 = registry.Loader().FindExport(module, 65535, "SUB2");
    ASSERT_NE(sub2, nullptr);
    EXPECT_EQ(platform::NativeLibraries().Call(sub2, {{9}, {4}}), 5u);
    EXPECT_EQ(registry.Loader().FindExport(module, 65535, "NOTTHERE"), nullptr);
    // While it is loaded, another registry may take it as it is.
    DllRegistry other;
    EXPECT_EQ(other.Register("KOVTEST", true), module);
    EXPECT_FALSE(other.Find("KOVTEST")->loadedHere);
    // A library that is not there reports "file not found".
    EXPECT_EQ(registry.Register("NOSUCHLB", false), 2u);
}

#ifndef _WIN32
// A bare library name is looked for beside the engine and on the system's path, never in the
// current directory: a file there of that name is not taken for the library, while a name
// with a directory still means that file.
TEST(DllRegistryTest, BareNamesAreNotLookedForInTheCurrentDirectory)
{
    const std::filesystem::path start = std::filesystem::current_path();
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("kovlib-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    std::ofstream(scratch / "PLANTED.so") << "not a library";
    std::filesystem::current_path(scratch);
    DllRegistry registry;
    EXPECT_EQ(registry.Register("PLANTED", false), 2u);
    EXPECT_EQ(registry.Loader().Load("./PLANTED.so"), 11u);
    // The test library beside the test program is found from anywhere.
    EXPECT_TRUE(IsModuleHandle(registry.Register("KOVTEST", false)));
    std::filesystem::current_path(start);
    std::filesystem::remove_all(scratch);
}
#endif

// KOV_REGISTERDLL and the macros' library calls share the engine's registry.
TEST_F(CompiledTest, LibraryCallsUseTheEngineRegistry)
{
    RunSource(std::string(kImports) + "INT T() { return(SUB2(10, 3)); }");
    EXPECT_EQ(PopInt(), 7);
    const DllRegistry::Entry* entry = EngineDllRegistry().Find("KOVTEST");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(KovRegisterDll("KOVTEST"), entry->handle);
    EXPECT_EQ(KovRegisterDll(nullptr), 0u);
    EXPECT_EQ(KovRegisterDll("NOSUCHLB"), 2u);
}

} // namespace
} // namespace kov::runtime::testing
