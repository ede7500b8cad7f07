// The expression compiler: terms, operators, variable access, assignments and calls.
#include "compiler/expression.h"

#include <cstdlib>

namespace kov::compiler {

using namespace std::string_view_literals;

using vocabulary::ArgKind;
using vocabulary::Operation;
using vocabulary::WordKind;

// Char is given its own number, 77; the remaining types go out as their enum value. The numeric
// values of ValueType therefore end up in the emitted code, and renumbering the enum changes what
// is emitted.
std::uint8_t RuntimeType(ValueType type)
{
    return type == ValueType::Char ? 77 : static_cast<std::uint8_t>(type);
}

namespace {

// A plain range test that needs no locale and gives false for a negative char.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Parses hexadecimal digits 0-9, A-F into value; false on any other character, on no digit
// or on more than 32 bits.
bool ParseHex(std::string_view digits, std::uint32_t& value)
{
    // On failure value may hold the digits parsed so far, so a caller must look at the return
    // value first.
    value = 0;
    if (digits.empty()) {
        return false;
    }
    // Counts digits from the first non-zero one, so leading zeros cost nothing: "0000000012"
    // passes with two significant digits, while "1FFFFFFFF" has nine and fails. Testing the count
    // before the multiplication keeps value from wrapping.
    int significant = 0;
    for (char c : digits) {
        unsigned d = 0;
        if (IsDigit(c)) {
            d = static_cast<unsigned>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            d = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return false;
        }
        if (value != 0 || d != 0) {
            ++significant;
        }
        if (significant > 8) {
            return false;
        }
        value = value * 16 + d;
    }
    return true;
}

// The operation that loads (or stores) a local of this type.
Operation LocalLoad(ValueType type)
{
    switch (type) {
    case ValueType::Str:
        return Operation::LoadStr;
    case ValueType::Real:
        return Operation::LoadReal;
    case ValueType::Char:
        return Operation::LoadChar;
    // Int lands here. A whole struct would too, but VariableReference returns before loading or
    // storing one, so it does not get this far.
    default:
        return Operation::LoadInt;
    }
}

// Counterpart of LocalLoad; both must group the types in the same way, or a variable would be
// written in one form and read back in another.
Operation LocalStore(ValueType type)
{
    switch (type) {
    case ValueType::Str:
        return Operation::StoreStr;
    case ValueType::Real:
        return Operation::StoreReal;
    case ValueType::Char:
        return Operation::StoreChar;
    default:
        return Operation::StoreInt;
    }
}

// One compound assignment: its token, the type of the variable on the left, and the builtin that
// combines the old value with the right-hand side.
struct CompoundOp
{
    std::string_view text;
    ValueType type;
    vocabulary::BuiltinNumber number;
};

// The same token appears once for each type it supports, with a different builtin: "+=" is {0, 21}
// for Int, {27, 3} for Real and {0, 91} for Str. Char has no rows, so a Char variable takes plain
// "=" alone.
constexpr CompoundOp kCompoundOps[] = {
    {"*=", ValueType::Int, {0, 23}},  {"/=", ValueType::Int, {0, 24}},
    {"%=", ValueType::Int, {0, 43}},  {"+=", ValueType::Int, {0, 21}},
    {"-=", ValueType::Int, {0, 22}},  {"&=", ValueType::Int, {0, 19}},
    {"^=", ValueType::Int, {0, 52}},  {"|=", ValueType::Int, {0, 20}},
    {"<<=", ValueType::Int, {0, 41}}, {">>=", ValueType::Int, {0, 42}},
    {"*=", ValueType::Real, {27, 5}}, {"/=", ValueType::Real, {27, 6}},
    {"+=", ValueType::Real, {27, 3}}, {"-=", ValueType::Real, {27, 4}},
    {"+=", ValueType::Str, {0, 91}},
};

// Returns null when the token is not a compound assignment for this type. Tokens such as "==" and
// "<=" pass the first test but match no row. The size check also makes the look at text[0] valid.
const CompoundOp* FindCompound(std::string_view text, ValueType type)
{
    if (text.size() < 2 || text.back() != '=') {
        return nullptr;
    }
    for (const CompoundOp& op : kCompoundOps) {
        if (op.text[0] == text[0] && op.type == type && op.text == text) {
            return &op;
        }
    }
    return nullptr;
}

// Inside an expression a Char counts as a Str, so operators and type checks see one string type.
// The distinction matters again when a variable is stored or passed by reference.
ValueType ExpressionType(ValueType t)
{
    return t == ValueType::Char ? ValueType::Str : t;
}

} // namespace

// Consumes one token whether or not it matches. The failure test comes first so that an error
// raised while reading the token is not followed by a second one about its text.
bool ExpressionCompiler::Expect(std::string_view text, int number)
{
    const Token& tok = ctx_.reader.Next();
    if (ctx_.Failed()) {
        return false;
    }
    if (tok.text != text) {
        return ctx_.Fail(number);
    }
    return true;
}

// The terminator set is quoted as it stands, so a set of two characters such as ",)" shows up in
// the message as one quoted string.
bool ExpressionCompiler::FailExpected(std::string_view expected)
{
    return ctx_.Fail(kErrExpected, "\"" + std::string(expected) + "\" Expected");
}

// Expressions nest through parentheses, indexes and arguments. The outermost one alone resets the
// shared state, so literals and macro calls of inner expressions are collected for the whole.
void ExpressionCompiler::BeginScope()
{
    if (scopeDepth_++ == 0) {
        literals_.clear();
        calledMacro_ = false;
    }
}

// Must be paired with BeginScope on each path, which is why Expression leaves its loop with break
// instead of returning. When the outermost scope closes and a macro was called anywhere inside,
// the recorded literals are all converted, including those emitted before the call. Without a call
// the list is left for the next BeginScope to clear.
void ExpressionCompiler::EndScope()
{
    if (--scopeDepth_ == 0 && calledMacro_) {
        for (std::size_t offset : literals_) {
            ctx_.code.ConvertLiteral(offset);
        }
        literals_.clear();
        calledMacro_ = false;
    }
}

// expression -> term { operator term }   (no precedence: strictly left to right)
ValueType ExpressionCompiler::Expression(std::string_view terminators)
{
    BeginScope();
    // Operands are emitted before their operator, in reading order. "2 + 3 * 4" emits 2, 3, +, 4,
    // * and so yields 20, not 14.
    ValueType type = ExpressionType(Term(terminators));
    while (!ctx_.Failed()) {
        const Token& tok = ctx_.reader.Next();
        // The terminator stays the current token on return. Callers such as MacroCall look at it
        // to tell "," from ")".
        if (ctx_.Failed() || IsTerminator(tok.text, terminators)) {
            break;
        }
        if (!ctx_.CheckSearch()) {
            break;
        }
        // The operator is chosen by the type of the left operand, and must be looked up before
        // Term reads on and replaces the token.
        const vocabulary::Operator* op = vocabulary::FindOperator(tok.text, type);
        if (op == nullptr) {
            // After a complete term, a token that is neither a terminator nor an operator for this
            // type is reported as a missing terminator. This is also how a wrong argument count
            // shows up, for instance ")" where "," is required.
            FailExpected(terminators);
            break;
        }
        ValueType right = ExpressionType(Term(terminators));
        if (ctx_.Failed()) {
            break;
        }
        // Both operands must have the same type; an Int is not widened to a Real.
        if (right != type) {
            ctx_.Fail(kErrTypeMismatch);
            break;
        }
        ctx_.code.Op(op->number);
        // The result may have another type than the operands, and the next operator is looked up
        // with this one.
        type = op->resultType;
        constantTerm_ = false;
    }
    EndScope();
    return ctx_.Failed() ? ValueType::None : type;
}

// Checks the result against the wanted type after folding Char into Str, so asking for Char
// accepts any string expression. As with Expression, the terminator has been consumed and is the
// current token.
bool ExpressionCompiler::ExpressionOf(ValueType type, std::string_view terminators)
{
    ValueType got = Expression(terminators);
    if (ctx_.Failed()) {
        return false;
    }
    if (got != ExpressionType(type)) {
        return ctx_.Fail(kErrTypeMismatch);
    }
    return true;
}

// Compiles a term, bounding how deeply terms and parenthesised expressions nest.
ValueType ExpressionCompiler::Term(std::string_view terminators)
{
    // Signs, parentheses, indexes and arguments all come back through Term, so this limit also
    // bounds the recursion of the compiler itself. With 200 terms open, the next one fails.
    constexpr int kMaxTermDepth = 200;
    if (termDepth_ >= kMaxTermDepth) {
        ctx_.Fail(kErrExpressionTooDeep);
        return ValueType::None;
    }
    ++termDepth_;
    const ValueType type = TermBody(terminators);
    --termDepth_;
    return type;
}

// term -> "-" term | "(" expression ")" | "!" term | literal | number | "$"hex
//       | reserved-word-term | variable-reference | macro-call
ValueType ExpressionCompiler::TermBody(std::string_view terminators)
{
    // Each term starts out as not constant. Number, HexNumber and constant functions set the flag
    // again and, for integers, leave the value in constantValue_.
    constantTerm_ = false;
    const Token& tok = ctx_.reader.Next();
    if (ctx_.Failed()) {
        return ValueType::None;
    }
    // A view of the token: it stays valid while the term reads no further token, which holds
    // wherever it is used below.
    const std::string_view text = tok.text;
    if (text == "-"sv) {
        const std::size_t start = ctx_.code.Size();
        // The minus takes a single term, not the rest of the expression, so "-2 + 3" is 1.
        ValueType type = Term(terminators);
        if (ctx_.Failed()) {
            return ValueType::None;
        }
        if (type == ValueType::Int && constantTerm_) {
            ctx_.code.Truncate(start);
            // Negating as unsigned avoids signed overflow for the smallest integer: 2147483648 is
            // held as the bit pattern 80000000 hex, and its negation is the same pattern, so
            // "-2147483648" compiles to the right value.
            constantValue_ =
                static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(constantValue_));
            ctx_.code.PushInt(constantValue_);
        } else if (type == ValueType::Real && constantTerm_) {
            auto& bytes = ctx_.code.Bytes();
            // 27, 1, 0 and the six bytes: exponent at start + 3, sign in the last byte.
            if (bytes[start + 3] != 0) {
                // The sign bit is toggled, not set, so "- -1.5" ends up positive again. A zero
                // exponent means the value is zero, which keeps its plain form.
                bytes[start + 8] ^= 0x80;
            }
        } else if (type == ValueType::Int) {
            ctx_.code.Op(Operation::NegateInt);
        } else if (type == ValueType::Real) {
            ctx_.code.Op(Operation::NegateReal);
        }
        return type;
    }
    if (text == "("sv) {
        // The inner expression gets ")" as its own terminator and consumes it, whatever
        // terminators the surrounding expression has.
        ValueType type = Expression(")");
        // Stops an enclosing minus from folding the value: "-(5)" emits the push of 5 followed by
        // NegateInt.
        constantTerm_ = false;
        return type;
    }
    if (text == "!"sv) {
        ValueType type = Term(terminators);
        if (ctx_.Failed()) {
            return ValueType::None;
        }
        if (type != ValueType::Int) {
            ctx_.Fail(kErrTypeMismatch);
            return ValueType::None;
        }
        ctx_.code.Op(Operation::Not);
        // The result now comes from the Not operation, so in "-!5" the minus has to negate that
        // result and not the 5.
        constantTerm_ = false;
        return ValueType::Int;
    }
    if (tok.IsString()) {
        // The offset is kept so that EndScope can convert the literal if the expression turns out
        // to call a macro, which may appear later than the literal.
        literals_.push_back(ctx_.code.PushLiteral(tok.StringValue()));
        return ValueType::Str;
    }
    // The tests below read text[0], so empty text has to be turned away here.
    if (text.empty()) {
        ctx_.Fail(kErrSyntax, "Syntax Error:  ''");
        return ValueType::None;
    }
    if (IsDigit(text[0])) {
        return Number(text);
    }
    if (text[0] == '$') {
        return HexNumber(text.substr(1));
    }
    // Lookup order decides which meaning a name has: reserved word first, then local, then global,
    // then macro. A variable or macro with the name of a reserved word is not reached from here.
    if (const vocabulary::ReservedWord* word = vocabulary::FindReservedWord(text)) {
        return ReservedTerm(*word, terminators);
    }
    ValueType type = ValueType::None;
    // The last argument is false because the reserved-word lookup has just failed for this name
    // and need not be repeated.
    Found found = VariableReference(terminators, true, type, false);
    if (found == Found::Yes) {
        return type;
    }
    if (found == Found::No) {
        found = MacroCall(type);
        if (found == Found::Yes) {
            return type;
        }
        if (found == Found::No) {
            // Found::No from both lookups means that neither read another token, so text still
            // shows the unknown name. Found::Failed needs no message here, because the error has
            // already been reported.
            ctx_.Fail(kErrSyntax, "Syntax Error:  '" + std::string(text.substr(0, 50)) + "'");
        }
    }
    return ValueType::None;
}

