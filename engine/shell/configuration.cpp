// Start-up configuration: program directory, arguments, user id and configuration directory.
#include "engine/shell/configuration.h"

#include <filesystem>
#include <system_error>

#include "common/file_system.h"
#include "common/paths.h"
#include "common/short_string.h"

namespace kov::shell {

namespace {

bool IsArgumentSeparator(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

bool IsWordSeparator(char c)
{
    return c == ' ';
}

// The n-th (1-based) maximal run of characters that are not separators, or empty.
template <typename Separator>
std::string NthRun(std::string_view text, std::int32_t n, Separator isSeparator)
{
    std::int32_t run = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSeparator(text[i])) {
            ++i;
        }
        if (i == text.size()) {
            break;
        }
        const std::size_t start = i;
        while (i < text.size() && !isSeparator(text[i])) {
            ++i;
        }
        if (++run == n) {
            return std::string(text.substr(start, i - start));
        }
    }
    return std::string();
}

std::string Cut(std::string value, std::size_t maximum)
{
    if (value.size() > maximum) {
        value.resize(maximum);
    }
    return value;
}

std::string TrimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return std::string();
    }
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// The full form of a directory: expanded, trimmed, upper-cased where names ignore case, with a
// trailing separator, at most 80 characters.
std::string NormaliseDirectory(std::string_view path)
{
    const std::string trimmed = TrimBlanks(path);
    if (trimmed.empty()) {
        return std::string();
    }
    return PathAddSlash(PathExpand(trimmed, kLongPathMaximum));
}

StartupStatus Stop(std::string message)
{
    return StartupStatus{true, std::move(message), 1};
}

// Checks a directory variable's value: one that ends in a separator and is longer than a drive
// root must name an existing directory (tested without the separator). Sets value to what is
// kept and returns false when the variable is invalid.
bool CheckDirectoryVariable(std::string& value)
{
    if (value.empty() || !IsPathSeparator(value.back()) || value.size() <= 3) {
        return true;
    }
    value.pop_back();
    return FileExists(value) == 2;
}

StartupStatus InvalidVariable(std::string_view name)
{
    return Stop("Environment variable" + std::string(name) + " is invalid!");
}

// Creates directory (no trailing separator) unless it exists; false when that fails.
bool EnsureDirectory(const std::string& directory)
{
    if (FileExists(directory) == 2) {
        return true;
    }
    std::error_code error;
    return std::filesystem::create_directory(ResolveForCreate(directory), error) && !error;
}

} // namespace

Configuration& EngineConfiguration()
{
    static Configuration config;
    return config;
}

int CountArguments(std::string_view text)
{
    int count = 0;
    bool inArgument = false;
    for (const char c : text) {
        const bool separator = IsArgumentSeparator(c);
        if (!separator && !inArgument) {
            ++count;
        }
        inArgument = !separator;
    }
    return count;
}

void DetermineProgramDirectory(Configuration& config, std::string_view moduleFileName,
                               std::string_view commandLine, const EnvironmentLookup& env)
{
    config.homeDirectory = PathDirectory(PathCut(moduleFileName, kPathMaximum));
    config.defaultArguments = Cut(env("KOV_DFLT"), kDefaultArgumentsMaximum);
    config.defaultArgumentCount = StrWordCount(config.defaultArguments);
    config.commandLine = Cut(std::string(commandLine), kCommandLineMaximum);
    config.argumentCount = config.defaultArgumentCount + CountArguments(config.commandLine);
}

StartupStatus DetermineConfigurationDirectory(Configuration& config, const EnvironmentLookup& env)
{
    config.userId = Cut(env("KOV_ID"), kUserIdFromEnvironment);
    StrUpper(config.userId);
    config.logSwitch = !env("KOV_LOG").empty();

    std::string configDir = Cut(env("KOV_CFG_DIR"), kDirectoryVariableMaximum);
    if (!configDir.empty()) {
        if (!CheckDirectoryVariable(configDir)) {
            return InvalidVariable("KOV_CFG_DIR");
        }
        config.configurationDirectory = NormaliseDirectory(configDir);
    } else {
        std::string usersDir = Cut(env("KOV_USERS_DIR"), kDirectoryVariableMaximum);
        if (!usersDir.empty() && !CheckDirectoryVariable(usersDir)) {
            return InvalidVariable("KOV_USERS_DIR");
        }
        usersDir = NormaliseDirectory(usersDir.empty() ? config.homeDirectory : usersDir);
        if (!config.userId.empty()) {
            const std::string userDir = usersDir + config.userId + ".USR";
            if (!EnsureDirectory(userDir)) {
                return Stop("Unable to create " + userDir);
            }
            config.configurationDirectory = userDir + kPathSeparator;
        } else {
            config.configurationDirectory = usersDir;
        }
    }
    // The home directory is compared in its normalised form: the configuration directory is
    // always normalised, and the module's file name may differ from it in letter case only.
    if (config.configurationDirectory == NormaliseDirectory(config.homeDirectory)) {
        config.userMacroDirectory.reset();
    } else {
        config.userMacroDirectory = config.configurationDirectory;
    }
    return StartupStatus{};
}

std::string ArgumentString(const Configuration& config, std::int32_t n)
{
    if (n < 1 || n > config.argumentCount) {
        return std::string();
    }
    if (n <= config.defaultArgumentCount) {
        return NthRun(config.defaultArguments, n, IsWordSeparator);
    }
    return NthRun(config.commandLine, n - config.defaultArgumentCount, IsArgumentSeparator);
}

void SetUserId(Configuration& config, std::string_view userId)
{
    config.userId = Cut(std::string(userId), kUserIdMaximum);
}

CommandLineHandOff::CommandLineHandOff(Configuration& config, std::string_view commandLine)
    : config_(config), savedCommandLine_(config.commandLine),
      savedArgumentCount_(config.argumentCount),
      savedDefaultArgumentCount_(config.defaultArgumentCount)
{
    config_.commandLine = Cut(std::string(commandLine), kCommandLineMaximum);
    config_.defaultArgumentCount = 0;
    config_.argumentCount = CountArguments(config_.commandLine);
}

CommandLineHandOff::~CommandLineHandOff()
{
    config_.commandLine = std::move(savedCommandLine_);
    config_.argumentCount = savedArgumentCount_;
    config_.defaultArgumentCount = savedDefaultArgumentCount_;
}

} // namespace kov::shell
