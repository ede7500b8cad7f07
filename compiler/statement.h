// The statement compiler: declarations, calls, assignments, labels, jumps and the block
// statements of a macro body.
#pragma once

#include "compiler/compile_context.h"
#include "compiler/expression.h"

#include <string_view>
#include <vector>

namespace kov::compiler {

class StatementCompiler
{
public:
    StatementCompiler(CompileContext& ctx, ExpressionCompiler& expr) : ctx_(ctx), expr_(expr) {}

    enum class Result
    {
        Ok,
        CloseBrace,
        Failed
    };

    // Compiles one statement whose first token is read here; CloseBrace when that token
    // is "}" (nothing is compiled then).
    Result Statement(std::string_view terminators);

    // Compiles statements up to the "}" that closes the macro body, then emits its end.
    bool MacroBody();

    // Declares a local variable (parameters and declarations); reports 36, 41 and 17.
    const LocalVar* Declare(const std::string& name, ValueType type, bool isRef,
                            const StructDef* structDef);

private:
    enum class LoopKind
    {
        While,
        Do,
        For,
        Switch
    };
    // A loop being compiled. Its forward jumps wait in breakSites_ and continueSites_ from the
    // recorded starts on: a nested construct adds and removes its own before the loop adds more.
    struct Loop
    {
        LoopKind kind;
        std::size_t continueTarget = 0;
        std::size_t breakStart = 0;
        std::size_t continueStart = 0; // DO: set when the condition is reached
    };
    Loop StartLoop(LoopKind kind, std::size_t continueTarget) const
    {
        return Loop{kind, continueTarget, breakSites_.size(), continueSites_.size()};
    }
    // Sets the jumps in sites from start on to the current offset and drops them.
    void PatchFrom(std::vector<std::size_t>& sites, std::size_t start);

    bool Body();
    bool Block();
    bool Enter();
    void Leave();
    void CloseScope();
    void Mark();
    bool Terminator(std::string_view terminators, int number);
    bool Declaration(ValueType type, const StructDef* structDef, std::string_view terminators);
    bool DefineLabel(const std::string& text);
    std::uint16_t LabelIndex(const std::string& name);
    bool LabelJump(vocabulary::Operation op, std::string_view terminators);
    bool If();
    bool While();
    bool Do();
    bool For();
    bool Switch();
    bool Break(bool isContinue, std::string_view terminators);
    bool Return(std::string_view terminators);
    bool KeyIn(std::string_view terminators);
    bool KeyStatement(vocabulary::Keyword keyword, std::string_view terminators);
    bool StructCopy(bool toStruct, std::string_view terminators);
    bool Condition();
    void PatchBreaks(Loop& loop);
    void Discard(ValueType type);
    Result Reserved(const vocabulary::ReservedWord& word, std::string_view terminators);

    CompileContext& ctx_;
    ExpressionCompiler& expr_;
    std::vector<Loop*> loops_;
    std::vector<std::size_t> breakSites_;
    std::vector<std::size_t> continueSites_;
    std::vector<std::size_t> ifEnds_; // jumps to the end of each open IF chain
    int nesting_ = 0;
};

} // namespace kov::compiler
