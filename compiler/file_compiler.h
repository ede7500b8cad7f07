// Compiles one macro source file: its top-level items (file name, imports, prototypes, globals,
// structures) and each macro definition, handing finished macros to a sink.
#pragma once

#include "compiler/compile_context.h"
#include "compiler/expression.h"
#include "compiler/macro_file.h"
#include "compiler/statement.h"

#include <string>
#include <vector>

namespace kov::compiler {

// Receives the macros of a file as they are finished.
class MacroSink
{
public:
    virtual ~MacroSink() = default;
    // Called when the first macro of the file has been read: baseName is the MACRO_FILE name
    // or the first macro's name. The sink decides the output file and returns the name and
    // extension to record in the directory entries; false when the output cannot be opened
    // (error 102 is then reported).
    virtual bool Begin(const std::string& baseName, std::string& entryFileName) = 0;
    // A finished macro; false on an output error.
    virtual bool Add(const MacroDirEntry& entry, const std::vector<std::uint8_t>& code) = 0;
};

class FileCompiler
{
public:
    FileCompiler(Reader& reader, const CompileOptions& options, MacroSink& sink,
                 MapWriter* map = nullptr);

    // Compiles every top-level item up to the end of the file; false after an error.
    bool CompileFile();

    const FileState& File() const { return ctx_.file; }

private:
    bool MacroDefinition(ValueType result);
    bool ParamList(std::vector<Param>& params, bool declare, std::vector<std::size_t>* declared);
    bool FinishMacro();
    bool MacroFileName();
    bool PrototypeBlock();
    bool GlobalBlock();
    bool Structure();
    bool Import();
    std::uint8_t ImportType(const std::string& word, bool& ok);

    CompileContext ctx_;
    ExpressionCompiler expr_;
    StatementCompiler statements_;
    MacroSink& sink_;
    std::string entryFileName_;
    bool begun_ = false;
};

} // namespace kov::compiler
