// The expression compiler: terms, strictly left-to-right operators, variable references and
// assignments, and calls of built-in functions, user macros and imported functions.
#pragma once

#include "compiler/compile_context.h"

#include <string>
#include <string_view>
#include <vector>

namespace kov::compiler {

// How a variable is reached at run time.
struct VarAccess
{
    enum class Kind
    {
        SystemVariable,
        Setting,
        Local,
        RefParam,
        Field,
        Global
    };
    Kind kind = Kind::Local;
    ValueType type = ValueType::Int; // the value's type (Char for a CHAR local)
    const vocabulary::SystemVariable* systemVariable = nullptr;
    std::uint8_t number = 0; // setting number or slot
    std::string globalName;
    const LocalVar* local = nullptr;
    const FieldDef* field = nullptr;
    bool hasIndex = false;
    std::vector<std::uint8_t> indexCode; // pushes the index, emitted before each field access
};

class ExpressionCompiler
{
public:
    explicit ExpressionCompiler(CompileContext& ctx) : ctx_(ctx) {}

    enum class Found
    {
        Yes,
        No,
        Failed
    };

    // Compiles an expression up to a token of the terminator set; returns its type (CHAR
    // counts as STR), None after an error. The terminator is the current token on return.
    ValueType Expression(std::string_view terminators);

    // Compiles an expression that must have type `type` (error 15 otherwise).
    bool ExpressionOf(ValueType type, std::string_view terminators);

    // Compiles the variable reference that starts with the current token (a name, or "++" or
    // "--" before it): assignments and increments, and a load when valueWanted. The caller
    // clears nameMayBeReserved when it has already found that the current token is no
    // reserved word.
    Found VariableReference(std::string_view terminators, bool valueWanted, ValueType& type,
                            bool nameMayBeReserved = true);

    // Compiles the call of a built-in function or procedure whose name is the current token.
    bool BuiltinCall(const vocabulary::Signature& args, vocabulary::BuiltinNumber number);

    // Compiles a call of a user macro or imported function named by the current token;
    // No when the name has no prototype.
    Found MacroCall(ValueType& result);

    // Compiles a key operand (a key name in "<" ">" pushed as a constant, or an INT expression)
    // followed by a token of the terminator set.
    bool KeyOperand(std::string_view terminators);

    // Reads a local variable name as the next token; reports 13 when it is none.
    const LocalVar* LocalVariable();

    // Opens and closes a top-level expression scope: at its end, when a user macro was called
    // in it, its literals are converted to the by-value form.
    void BeginScope();
    void EndScope();

    // Reads the next token and checks that it is `text`; reports error number otherwise.
    bool Expect(std::string_view text, int number);
    // Reports error 2 naming the expected text.
    bool FailExpected(std::string_view expected);

    // Resolves the variable named by the current token without emitting anything but an
    // index expression's code; No when the name is not a variable. nameMayBeReserved as for
    // VariableReference.
    Found Resolve(VarAccess& access, bool nameMayBeReserved = true);
    void Load(const VarAccess& access);
    void Store(const VarAccess& access);
    // Pushes a reference to a local variable or structure field (246 8 ...).
    bool Reference(const VarAccess& access);

private:
    ValueType Term(std::string_view terminators);
    ValueType TermBody(std::string_view terminators);
    ValueType Number(std::string_view text);
    ValueType HexNumber(std::string_view digits);
    ValueType ReservedTerm(const vocabulary::ReservedWord& word, std::string_view terminators);
    bool Assign(const VarAccess& access, std::string_view op, std::string_view terminators,
                bool valueWanted);
    void Increment(const VarAccess& access, bool up);
    void FieldAccess(const VarAccess& access, vocabulary::Operation op);
    Found ImportCall(const Prototype& proto, ValueType& result);
    bool ImportArgument(std::uint8_t kind, std::string_view terminators);

    CompileContext& ctx_;
    int scopeDepth_ = 0;
    int termDepth_ = 0;
    bool calledMacro_ = false;
    std::vector<std::size_t> literals_;
    // Set by a term that is a constant, with its value, so that a minus folds into it.
    bool constantTerm_ = false;
    std::int32_t constantValue_ = 0;
};

// The type number used in run-time operands (CHAR is 77 there; structures and references use
// their descriptor class, 1).
std::uint8_t RuntimeType(ValueType type);

// True when the token is one character of the terminator set.
inline bool IsTerminator(std::string_view token, std::string_view terminators)
{
    if (token.size() != 1) {
        return false;
    }
    // The sets hold one to three characters: a loop beats a call to memchr.
    for (char c : terminators) {
        if (c == token[0]) {
            return true;
        }
    }
    return false;
}

} // namespace kov::compiler
