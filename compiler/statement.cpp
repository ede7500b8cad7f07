// The statement compiler: each statement of a macro body and the blocks that nest them.
#include "compiler/statement.h"

#include "compiler/map_file.h"

namespace kov::compiler {

using namespace std::string_view_literals;

using vocabulary::Keyword;
using vocabulary::Operation;
using vocabulary::WordKind;

namespace {

// Compiles the statements of a macro body in one pass, writing code to ctx_.code as tokens are
// read. MacroBody calls Statement until the closing brace; Statement chooses by the first token
// and sends reserved words to Reserved, whose control statements come back to Statement through
// Body. Jumps to places not yet reached are emitted open and patched later, or noted in labelRefs
// for labels. Open loops and switches stand on loops_, and their waiting jumps on shared site
// lists that are cut back as each one closes. An error is recorded in ctx_ and passed up as false
// or Failed.
int SlotClassOf(ValueType type, bool isRef)
{
    // A reference takes a slot in the string class whatever it refers to, so an INT reference
    // counts against the same limit as strings and structs.
    if (isRef || type == ValueType::Str || type == ValueType::Struct) {
        return kClassStr;
    }
    if (type == ValueType::Real) {
        return kClassReal;
    }
    if (type == ValueType::Char) {
        return kClassChar;
    }
    return kClassInt;
}

// The class digit of a variable in the map file.
int MapClass(ValueType type, bool isRef)
{
    // The map has its own numbering, apart from the slot classes: a STRUCT is 5 here although it
    // shares the string slots, and a reference adds 128, so a REAL reference gives 3 + 128 = 131.
    int c = type == ValueType::Str    ? 1
            : type == ValueType::Int  ? 2
            : type == ValueType::Real ? 3
            : type == ValueType::Char ? 4
                                      : 5;
    return isRef ? c + 128 : c;
}

// Turns the text of a CASE number into a 32-bit value. The sign comes separately, because Switch
// has already read a "-" as its own token. Decimal digits are accepted, and hex digits in upper
// case after $ or 0X; empty text and a prefix without digits are refused.
bool ParseCaseValue(std::string text, bool negative, std::int32_t& value)
{
    std::uint64_t v = 0;
    if (text.empty()) {
        return false;
    }
    int base = 10;
    if (text[0] == '$') {
        text.erase(0, 1);
        base = 16;
    } else if (text.size() > 2 && text[0] == '0' && text[1] == 'X') {
        text.erase(0, 2);
        base = 16;
    }
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        unsigned d = 0;
        if (c >= '0' && c <= '9') {
            d = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            d = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return false;
        }
        // The range is tested after each digit, so the 64-bit sum cannot overflow: the largest
        // value carried on is 0xFFFFFFFF, and 16 times that plus 15 still fits.
        v = v * static_cast<unsigned>(base) + d;
        if (v > 0xFFFFFFFFull) {
            return false;
        }
    }
    std::uint32_t u = static_cast<std::uint32_t>(v);
    // The negation is done unsigned, where wrapping is defined. 5 with a minus gives 0xFFFFFFFB,
    // which is -5, and $FFFFFFFF without one gives -1.
    value = static_cast<std::int32_t>(negative ? 0u - u : u);
    return true;
}

} // namespace

// Ties the current code offset to the current source line when a map is being written. It has to
// run while the statement's first token is still the current one, because reading on can move the
// line.
void StatementCompiler::Mark()
{
    if (ctx_.map != nullptr) {
        ctx_.map->Line(ctx_.code.Size(), ctx_.reader.Current().line);
    }
    ctx_.CheckSearch();
}

// Counts one more open block or control statement and fails past kMaxBlockDepth. Statement, Block
// and Body call each other recursively, so this limit also bounds the depth of the native call
// stack. A statement that compiles to its end calls Leave once for its Enter.
bool StatementCompiler::Enter()
{
    if (++nesting_ > kMaxBlockDepth) {
        return ctx_.Fail(kErrNestingTooDeep);
    }
    return true;
}

void StatementCompiler::Leave()
{
    --nesting_;
}

bool StatementCompiler::Terminator(std::string_view terminators, int number)
{
    const Token& tok = ctx_.reader.Next();
    if (ctx_.Failed()) {
        return false;
    }
    if (IsTerminator(tok.text, terminators)) {
        return true;
    }
    if (number == kErrExpected) {
        return expr_.FailExpected(terminators);
    }
    return ctx_.Fail(number);
}

// Adds a local variable and gives it the next slot of its class, counted from 1. Slots are not
// given back when a block ends, so variables of closed blocks still count towards the limits. The
// result points into m.locals and may dangle after the next push_back, so callers take what they
// need at once.
const LocalVar* StatementCompiler::Declare(const std::string& name, ValueType type, bool isRef,
                                           const StructDef* structDef)
{
    if (name.empty() || vocabulary::FindReservedWord(name) != nullptr) {
        ctx_.Fail(name.empty() ? kErrSyntax : kErrReservedWord,
                  name.empty() ? "Syntax Error:  ''" : "");
        return nullptr;
    }
    if (name.size() > kMaxIdentifier) {
        ctx_.Fail(kErrIdentifierTooLong);
        return nullptr;
    }
    MacroState& m = ctx_.macro;
    const int slotClass = SlotClassOf(type, isRef);
    if (m.locals.size() >= kMaxLocals || m.slotCounts[slotClass] >= kMaxSlotsPerClass) {
        ctx_.Fail(kErrOutOfVariables);
        return nullptr;
    }
    LocalVar var;
    var.name = name;
    var.type = type;
    var.slot = static_cast<std::uint8_t>(++m.slotCounts[slotClass]);
    var.isRef = isRef;
    var.depth = m.blockDepth;
    var.structDef = structDef;
    m.locals.push_back(var);
    if (ctx_.map != nullptr) {
        ctx_.map->Variable(name, MapClass(type, isRef), var.slot);
    }
    return &m.locals.back();
}

