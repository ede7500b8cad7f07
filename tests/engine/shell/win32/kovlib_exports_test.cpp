// KOVLIB.DLL as other modules see it: every export by its exact name, and the exports that
// answer before the editor runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "common/text_string.h"

namespace {

// Loads the library afresh for each test and reaches it only through GetProcAddress, so the tests
// check what another module would get at run time rather than what a linker resolves. Each test
// names a function pointer type for an export, fetches it with Export and calls it. The tests then
// judge the library by return values, by the windows and strings it leaves behind, and by pixels
// read back from a memory canvas. Every export pointer is valid only between SetUp and TearDown,
// while the module is loaded.
class KovlibTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        module = LoadLibraryA(KOVLIB_PATH);
        // A fatal failure here makes GoogleTest skip the test body, so no test looks up exports in
        // a null module.
        ASSERT_NE(module, nullptr) << KOVLIB_PATH;
    }
    void TearDown() override { FreeLibrary(module); }

    template <typename F> F Export(const char* name)
    {
        // The step through void* avoids compiler warnings about casting between unrelated function
        // types. Nothing checks F against the export, so its parameters and WINAPI must match
        // exactly.
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }

    HMODULE module = nullptr;
};

TEST_F(KovlibTest, EveryExportIsFoundByItsName)
{
    for (const char* name :
         {"KOV_GO", "KOV_GETHINSTANCE", "KOV_GETFRAMEHANDLE", "KOV_REGISTERDLL", "BUFFERLOADFILE",
          "WCMDISENABLED", "GETSHIFTUPTIME", "GETCTRLUPTIME", "GETALTUPTIME", "BUFFERERASENORESET",
          "ENCRYPTSTR", "DECYPHERSTR", "DRAWBITMAP", "DRAWBITMAP256", "WEP", "PRINTFROMWINDOW",
          // The clipboard exchange.
          "TEXTTOBUFFER", "BUFFERTOTEXT", "WIN3_COPY", "WIN3_PASTE", "WIN3_CLIPBOARD"}) {
        // The lookup is case-sensitive. EXPECT rather than ASSERT lets one run report every
        // missing name.
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    }
    // The dialog services.
    for (const char* name : {"CREATE_KOV_DLG", "CREATE_KOV_DLGEX", "CREATE_KOV_CTRL",
                             "DESTROY_KOV_DLG", "AUTO_SIZE_KOV_DLG", "CENTER_KOV_DLG",
                             "GET_KOV_DLG_FONT", "GET_KOV_DLG_METRICS", "KOV_SET_3D"}) {
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    }
    // The stdcall decoration is not part of any name.
    EXPECT_EQ(GetProcAddress(module, "KOV_GO@8"), nullptr);
}

TEST_F(KovlibTest, BeforeTheEditorRunsTheExportsAnswerFromTheLibrarysState)
{
    using Get = LONG(WINAPI*)();
    // The export returns the handle as a LONG, so the expected handle is narrowed to 32 bits in
    // the same way.
    EXPECT_EQ(Export<Get>("KOV_GETHINSTANCE")(), LONG(reinterpret_cast<LONG_PTR>(module)));
    EXPECT_EQ(Export<Get>("KOV_GETFRAMEHANDLE")(), 0);
    EXPECT_EQ(Export<Get>("GETSHIFTUPTIME")(), 0);

    // The library is entry 1 of its own registry; an unknown library fails below 32.
    using Register = LONG(WINAPI*)(LPCSTR);
    const auto registerDll = Export<Register>("KOV_REGISTERDLL");
    EXPECT_EQ(registerDll("KOVLIB"), LONG(reinterpret_cast<LONG_PTR>(module)));
    EXPECT_LT(registerDll("NOSUCHLB"), 32);
    EXPECT_EQ(registerDll(nullptr), 0);

    // A window command without a record counts as enabled.
    using Enabled = LONG(WINAPI*)(LONG, LONG);
    EXPECT_EQ(Export<Enabled>("WCMDISENABLED")(0, 4321), 1);
}

