// Compiling one source file from start to end: opening it (with the include path), the
// predefined symbols, and an in-memory sink that builds the compiled file image.
#pragma once

#include "compiler/diagnostics.h"
#include "compiler/file_compiler.h"
#include "compiler/macro_file.h"
#include "compiler/reader.h"

#include <string>
#include <vector>

namespace kov::compiler {

struct SourceSettings
{
    std::vector<std::string> includePath;
    std::vector<std::string> predefined; // symbols given with -#
    CompileOptions options;
    ReaderObserver* observer = nullptr;
    MapWriter* map = nullptr;
};

// Opens and compiles the source `name`, reporting through errors and handing macros to sink.
// `opened` receives the name actually opened. False after an error.
bool CompileSource(SourceOpener& opener, const std::string& name, const SourceSettings& settings,
                   ErrorReporter& errors, MacroSink& sink, std::string* opened = nullptr);

// A sink that keeps the compiled file in memory.
class MemoryMacroSink : public MacroSink
{
public:
    bool Begin(const std::string& baseName, std::string& entryFileName) override;
    bool Add(const MacroDirEntry& entry, const std::vector<std::uint8_t>& code) override;

    const std::string& BaseName() const { return baseName_; }
    bool Begun() const { return begun_; }
    std::vector<std::uint8_t> Image() const { return builder_.Image(); }
    std::size_t Count() const { return builder_.Count(); }

private:
    MacroFileBuilder builder_;
    std::string baseName_;
    bool begun_ = false;
};

// The name and extension recorded in directory entries for an output base name: upper case,
// ".MAC" added when there is no extension, at most 12 characters.
std::string EntryFileName(const std::string& baseName);

} // namespace kov::compiler