// declaration -> name [ "[" size "]" ] [ "=" expression ] { "," ... } terminator
bool StatementCompiler::Declaration(ValueType type, const StructDef* structDef,
                                    std::string_view terminators)
{
    auto& reader = ctx_.reader;
    auto& code = ctx_.code;
    const std::string initTerms = std::string(terminators) + ",";
    for (;;) {
        const Token& tok = reader.Next();
        if (ctx_.Failed()) {
            return false;
        }
        const std::string name = tok.text;
        if (name.empty() || tok.IsString() || (name[0] >= '0' && name[0] <= '9')) {
            return ctx_.Fail(kErrSyntax, "Syntax Error:  '" + name.substr(0, 50) + "'");
        }
        const LocalVar* var = Declare(name, type, false, structDef);
        if (var == nullptr) {
            return false;
        }
        const std::uint8_t slot = var->slot;
        if (type == ValueType::Str) {
            int size = kDefaultStrSize;
            if (reader.Next().text == "["sv) {
                const Token& sizeTok = reader.Next();
                long value = 0;
                bool ok = !sizeTok.text.empty();
                for (char c : sizeTok.text) {
                    ok = ok && c >= '0' && c <= '9';
                    // Digits stop being added once value exceeds kMaxStrSize, so a very long
                    // number cannot overflow it. The loop still checks the remaining characters,
                    // so 99999x is a syntax error and not a length error.
                    if (ok && value <= kMaxStrSize) {
                        value = value * 10 + (c - '0');
                    }
                }
                if (!ok) {
                    return ctx_.Fail(kErrSyntax,
                                     "Syntax Error:  '" + sizeTok.text.substr(0, 50) + "'");
                }
                if (value > kMaxStrSize) {
                    return ctx_.Fail(kErrMaxStringLength);
                }
                size = static_cast<int>(value);
                if (!expr_.Expect("]", kErrSyntax)) {
                    return false;
                }
            } else {
                reader.PushBack();
            }
            code.PushInt(size);
            code.Op(Operation::CreateStr, slot);
        } else if (type == ValueType::Struct) {
            code.Op(Operation::CreateStruct, slot);
            code.Word(structDef->size);
        }
        const Token& next = reader.Next();
        if (ctx_.Failed()) {
            return false;
        }
        // ExpressionOf reads up to a comma or terminator and leaves it as the current token, so
        // the test below works the same with and without an initializer. A STRUCT takes none: its
        // "=" falls through to the syntax error.
        if (next.text == "="sv && type != ValueType::Struct) {
            expr_.BeginScope();
            const bool ok = expr_.ExpressionOf(type, initTerms);
            if (ok) {
                VarAccess access;
                access.kind = VarAccess::Kind::Local;
                access.type = type;
                access.number = slot;
                expr_.Store(access);
            }
            expr_.EndScope();
            if (!ok) {
                return false;
            }
        }
        const std::string& after = reader.Current().text;
        if (after == ","sv) {
            continue;
        }
        if (IsTerminator(after, terminators)) {
            return true;
        }
        return ctx_.Fail(kErrSyntax, "Syntax Error:  '" + after.substr(0, 50) + "'");
    }
}

// Finds a label or adds it as not yet defined, so that a jump may come before its label. The index
// is the position in labels and keeps its meaning because entries are only appended here.
// LabelJump checks the capacity before the call.
std::uint16_t StatementCompiler::LabelIndex(const std::string& name)
{
    auto& labels = ctx_.macro.labels;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (labels[i].name == name) {
            return static_cast<std::uint16_t>(i);
        }
    }
    labels.push_back(Label{name, 0, false});
    return static_cast<std::uint16_t>(labels.size() - 1);
}

// label -> name ":"
bool StatementCompiler::DefineLabel(const std::string& text)
{
    // Statement passes only text longer than one character that ends in ":", so the name is not
    // empty and name[0] can be read.
    const std::string name = text.substr(0, text.size() - 1);
    if (name[0] == '%') {
        return ctx_.Fail(kErrSyntax, "Syntax Error:  '" + text.substr(0, 50) + "'");
    }
    if (name.size() > kMaxIdentifier) {
        return ctx_.Fail(kErrLabelTooLong);
    }
    auto& labels = ctx_.macro.labels;
    for (auto& label : labels) {
        if (label.name == name) {
            if (label.defined) {
                return ctx_.Fail(kErrDuplicateLabel);
            }
            // An earlier jump made this entry; filling it in place keeps the index that the code
            // already holds.
            label.defined = true;
            label.offset = static_cast<std::uint16_t>(ctx_.code.Size());
            return true;
        }
    }
    if (labels.size() >= kMaxLabels) {
        return ctx_.Fail(kErrTooManyLabels);
    }
    labels.push_back(Label{name, static_cast<std::uint16_t>(ctx_.code.Size()), true});
    return true;
}

