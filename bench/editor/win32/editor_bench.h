// Shared by the editor benchmarks under Wine: the start-up macros compiled from the macro
// sources into a folder of the run, and the clock.
#pragma once

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/compile.h"
#include "compiler/source.h"

namespace kov::bench {

class QuietSink : public compiler::MessageSink
{
public:
    void Progress(std::string_view) override {}
    void Report(const compiler::Diagnostic& d) override
    {
        std::fprintf(stderr, "%s\n", d.text.c_str());
    }
};

// Compiles sources/NAME.S into mac/NAME.MAC; false (with the compiler's message) on failure.
inline bool CompileMacros(const std::filesystem::path& sources, const std::filesystem::path& mac,
                          const std::string& name)
{
    std::ifstream in(sources / (name + ".S"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    compiler::MemorySources memory;
    memory.Add(name + ".S", text.str());
    QuietSink messages;
    compiler::ErrorReporter errors(messages);
    compiler::MemoryMacroSink sink;
    if (!compiler::CompileSource(memory, name + ".S", {}, errors, sink)) {
        return false;
    }
    const std::vector<std::uint8_t> image = sink.Image();
    std::ofstream(mac / (name + ".MAC"), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    return true;
}

// The performance counter in milliseconds.
inline double NowMilliseconds()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

} // namespace kov::bench