TEST_F(KovlibTest, TheDialogExportsBuildADialogOfTheLibrarysOwnTemplate)
{
    using Metrics = VOID(WINAPI*)(LONG, WORD*, WORD*, WORD*, DWORD*);
    using Font = HFONT(WINAPI*)();
    using Create = HWND(WINAPI*)(LPSTR, LPCSTR, HWND, LONG);
    using Control =
        HWND(WINAPI*)(LPCSTR, LPCSTR, LONG, LONG, LONG, LONG, LONG, HWND, LONG, HINSTANCE, LONG);
    using Destroy = VOID(WINAPI*)(HWND);
    WORD row = 0, height = 0, width = 0;
    DWORD font = 0;
    Export<Metrics>("GET_KOV_DLG_METRICS")(0, &row, &height, &width, &font);
    EXPECT_GT(width, 0);
    // A row is 6 more than the font height: a height of 13 would need a row of 19.
    EXPECT_EQ(row, height + 6);
    EXPECT_EQ(font, DWORD(reinterpret_cast<UINT_PTR>(Export<Font>("GET_KOV_DLG_FONT")())));
    // A caption instead of a template name: the library's empty dialog, with a control added in
    // dialog-font units.
    char caption[] = "Empty";
    HWND dialog = Export<Create>("CREATE_KOV_DLG")(caption, "", nullptr, 3);
    ASSERT_NE(dialog, nullptr);
    HWND button =
        Export<Control>("CREATE_KOV_CTRL")("BUTTON", "OK", 0, 0, 0, 8, 2, dialog, 1, nullptr, 1);
    ASSERT_NE(button, nullptr);
    RECT r{};
    GetWindowRect(button, &r);
    // With a null source window the points are taken as screen coordinates. The RECT is passed as
    // two POINTs, so both corners become client coordinates of the dialog.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 1);
    // The 8 passed as the control's width counts dialog-font units: at 7 pixels a unit the button
    // would be 56 pixels wide.
    EXPECT_EQ(r.right - r.left, 8 * width);
    Export<Destroy>("DESTROY_KOV_DLG")(dialog);
    EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(KovlibTest, EncryptedStringsComeBackWithTheSameKey)
{
    using Scramble = LONG(WINAPI*)(kov::TextString*, const kov::TextString*);
    // Each block has 4 bytes beyond the 64 given to Place. The blocks own the storage, so they
    // must outlive text and key.
    alignas(2) std::array<char, 4 + 64> textBlock{}, keyBlock{};
    kov::TextString* text = kov::TextString::Place(textBlock.data(), 64);
    kov::TextString* key = kov::TextString::Place(keyBlock.data(), 64);
    text->Assign("Meet me at the old mill.");
    key->Assign("secret");
    ASSERT_EQ(Export<Scramble>("ENCRYPTSTR")(text, key), 1);
    // The string is built from pointer and length, so a zero byte among the encrypted characters
    // cannot cut the comparison short.
    EXPECT_NE(std::string(text->Data(), text->Length()), "Meet me at the old mill.");
    ASSERT_EQ(Export<Scramble>("DECYPHERSTR")(text, key), 1);
    EXPECT_EQ(std::string(text->Data(), text->Length()), "Meet me at the old mill.");
}

// A 32-bit memory canvas, white, and its pixel at (x, y) as 0x00RRGGBB.
struct Canvas
{
    Canvas()
    {
        BITMAPINFO info{};
        // The negative height makes the bitmap top-down, so row 0 comes first in memory. At 32
        // bits a pixel the rows need no padding, which gives 16 * 16 = 256 consecutive values.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits),
                                  nullptr, 0);
        old = SelectObject(dc, bitmap);
        std::fill(bits, bits + 256, 0xFFFFFFu);
    }
    ~Canvas()
    {
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first. Deleting the bitmap also frees the memory behind bits.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    std::uint32_t At(int x, int y) const
    {
        // GDI may batch drawing calls, so they are flushed before the memory is read directly.
        GdiFlush();
        // At(2, 6) reads element 6 * 16 + 2 = 98. The mask drops the unused top byte, whatever
        // drawing left in it.
        return bits[y * 16 + x] & 0xFFFFFF;
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    std::uint32_t* bits = nullptr;
};

TEST_F(KovlibTest, BitmapsAreDrawnWhereTheirPlacementSays)
{
    using Draw = LONG(WINAPI*)(HDC, HBITMAP, LONG, LONG);
    using Draw256 = LONG(WINAPI*)(HDC, const BITMAPINFO*, LONG, LONG);
    Canvas canvas;
    // A black 4 x 4 bitmap at x 2, centred vertically on y 8 (flags in the low word).
    const std::array<WORD, 4> black{};
    HBITMAP square = CreateBitmap(4, 4, 1, 1, black.data());
    // The low word 1 asks for vertical centring and the high word is y 8, so the top is 8 - 4 / 2
    // = 6. The square covers x 2 to 5 and y 6 to 9; the probes below test two opposite corners and
    // the pixels just above and below.
    ASSERT_EQ(Export<Draw>("DRAWBITMAP")(canvas.dc, square, 2, MAKELONG(1, 8)), 1);
    DeleteObject(square);
    EXPECT_EQ(canvas.At(2, 6), 0u);
    EXPECT_EQ(canvas.At(5, 9), 0u);
    EXPECT_EQ(canvas.At(2, 5), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(2, 10), 0xFFFFFFu);
    EXPECT_EQ(Export<Draw>("DRAWBITMAP")(canvas.dc, nullptr, 0, 0), 0);

    // A 2 x 1 bitmap of 8 bits per pixel through its own palette: red, then blue.
    struct
    {
        // The header, palette and pixels must lie together in this order, as in a packed DIB. The
        // header's colour count of 2 puts the pixels right after two palette entries.
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
        // DIB rows are padded to 4 bytes: two palette indices, 0 and 1, then two bytes of filler.
        BYTE bits[4];
    } image{{sizeof(BITMAPINFOHEADER), 2, 1, 1, 8, BI_RGB, 0, 0, 0, 2, 0},
            {{0, 0, 255, 0}, {255, 0, 0, 0}},
            {0, 1, 0, 0}};
    ASSERT_EQ(Export<Draw256>("DRAWBITMAP256")(
                  canvas.dc, reinterpret_cast<const BITMAPINFO*>(&image), 10, MAKELONG(0, 12)),
              1);
    // RGBQUAD stores blue first, so {0, 0, 255, 0} is red and reads back as 0xFF0000. Without the
    // centring flag, y 12 is the top row itself.
    EXPECT_EQ(canvas.At(10, 12), 0xFF0000u);
    EXPECT_EQ(canvas.At(11, 12), 0x0000FFu);
    // The window-state bitmaps and the window icons are resources of the library.
    for (const char* name : {"Window_Changed", "Window_ReadOnly", "Window_Linked"}) {
        // Resource type 2 is RT_BITMAP, written out in its narrow form to suit FindResourceA.
        EXPECT_NE(FindResourceA(module, name, MAKEINTRESOURCEA(2)), nullptr) << name;
    }
    for (const char* name : {"1KOICON", "FILE"}) {
        HICON icon = LoadIconA(module, name);
        ICONINFO info{};
        ASSERT_NE(icon, nullptr) << name;
        ASSERT_TRUE(GetIconInfo(icon, &info)) << name;
        BITMAP colours{};
        GetObjectA(info.hbmColor, sizeof colours, &colours);
        EXPECT_EQ(colours.bmWidth, 32) << name;
        // GetIconInfo creates new bitmaps that the caller must delete. The icon from LoadIconA is
        // shared and is not destroyed here.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
}

} // namespace
