// The command file: its keys, the line rules and the settings one command file describes.
#pragma once

#include "runners/runner_kind.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kov::runners {

// Longest value kept for each key; longer values are cut.
inline constexpr std::size_t kCommandMax = 255;
inline constexpr std::size_t kFileNameMax = 128;
inline constexpr std::size_t kFlagMax = 1;

// The console mode used when the command file names none: output is shown and redirected.
inline constexpr char kDefaultConsoleMode = '2';
// The command value that ends the runner at once.
inline constexpr std::string_view kExitCommand = "EXIT";

// The settings of one command; a default-constructed value is the reset state.
struct CommandSettings
{
    std::string command;    // C: program name, then after the first space its parameters
    std::string stdoutName; // O: file for the command's standard output (empty = not redirected)
    std::string stderrName; // E: file for the command's standard error (empty = not redirected)
    std::string statusName; // S: status file (empty = none)
    std::string workDir;    // W: working directory for the command (empty = unchanged)
    std::string keep;       // K: "1" keeps the runner resident
    char consoleMode = kDefaultConsoleMode; // R: console handling mode (shuttle only)

    bool Resident() const { return keep == "1"; }
    // Standard error goes into the standard output file (exact comparison of the names).
    bool SharedOutput() const { return !stderrName.empty() && stderrName == stdoutName; }
};

enum class LineEffect
{
    Ignored, // not a key line, or a key this runner does not know
    Applied, // the key's value was stored
    Exit,    // a C value of "EXIT": the runner ends at once
};

// Applies one line of a command file (without its line end) to settings. A line counts only
// when it has at least three characters, starts with "/" and has "=" third; the second
// character is the key (upper case), the rest is the value, cut to the key's length.
LineEffect ApplyCommandLine(std::string_view line, RunnerKind kind, CommandSettings& settings);

enum class ReadStatus
{
    Read,     // every line was applied
    NotValid, // the file could not be opened
    Exit,     // a C value of "EXIT" was read; lines after it were not applied
};

// Reads the command file at path and applies its lines in order to settings. Reading stops at
// the end of the file or at a read error.
ReadStatus ReadCommandFile(const std::string& path, RunnerKind kind, CommandSettings& settings);

} // namespace kov::runners