// goto -> ("GOTO" | "CALL") label terminator
bool StatementCompiler::LabelJump(Operation op, std::string_view terminators)
{
    const Token& tok = ctx_.reader.Next();
    if (ctx_.Failed()) {
        return false;
    }
    const std::string name = tok.text;
    if (name.empty() || tok.IsString() || name.size() > kMaxIdentifier) {
        return ctx_.Fail(
            name.size() > kMaxIdentifier ? kErrLabelTooLong : kErrSyntax,
            name.size() > kMaxIdentifier ? "" : "Syntax Error:  '" + name.substr(0, 50) + "'");
    }
    auto& labels = ctx_.macro.labels;
    bool known = false;
    // The table limit matters only for a new name; a jump to a known label is allowed with the
    // table full. The test comes before any code is written, as LabelIndex adds without checking.
    for (const auto& label : labels) {
        known = known || label.name == name;
    }
    if (!known && labels.size() >= kMaxLabels) {
        return ctx_.Fail(kErrTooManyLabels);
    }
    if (ctx_.macro.labelRefs.size() >= kMaxLabelRefs) {
        return ctx_.Fail(kErrTooManyLabelRefs);
    }
    ctx_.code.Op(op);
    // The operand holds the label's index, not an address, and its position is noted in labelRefs,
    // since the label may be defined further down. With three labels known, a jump to a fourth
    // writes index 3.
    ctx_.macro.labelRefs.push_back(ctx_.code.Size());
    ctx_.code.Word(LabelIndex(name));
    return Terminator(terminators, kErrExpected);
}

// Hides the variables of the closing block by clearing their names; the entries stay in locals and
// still count towards kMaxLocals. Callers run this before they lower blockDepth: at depth 2 it
// clears depth 2 and leaves depth 1 visible.
void StatementCompiler::CloseScope()
{
    for (LocalVar& var : ctx_.macro.locals) {
        if (var.depth >= ctx_.macro.blockDepth) {
            var.name.clear();
        }
    }
}

// block -> "{" { statement } "}"   (the "{" has been read)
bool StatementCompiler::Block()
{
    if (!Enter()) {
        return false;
    }
    ++ctx_.macro.blockDepth;
    for (;;) {
        Result r = Statement(";");
        if (r == Result::Failed || ctx_.Failed()) {
            return false;
        }
        if (r == Result::CloseBrace) {
            break;
        }
    }
    CloseScope();
    --ctx_.macro.blockDepth;
    Leave();
    return true;
}

// body -> statement | block
bool StatementCompiler::Body()
{
    // A body without braces opens no scope of its own, so a variable declared there stays visible
    // in the enclosing block. A "}" at this point means that the statement is missing.
    Result r = Statement(";");
    if (r == Result::CloseBrace) {
        return ctx_.Fail(kErrSyntax, "Syntax Error:  '}'");
    }
    return r == Result::Ok && !ctx_.Failed();
}

bool StatementCompiler::MacroBody()
{
    // These lists hold offsets into one macro's code, so entries left by a macro that failed must
    // not reach the next one.
    breakSites_.clear();
    continueSites_.clear();
    ifEnds_.clear();
    for (;;) {
        Result r = Statement(";");
        if (r == Result::Failed || ctx_.Failed()) {
            return false;
        }
        if (r == Result::CloseBrace) {
            break;
        }
    }
    ctx_.code.Op(Operation::EndMacro);
    return true;
}

// condition -> "(" expression ")"   with an INT expression
bool StatementCompiler::Condition()
{
    return expr_.Expect("(", kErrOpenParen) && expr_.ExpressionOf(ValueType::Int, ")");
}

// Points the jumps from start onwards at the current code position and removes them. Entries below
// start belong to enclosing statements and stay: with sites {10, 40, 52} and start 1, the jumps at
// 40 and 52 are patched and {10} remains.
void StatementCompiler::PatchFrom(std::vector<std::size_t>& sites, std::size_t start)
{
    for (std::size_t i = start; i < sites.size(); ++i) {
        ctx_.code.PatchHere(sites[i]);
    }
    sites.resize(start);
}

void StatementCompiler::PatchBreaks(Loop& loop)
{
    PatchFrom(breakSites_, loop.breakStart);
}

