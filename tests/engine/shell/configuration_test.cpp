// Tests of the start-up configuration: arguments, the hand-off of a command
// line, the user id and the configuration directory with its checks.
#include "engine/shell/configuration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/environment.h"
#include "common/paths.h"
#include "common/short_string.h"
#include "tests/engine/shell/temp_dir.h"

namespace kov::shell {
namespace {

using testing::TempDir;

// A temporary environment: entries "NAME=value" scanned the way the process environment is.
class FakeEnvironment
{
public:
    explicit FakeEnvironment(std::vector<std::string> entries) : entries_(std::move(entries)) {}
    // The returned function keeps a pointer to this object and reads entries_ through it, so the
    // FakeEnvironment must outlive every call. A temporary written inside a call's argument list
    // lives until that whole call has ended, which is long enough for DetermineProgramDirectory.
    EnvironmentLookup Lookup() const
    {
        return [this](std::string_view name) {
            // Rebuilt on every lookup from pointers into entries_, which stay valid because
            // entries_ is not changed after construction.
            std::vector<const char*> block;
            for (const std::string& e : entries_) {
                block.push_back(e.c_str());
            }
            // FindEnvironmentEntry gets no length, so the null pointer marks the end of the block.
            // With no entries the block is this pointer alone.
            block.push_back(nullptr);
            return FindEnvironmentEntry(block.data(), name);
        };
    }

private:
    std::vector<std::string> entries_;
};

// A directory as the configuration keeps it: full, with a trailing separator, and upper case
// where file names ignore case.
std::string Normal(std::string path)
{
    if (kPathHasDrives) {
        StrUpper(path);
    }
    // The separator is added without a look at the end of the path, so the caller must pass a path
    // that has none yet.
    return path + kPathSeparator;
}

TEST(ConfigurationTest, DefaultArgumentsComeBeforeTheCommandLine)
{
    Configuration config;
    // Leading, doubled and trailing blanks must not produce empty arguments: this value counts as
    // two.
    const FakeEnvironment env({"KOV_DFLT=  one   two  "});
    DetermineProgramDirectory(config, "/opt/kov/bin/KOVLIB.DLL", "three", env.Lookup());
    EXPECT_EQ(config.homeDirectory, "/opt/kov/bin/");
    EXPECT_EQ(config.defaultArgumentCount, 2);
    EXPECT_EQ(ArgumentCount(config), 3);
    // Index 0 and the index just past the last argument both give an empty string. The defaults
    // take 1 and 2, and the command line goes on at 3.
    const std::vector<std::string> expected = {"", "one", "two", "three", ""};
    for (int n = 0; n < static_cast<int>(expected.size()); ++n) {
        EXPECT_EQ(ArgumentString(config, n), expected[n]) << n;
    }
    EXPECT_EQ(ArgumentString(config, -1), "");

    // Command-line arguments are separated by any control character or blank.
    DetermineProgramDirectory(config, "KOVLIB.DLL",
                              " a\tb\x01"
                              "c\r\n d ",
                              FakeEnvironment({}).Lookup());
    // A file name without a directory part leaves the home directory empty. The second call on the
    // same configuration also replaces what the first one stored, so the default count drops from
    // 2 to 0.
    EXPECT_EQ(config.homeDirectory, "");
    EXPECT_EQ(config.defaultArgumentCount, 0);
    // The carriage return, line feed and blank between c and d form one gap, giving a, b, c and d.
    // The literal is split after \x01 because the letter c would otherwise be read as another hex
    // digit of the escape.
    EXPECT_EQ(ArgumentCount(config), 4);
    EXPECT_EQ(ArgumentString(config, 3), "c");
    EXPECT_EQ(ArgumentString(config, 4), "d");
}

TEST(ConfigurationTest, LongDefaultArgumentsAreCutAt80)
{
    Configuration config;
    // The 78 letters and the blank fill 79 places, so the cut at 80 keeps only the y of "yz". The
    // arguments are then the long word and "y", and "more" is lost.
    const std::string value = std::string(78, 'x') + " yz more";
    const FakeEnvironment env({"KOV_DFLT=" + value});
    DetermineProgramDirectory(config, "KOVLIB.DLL", "", env.Lookup());
    EXPECT_EQ(config.defaultArguments, value.substr(0, 80));
    EXPECT_EQ(config.defaultArgumentCount, 2);
    EXPECT_EQ(ArgumentString(config, 2), "y");
}

TEST(ConfigurationTest, HandedOverCommandLineReplacesTheArgumentsForItsDuration)
{
    Configuration config;
    DetermineProgramDirectory(config, "KOVLIB.DLL", "file.txt",
                              FakeEnvironment({"KOV_DFLT=/a /b"}).Lookup());
    ASSERT_EQ(ArgumentCount(config), 3);
    {
        // The hand-off lasts as long as this object, so the inner braces decide when the earlier
        // arguments come back.
        const CommandLineHandOff handOff(config, "other.c  more.c");
        // The defaults are out of force as well, so the handed-over line starts at argument 1 and
        // not after /a and /b.
        EXPECT_EQ(config.defaultArgumentCount, 0);
        EXPECT_EQ(ArgumentCount(config), 2);
        EXPECT_EQ(ArgumentString(config, 1), "other.c");
        EXPECT_EQ(ArgumentString(config, 2), "more.c");
        EXPECT_EQ(ArgumentString(config, 3), "");
    }
    // Both parts are back: the two defaults and the one argument of the original command line.
    EXPECT_EQ(ArgumentCount(config), 3);
    EXPECT_EQ(ArgumentString(config, 1), "/a");
    EXPECT_EQ(ArgumentString(config, 3), "file.txt");
}

// home_ plays the directory of the engine and other_ the directories that variables name.
// GoogleTest builds a new fixture for each test, so a user directory created by one test is not
// there in the next.
class ConfigurationDirectoryTest : public ::testing::Test
{
protected:
    // Runs both start-up steps with the engine living in home_.
    StartupStatus Run(std::vector<std::string> entries)
    {
        const FakeEnvironment env(std::move(entries));
        // This step has to come first: it stores the home directory in config_, and the second
        // step falls back to it when no variable names another place.
        DetermineProgramDirectory(config_, home_ / "KOVLIB.DLL", "", env.Lookup());
        return DetermineConfigurationDirectory(config_, env.Lookup());
    }