ValueType ExpressionCompiler::Number(std::string_view text)
{
    // "0X1F" goes to HexNumber as "1F" and gives 31. A bare "0X" is too short for this test and
    // fails below, where X is not a digit.
    if (text.size() > 2 && text[0] == '0' && text[1] == 'X') {
        return HexNumber(text.substr(2));
    }
    bool hasPoint = false;
    for (char c : text) {
        hasPoint = hasPoint || c == '.';
    }
    // A decimal point is what makes a number Real: "5" is an Int and "5.0" a Real.
    if (hasPoint) {
        const std::string digits(text);
        char* end = nullptr;
        double value = std::strtod(digits.c_str(), &end);
        Real48 real{};
        // The whole token must be used up: for "1.2.3" strtod stops after "1.2" and the number is
        // rejected. A value that EncodeReal cannot encode is rejected the same way.
        if (end != digits.c_str() + digits.size() || !EncodeReal(value, real)) {
            ctx_.Fail(kErrSyntax, "Syntax Error:  '" + std::string(text.substr(0, 50)) + "'");
            return ValueType::None;
        }
        ctx_.code.PushReal(real);
        constantTerm_ = true;
        return ValueType::Real;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        // Testing before the multiplication keeps the 64-bit value from overflowing however long
        // the token is. The last digit escapes this test: 4294967296 is still 429496729 when its
        // final 6 arrives, so the range is checked once more after the loop.
        if (!IsDigit(c) || value > 0xFFFFFFFFull) {
            ctx_.Fail(kErrSyntax, "Syntax Error:  '" + std::string(text.substr(0, 50)) + "'");
            return ValueType::None;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFFFFFFull) {
        ctx_.Fail(kErrSyntax, "Syntax Error:  '" + std::string(text.substr(0, 50)) + "'");
        return ValueType::None;
    }
    // Values above 2147483647 are accepted and keep their 32 bits, so 4294967295 becomes -1.
    constantValue_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    ctx_.code.PushInt(constantValue_);
    constantTerm_ = true;
    return ValueType::Int;
}

// Serves both the "$" and the "0X" form, with the prefix already removed. A prefix without digits
// fails, and FFFFFFFF gives -1.
ValueType ExpressionCompiler::HexNumber(std::string_view digits)
{
    std::uint32_t value = 0;
    if (!ParseHex(digits, value)) {
        ctx_.Fail(kErrInvalidHex);
        return ValueType::None;
    }
    constantValue_ = static_cast<std::int32_t>(value);
    ctx_.code.PushInt(constantValue_);
    constantTerm_ = true;
    return ValueType::Int;
}

// Reads the next token and accepts nothing but a local of the current macro; a global or a system
// variable is an error. Null means that the failure is already recorded.
const LocalVar* ExpressionCompiler::LocalVariable()
{
    const Token& tok = ctx_.reader.Next();
    if (ctx_.Failed()) {
        return nullptr;
    }
    const LocalVar* local = ctx_.FindLocal(tok.text);
    if (local == nullptr) {
        ctx_.Fail(kErrVariableExpected);
    }
    return local;
}

// Called with the reserved word as the current token. The meaning of word.value depends on
// word.kind: it is a SpecialWord, or an index into the table of functions, system variables or
// settings.
ValueType ExpressionCompiler::ReservedTerm(const vocabulary::ReservedWord& word,
                                           std::string_view terminators)
{
    using vocabulary::SpecialWord;
    switch (word.kind) {
    case WordKind::Memory: {
        if (!Expect("(", kErrOpenParen) || !ExpressionOf(ValueType::Int, ")")) {
            return ValueType::None;
        }
        auto special = static_cast<SpecialWord>(word.value);
        ctx_.code.Op(special == SpecialWord::Memb   ? Operation::MemByteRead
                     : special == SpecialWord::Memw ? Operation::MemWordRead
                                                    : Operation::MemPtrRead);
        return ValueType::Int;
    }
    case WordKind::Function: {
        const vocabulary::Function& fn = vocabulary::Functions()[word.value];
        if (fn.isConstant) {
            // A constant function compiles to a push of its value with no call, and counts as a
            // constant term so that a minus before it can be folded in.
            constantValue_ = fn.ConstantValue();
            ctx_.code.PushInt(constantValue_);
            constantTerm_ = true;
            return ValueType::Int;
        }
        if (!BuiltinCall(fn.args, fn.number)) {
            return ValueType::None;
        }
        return fn.result;
    }
    case WordKind::Address: {
        auto special = static_cast<SpecialWord>(word.value);
        if (special == SpecialWord::AddressOf) {
            ctx_.reader.Next();
            VarAccess access;
            Found found = Resolve(access);
            // Resolve reports its own errors when it returns Found::Failed but stays silent on
            // Found::No, so the message for an unknown name has to come from here.
            if (found == Found::No) {
                ctx_.Fail(kErrVariableExpected);
            }
            if (found != Found::Yes || !Reference(access)) {
                return ValueType::None;
            }
            return ValueType::Int;
        }
        if (!Expect("(", kErrOpenParen)) {
            return ValueType::None;
        }
        const LocalVar* local = LocalVariable();
        if (local == nullptr) {
            return ValueType::None;
        }
        if (special == SpecialWord::Svl) {
            // The slot is written straight into the instruction, so the variable must be a string
            // held in that slot and not one passed by reference.
            if (local->type != ValueType::Str || local->isRef) {
                ctx_.Fail(kErrStrVariableExpected);
                return ValueType::None;
            }
            ctx_.code.Op(Operation::StrLength, local->slot);
        } else {
            ctx_.code.PushInt(local->slot);
            // By-reference parameters and structs are announced with type 1 instead of their own
            // type number. The slot is pushed before the type, and the operation follows both.
            const bool descriptor = local->isRef || local->type == ValueType::Struct;
            ctx_.code.PushInt(descriptor ? 1 : RuntimeType(local->type));
            ctx_.code.Op(special == SpecialWord::Seg ? Operation::SegOf : Operation::OfsOf);
        }
        if (!Expect(")", kErrCloseParen)) {
            return ValueType::None;
        }
        return ValueType::Int;
    }
    case WordKind::SystemVariable:
    case WordKind::Setting: {
        ValueType type = ValueType::None;
        // The word is still the current token, so VariableReference resolves it again and also
        // handles an assignment or "++" after it. Callers test Failed() and do not rely on the
        // type returned after an error.
        VariableReference(terminators, true, type);
        return type;
    }
    default:
        ctx_.Fail(kErrSyntax, "Syntax Error:  '" + ctx_.reader.Current().text.substr(0, 50) + "'");
        return ValueType::None;
    }
}

// Works out what the current token names and fills access without leaving any code behind.
// Found::No means nothing was read or reported, so the caller may try another meaning;
// Found::Failed means the error is recorded. On Found::Yes the next token is again the caller's to
// read.
ExpressionCompiler::Found ExpressionCompiler::Resolve(VarAccess& access, bool nameMayBeReserved)
{
    // Only read before the next token replaces it.
    const std::string_view name = ctx_.reader.Current().text;
    const vocabulary::ReservedWord* word =
        nameMayBeReserved ? vocabulary::FindReservedWord(name) : nullptr;
    if (word != nullptr) {
        if (word->kind == WordKind::SystemVariable) {
            access.kind = VarAccess::Kind::SystemVariable;
            access.systemVariable = &vocabulary::SystemVariables()[word->value];
            access.type = access.systemVariable->type;
            return Found::Yes;
        }
        if (word->kind == WordKind::Setting) {
            access.kind = VarAccess::Kind::Setting;
            access.number = vocabulary::Settings()[word->value].number;
            access.type = ValueType::Int;
            return Found::Yes;
        }
        // Other kinds of reserved words cannot name a variable, so the search stops here without
        // trying locals and globals.
        ctx_.Fail(kErrVariableExpected);
        return Found::Failed;
    }
    // Locals are searched before globals, so a local hides a global of the same name.
    if (const LocalVar* local = ctx_.FindLocal(name)) {
        access.local = local;
        access.number = local->slot;
        access.type = local->type;
        access.kind = local->isRef ? VarAccess::Kind::RefParam : VarAccess::Kind::Local;
        if (local->type == ValueType::Struct) {
            const Token& dot = ctx_.reader.Next();
            if (dot.text != "."sv) {
                // Without a dot the struct itself is meant, and the token just read belongs to the
                // caller.
                ctx_.reader.PushBack();
                return ctx_.Failed() ? Found::Failed : Found::Yes;
            }
            const Token& fieldName = ctx_.reader.Next();
            const FieldDef* field =
                local->structDef ? local->structDef->Find(fieldName.text) : nullptr;
            if (field == nullptr) {
                ctx_.Fail(kErrFieldExpected);
                return Found::Failed;
            }
            access.kind = VarAccess::Kind::Field;
            access.field = field;
            access.type = field->valueType;
            const Token& bracket = ctx_.reader.Next();
            if (bracket.text != "["sv) {
                ctx_.reader.PushBack();
                return ctx_.Failed() ? Found::Failed : Found::Yes;
            }
            const std::size_t start = ctx_.code.Size();
            ValueType indexType = Expression("]");
            if (ctx_.Failed()) {
                return Found::Failed;
            }
            if (indexType != ValueType::Int) {
                ctx_.Fail(kErrIntExpressionExpected);
                return Found::Failed;
            }
            auto& bytes = ctx_.code.Bytes();
            // The index has to be emitted anew for each access, so its code is moved out of the
            // output into access and FieldAccess replays it. For "s.f[i] += 1" it is emitted once
            // for the load and once more for the store.
            access.indexCode.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                    bytes.end());
            access.hasIndex = true;
            ctx_.code.Truncate(start);
        }
        return Found::Yes;
    }
    // Saves building a std::string for the lookup when the file has no globals.
    if (ctx_.file.globals.empty()) {
        return Found::No;
    }
    auto global = ctx_.file.globals.find(std::string(name));
    if (global != ctx_.file.globals.end()) {
        access.kind = VarAccess::Kind::Global;
        access.type = global->second.type;
        access.globalName = global->second.runtimeName;
        return Found::Yes;
    }
    return Found::No;
}