// if -> "IF" condition body { "ELSE" "IF" condition body } [ "ELSE" body ]
bool StatementCompiler::If()
{
    auto& code = ctx_.code;
    auto& reader = ctx_.reader;
    if (!Enter() || !Condition()) {
        return false;
    }
    // pending is the jump taken when the latest condition is false. For IF (a) X ELSE Y the code
    // is a, jump if zero to Y, X, jump to the end, Y. An ELSE IF goes round the loop below without
    // recursion, so a long chain uses a single nesting level.
    std::size_t pending = code.ForwardJump(Operation::JumpIfZero);
    bool havePending = true;
    const std::size_t endsStart = ifEnds_.size();
    if (!Body()) {
        return false;
    }
    for (;;) {
        const Token& tok = reader.Next();
        if (ctx_.Failed()) {
            return false;
        }
        if (tok.text != "ELSE"sv) {
            reader.PushBack();
            break;
        }
        // The branch just compiled must skip the rest of the chain. This jump is emitted before
        // pending is patched, so a false condition lands behind it, at the start of the ELSE part;
        // in the other order it would run into this jump and skip the ELSE.
        ifEnds_.push_back(code.ForwardJump(Operation::Jump));
        code.PatchHere(pending);
        havePending = false;
        const Token& next = reader.Next();
        if (next.text == "IF"sv) {
            if (!Condition()) {
                return false;
            }
            pending = code.ForwardJump(Operation::JumpIfZero);
            havePending = true;
            if (!Body()) {
                return false;
            }
            continue;
        }
        reader.PushBack();
        if (!Body()) {
            return false;
        }
        break;
    }
    if (havePending) {
        code.PatchHere(pending);
    }
    PatchFrom(ifEnds_, endsStart);
    Leave();
    return true;
}

// while -> "WHILE" condition body
bool StatementCompiler::While()
{
    auto& code = ctx_.code;
    if (!Enter()) {
        return false;
    }
    Loop loop = StartLoop(LoopKind::While, code.Size());
    if (!Condition()) {
        return false;
    }
    const std::size_t exit = code.ForwardJump(Operation::JumpIfZero);
    // loops_ holds the address of a local variable, so the entry is popped before any return, also
    // when the body failed.
    loops_.push_back(&loop);
    const bool ok = Body();
    loops_.pop_back();
    if (!ok) {
        return false;
    }
    code.Jump(Operation::Jump, loop.continueTarget);
    code.PatchHere(exit);
    PatchBreaks(loop);
    Leave();
    return true;
}

// do -> "DO" [ body ] "WHILE" condition
bool StatementCompiler::Do()
{
    auto& code = ctx_.code;
    auto& reader = ctx_.reader;
    if (!Enter()) {
        return false;
    }
    // continueTarget is the start of the body here, where the closing conditional jump goes. A
    // CONTINUE must reach the condition instead, whose offset is unknown while the body is
    // compiled, so Break queues it in continueSites_.
    Loop loop = StartLoop(LoopKind::Do, code.Size());
    const Token& first = reader.Next();
    if (ctx_.Failed()) {
        return false;
    }
    if (first.text != "WHILE"sv) {
        reader.PushBack();
        loops_.push_back(&loop);
        const bool ok = Body();
        loops_.pop_back();
        if (!ok) {
            return false;
        }
        const Token& tok = reader.Next();
        if (ctx_.Failed()) {
            return false;
        }
        if (tok.text != "WHILE"sv) {
            return expr_.FailExpected("while");
        }
    }
    // Waiting CONTINUE jumps land here, before the condition; patched any later, they would skip
    // the test.
    PatchFrom(continueSites_, loop.continueStart);
    if (!Condition()) {
        return false;
    }
    code.Jump(Operation::JumpIfNotZero, loop.continueTarget);
    PatchBreaks(loop);
    Leave();
    return true;
}

// for -> "FOR" "(" statement ";" [ expression ] ";" [ statement ] ")" body
bool StatementCompiler::For()
{
    auto& code = ctx_.code;
    auto& reader = ctx_.reader;
    if (!Enter() || !expr_.Expect("(", kErrOpenParen)) {
        return false;
    }
    // The first part is a full statement and may be a declaration. blockDepth is not raised for
    // it, so such a variable stays visible after the loop in the enclosing block.
    if (Statement(";") != Result::Ok || ctx_.Failed()) {
        return ctx_.Failed() ? false : ctx_.Fail(kErrSyntax, "Syntax Error:  '}'");
    }
    // The step stands before the body in the source and is compiled in that order, so jumps make
    // it run afterwards. The layout is condition, jump to the exit if zero, jump to the body,
    // step, jump to the condition, body, jump to the step, exit.
    const std::size_t condition = code.Size();
    std::size_t exit = 0;
    bool haveExit = false;
    const Token& tok = reader.Next();
    if (ctx_.Failed()) {
        return false;
    }
    if (tok.text != ";"sv) {
        reader.PushBack();
        if (!expr_.ExpressionOf(ValueType::Int, ";")) {
            return false;
        }
        exit = code.ForwardJump(Operation::JumpIfZero);
        haveExit = true;
    }
    const std::size_t toBody = code.ForwardJump(Operation::Jump);
    // CONTINUE goes to the step, so the loop starts here and not at the condition. With an empty
    // step, the target is just the jump back to the condition.
    Loop loop = StartLoop(LoopKind::For, code.Size());
    const Token& step = reader.Next();
    if (ctx_.Failed()) {
        return false;
    }
    if (step.text != ")"sv) {
        reader.PushBack();
        if (Statement(")") != Result::Ok || ctx_.Failed()) {
            return ctx_.Failed() ? false : ctx_.Fail(kErrSyntax, "Syntax Error:  '}'");
        }
    }
    code.Jump(Operation::Jump, condition);
    code.PatchHere(toBody);
    loops_.push_back(&loop);
    const bool ok = Body();
    loops_.pop_back();
    if (!ok) {
        return false;
    }
    code.Jump(Operation::Jump, loop.continueTarget);
    if (haveExit) {
        code.PatchHere(exit);
    }
    PatchBreaks(loop);
    Leave();
    return true;
}

