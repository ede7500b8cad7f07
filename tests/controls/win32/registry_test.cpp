// The resource registry: modules found newest first, a module named in the reference, numbered
// bitmaps found through a name table, the system bitmaps, the fallback bitmap, and bad input.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "controls/kovtools.h"
#include "tests/controls/win32/controls_fixture.h"

namespace kov::controls::test {
namespace {

// The width of a bitmap (which the test then deletes); 0 for none.
int WidthOf(HBITMAP bitmap)
{
    if (bitmap == nullptr) {
        return 0;
    }
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    DeleteObject(bitmap);
    return info.bmWidth;
}

TEST(Registry, ModulesAreSearchedNewestFirst)
{
    HMODULE a = LoadLibraryA("REGA.DLL");
    HMODULE b = LoadLibraryA("REGB.DLL");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(WidthOf(FETCHBITMAP(0, "SAME_NAME")), 0) << "nothing registered yet";

    EXPECT_EQ(REGISTERKOVRESOURCE(a), 1);
    EXPECT_EQ(WidthOf(FETCHBITMAP(0, "SAME_NAME")), 4);
    EXPECT_EQ(REGISTERKOVRESOURCE(b), 1);
    EXPECT_EQ(WidthOf(FETCHBITMAP(0, "same_name")), 8) << "the newest, through its name table";
    EXPECT_EQ(WidthOf(FETCHBITMAP(0, "ONLY_A")), 2) << "older modules are still searched";
    EXPECT_EQ(REGISTERKOVRESOURCE(a), 1);
    EXPECT_EQ(WidthOf(FETCHBITMAP(0, "SAME_NAME")), 4) << "registered again: newest again";

    struct Case
    {
        const char* reference;
        int width;
    };
    const Case cases[] = {
        {"REGB^&%SAME_NAME", 8},   // the module named in the reference
        {"REGB^&%1", 8},           // a number is the resource id
        {"REGA^&%ONLY_A", 2},      //
        {"NOTLOADED^&%ONLY_A", 2}, // a module not loaded: the registered ones
        {"REGB^&%ONLY_A", 2},      // not in the named module: the registered ones
        {"NO_SUCH_BITMAP", 0},     // no module has it; no fallback for kind 0
        {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WidthOf(FETCHBITMAP(0, c.reference)), c.width) << c.reference;
    }
    EXPECT_EQ(FETCHBITMAP(0, nullptr), nullptr);

    HINSTANCE found = nullptr;
    EXPECT_NE(FETCHRESOURCE(&found, 0, "SAME_NAME", MAKEINTRESOURCEA(2)), nullptr);
    EXPECT_EQ(found, a);
    EXPECT_NE(FETCHRESOURCE(&found, 0, "ONLY_A", MAKEINTRESOURCEA(2)), nullptr);
    EXPECT_EQ(found, a);
    EXPECT_EQ(FETCHRESOURCE(&found, 0, "NO_SUCH_BITMAP", MAKEINTRESOURCEA(2)), nullptr)
        << "the program's own NO_BITMAP, which the test program does not have";
    EXPECT_EQ(found, GetModuleHandleA(nullptr));
    found = nullptr;
    EXPECT_EQ(FETCHRESOURCE(&found, 1, "SAME_NAME", MAKEINTRESOURCEA(2)), nullptr)
        << "search suppressed";
    EXPECT_EQ(found, GetModuleHandleA(nullptr));
    EXPECT_EQ(FETCHRESOURCE(nullptr, 0, "SAME_NAME", MAKEINTRESOURCEA(2)), nullptr);

    EXPECT_EQ(REGISTERKOVRESOURCE(nullptr), 0);
    EXPECT_EQ(REGISTERKOVRESOURCE(reinterpret_cast<HINSTANCE>(0x1234)), 0) << "not a module";
}

TEST(Registry, SystemBitmapsAndTheFallback)
{
    HBITMAP expected = LoadBitmapA(nullptr, MAKEINTRESOURCEA(32754));
    ASSERT_NE(expected, nullptr) << "the system's close-box bitmap";
    BITMAP want{};
    GetObjectA(expected, sizeof want, &want);
    DeleteObject(expected);
    EXPECT_EQ(WidthOf(FETCHBITMAP(6, "obm_close")), want.bmWidth);
    EXPECT_NE(WidthOf(FETCHBITMAP(6, "OBM_COMBO")), 0);
    EXPECT_EQ(WidthOf(FETCHBITMAP(6, "OBM_NOTHING")), 16) << "the library's NO_BITMAP";
    EXPECT_EQ(WidthOf(FETCHBITMAP(6, nullptr)), 16);
    EXPECT_EQ(FETCHBITMAP(1, "OBM_CLOSE"), nullptr) << "an unknown kind";
    EXPECT_EQ(FETCHBITMAP(-1, "OBM_CLOSE"), nullptr);

    MessageBoxAnswerer answerer;
    EXPECT_EQ(FETCHBITMAP(5, "anything"), nullptr);
    const auto seen = answerer.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "KOV_BTN: WARNING|Referencing an existing resource handle has been "
                       "deactivated by order of the Lost Pointer Marshall");
}

// The bitmap library: numbered bitmaps found by their names through its name table.
TEST(Registry, BitmapLibraryNamesItsBitmaps)
{
    HMODULE library = LoadLibraryA("KOVBMP.DLL");
    ASSERT_NE(library, nullptr);
    struct Case
    {
        const char* reference;
        int width;
    };
    const Case cases[] = {
        {"KOVBMP^&%FILE_SAVE", 20},
        {"KOVBMP^&%file_save_big", 36},
        {"KOVBMP^&%1", 20},
        {"KOVBMP^&%Window_Changed", 12},
        {"KOVBMP^&%TOOLBOX", 22 * 20},
        {"KOVBMP^&%TOOLBOX_BIG", 22 * 36},
        {"KOVBMP^&%NO_SUCH_NAME", 0},
        {"KOVBMP^&%0", 0},
        {"KOVBMP^&%99999", 0},
        {"KOVBMP^&%FILE_SAVEX", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WidthOf(FETCHBITMAP(0, c.reference)), c.width) << c.reference;
    }
    EXPECT_EQ(REGISTERKOVRESOURCE(library), 1);
    EXPECT_EQ(WidthOf(FETCHBITMAP(0, "HELP")), 20) << "registered: found without the module";
    EXPECT_EQ(WidthOf(FETCHBITMAP(0, "Window_Linked")), 12);

    // Every number from 1 up has a bitmap, and the name table names each of them.
    HRSRC table = FindResourceA(library, MAKEINTRESOURCEA(1), "KOVNAMES");
    ASSERT_NE(table, nullptr);
    const std::string names(static_cast<const char*>(LockResource(LoadResource(library, table))),
                            SizeofResource(library, table));
    int count = 0;
    for (int number = 1; LoadBitmapA(library, MAKEINTRESOURCEA(number)) != nullptr; ++number) {
        count = number;
        EXPECT_NE(names.find(std::to_string(number) + " "), std::string::npos) << number;
    }
    EXPECT_GE(count, 40);
}

} // namespace
} // namespace kov::controls::test