// Shared by loading, storing and taking a reference. The index code goes first so that its value
// is ready when the operation runs; the operands after the opcode have a fixed order. The type
// byte is that of the struct, not of the field, and the offset is written 2 higher than in the
// definition, so offset 4 goes out as 6.
void ExpressionCompiler::FieldAccess(const VarAccess& access, Operation op)
{
    auto& code = ctx_.code;
    code.Bytes().insert(code.Bytes().end(), access.indexCode.begin(), access.indexCode.end());
    code.Op(op);
    code.Byte(access.number);
    code.Byte(RuntimeType(ValueType::Struct));
    code.Byte(access.field->kind);
    code.Word(static_cast<std::uint16_t>(access.field->offset + 2));
    code.Byte(access.hasIndex ? 1 : 0);
    code.Word(access.field->count);
    code.Word(access.field->elementSize);
}

void ExpressionCompiler::Load(const VarAccess& access)
{
    auto& code = ctx_.code;
    switch (access.kind) {
    case VarAccess::Kind::SystemVariable:
        code.Op(access.systemVariable->Load());
        break;
    case VarAccess::Kind::Setting:
        code.Op(Operation::LoadSetting, access.number);
        break;
    case VarAccess::Kind::Local:
        code.Op(LocalLoad(access.type), access.number);
        break;
    case VarAccess::Kind::RefParam:
        code.Op(Operation::LoadRefParam, access.number);
        break;
    case VarAccess::Kind::Field:
        FieldAccess(access, Operation::LoadField);
        break;
    case VarAccess::Kind::Global:
        // A global is reached by its name at run time, not by a slot. This literal is not added to
        // literals_, so EndScope leaves it as it is.
        code.PushLiteral(access.globalName);
        code.Op(access.type == ValueType::Str ? vocabulary::BuiltinNumber{0, 72}
                                              : vocabulary::BuiltinNumber{0, 25});
        break;
    }
}

