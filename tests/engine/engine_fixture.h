// Test support for built-ins that work on the editor: the compiled-source runtime fixture over a
// fresh text store with one empty current window and every engine built-in bound. Tests that use
// it add tests/engine/runtime/runtime_fixture.cpp to their sources and link kov_engine_builtins
// and kov_compiler.
#pragma once

#include <filesystem>
#include <string>

#include "engine/shell/engine_builtins.h"
#include "engine/text/vm.h"
#include "engine/text/window_table.h"
#include "tests/engine/runtime/compiled_fixture.h"

namespace kov::runtime::testing {

class EngineTest : public CompiledTest
{
protected:
    EngineTest()
    {
        InstallEngineBuiltins();
        text::VmConfig config;
        config.heapBytes = std::uint64_t(1) << 22;
        config.swapDirectory = dir.string();
        text::VmInit(config);
        text::InitWindowTable();
        EXPECT_TRUE(text::NewWindow());
        text::SwitchToWindow(1);
    }
    ~EngineTest() override
    {
        text::ShutdownWindowTable();
        text::VmShutdown();
    }

    // Compiles the source and runs macro T; returns the INT it leaves (0 when it left none).
    std::int32_t RunInt(const std::string& source, const std::string& line = "T")
    {
        RunSource(source, line);
        return rt.stack.Empty() ? 0 : PopInt();
    }
};

} // namespace kov::runtime::testing
