// The two command runners and the few ways in which they differ.
#pragma once

#include <cstddef>

namespace kov::runners {

enum class RunnerKind
{
    Shuttle,
    Ferry
};

// What sets one runner apart from the other; both share everything else.
struct RunnerTraits
{
    const char* programName;   // used in messages on standard error
    const char* markerName;    // created in the go file's directory while the runner is resident
    bool hasConsoleModeKey;    // the R key of the command file is honoured
    bool rewritesComspec;      // "%COMSPEC" in the command is replaced by the COMSPEC variable
    std::size_t programMax;    // longest program name handed on; 0 = no limit
    std::size_t parametersMax; // longest parameter text handed on; 0 = no limit
    bool signalAsTermination;  // a child ended by a signal reports 256 + signal, else 128 + signal
    int goPollMilliseconds;    // pause between two looks for the go file
};

// The traits of one runner.
const RunnerTraits& TraitsOf(RunnerKind kind);

} // namespace kov::runners
