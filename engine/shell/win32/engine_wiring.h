// The one place where the Windows shell assembles the engine it runs: built-ins, virtual
// memory, window table, the runtime with its host, the key sources and the loop hooks.
#pragma once

#include <string>

namespace kov::runtime {
class Runtime;
}

namespace kov::shell::win32 {

// Starts the engine with its macro search under programDirectory (which ends in a separator).
void StartEngine(const std::string& programDirectory);
// The runtime every macro of the shell runs in; only valid between StartEngine and StopEngine.
runtime::Runtime& EngineRuntime();
// Shuts the engine down again: windows, buffers and virtual memory.
void StopEngine();

} // namespace kov::shell::win32
