// The command cycle shared by both runners: arguments, go file, command file, child, results.
#pragma once

#include "runners/platform.h"
#include "runners/runner_kind.h"

#include <string>
#include <string_view>

namespace kov::runners {

// Longest argument kept: command file, result file, go file.
inline constexpr std::size_t kCommandFileArgMax = 128;
inline constexpr std::size_t kResultFileArgMax = 128;
inline constexpr std::size_t kGoFileArgMax = 79;

// The return code reported for a child that could not be started.
inline constexpr int kNotStartedCode = -1;

// The lines written to the result file.
inline constexpr std::string_view kReturnCodePrefix = "/RETURN_CODE=";
inline constexpr std::string_view kCompletePrefix = "/COMPLETE=";
inline constexpr std::string_view kCommandFileError = "ERROR: Command file not valid";
inline constexpr std::string_view kStdoutError = "ERROR: Redirection of STDOUT messed up!";
inline constexpr std::string_view kStderrError = "ERROR: Redirection of STDERR messed up!";

// The name of the marker file in the directory part of goName (the path up to and including
// its last separator).
std::string MarkerPath(std::string_view goName, std::string_view markerName);

// The return code to report for a child that ended as exit says.
int ReturnCodeOf(const RunnerTraits& traits, const ChildExit& exit);

// Runs the runner of the given kind with its program arguments (argv[1] command file,
// argv[2] result file, argv[3] optional go file) and returns its exit code: 0 after a normal
// end, 1 after "EXIT", an abort or an error line.
int RunRunner(RunnerKind kind, int argc, char** argv);

} // namespace kov::runners