// switch -> "SWITCH" "(" expression ")" "{" { "CASE" value ":" | "DEFAULT" [":"] | statement } "}"
bool StatementCompiler::Switch()
{
    auto& code = ctx_.code;
    auto& reader = ctx_.reader;
    if (!Enter() || !expr_.Expect("(", kErrOpenParen)) {
        return false;
    }
    // The selector's type decides the form of the CASE values: INT takes numbers, STR takes string
    // constants, and other types are refused.
    const ValueType selector = expr_.Expression(")");
    if (ctx_.Failed()) {
        return false;
    }
    if (selector == ValueType::Int) {
        code.Op(Operation::IntSwitch);
    } else if (selector == ValueType::Str) {
        code.Op(Operation::StrSwitch);
    } else {
        return ctx_.Fail(kErrStrOrIntExpected);
    }
    const Token& open = reader.Next();
    if (open.text != "{"sv) {
        return expr_.FailExpected("{");
    }
    ++ctx_.macro.blockDepth;
    // The target 0 is not used, because Break passes over SWITCH entries when it looks for the
    // loop of a CONTINUE.
    Loop loop = StartLoop(LoopKind::Switch, 0);
    loops_.push_back(&loop);
    std::size_t comparison = 0;
    bool pending = false;
    bool seenCase = false;
    bool seenDefault = false;
    bool ok = true;
    while (ok && !ctx_.Failed()) {
        const Token& tok = reader.Next();
        if (ctx_.Failed()) {
            ok = false;
            break;
        }
        const std::string_view text = tok.text; // only read before the next token
        if (text == "}"sv) {
            break;
        }
        if (text == "CASE"sv) {
            if (seenDefault) {
                ok = ctx_.Fail(kErrCaseAfterDefault);
                break;
            }
            // The body of the previous CASE falls through into this one, so it has to jump over
            // the test in between. For CASE 1: A CASE 2: B the code is test 1, A, jump to B, test
            // 2, B, and a failed test 1 goes to test 2.
            std::size_t over = 0;
            if (seenCase) {
                over = code.ForwardJump(Operation::Jump);
            }
            if (pending) {
                code.PatchHere(comparison);
            }
            const Token& value = reader.Next();
            std::string valueText = value.text;
            bool colon = false;
            if (selector == ValueType::Int) {
                bool negative = false;
                // A minus sign is a separate token, and the colon may be joined to the number.
                // CASE -5: can arrive as "-" and "5:", which leaves the text 5 and sets colon, so
                // that no further ":" is read.
                if (valueText == "-"sv) {
                    negative = true;
                    valueText = reader.Next().text;
                }
                if (!valueText.empty() && valueText.back() == ':') {
                    valueText.pop_back();
                    colon = true;
                }
                std::int32_t number = 0;
                if (!ParseCaseValue(valueText, negative, number)) {
                    ok = ctx_.Fail(kErrSyntax, "Syntax Error:  '" + valueText.substr(0, 50) + "'");
                    break;
                }
                code.Op(Operation::IntCase);
                // The target word comes before the number to compare. It stays 0 until the next
                // CASE, the DEFAULT or the end of the SWITCH supplies the place to go when the
                // value differs.
                comparison = code.Size();
                code.Word(0);
                code.Dword(number);
            } else {
                if (!value.IsString()) {
                    ok = ctx_.Fail(kErrStringConstantExpected);
                    break;
                }
                code.PushLiteral(value.StringValue());
                comparison = code.ForwardJump(Operation::StrCase);
            }
            pending = true;
            if (!colon && reader.Next().text != ":"sv) {
                ok = expr_.FailExpected(":");
                break;
            }
            if (seenCase) {
                code.PatchHere(over);
            }
            seenCase = true;
            continue;
        }
        if (text == "DEFAULT"sv || text == "DEFAULT:"sv) {
            if (seenDefault) {
                ok = ctx_.Fail(kErrDefaultTwice);
                break;
            }
            if (text == "DEFAULT"sv && reader.Next().text != ":"sv) {
                reader.PushBack();
            }
            // A value that matched no CASE comes here from the last test, while the last CASE body
            // runs straight on into this one. With pending cleared no open test remains, so a
            // later CASE could not be reached and is refused above.
            if (pending) {
                code.PatchHere(comparison);
                pending = false;
            }
            seenDefault = true;
            continue;
        }
        reader.PushBack();
        Result r = Statement(";");
        ok = r == Result::Ok && !ctx_.Failed();
        if (r == Result::CloseBrace) {
            break;
        }
    }
    loops_.pop_back();
    if (!ok || ctx_.Failed()) {
        return false;
    }
    // With no DEFAULT, a value that matched nothing goes from the last test to here, behind the
    // bodies. BREAK jumps are patched to the same place.
    if (pending) {
        code.PatchHere(comparison);
    }
    PatchBreaks(loop);
    CloseScope();
    --ctx_.macro.blockDepth;
    Leave();
    return true;
}

