// Test support for built-ins that work on the editor: the compiled-source runtime fixture with
// the engine assembled over it (the platform record in force, a small virtual memory) and one
// empty current window. Tests that use it add tests/engine/runtime/runtime_fixture.cpp to their
// sources and link kov_engine and kov_compiler.
#pragma once

#include <filesystem>
#include <string>

#include "engine/shell/engine.h"
#include "engine/text/vm.h"
#include "engine/text/window_table.h"
#include "tests/engine/runtime/compiled_fixture.h"

namespace kov::runtime::testing {

class EngineTest : public CompiledTest
{
protected:
    EngineTest() : engine(platform::Current(), rt)
    {
        shell::EngineConfig config;
        config.vm.heapBytes = std::uint64_t(1) << 22;
        config.vm.swapDirectory = dir.string();
        engine.Start(config);
        EXPECT_TRUE(text::NewWindow());
        text::SwitchToWindow(1);
    }
    ~EngineTest() override { engine.Stop(); }

    // Compiles the source and runs macro T; returns the INT it leaves (0 when it left none).
    std::int32_t RunInt(const std::string& source, const std::string& line = "T")
    {
        RunSource(source, line);
        return rt.stack.Empty() ? 0 : PopInt();
    }

    shell::Engine engine;
};

} // namespace kov::runtime::testing