// Expects the value to be emitted already. A caller that still needs the value afterwards loads
// the variable again, as Assign does.
void ExpressionCompiler::Store(const VarAccess& access)
{
    auto& code = ctx_.code;
    switch (access.kind) {
    case VarAccess::Kind::SystemVariable:
        code.Op(access.systemVariable->Store());
        break;
    case VarAccess::Kind::Setting:
        code.Op(Operation::StoreSetting, access.number);
        break;
    case VarAccess::Kind::Local:
        code.Op(LocalStore(access.type), access.number);
        break;
    case VarAccess::Kind::RefParam:
        code.Op(Operation::StoreRefParam, access.number);
        break;
    case VarAccess::Kind::Field:
        FieldAccess(access, Operation::StoreField);
        break;
    case VarAccess::Kind::Global:
        code.PushLiteral(access.globalName);
        code.Op(access.type == ValueType::Str ? Operation::StoreGlobalStr
                                              : Operation::StoreGlobalInt);
        break;
    }
}

// Emits a reference to the variable in place of its value. System variables, settings and globals
// are refused. A local or by-reference parameter uses a short operand form ending in 0, while a
// field carries the full field operands.
bool ExpressionCompiler::Reference(const VarAccess& access)
{
    auto& code = ctx_.code;
    if (access.kind == VarAccess::Kind::Field) {
        FieldAccess(access, Operation::PushReference);
        return true;
    }
    if (access.kind != VarAccess::Kind::Local && access.kind != VarAccess::Kind::RefParam) {
        return ctx_.Fail(kErrVariableExpected);
    }
    code.Op(Operation::PushReference);
    code.Byte(access.number);
    code.Byte(RuntimeType(access.type));
    code.Byte(0);
    return true;
}