// break -> "BREAK" terminator;  continue -> "CONTINUE" terminator
bool StatementCompiler::Break(bool isContinue, std::string_view terminators)
{
    // The search goes from the innermost statement outwards. BREAK stops at the first loop or
    // SWITCH, CONTINUE at the first real loop, so a CONTINUE inside a SWITCH in a WHILE goes back
    // to the WHILE condition.
    Loop* target = nullptr;
    for (auto it = loops_.rbegin(); it != loops_.rend(); ++it) {
        if (!isContinue || (*it)->kind != LoopKind::Switch) {
            target = *it;
            break;
        }
    }
    if (target == nullptr) {
        return ctx_.Fail(kErrBreakPlacement);
    }
    auto& code = ctx_.code;
    // BREAK jumps forward and waits in breakSites_ for the end of its statement. CONTINUE jumps to
    // a target that is already known, except in a DO, whose condition has not been compiled yet.
    if (!isContinue) {
        breakSites_.push_back(code.ForwardJump(Operation::Jump));
    } else if (target->kind == LoopKind::Do) {
        continueSites_.push_back(code.ForwardJump(Operation::Jump));
    } else {
        code.Jump(Operation::Jump, target->continueTarget);
    }
    return Terminator(terminators, kErrExpected);
}

// return -> "RETURN" [ "(" [ expression ] ")" ] terminator
bool StatementCompiler::Return(std::string_view terminators)
{
    auto& reader = ctx_.reader;
    const ValueType result = ctx_.macro.result;
    bool hasValue = false;
    if (reader.Next().text == "("sv) {
        // RETURN() counts as having no value, so a macro with a result type refuses it just as it
        // refuses RETURN alone. A macro without a result type refuses an expression here.
        if (reader.Next().text != ")"sv) {
            reader.PushBack();
            if (result == ValueType::None) {
                return ctx_.Fail(kErrTypeMismatch);
            }
            if (!expr_.ExpressionOf(result, ")")) {
                return false;
            }
            hasValue = true;
        }
    } else {
        reader.PushBack();
    }
    if (ctx_.Failed()) {
        return false;
    }
    if (result != ValueType::None && !hasValue) {
        return ctx_.Fail(kErrTypeMismatch);
    }
    ctx_.code.Op(Operation::Return, static_cast<std::uint8_t>(result));
    return Terminator(terminators, kErrExpected);
}

// key-in -> "KEY_IN" "(" { key } ")" terminator
bool StatementCompiler::KeyIn(std::string_view terminators)
{
    auto& code = ctx_.code;
    auto& reader = ctx_.reader;
    if (!expr_.Expect("(", kErrOpenParen)) {
        return false;
    }
    // The keys follow the operation as data: a word patched last with the place after the list,
    // two bytes for each key with the low one first, then one 0xFF. A key 0x1234 is stored as 34
    // 12, and an empty list is just the word and the 0xFF.
    code.Op(Operation::KeyIn);
    const std::size_t end = code.Size();
    code.Word(0);
    for (;;) {
        char c = reader.PeekRawChar();
        if (c == ')') {
            reader.SkipRawChar();
            break;
        }
        if (c == ',') {
            reader.SkipRawChar();
            continue;
        }
        std::string name;
        std::uint16_t key = 0;
        if (c != '\0' && reader.ReadKeyName(name)) {
            key = vocabulary::TranslateKeyName(name);
        }
        if (key == 0) {
            return ctx_.Fail(kErrKeycodeExpected);
        }
        code.Byte(static_cast<std::uint8_t>(key & 0xFF));
        code.Byte(static_cast<std::uint8_t>(key >> 8));
    }
    code.Byte(0xFF);
    code.PatchHere(end);
    return Terminator(terminators, kErrExpected);
}

// key-statement -> keyword "(" key "," operand { "," operand } ")" terminator
bool StatementCompiler::KeyStatement(Keyword keyword, std::string_view terminators)
{
    auto& code = ctx_.code;
    if (!expr_.Expect("(", kErrOpenParen)) {
        return false;
    }
    // The key comes first in each of these statements, so its code is written before the keyword
    // decides what follows. The operation itself is written last, after its operands.
    if (!expr_.KeyOperand(",")) {
        return false;
    }
    switch (keyword) {
    case Keyword::KeyToWindow:
        if (!expr_.ExpressionOf(ValueType::Str, ")")) {
            return false;
        }
        code.Op(Operation::KeyToWindow);
        break;
    case Keyword::MacroToKey:
    case Keyword::GlobalToKey:
        if (!expr_.ExpressionOf(ValueType::Str, ",") || !expr_.ExpressionOf(ValueType::Int, ")")) {
            return false;
        }
        code.Op(keyword == Keyword::MacroToKey ? Operation::MacroToKey : Operation::GlobalToKey);
        break;
    case Keyword::CmdToKey: {
        const Token& tok = ctx_.reader.Next();
        const vocabulary::Procedure* command = vocabulary::FindEditorCommand(tok.text);
        // A command name is pushed as its number. Other text goes back to the reader and is
        // compiled as an expression, which must give an INT.
        if (command != nullptr) {
            code.PushInt(command->number.code);
            if (!expr_.Expect(",", kErrComma)) {
                return false;
            }
        } else {
            ctx_.reader.PushBack();
            ValueType t = expr_.Expression(",");
            if (ctx_.Failed()) {
                return false;
            }
            if (t != ValueType::Int) {
                return ctx_.Fail(kErrCommandExpected);
            }
        }
        if (!expr_.ExpressionOf(ValueType::Int, ")")) {
            return false;
        }
        code.Op(Operation::CmdToKey);
        break;
    }
    case Keyword::UnassignKey: // key, mode
        if (!expr_.ExpressionOf(ValueType::Int, ")")) {
            return false;
        }
        code.Op(Operation::UnassignKey);
        break;
    default: // WCMD_TO_KEY
        if (!expr_.ExpressionOf(ValueType::Int, ",") || !expr_.ExpressionOf(ValueType::Int, ")")) {
            return false;
        }
        code.Op(Operation::WcmdToKey);
        break;
    }
    return Terminator(terminators, kErrExpected);
}

