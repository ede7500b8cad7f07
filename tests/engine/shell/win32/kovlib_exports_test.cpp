// KOVLIB.DLL as other modules see it: every export by its exact name, and the exports that
// answer before the editor runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "common/text_string.h"

namespace {

class KovlibTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        module = LoadLibraryA(KOVLIB_PATH);
        ASSERT_NE(module, nullptr) << KOVLIB_PATH;
    }
    void TearDown() override { FreeLibrary(module); }

    template <typename F> F Export(const char* name)
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }

    HMODULE module = nullptr;
};

TEST_F(KovlibTest, EveryExportIsFoundByItsName)
{
    for (const char* name : {"KOV_GO", "KOV_GETHINSTANCE", "KOV_GETFRAMEHANDLE", "KOV_REGISTERDLL",
                             "BUFFERLOADFILE", "WCMDISENABLED", "GETSHIFTUPTIME", "GETCTRLUPTIME",
                             "GETALTUPTIME", "BUFFERERASENORESET", "ENCRYPTSTR", "DECYPHERSTR"}) {
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    }
    // The stdcall decoration is not part of any name.
    EXPECT_EQ(GetProcAddress(module, "KOV_GO@8"), nullptr);
}

TEST_F(KovlibTest, BeforeTheEditorRunsTheExportsAnswerFromTheLibrarysState)
{
    using Get = LONG(WINAPI*)();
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

TEST_F(KovlibTest, EncryptedStringsComeBackWithTheSameKey)
{
    using Scramble = LONG(WINAPI*)(kov::TextString*, const kov::TextString*);
    alignas(2) std::array<char, 4 + 64> textBlock{}, keyBlock{};
    kov::TextString* text = kov::TextString::Place(textBlock.data(), 64);
    kov::TextString* key = kov::TextString::Place(keyBlock.data(), 64);
    text->Assign("Meet me at the old mill.");
    key->Assign("secret");
    ASSERT_EQ(Export<Scramble>("ENCRYPTSTR")(text, key), 1);
    EXPECT_NE(std::string(text->Data(), text->Length()), "Meet me at the old mill.");
    ASSERT_EQ(Export<Scramble>("DECYPHERSTR")(text, key), 1);
    EXPECT_EQ(std::string(text->Data(), text->Length()), "Meet me at the old mill.");
}

} // namespace
