// A runtime test fixture that compiles macro sources with the compiler library.
#pragma once

#include <fstream>

#include "compiler/compile.h"
#include "compiler/source.h"
#include "engine/runtime/macro_loader.h"
#include "tests/engine/runtime/runtime_fixture.h"

namespace kov::runtime::testing {

class NoMessages : public compiler::MessageSink
{
public:
    void Progress(std::string_view) override {}
    void Report(const compiler::Diagnostic& d) override { text += d.text + "\n"; }
    std::string text;
};

class CompiledTest : public RuntimeTest
{
protected:
    // Compiles source as file name (with ".S") and writes name.MAC into the macro directory.
    bool Compile(const std::string& name, const std::string& source)
    {
        compiler::MemorySources sources;
        sources.Add(name + ".S", source);
        NoMessages messages;
        compiler::ErrorReporter errors(messages);
        compiler::MemoryMacroSink sink;
        const bool ok = compiler::CompileSource(sources, name + ".S", {}, errors, sink);
        EXPECT_TRUE(ok) << messages.text << source;
        if (!ok) {
            return false;
        }
        const std::vector<std::uint8_t> image = sink.Image();
        std::ofstream out(dir / "MAC" / (name + ".MAC"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()),
                  static_cast<std::streamsize>(image.size()));
        return true;
    }

    // Compiles and runs macro T of the source, keeping its result on the stack.
    void RunSource(const std::string& source, const std::string& line = "T")
    {
        static int n = 0;
        const std::string file = "F" + std::to_string(n++);
        ASSERT_TRUE(Compile(file, source));
        ASSERT_TRUE(LoadMacroFile(rt, file));
        RunMacro(rt, line, false, true);
    }

    std::string Boxes() const
    {
        std::string all;
        for (std::size_t i = 0; i < host.captions.size(); ++i) {
            all += host.captions[i] + ": " + host.texts[i] + "\n";
        }
        return all;
    }
};

} // namespace kov::runtime::testing