// struct-copy -> "STR_TO_STRUCT" "(" struct-var "," str-var ")"
//              | "STRUCT_TO_STR" "(" str-var "," struct-var ")"
bool StatementCompiler::StructCopy(bool toStruct, std::string_view terminators)
{
    if (!expr_.Expect("(", kErrOpenParen)) {
        return false;
    }
    std::uint8_t slots[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        // True for the first operand of STR_TO_STRUCT and for the second of STRUCT_TO_STR: with
        // toStruct false, i = 1 compares false with false.
        const bool wantStruct = (i == 0) == toStruct;
        const Token& tok = ctx_.reader.Next();
        const LocalVar* var = ctx_.FindLocal(tok.text);
        if (ctx_.Failed()) {
            return false;
        }
        if (wantStruct && (var == nullptr || var->type != ValueType::Struct)) {
            return ctx_.Fail(kErrStructVariableExpected);
        }
        if (!wantStruct && (var == nullptr || var->type != ValueType::Str || var->isRef)) {
            return ctx_.Fail(kErrStrVariableExpected);
        }
        slots[i] = var->slot;
        if (!expr_.Expect(i == 0 ? "," : ")", i == 0 ? kErrComma : kErrCloseParen)) {
            return false;
        }
    }
    ctx_.code.Op(toStruct ? Operation::StrToStruct : Operation::StructToStr);
    ctx_.code.Byte(slots[0]);
    ctx_.code.Byte(slots[1]);
    return Terminator(terminators, kErrExpected);
}

// Drops the result of a function or macro called as a statement, since nothing else will use it. A
// call without a result emits nothing.
void StatementCompiler::Discard(ValueType type)
{
    if (type == ValueType::Int) {
        ctx_.code.Op(Operation::DiscardInt);
    } else if (type == ValueType::Str) {
        ctx_.code.Op(Operation::DiscardStr);
    } else if (type == ValueType::Real) {
        ctx_.code.Op(Operation::DiscardReal);
    }
}

// Compiles a statement that begins with a reserved word. word.kind selects the group; for
// procedures and functions word.value is the index in their table, and for keywords it is the
// Keyword itself. Mark comes first, while the reserved word is still the current token.
StatementCompiler::Result StatementCompiler::Reserved(const vocabulary::ReservedWord& word,
                                                      std::string_view terminators)
{
    auto fail = [] { return Result::Failed; };
    auto done = [&](bool ok) { return ok && !ctx_.Failed() ? Result::Ok : Result::Failed; };
    Mark();
    if (ctx_.Failed()) {
        return fail();
    }
    switch (word.kind) {
    case WordKind::Procedure: {
        const vocabulary::Procedure& proc = vocabulary::Procedures()[word.value];
        expr_.BeginScope();
        bool ok = true;
        if (proc.isCommand) {
            if (ctx_.reader.Next().text == "("sv) {
                ok = expr_.Expect(")", kErrCloseParen);
            } else {
                ctx_.reader.PushBack();
            }
            ctx_.code.Op(Operation::EditorCommand, proc.number.code);
        } else {
            ok = expr_.BuiltinCall(proc.args, proc.number);
        }
        expr_.EndScope();
        return done(ok && Terminator(terminators, kErrExpected));
    }
    case WordKind::Function: {
        const vocabulary::Function& fn = vocabulary::Functions()[word.value];
        if (fn.isConstant) {
            ctx_.Fail(kErrSyntax, "Syntax Error:  '" + std::string(fn.name) + "'");
            return fail();
        }
        expr_.BeginScope();
        bool ok = expr_.BuiltinCall(fn.args, fn.number);
        expr_.EndScope();
        if (ok) {
            Discard(fn.result);
        }
        return done(ok && Terminator(terminators, kErrExpected));
    }
    case WordKind::Memory: {
        auto special = static_cast<vocabulary::SpecialWord>(word.value);
        expr_.BeginScope();
        bool ok = expr_.Expect("(", kErrOpenParen) && expr_.ExpressionOf(ValueType::Int, ",") &&
                  expr_.ExpressionOf(ValueType::Int, ")");
        expr_.EndScope();
        if (ok) {
            ctx_.code.Op(special == vocabulary::SpecialWord::Memb   ? Operation::MemByteWrite
                         : special == vocabulary::SpecialWord::Memw ? Operation::MemWordWrite
                                                                    : Operation::MemPtrWrite);
        }
        return done(ok && Terminator(terminators, kErrExpected));
    }
    case WordKind::SystemVariable:
    case WordKind::Setting: {
        ValueType type = ValueType::None;
        expr_.BeginScope();
        bool ok =
            expr_.VariableReference(terminators, false, type) == ExpressionCompiler::Found::Yes;
        expr_.EndScope();
        return done(ok && Terminator(terminators, kErrSemicolon));
    }
    case WordKind::Keyword:
        break;
    default:
        ctx_.Fail(kErrSyntax, "Syntax Error:  '" + ctx_.reader.Current().text.substr(0, 50) + "'");
        return fail();
    }
    switch (static_cast<Keyword>(word.value)) {
    case Keyword::Include:
        return done(ctx_.reader.Include());
    case Keyword::Call:
        return done(LabelJump(Operation::CallLabel, terminators));
    case Keyword::Goto:
        return done(LabelJump(Operation::Jump, terminators));
    case Keyword::While:
        return done(While());
    case Keyword::If:
        return done(If());
    case Keyword::Do:
        return done(Do());
    case Keyword::For:
        return done(For());
    case Keyword::Switch:
        return done(Switch());
    case Keyword::Break:
        return done(Break(false, terminators));
    case Keyword::Continue:
        return done(Break(true, terminators));
    case Keyword::Return:
        return done(Return(terminators));
    case Keyword::KeyIn:
        return done(KeyIn(terminators));
    case Keyword::StrToStruct:
        return done(StructCopy(true, terminators));
    case Keyword::StructToStr:
        return done(StructCopy(false, terminators));
    // Keywords not listed above go to KeyStatement, which in turn treats one it does not name as
    // WCMD_TO_KEY. A new keyword therefore needs its own case, or it is compiled as that
    // statement.
    default:
        return done(KeyStatement(static_cast<Keyword>(word.value), terminators));
    }
}

