// Compiles an arbitrary source held in memory. The input's first line, when it starts with
// "#!", is taken as a second file "INC.S" that the source may include. Every compile must end
// with an error report or a compiled file that reads back cleanly.
#include "compiler/compile.h"
#include "compiler/macro_file.h"
#include "compiler/map_file.h"
#include "compiler/source.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class QuietSink : public kov::compiler::MessageSink
{
public:
    void Progress(std::string_view) override {}
    void Report(const kov::compiler::Diagnostic&) override { ++reports; }
    int reports = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kov::compiler;
    std::string text(reinterpret_cast<const char*>(data), size);
    MemorySources sources;
    if (text.rfind("#!", 0) == 0) {
        const std::size_t end = text.find('\n');
        sources.Add("INC.S",
                    text.substr(2, end == std::string::npos ? std::string::npos : end - 2));
        text = end == std::string::npos ? std::string() : text.substr(end + 1);
    }
    sources.Add("F.S", text);
    QuietSink messages;
    ErrorReporter errors(messages);
    MemoryMacroSink sink;
    MapWriter map;
    SourceSettings settings;
    settings.predefined = {"FUZZ"};
    settings.map = &map;
    const bool ok = CompileSource(sources, "F.S", settings, errors, sink);
    // A compile that fails must have said why.
    if (!ok && messages.reports == 0) {
        std::abort();
    }
    if (ok && sink.Begun()) {
        ParsedMacroFile parsed;
        std::string error;
        if (!ParseMacroFile(sink.Image(), parsed, error) || parsed.entries.size() != sink.Count()) {
            std::abort();
        }
        for (const auto& code : parsed.codes) {
            if (code.size() < 6 || code.size() >= 16108 || code[4] != 0xAA || code.back() != 0) {
                std::abort();
            }
        }
    }
    return 0;
}