// Callers have made sure the type is Int. A plain local takes a single instruction; other kinds
// are loaded, changed with the same builtins that "+=" and "-=" use, and stored. No value is meant
// to remain, so callers emit a Load when they want one.
void ExpressionCompiler::Increment(const VarAccess& access, bool up)
{
    if (access.kind == VarAccess::Kind::Local) {
        ctx_.code.Op(up ? Operation::IncrementInt : Operation::DecrementInt, access.number);
        return;
    }
    Load(access);
    ctx_.code.PushInt(1);
    ctx_.code.Op(vocabulary::BuiltinNumber{0, static_cast<std::uint8_t>(up ? 21 : 22)});
    Store(access);
}

// variable-reference -> ["++" | "--"] name [ "." field [ "[" expression "]" ] ]
//                       [ assignment-operator expression | "++" | "--" ]
ExpressionCompiler::Found ExpressionCompiler::VariableReference(std::string_view terminators,
                                                                bool valueWanted, ValueType& type,
                                                                bool nameMayBeReserved)
{
    // A copy, because reading the name replaces the current token.
    std::string prefix;
    if (ctx_.reader.Current().text == "++"sv || ctx_.reader.Current().text == "--"sv) {
        prefix = ctx_.reader.Current().text;
        ctx_.reader.Next();
        if (ctx_.Failed()) {
            return Found::Failed;
        }
    }
    VarAccess access;
    // After a prefix the name is a new token, which may be reserved.
    Found found = Resolve(access, nameMayBeReserved || !prefix.empty());
    if (found != Found::Yes) {
        // Once the prefix has been consumed the caller can no longer try the name as a macro, so
        // an unknown name is an error here and not Found::No.
        if (found == Found::No && !prefix.empty()) {
            ctx_.Fail(kErrVariableExpected);
            return Found::Failed;
        }
        return found;
    }
    type = access.type;
    if (!prefix.empty()) {
        if (access.type != ValueType::Int) {
            ctx_.Fail(kErrSemicolon);
            return Found::Failed;
        }
        // Changing first and loading afterwards yields the new value: with x at 5, "++x" gives 6.
        // The postfix form below loads first and gives 5.
        Increment(access, prefix == "++"sv);
        if (valueWanted) {
            Load(access);
        }
        return Found::Yes;
    }
    // A whole struct has no load or store operation, so nothing is emitted and no operator is
    // looked for; the caller sees the Struct type.
    if (access.type == ValueType::Struct && access.kind != VarAccess::Kind::Field) {
        return Found::Yes;
    }
    const Token& tok = ctx_.reader.Next();
    if (ctx_.Failed()) {
        return Found::Failed;
    }
    const std::string_view op = tok.text; // only read before the next token replaces it
    // Directly after a variable, "=" is an assignment even inside an expression, and valueWanted
    // makes the stored value available to the surrounding expression.
    if (op == "="sv || FindCompound(op, access.type) != nullptr) {
        return Assign(access, op, terminators, valueWanted) ? Found::Yes : Found::Failed;
    }
    if (access.type == ValueType::Int && (op == "++"sv || op == "--"sv)) {
        if (valueWanted) {
            Load(access);
        }
        Increment(access, op == "++"sv);
        return Found::Yes;
    }
    // The token is an operator or terminator that belongs to the caller, so it goes back before
    // the variable is loaded.
    ctx_.reader.PushBack();
    if (valueWanted) {
        Load(access);
    }
    return Found::Yes;
}