// statement -> declaration | label | block | call | assignment | control statement | ";"
StatementCompiler::Result StatementCompiler::Statement(std::string_view terminators)
{
    auto& reader = ctx_.reader;
    const Token& tok = reader.Next();
    if (ctx_.Failed()) {
        return Result::Failed;
    }
    const std::string_view text = tok.text; // read before the next token replaces it
    // The size is tested before each statement, and nested statements come through here too, so an
    // oversized block is stopped midway and not only at its end.
    if (ctx_.code.Size() >= kMaxMacroCode) {
        ctx_.Fail(kErrMacroTooBig);
        return Result::Failed;
    }
    if (text.empty() || text == ";"sv || text == "\f"sv) {
        return Result::Ok;
    }
    // Only the caller knows whether a "}" may stand here: MacroBody and Block end on it, while
    // Body and For report an error.
    if (text == "}"sv) {
        return Result::CloseBrace;
    }
    if (text == "{"sv) {
        return Block() ? Result::Ok : Result::Failed;
    }
    if (text == "INT"sv || text == "STR"sv || text == "REAL"sv || text == "CHAR"sv) {
        const ValueType type = text == "INT"sv    ? ValueType::Int
                               : text == "STR"sv  ? ValueType::Str
                               : text == "REAL"sv ? ValueType::Real
                                                  : ValueType::Char;
        return Declaration(type, nullptr, terminators) ? Result::Ok : Result::Failed;
    }
    if (text == "STRUCT"sv) {
        const Token& name = reader.Next();
        auto it = ctx_.file.structs.find(name.text);
        if (it == ctx_.file.structs.end()) {
            ctx_.Fail(kErrStructNameExpected);
            return Result::Failed;
        }
        return Declaration(ValueType::Struct, &it->second, terminators) ? Result::Ok
                                                                        : Result::Failed;
    }
    // The colon is part of the label's token. This test comes before the reserved words, so a
    // reserved word joined to a colon is taken as a label. Switch handles "DEFAULT:" itself before
    // it calls Statement.
    if (text.size() > 1 && text.back() == ':' && !tok.IsString()) {
        return DefineLabel(std::string(text)) ? Result::Ok : Result::Failed;
    }
    if (const vocabulary::ReservedWord* word = vocabulary::FindReservedWord(text)) {
        return Reserved(*word, terminators);
    }
    // A known variable wins over a macro of the same name. "++" and "--" can begin a statement
    // too, ahead of their variable. Testing globals for emptiness first saves building a string
    // for the lookup.
    const bool variable =
        text == "++"sv || text == "--"sv || ctx_.FindLocal(text) != nullptr ||
        (!ctx_.file.globals.empty() && ctx_.file.globals.count(std::string(text)) != 0);
    if (!variable && !ctx_.file.prototypes.Contains(text)) {
        ctx_.Fail(kErrSyntax, "Syntax Error:  '" + std::string(text.substr(0, 50)) + "'");
        return Result::Failed;
    }
    Mark();
    if (ctx_.Failed()) {
        return Result::Failed;
    }
    expr_.BeginScope();
    bool ok = false;
    if (variable) {
        ValueType type = ValueType::None;
        ok = expr_.VariableReference(terminators, false, type, false) ==
             ExpressionCompiler::Found::Yes;
        expr_.EndScope();
        ok = ok && Terminator(terminators, kErrSemicolon);
    } else {
        ValueType result = ValueType::None;
        ok = expr_.MacroCall(result) == ExpressionCompiler::Found::Yes;
        expr_.EndScope();
        if (ok) {
            Discard(result);
        }
        ok = ok && Terminator(terminators, kErrExpected);
    }
    return ok && !ctx_.Failed() ? Result::Ok : Result::Failed;
}

} // namespace kov::compiler
