// Where the engine lives, the arguments of the run, who the user is and where that user's
// configuration and compiled macros live, all taken from the environment at start-up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/shell/environment.h"

namespace kov::shell {

// The longest default-argument text and home directory kept.
inline constexpr std::size_t kDefaultArgumentsMaximum = 80;
// The longest command line (a short string).
inline constexpr std::size_t kCommandLineMaximum = 255;
// The longest value taken from a directory variable.
inline constexpr std::size_t kDirectoryVariableMaximum = 127;
// The user id from the environment keeps 2 characters; the macro language may store 3.
inline constexpr std::size_t kUserIdFromEnvironment = 2;
inline constexpr std::size_t kUserIdMaximum = 3;

// The configuration of the run. Computed once at start-up; only the user id changes later.
struct Configuration
{
    std::string homeDirectory;          // the engine's own directory, with a trailing separator
    std::string defaultArguments;       // KOV_DFLT, at most 80 characters
    int defaultArgumentCount = 0;       // words of defaultArguments in force
    std::string commandLine;            // the command line the engine was started with
    int argumentCount = 0;              // defaultArgumentCount + arguments of commandLine
    std::string userId;                 // KOV_ID: upper case, the USER_ID system variable
    bool logSwitch = false;             // KOV_LOG is set to a non-empty value
    std::string configurationDirectory; // with a trailing separator
    // The configuration directory when it is not the home directory; the macro loader looks
    // there for compiled macro files first.
    std::optional<std::string> userMacroDirectory;
};

// The engine's configuration record.
Configuration& EngineConfiguration();

// The outcome of a start-up step. When stop is set the engine shows message (on standard error
// when headless, in a message box on Windows) and ends with exitCode.
struct StartupStatus
{
    bool stop = false;
    std::string message;
    int exitCode = 0;
};

// Start-up: takes the home directory from the file name of the engine's library or program
// (cut at 80 characters), the default arguments from KOV_DFLT (cut at 80) and the command line
// (cut at 255), and counts the arguments.
void DetermineProgramDirectory(Configuration& config, std::string_view moduleFileName,
                               std::string_view commandLine, const EnvironmentLookup& env);

// Start-up: reads KOV_ID and KOV_LOG, then finds the configuration directory from KOV_CFG_DIR,
// or from KOV_USERS_DIR (or the home directory) and the user id, creating the user's ".USR"
// directory when it is missing, and sets the user macro directory. Needs the home directory.
// A bad directory variable or a directory that cannot be created stops the engine.
[[nodiscard]] StartupStatus DetermineConfigurationDirectory(Configuration& config,
                                                            const EnvironmentLookup& env);

// Number of arguments in text: runs of characters above 32, separated by characters 1..32.
int CountArguments(std::string_view text);

// PARAM_STR(n): for 1 <= n <= the default argument count, the n-th word of the default
// arguments; above that, the (n - default count)-th argument of the command line; otherwise
// (n of 0 or less, or beyond the count) the empty string.
std::string ArgumentString(const Configuration& config, std::int32_t n);
// PARAM_COUNT.
inline int ArgumentCount(const Configuration& config)
{
    return config.argumentCount;
}

// Stores the USER_ID system variable: cut at 3 characters, kept as given.
void SetUserId(Configuration& config, std::string_view userId);

// While a command line handed over by a later launcher is processed: the command line is that
// text, the default arguments do not apply and the count is that of the text's arguments. The
// previous values come back when the object goes out of scope.
class CommandLineHandOff
{
public:
    CommandLineHandOff(Configuration& config, std::string_view commandLine);
    ~CommandLineHandOff();
    CommandLineHandOff(const CommandLineHandOff&) = delete;
    CommandLineHandOff& operator=(const CommandLineHandOff&) = delete;

private:
    Configuration& config_;
    std::string savedCommandLine_;
    int savedArgumentCount_;
    int savedDefaultArgumentCount_;
};

} // namespace kov::shell
