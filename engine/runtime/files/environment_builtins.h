// The environment and system built-ins: environment values, the engine's directories, versions
// and starting programs (SHELL_TO_DOS, EXIT_CODE).
#pragma once

#include <string_view>

namespace kov::runtime::files {

// The version text VERSION returns.
inline constexpr std::string_view kEngineVersion = "Kovara 1.00";

// DOS_VERSION: major version in the low byte, minor in the high byte, as DOS reports it; the
// engine answers as the DOS 5.00 its macros were written for, since no DOS lies beneath it.
inline constexpr int kDosVersion = 5;

// Binds COMSPEC, GET_ENVIRONMENT, KO_PATH, USER_PATH, SET_USER_PATH, VERSION, EXIT_CODE,
// DOS_VERSION, PSP_SEG and SHELL_TO_DOS.
void RegisterEnvironmentBuiltins();

// Forgets the result of the last program start (EXIT_CODE reads 0 again).
void ResetProgramStart();

} // namespace kov::runtime::files