bool ExpressionCompiler::Assign(const VarAccess& access, std::string_view op,
                                std::string_view terminators, bool valueWanted)
{
    // op is a view of the current token, so the lookup must happen before Expression reads any
    // further.
    const CompoundOp* compound = op == "="sv ? nullptr : FindCompound(op, access.type);
    if (compound != nullptr) {
        // The old value must come before the right-hand side, because the builtin takes the left
        // operand first. The right-hand side is compiled as a whole, so with x at 4, "x *= 2 + 3"
        // stores 20.
        Load(access);
    }
    ValueType got = Expression(terminators);
    if (ctx_.Failed()) {
        return false;
    }
    // The terminator belongs to the caller: the statement or the enclosing expression.
    ctx_.reader.PushBack();
    // Expressions deliver a Char as Str, so a Char variable has to accept Str; otherwise the types
    // must be equal.
    const bool fits =
        got == access.type || (access.type == ValueType::Char && got == ValueType::Str);
    if (!fits) {
        return ctx_.Fail(kErrSemicolon);
    }
    if (compound != nullptr) {
        ctx_.code.Op(compound->number);
    }
    Store(access);
    // Storing uses up the value, so an enclosing expression gets it by reading the variable back.
    if (valueWanted) {
        Load(access);
    }
    return true;
}

