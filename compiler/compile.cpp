// Compiles one source file: opening, predefinitions and the reader-compiler pairing.
#include "compiler/compile.h"

#include "common/short_string.h"
#include "compiler/paths_util.h"

namespace kov::compiler {

// Connects the pieces that compile one source. CompileSource finds the source, gives a reader the
// include path and predefined symbols, and lets a file compiler pull from that reader and hand
// macros to a sink. MemoryMacroSink is a sink that collects them in a builder.
std::string EntryFileName(const std::string& baseName)
{
    std::string name = UpperCase(NameAndExtension(baseName));
    if (!HasExtension(name)) {
        name += ".MAC";
    }
    // The cut comes after the extension is added, so "LONGFILENAME.S" is recorded as
    // "LONGFILENAME".
    return name.substr(0, 12);
}

bool CompileSource(SourceOpener& opener, const std::string& name, const SourceSettings& settings,
                   ErrorReporter& errors, MacroSink& sink, std::string* opened)
{
    std::string path = name;
    std::unique_ptr<LineSource> source = opener.Open(path);
    // A name that carries its own directory is tried only as given. For other names the first
    // include directory that has the file wins, so their order matters.
    if (!source && !HasDirectory(name)) {
        for (const std::string& dir : settings.includePath) {
            path = JoinPath(dir, name);
            source = opener.Open(path);
            if (source) {
                break;
            }
        }
    }
    if (!source) {
        return errors.Error(kErrFileNotFound, {}, name, 0, 0);
    }
    if (opened != nullptr) {
        *opened = path;
    }
    Reader reader(opener, errors, settings.observer);
    reader.SetIncludePath(settings.includePath);
    reader.Start(path, std::move(source));
    reader.Define("WINDOWS", "TRUE");
    for (const std::string& symbol : settings.predefined) {
        reader.Define(symbol, "");
    }
    FileCompiler compiler(reader, settings.options, sink, settings.map);
    return compiler.CompileFile();
}

bool MemoryMacroSink::Begin(const std::string& baseName, std::string& entryFileName)
{
    baseName_ = baseName;
    begun_ = true;
    entryFileName = EntryFileName(baseName);
    return true;
}

bool MemoryMacroSink::Add(const MacroDirEntry& entry, const std::vector<std::uint8_t>& code)
{
    builder_.Add(entry, code);
    return true;
}

} // namespace kov::compiler
