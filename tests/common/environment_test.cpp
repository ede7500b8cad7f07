// Environment lookup: names match ignoring the case of a..z, the first entry wins, and the
// process environment is read the same way.
#include <gtest/gtest.h>

#include "common/environment.h"
#include "tests/common/temp_dir.h"

namespace kov {
namespace {

TEST(EnvironmentTest, NamesMatchIgnoringCaseAndTheFirstEntryWins)
{
    const char* block[] = {"PATH=/bin", "kov_id=ab",   "KOV_ID=cd", "KOV_IDX=zz",
                           "KOV_LOG",   "KOV_CFG=a=b", nullptr};
    EXPECT_EQ(FindEnvironmentEntry(block, "KOV_ID"), "ab");
    EXPECT_EQ(FindEnvironmentEntry(block, "Kov_Id"), "ab");
    EXPECT_EQ(FindEnvironmentEntry(block, "KOV_I"), "");   // a prefix of a name is no match
    EXPECT_EQ(FindEnvironmentEntry(block, "KOV_LOG"), ""); // an entry without "="
    EXPECT_EQ(FindEnvironmentEntry(block, "KOV_CFG"), "a=b");
    EXPECT_EQ(FindEnvironmentEntry(block, ""), "");
    EXPECT_EQ(FindEnvironmentEntry(nullptr, "PATH"), "");
}

TEST(EnvironmentTest, ProcessEnvironmentIgnoresCase)
{
    test::SetEnvironment("kov_env_probe", "some value");
    EXPECT_EQ(EnvironmentValue("KOV_ENV_PROBE"), "some value");
    EXPECT_EQ(EnvironmentValue("Kov_Env_Probe"), "some value");
    test::SetEnvironment("kov_env_probe", nullptr);
    EXPECT_EQ(EnvironmentValue("KOV_ENV_PROBE"), "");
    EXPECT_EQ(EnvironmentValue(""), "");
}

} // namespace
} // namespace kov