// builtin-call -> name [ "(" [ argument { "," argument } ] ")" ]
bool ExpressionCompiler::BuiltinCall(const vocabulary::Signature& args,
                                     vocabulary::BuiltinNumber number)
{
    auto& reader = ctx_.reader;
    // A builtin without arguments may be written with or without an empty pair of parentheses.
    if (args.count == 0) {
        const Token& tok = reader.Next();
        if (tok.text == "("sv) {
            if (!Expect(")", kErrCloseParen)) {
                return false;
            }
        } else {
            reader.PushBack();
        }
        if (ctx_.Failed()) {
            return false;
        }
        ctx_.code.Op(number);
        return true;
    }
    if (!Expect("(", kErrOpenParen)) {
        return false;
    }
    // Slots of inline arguments follow the opcode as bytes instead of being pushed, so they are
    // held back until the opcode has been written.
    std::vector<std::uint8_t> inlineSlots;
    for (int i = 0; i < args.count; ++i) {
        // Each argument has exactly one valid terminator, which enforces the argument count
        // without a separate check.
        const std::string_view terms = i + 1 == args.count ? ")" : ",";
        const ArgKind kind = args.kinds[i];
        switch (kind) {
        case ArgKind::Str:
        case ArgKind::Int:
        case ArgKind::Real:
            // The cast relies on Str, Int and Real having the same numeric values in ArgKind and
            // ValueType.
            if (!ExpressionOf(static_cast<ValueType>(kind), terms)) {
                return false;
            }
            break;
        default: {
            const LocalVar* local = LocalVariable();
            if (local == nullptr) {
                return false;
            }
            // Int stands for the kinds not named below, that is, the integer reference and inline
            // forms.
            ValueType want = ValueType::Int;
            if (kind == ArgKind::StrRef || kind == ArgKind::StrInline) {
                want = ValueType::Str;
            } else if (kind == ArgKind::RealRef || kind == ArgKind::RealInline) {
                want = ValueType::Real;
            } else if (kind == ArgKind::CharRef || kind == ArgKind::CharInline) {
                want = ValueType::Char;
            }
            // These arguments name a slot and not a value. A by-reference parameter is accepted
            // for strings alone.
            if (local->type != want || (local->isRef && want != ValueType::Str)) {
                return ctx_.Fail(kErrTypeMismatch);
            }
            if (kind == ArgKind::StrInline || kind == ArgKind::IntInline ||
                kind == ArgKind::RealInline || kind == ArgKind::CharInline) {
                inlineSlots.push_back(local->slot);
            } else {
                ctx_.code.PushInt(local->slot);
            }
            // ExpressionOf consumes the terminator itself, but here just a name was read, so the
            // terminator still has to be checked.
            const Token& tok = reader.Next();
            if (ctx_.Failed()) {
                return false;
            }
            if (!IsTerminator(tok.text, terms)) {
                return FailExpected(terms);
            }
            break;
        }
        }
    }
    ctx_.code.Op(number);
    // Written in argument order, directly after the opcode they belong to.
    for (std::uint8_t slot : inlineSlots) {
        ctx_.code.Byte(slot);
    }
    return true;
}

// macro-call -> name [ "(" [ argument { "," argument } ] ")" ]
ExpressionCompiler::Found ExpressionCompiler::MacroCall(ValueType& result)
{
    auto& reader = ctx_.reader;
    // Copied because reading the arguments replaces the current token, and the name is needed
    // again for the call at the end.
    const std::string name = reader.Current().text;
    const Prototype* found = ctx_.file.prototypes.Find(name);
    if (found == nullptr) {
        return Found::No;
    }
    const Prototype& proto = *found;
    if (proto.isImport) {
        return ImportCall(proto, result);
    }
    auto fail = [] { return Found::Failed; };
    const Token& open = reader.Next();
    if (ctx_.Failed()) {
        return fail();
    }
    if (open.text != "("sv) {
        // Parentheses may be left out when there are no parameters or when the first one is the
        // variable part, which may be empty.
        if (!proto.params.empty() && !proto.params[0].isVarArgs) {
            ctx_.Fail(kErrOpenParen);
            return fail();
        }
        reader.PushBack();
        if (!proto.params.empty()) {
            // 255 opens a variable argument list, so a lone 255 stands for an empty one. The list
            // must be emitted even when no arguments are written.
            ctx_.code.PushInt(255);
        }
    } else {
        // ended records that the closing parenthesis has been consumed. It is set here for "()"
        // and later from the terminator of each argument.
        bool ended = reader.Next().text == ")"sv;
        if (!ended) {
            reader.PushBack();
        }
        for (std::size_t i = 0; i < proto.params.size() && !ctx_.Failed(); ++i) {
            const Param& p = proto.params[i];
            if (ended) {
                if (!p.isVarArgs) {
                    ctx_.Fail(kErrComma);
                    return fail();
                }
                ctx_.code.PushInt(255);
                break;
            }
            if (p.isVarArgs) {
                const Token& tok = reader.Next();
                if (tok.text == "OPTIONAL_PARAMS"sv) {
                    // Hands on the variable arguments instead of building a new list, so no 255 is
                    // pushed. It has to be the last argument.
                    ctx_.code.Op(Operation::PassOptionalParams);
                    if (!Expect(")", kErrCloseParen)) {
                        return fail();
                    }
                } else {
                    reader.PushBack();
                    // The marker comes first, then each value followed by its type number. For the
                    // arguments 7 and 'A' the order is 255, 7, Int, 'A', Str.
                    ctx_.code.PushInt(255);
                    do {
                        ValueType t = Expression(",)");
                        if (ctx_.Failed()) {
                            return fail();
                        }
                        if (t != ValueType::Str && t != ValueType::Int && t != ValueType::Real) {
                            ctx_.Fail(kErrTypeMismatch);
                            return fail();
                        }
                        ctx_.code.PushInt(static_cast<std::int32_t>(t));
                    } while (reader.Current().text == ","sv);
                }
                ended = true;
                // The variable part takes all remaining arguments, so it has to be the last
                // parameter of the prototype.
                break;
            }
            if (p.isRef) {
                reader.Next();
                VarAccess access;
                Found found = Resolve(access);
                if (found == Found::No) {
                    ctx_.Fail(kErrVariableExpected);
                }
                if (found != Found::Yes) {
                    return fail();
                }
                // The types must match exactly, without the folding of Char into Str that value
                // arguments get, because the macro works on the variable itself.
                if (access.type != p.type) {
                    ctx_.Fail(kErrTypeMismatch);
                    return fail();
                }
                if (!Reference(access)) {
                    return fail();
                }
                // Resolve leaves the token after the variable unread, so the terminator is read
                // here. An expression argument has already consumed its own.
                const Token& tok = reader.Next();
                if (!IsTerminator(tok.text, ",)")) {
                    FailExpected(",)");
                    return fail();
                }
            } else if (!ExpressionOf(p.type, ",)")) {
                return fail();
            }
            ended = reader.Current().text == ")"sv;
        }
        if (ctx_.Failed()) {
            return fail();
        }
        // Reached with ended false when more arguments follow than there are parameters, or when a
        // macro without parameters is given one.
        if (!ended) {
            ctx_.Fail(kErrCloseParen);
            return fail();
        }
    }
    // The target is pushed as text after the arguments, in the form file^name when the prototype
    // gives a file.
    ctx_.code.PushLiteral(proto.fileName.empty() ? name : proto.fileName + "^" + name);
    ctx_.code.Op(Operation::CallMacro);
    // Makes the outermost EndScope convert the literals of the whole expression. Builtin and
    // import calls leave the flag alone.
    calledMacro_ = true;
    result = proto.result;
    return Found::Yes;
}