    std::string Home() const { return Normal(home_.Path().string()); }

    TempDir home_;
    TempDir other_;
    Configuration config_;
};

TEST_F(ConfigurationDirectoryTest, WithoutVariablesTheHomeDirectoryIsUsed)
{
    const StartupStatus status = Run({});
    ASSERT_FALSE(status.stop) << status.message;
    // The home directory keeps the case of the path as given, while the configuration directory is
    // compared in its normal form.
    EXPECT_EQ(config_.homeDirectory, home_.Path().string() + kPathSeparator);
    EXPECT_EQ(config_.configurationDirectory, Home());
    EXPECT_FALSE(config_.userMacroDirectory.has_value());
    EXPECT_EQ(config_.userId, "");
    EXPECT_FALSE(config_.logSwitch);
}

TEST_F(ConfigurationDirectoryTest, UserIdNamesADirectoryThatIsCreated)
{
    for (int run = 0; run < 2; ++run) { // the second run finds the directory in place
        // The variable name is found in lower case too. Its value is cut to two characters and put
        // in upper case, so "abc" becomes "AB".
        const StartupStatus status = Run({"kov_id=abc", "KOV_LOG=1"});
        ASSERT_FALSE(status.stop) << status.message;
        EXPECT_EQ(config_.userId, "AB");
        EXPECT_TRUE(config_.logSwitch);
        EXPECT_EQ(std::filesystem::is_directory(home_.Path() / "AB.USR"), true);
        EXPECT_EQ(config_.configurationDirectory, Home() + "AB.USR" + kPathSeparator);
        // The macro directory is optional, and this comparison holds only if it has a value.
        EXPECT_EQ(config_.userMacroDirectory, config_.configurationDirectory);
    }

    // Below a users directory named with a trailing separator.
    const StartupStatus status =
        Run({"KOV_ID=x", "KOV_USERS_DIR=" + other_.Path().string() + kPathSeparator});
    ASSERT_FALSE(status.stop) << status.message;
    // An id of one letter is used as it is, and the separator already at the end of the users
    // directory is not doubled.
    EXPECT_TRUE(std::filesystem::is_directory(other_.Path() / "X.USR"));
    EXPECT_EQ(config_.configurationDirectory,
              Normal(other_.Path().string()) + "X.USR" + kPathSeparator);
}

TEST_F(ConfigurationDirectoryTest, ConfigurationDirectoryVariableIsCheckedOnlyWithASeparator)
{
    const std::string missing = other_ / "missing";
    struct Case
    {
        std::string value;
        bool stops;
        std::string directory; // when accepted
    };
    // The cases cross an existing and a missing directory with and without a trailing separator;
    // only the missing one with a separator stops the start-up.
    const Case cases[] = {
        {other_.Path().string() + kPathSeparator, false, Normal(other_.Path().string())},
        {other_.Path().string(), false, Normal(other_.Path().string())},
        {missing + kPathSeparator, true, ""},
        {missing, false, Normal(missing)}, // accepted unchecked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A user id is set in every case so that the check after the loop can show that no
        // directory was made for it.
        const StartupStatus status = Run({"KOV_CFG_DIR=" + c.value, "KOV_ID=zz"});
        EXPECT_EQ(status.stop, c.stops);
        if (c.stops) {
            EXPECT_EQ(status.message, "Environment variableKOV_CFG_DIR is invalid!");
            EXPECT_EQ(status.exitCode, 1);
        } else {
            EXPECT_EQ(config_.configurationDirectory, c.directory);
            EXPECT_EQ(config_.userMacroDirectory, c.directory);
        }
    }
    // The user id plays no part with a configuration directory given.
    EXPECT_FALSE(std::filesystem::exists(home_.Path() / "ZZ.USR"));
    // Accepting the unchecked name does not create the directory either.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ConfigurationDirectoryTest, ADriveRootIsAcceptedAsIs)
{
    // A root already ends in its separator, so none may be added: "C:\\" has to stay three
    // characters long.
    const std::string root = kPathHasDrives ? std::string("C:\\") : std::string("/");
    const StartupStatus status = Run({"KOV_CFG_DIR=" + root});
    ASSERT_FALSE(status.stop) << status.message;
    EXPECT_EQ(config_.configurationDirectory, root);
}

TEST_F(ConfigurationDirectoryTest, StopsForABadUsersDirectoryOrAUserDirectoryInTheWay)
{
    StartupStatus status =
        Run({"KOV_USERS_DIR=" + (other_ / "missing") + kPathSeparator, "KOV_ID=ab"});
    EXPECT_TRUE(status.stop);
    EXPECT_EQ(status.message, "Environment variableKOV_USERS_DIR is invalid!");
    EXPECT_EQ(status.exitCode, 1);

    // A file where the user's directory should be cannot be replaced by a directory.
    other_.Write("AB.USR", "not a directory");
    // The users directory itself exists this time, so the run gets as far as creating AB.USR and
    // fails there.
    status = Run({"KOV_USERS_DIR=" + other_.Path().string(), "KOV_ID=ab"});
    EXPECT_TRUE(status.stop);
    // The message gives the users directory in its normal form, followed by the name without a
    // trailing separator.
    EXPECT_EQ(status.message, "Unable to create " + Normal(other_.Path().string()) + "AB.USR");
    EXPECT_EQ(status.exitCode, 1);
}

TEST(ConfigurationTest, UserIdStoredByMacrosKeepsThreeCharacters)
{
    Configuration config;
    // Here the limit is three characters and the case is kept, whereas the id from the environment
    // is cut to two and put in upper case.
    SetUserId(config, "abcd");
    EXPECT_EQ(config.userId, "abc");
}

} // namespace
} // namespace kov::shell
