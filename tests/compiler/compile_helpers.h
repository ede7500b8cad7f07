// Test helpers: compiling sources held in memory and reading the compiled file back.
#pragma once

#include "compiler/compile.h"
#include "compiler/macro_file.h"
#include "compiler/source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kov::compiler::testing {

// Compiles source text entirely in memory and gathers what the compiler produced. The sink copies
// messages as they arrive; CompileText then moves them, the image and the base name into an
// Outcome, and parses the image only after a successful compile.
class RecordingSink : public MessageSink
{
public:
    void Progress(std::string_view line) override { progress.emplace_back(line); }
    void Report(const Diagnostic& d) override { diagnostics.push_back(d); }
    std::vector<std::string> progress;
    std::vector<Diagnostic> diagnostics;
};

struct Outcome
{
    bool ok = false;
    std::vector<std::uint8_t> image;
    ParsedMacroFile file;
    std::vector<Diagnostic> diagnostics;
    std::vector<std::string> progress;
    std::string baseName;

    // The code of macro i after its five header bytes.
    std::vector<std::uint8_t> Body(std::size_t i = 0) const
    {
        // An index past the last macro, or code shorter than its header, gives an empty result, so
        // a test sees a failed comparison instead of a read out of bounds.
        if (i >= file.codes.size() || file.codes[i].size() < 5) {
            return {};
        }
        return {file.codes[i].begin() + 5, file.codes[i].end()};
    }
};

// Compiles `main` (named "T.S") with the other files available to #INCLUDE.
inline Outcome CompileText(const std::string& main,
                           const std::vector<std::pair<std::string, std::string>>& others = {},
                           const SourceSettings& settings = {})
{
    MemorySources sources;
    sources.Add("T.S", main);
    for (const auto& [name, text] : others) {
        sources.Add(name, text);
    }
    RecordingSink messages;
    ErrorReporter errors(messages);
    MemoryMacroSink sink;
    Outcome out;
    out.ok = CompileSource(sources, "T.S", settings, errors, sink);
    out.image = sink.Image();
    // Messages are copied even when the compile fails, because tests print them to explain the
    // failure.
    out.diagnostics = messages.diagnostics;
    out.progress = messages.progress;
    out.baseName = sink.BaseName();
    std::string error;
    if (out.ok) {
        // EXPECT is needed here: ASSERT returns without a value, which does not compile in a
        // function returning Outcome.
        EXPECT_TRUE(ParseMacroFile(out.image, out.file, error)) << error;
    }
    return out;
}

using Bytes = std::vector<std::uint8_t>;

} // namespace kov::compiler::testing