// Pointer kinds need the slot of a variable and so accept a local that is not by reference, Str
// for the string pointer and Int for the byte, word and dword ones. Other kinds take an expression
// by value. Both paths consume the terminator.
bool ExpressionCompiler::ImportArgument(std::uint8_t kind, std::string_view terminators)
{
    if (kind == kImportBytePtr || kind == kImportWordPtr || kind == kImportDwordPtr ||
        kind == kImportAsciizPtr) {
        const LocalVar* local = LocalVariable();
        if (local == nullptr) {
            return false;
        }
        const ValueType want = kind == kImportAsciizPtr ? ValueType::Str : ValueType::Int;
        if (local->type != want || local->isRef) {
            return ctx_.Fail(kErrTypeMismatch);
        }
        ctx_.code.PushInt(local->slot);
        const Token& tok = ctx_.reader.Next();
        if (!IsTerminator(tok.text, terminators)) {
            return FailExpected(terminators);
        }
        return true;
    }
    return ExpressionOf(kind == kImportAsciiz ? ValueType::Str : ValueType::Int, terminators);
}

ExpressionCompiler::Found ExpressionCompiler::ImportCall(const Prototype& proto, ValueType& result)
{
    auto& reader = ctx_.reader;
    const std::string name = reader.Current().text;
    const Token& open = reader.Next();
    if (open.text != "("sv) {
        if (!proto.params.empty()) {
            ctx_.Fail(kErrOpenParen);
            return Found::Failed;
        }
        reader.PushBack();
    } else if (proto.params.empty()) {
        if (!Expect(")", kErrCloseParen)) {
            return Found::Failed;
        }
    } else {
        for (std::size_t i = 0; i < proto.params.size(); ++i) {
            // As in BuiltinCall, the single permitted terminator enforces the argument count.
            if (!ImportArgument(proto.params[i].importKind,
                                i + 1 == proto.params.size() ? ")" : ",")) {
                return Found::Failed;
            }
        }
    }
    // Catches a reader error on the paths above that did not test for one, before any of the call
    // is emitted.
    if (ctx_.Failed()) {
        return Found::Failed;
    }
    auto& code = ctx_.code;
    // Ordinal 65535 marks an import found by name. Then the export name is pushed before the
    // library name; with any other ordinal the library name is pushed alone.
    if (proto.ordinal == 65535) {
        code.PushLiteral(proto.exportName);
    }
    code.PushLiteral(proto.library);
    code.Op(Operation::CallImport);
    code.Dword(0);
    code.Word(proto.ordinal);
    code.Byte(proto.resultKind);
    // The parameter count precedes the list of kinds, since the list has no end marker of its own.
    code.Byte(static_cast<std::uint8_t>(proto.params.size()));
    for (const Param& p : proto.params) {
        code.Byte(p.importKind);
    }
    // Result kinds other than void and string are treated as Int in the surrounding expression.
    result = proto.resultKind == kImportVoid     ? ValueType::None
             : proto.resultKind == kImportAsciiz ? ValueType::Str
                                                 : ValueType::Int;
    return Found::Yes;
}

bool ExpressionCompiler::KeyOperand(std::string_view terminators)
{
    // Looks at the raw character before a token is read, because a key name in angle brackets must
    // be read whole and not split into a "<" operator and a word.
    if (ctx_.reader.PeekRawChar() == '<') {
        std::string name;
        if (!ctx_.reader.ReadKeyName(name)) {
            return ctx_.Fail(kErrKeycodeExpected);
        }
        std::uint16_t key = vocabulary::TranslateKeyName(name);
        // Zero means the name is not a known key, so it cannot be used as a key code.
        if (key == 0) {
            return ctx_.Fail(kErrKeycodeExpected);
        }
        // A named key is emitted as a 16-bit word, whereas the expression form below pushes an
        // ordinary Int. Either way the terminator has been consumed on success.
        ctx_.code.Op(Operation::PushWord);
        ctx_.code.Word(key);
        const Token& tok = ctx_.reader.Next();
        if (ctx_.Failed()) {
            return false;
        }
        if (!IsTerminator(tok.text, terminators)) {
            return FailExpected(terminators);
        }
        return true;
    }
    return ExpressionOf(ValueType::Int, terminators);
}

} // namespace kov::compiler
