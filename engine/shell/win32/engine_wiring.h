// The one place where the Windows shell assembles the engine it runs: the runtime with its host
// and the Engine over the shell's platform record.
#pragma once

#include <string>

namespace kov::runtime {
class Runtime;
}
namespace kov::shell {
class Engine;
}

namespace kov::shell::win32 {

// Starts the engine with its macro search under programDirectory (which ends in a separator).
void StartEngine(const std::string& programDirectory);
// The runtime every macro of the shell runs in; only valid between StartEngine and StopEngine.
runtime::Runtime& EngineRuntime();
// The engine itself, over the same runtime.
Engine& TheEngine();
// Shuts the engine down again: windows, buffers and virtual memory.
void StopEngine();

} // namespace kov::shell::win32
