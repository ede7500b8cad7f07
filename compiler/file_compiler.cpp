// Top-level items of a source file and the frame of each macro: header, parameters, body,
// result, label resolution and the code header.
#include "compiler/file_compiler.h"

#include "common/short_string.h"
#include "compiler/map_file.h"

namespace kov::compiler {

using namespace std::string_view_literals;

using vocabulary::Operation;

namespace {

constexpr int kMaxMacrosPerFile = 65535;

// These four limits cut a name short without reporting anything. Two names that agree up to the
// limit therefore become the same name: libraries called "GRAPHICS1" and "GRAPHICS2" both end up
// as "GRAPHICS".
constexpr std::size_t kMaxMacroFileName = 40;
constexpr std::size_t kMaxPrototypeFile = 8;
constexpr std::size_t kMaxLibraryName = 8;
constexpr std::size_t kMaxGlobalRuntimeName = 20;

// Leaves type untouched when it returns false, so callers keep whatever value they had. VOID is
// not accepted here; a caller that allows it has to test for it first.
bool TypeWord(const std::string& word, ValueType& type)
{
    if (word == "INT"sv) {
        type = ValueType::Int;
    } else if (word == "STR"sv) {
        type = ValueType::Str;
    } else if (word == "REAL"sv) {
        type = ValueType::Real;
    } else if (word == "STRUCT"sv) {
        type = ValueType::Struct;
    } else {
        return false;
    }
    return true;
}

// One row per field type word of a structure. The kind goes into the FieldDef unchanged, and
// elementSize is the size in bytes of one element, except for kind 6, whose size Structure works
// out from the declared length.
struct FieldType
{
    std::string_view word;
    std::uint8_t kind;
    ValueType valueType;
    std::uint16_t elementSize;
};

// Structure tests for kind 6 by number, so the STR row must keep that value. The 4 in that row is
// not used as the field's size: the length is added to it in Structure.
constexpr FieldType kFieldTypes[] = {
    {"BYTE", 1, ValueType::Int, 1},  {"CHAR", 2, ValueType::Str, 1},
    {"WORD", 3, ValueType::Int, 2},  {"INT", 4, ValueType::Int, 4},
    {"INT16", 5, ValueType::Int, 2}, {"STR", 6, ValueType::Str, 4},
    {"REAL", 7, ValueType::Real, 6}, {"ASCIIZ", 8, ValueType::Str, 1},
};

// Quotes at most the first 50 characters of the token, which keeps the message short when the
// token is a long one.
std::string SyntaxText(const std::string& token)
{
    return "Syntax Error:  '" + token.substr(0, 50) + "'";
}

// Accepts decimal digits only, from 0 to 65535, with no sign or blanks. On failure value is not
// restored but holds what was read so far, so callers must go by the return value.
bool ParseCount(const std::string& text, long& value)
{
    value = 0;
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
        // Testing after each digit keeps the number small however long the text is: value is at
        // most 65535 before a step, so at most 655359 after it. "70000" is refused at its fifth
        // digit.
        if (value > 65535) {
            return false;
        }
    }
    return true;
}

} // namespace

FileCompiler::FileCompiler(Reader& reader, const CompileOptions& options, MacroSink& sink,
                           MapWriter* map)
    : ctx_(reader, options), expr_(ctx_), statements_(ctx_, expr_), sink_(sink)
{
    // The map is optional and may be null, which is why it is tested before each use in the
    // functions below.
    ctx_.map = map;
}

// file -> { "MACRO_FILE" name | macro | "#INCLUDE" name | import | prototype | global
//          | structure | ";" }
bool FileCompiler::CompileFile()
{
    auto& reader = ctx_.reader;
    while (!ctx_.Failed()) {
        const Token& tok = reader.Next();
        if (ctx_.Failed()) {
            break;
        }
        const std::string text = tok.text;
        // An empty token does not by itself mean the end of the source; the loop stops only when
        // the reader confirms it, and otherwise reads on.
        if (text.empty()) {
            if (reader.AtEnd()) {
                break;
            }
            continue;
        }
        bool ok = true;
        if (text == "MACRO_FILE"sv) {
            ok = MacroFileName();
        } else if (text == "MACRO"sv || text == "VOID"sv) {
            ok = MacroDefinition(ValueType::None);
        } else if (text == "INT"sv) {
            ok = MacroDefinition(ValueType::Int);
        } else if (text == "STR"sv) {
            ok = MacroDefinition(ValueType::Str);
        } else if (text == "REAL"sv) {
            ok = MacroDefinition(ValueType::Real);
        } else if (text == "#INCLUDE"sv) {
            ok = reader.Include();
        } else if (text == "IMPORT"sv) {
            ok = Import();
        } else if (text == "PROTOTYPE"sv) {
            ok = PrototypeBlock();
        } else if (text == "GLOBAL"sv) {
            ok = GlobalBlock();
        } else if (text == "STRUCT"sv || text == "STRUCTURE"sv) {
            ok = Structure();
        } else if (text == ";"sv || text == "\f"sv) {
            // The block handlers return right after their closing "}", so the semicolon of a "};"
            // arrives here as an item of its own and is passed over, as is a form feed.
            ok = true;
        } else {
            ok = ctx_.Fail(kErrMacroExpected);
        }
        // A false result only leaves the loop. The value returned to the caller depends on
        // ctx_.Failed(), so a handler that gives up must also have recorded an error, or the file
        // would count as compiled.
        if (!ok) {
            break;
        }
    }
    if (ctx_.Failed()) {
        return false;
    }
    // Without a macro in the file the sink was not opened and no BeginMacro was sent, so the
    // globals are not listed either. They go out in order of declaration, taken from globalOrder.
    if (ctx_.map != nullptr && begun_) {
        std::vector<std::pair<std::string, int>> globals;
        for (const std::string& name : ctx_.file.globalOrder) {
            globals.emplace_back(name, static_cast<int>(ctx_.file.globals[name].type));
        }
        ctx_.map->Globals(globals);
    }
    return true;
}

// macro-file -> "MACRO_FILE" name
bool FileCompiler::MacroFileName()
{
    std::string name = UpperCase(ctx_.reader.ReadRawWord());
    // The raw word can still carry its quotes and the closing semicolon. For "tools"; the loop
    // drops the semicolon and then the quote behind it, the next loop drops the leading quote, and
    // TOOLS remains.
    while (!name.empty() && (name.back() == ';' || name.back() == '"' || name.back() == '\'')) {
        name.pop_back();
    }
    while (!name.empty() && (name.front() == '"' || name.front() == '\'')) {
        name.erase(0, 1);
    }
    if (name.empty()) {
        return ctx_.Fail(kErrSyntax, "Syntax Error:  ''");
    }
    // The first name stays in force; a second one gives a warning and compilation goes on. The
    // name is used when the first macro opens the sink, so it has to be given before that macro.
    if (!ctx_.file.macroFileName.empty()) {
        ctx_.reader.Warn(kWarnMacroFileTwice);
        return true;
    }
    ctx_.file.macroFileName = name.substr(0, kMaxMacroFileName);
    return true;
}

// param-list -> "(" [ param { "," param } ] ")"   (the "(" has been read)
// param -> ( "INT" | "STR" | "REAL" | "STRUCT" [structure] ) [ "&" ] name | "..."
bool FileCompiler::ParamList(std::vector<Param>& params, bool declare,
                             std::vector<std::size_t>* declared)
{
    auto& reader = ctx_.reader;
    // An empty list is settled here. Anything else is the type word of the first parameter and is
    // pushed back, so that the loop reads every parameter the same way.
    if (reader.Next().text == ")"sv) {
        return true;
    }
    reader.PushBack();
    while (!ctx_.Failed()) {
        const Token& tok = reader.Next();
        if (ctx_.Failed()) {
            return false;
        }
        Param param;
        // The "..." entry is added to params like a parameter, but it gets no local variable and
        // no entry in declared, so no store is emitted for it.
        if (tok.text == "..."sv) {
            param.isVarArgs = true;
            if (declare) {
                ctx_.code.Op(Operation::VarArgs);
            }
        } else {
            if (!TypeWord(tok.text, param.type)) {
                return ctx_.Fail(kErrSyntax, SyntaxText(tok.text));
            }
            const StructDef* structDef = nullptr;
            if (param.type == ValueType::Struct) {
                // The structure name is optional, so the token after STRUCT may already be "&" or
                // the parameter's name. It is taken as a structure only if one of that name has
                // been defined before, and is pushed back otherwise.
                auto it = ctx_.file.structs.find(reader.Next().text);
                if (it != ctx_.file.structs.end()) {
                    structDef = &it->second;
                } else {
                    reader.PushBack();
                }
                param.isRef = true; // structures are always passed by reference
            }
            // A name is required in prototypes too, though it is not kept there. In "(INT);" the
            // ")" would be taken for the name, and the ";" after it then fails the separator test.
            const Token* name = &reader.Next();
            if (name->text == "&"sv) {
                param.isRef = true;
                name = &reader.Next();
            }
            if (ctx_.Failed()) {
                return false;
            }
            // Only a macro definition creates variables. A prototype passes declare as false and
            // declared as null, so declared must not be touched outside this branch.
            if (declare) {
                const LocalVar* var =
                    statements_.Declare(name->text, param.type, param.isRef, structDef);
                if (var == nullptr) {
                    return false;
                }
                if (param.isRef) {
                    ctx_.code.Op(Operation::DeclareRefParam, var->slot);
                    ctx_.code.Byte(RuntimeType(param.type));
                }
                // Declare has just added the variable at the end of locals, so its index is the
                // size less one. MacroDefinition uses these indexes to emit the stores once the
                // whole header has been read.
                declared->push_back(ctx_.macro.locals.size() - 1);
            }
        }
        params.push_back(param);
        const Token& sep = reader.Next();
        if (ctx_.Failed()) {
            return false;
        }
        if (sep.text == ")"sv) {
            return true;
        }
        if (sep.text != ","sv) {
            return ctx_.Fail(kErrCloseParen);
        }
    }
    return false;
}

// macro -> ("MACRO" | "VOID" | "INT" | "STR" | "REAL") name { header-word } "{" body "}"
// header-word -> param-list | "TO" key | "FROM" mode | "TRANS" | "NOSWAP" | "TRANS2" | "DUMP"
//              | "NO_BREAK" | ";"
bool FileCompiler::MacroDefinition(ValueType result)
{
    auto& reader = ctx_.reader;
    auto& code = ctx_.code;
    const Token& nameTok = reader.Next();
    if (ctx_.Failed()) {
        return false;
    }
    const std::string name = nameTok.text;
    if (name.empty() || nameTok.IsString()) {
        return ctx_.Fail(kErrSyntax, SyntaxText(name));
    }
    if (name.size() > vocabulary::kMaxMacroName) {
        return ctx_.Fail(kErrMacroNameTooLong);
    }
    ctx_.macro.Reset(name, result);
    code.Reset();
    reader.SetInMacro(true);
    // Keeps the first five bytes free for the code header, so that offsets taken while compiling
    // already include it. FinishMacro fills them, because the slot counts are not final until the
    // body has been compiled.
    for (int i = 0; i < 5; ++i) {
        code.Byte(0);
    }
    // The output is opened by the first macro rather than at the start of the file, since its base
    // name is the MACRO_FILE name or, when there is none, the name of this first macro.
    if (!begun_) {
        begun_ = true;
        const std::string base = ctx_.file.macroFileName.empty() ? name : ctx_.file.macroFileName;
        if (!sink_.Begin(base, entryFileName_)) {
            return ctx_.Fail(kErrOutputFile);
        }
    }
    if (ctx_.map != nullptr) {
        ctx_.map->BeginMacro(name, reader.FileName());
    }
    Prototype proto;
    proto.result = result;
    std::vector<std::size_t> declared;
    bool hasList = false;
    // The header words may come in any order, and semicolons between them are ignored. Only "{"
    // ends the header; any other unknown word is reported as a missing "{".
    for (;;) {
        const Token& tok = reader.Next();
        if (ctx_.Failed()) {
            return false;
        }
        const std::string word = tok.text;
        if (word == "{"sv) {
            break;
        }
        if (word == "("sv) {
            if (!ParamList(proto.params, true, &declared)) {
                return false;
            }
            hasList = true;
            ctx_.macro.flags |= kFlagParams;
        } else if (word == "TO"sv) {
            std::string key;
            // TranslateKeyName gives 0 for a name it does not know, so 0 is never stored as the
            // key of a TO clause without an error being raised.
            if (!reader.ReadKeyName(key) ||
                (ctx_.macro.key = vocabulary::TranslateKeyName(key)) == 0) {
                return ctx_.Fail(kErrKeycodeExpected);
            }
        } else if (word == "FROM"sv) {
            const std::string mode = reader.Next().text;
            long value = -1;
            if (mode == "EDIT"sv) {
                value = 0;
            } else if (mode == "DOS_SHELL"sv) {
                value = 1;
            } else if (mode == "TERM"sv) {
                value = 3;
            } else if (mode == "ALL"sv) {
                value = 255;
            } else if (!ParseCount(mode, value) || value > 255) {
                // ParseCount leaves the digits it has read in value: "12X" fails but leaves 12.
                // Resetting to -1 makes such a word fail the test below, in the same way as a
                // number above 255.
                value = -1;
            }
            if (value < 0) {
                return ctx_.Fail(kErrModeExpected);
            }
            ctx_.macro.mode = static_cast<std::uint8_t>(value);
        } else if (word == "TRANS"sv) {
            ctx_.macro.flags |= kFlagTrans;
        } else if (word == "NOSWAP"sv) {
            ctx_.macro.flags |= kFlagNoSwap;
        } else if (word == "TRANS2"sv) {
            ctx_.macro.flags |= kFlagTrans2;
        } else if (word == "DUMP"sv) {
            ctx_.macro.flags |= kFlagDump;
        } else if (word == "NO_BREAK"sv) {
            ctx_.macro.flags |= kFlagNoBreak;
        } else if (word != ";"sv) {
            return expr_.FailExpected("{");
        }
    }
    // The prototype is entered before the body is compiled, so that the macro can call itself and
    // its parameters and result are already known at that point.
    ctx_.file.prototypes.Set(name, std::move(proto));
    // A list such as "()" or "(...)" sets the parameter flag but declares no variable, so there is
    // nothing to store and no receiving code is emitted.
    if (hasList && !declared.empty()) {
        // The word is the offset just after the stores, where a run started from a command
        // line continues. For INT and STR parameters (two-byte stores) it equals the offset
        // of the word + 2 + 2 x the number of parameters; REAL and reference stores take three
        // bytes, and the target must still land after them, not inside one.
        const std::size_t at = code.ForwardJump(Operation::ReceiveParams);
        // The stores run from the last parameter to the first, as suits a stack with the last
        // argument on top. For (INT a, STR b) the store to b comes first, then the one to a.
        for (auto it = declared.rbegin(); it != declared.rend(); ++it) {
            const LocalVar& var = ctx_.macro.locals[*it];
            // The reference test must come before the type tests: an "INT &" parameter has type
            // Int too, but must not get a plain store. Structures are always references, so they
            // are also caught here and do not reach the last branch.
            if (var.isRef) {
                code.Op(Operation::ReceiveRefParam, var.slot);
            } else if (var.type == ValueType::Str) {
                code.Op(Operation::StoreStr, var.slot);
            } else if (var.type == ValueType::Real) {
                code.Op(Operation::StoreReal, var.slot);
            } else {
                code.Op(Operation::StoreInt, var.slot);
            }
        }
        code.PatchHere(at);
    }
    if (!statements_.MacroBody()) {
        return false;
    }
    return FinishMacro();
}

// Pushes the empty result, ends the code, resolves labels, fills the header and hands the
// macro to the sink.
bool FileCompiler::FinishMacro()
{
    auto& code = ctx_.code;
    MacroState& m = ctx_.macro;
    // This is the result of a macro whose body runs to its end: an empty string, 0 or a zero real.
    // A macro without a result type pushes nothing.
    if (m.result == ValueType::Str) {
        code.PushLiteral("");
    } else if (m.result == ValueType::Int) {
        code.PushInt(0);
    } else if (m.result == ValueType::Real) {
        code.PushReal(Real48{});
    }
    code.Op(Operation::DiscardInt);
    auto& bytes = code.Bytes();
    // Until now each label reference holds the label's index as a low and a high byte, since a
    // jump may come before its label. Bytes 2 and 0 mean labels[2]; if that label is at offset
    // 300, the word becomes 300. This must run only once, because afterwards the word is no longer
    // an index.
    for (std::size_t at : m.labelRefs) {
        const std::size_t index = static_cast<std::size_t>(bytes[at] | (bytes[at + 1] << 8));
        const Label& label = m.labels[index];
        if (!label.defined) {
            return ctx_.Fail(kErrLabelNotFound, "Label '" + label.name + "' not found");
        }
        code.PatchWord(at, label.offset);
    }
    // Checked after the closing code has been emitted, so that those bytes count towards the limit
    // as well.
    if (code.Size() >= kMaxMacroCode) {
        return ctx_.Fail(kErrMacroTooBig);
    }
    // The four slot counts take one byte each at offsets 0 to 3, and the mark follows at offset 4.
    // Together they fill the five bytes set aside in MacroDefinition.
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(m.slotCounts[i]);
    }
    bytes[4] = vocabulary::kCodeHeaderMark;
    ctx_.reader.SetInMacro(false);
    if (ctx_.map != nullptr) {
        ctx_.map->EndMacro();
    }
    // The file's directory counts its entries in 16 bits.
    if (ctx_.file.macroCount >= kMaxMacrosPerFile) {
        return ctx_.Fail(kErrTooManyMacros);
    }
    // Counted after the limit test, so the 65535th macro is still accepted and the next one is
    // refused before it reaches the sink.
    ++ctx_.file.macroCount;
    MacroDirEntry entry;
    entry.name = m.name;
    entry.fileName = entryFileName_;
    entry.flags = m.flags;
    entry.codeLength = static_cast<std::uint16_t>(code.Size());
    entry.keyMode = m.mode;
    entry.keyCode = m.key;
    if (!sink_.Add(entry, bytes)) {
        return ctx_.Fail(kErrOutputFile);
    }
    return true;
}

// prototype -> "PROTOTYPE" file "{" { type name param-list ";" } "}"
bool FileCompiler::PrototypeBlock()
{
    auto& reader = ctx_.reader;
    const std::string file = reader.Next().text.substr(0, kMaxPrototypeFile);
    if (reader.Next().text != "{"sv) {
        // Reading the token may itself have failed and reported an error. In that case the first
        // error stands and no second one is raised; the same test recurs wherever an unexpected
        // token could be the result of a failed read.
        return ctx_.Failed() ? false : expr_.FailExpected("{");
    }
    while (!ctx_.Failed()) {
        const std::string word = reader.Next().text;
        if (word == "}"sv) {
            return true;
        }
        Prototype proto;
        proto.fileName = file;
        // VOID is tested first because TypeWord does not know it; proto.result then keeps its
        // initial value.
        if (word != "VOID"sv && !TypeWord(word, proto.result)) {
            return ctx_.Fail(kErrSyntax, SyntaxText(word));
        }
        const std::string name = reader.Next().text;
        // The three calls consume the source in turn, so their order is the grammar itself, and
        // the first failure stops the rest. ParamList expects the "(" to have been read already.
        if (!expr_.Expect("(", kErrOpenParen) || !ParamList(proto.params, false, nullptr) ||
            !expr_.Expect(";", kErrSemicolon)) {
            return false;
        }
        ctx_.file.prototypes.Set(name, std::move(proto));
    }
    return false;
}

// global -> "GLOBAL" "{" { ("INT" | "STR") name [literal] { "," name [literal] } ";" } "}"
bool FileCompiler::GlobalBlock()
{
    auto& reader = ctx_.reader;
    if (reader.Next().text != "{"sv) {
        return ctx_.Failed() ? false : expr_.FailExpected("{");
    }
    while (!ctx_.Failed()) {
        const std::string word = reader.Next().text;
        if (word == "}"sv) {
            return true;
        }
        ValueType type = ValueType::None;
        if (word == "INT"sv) {
            type = ValueType::Int;
        } else if (word == "STR"sv) {
            type = ValueType::Str;
        } else {
            return ctx_.Fail(kErrSyntax, SyntaxText(word));
        }
        for (;;) {
            const Token& nameTok = reader.Next();
            const std::string name = nameTok.text;
            if (ctx_.Failed()) {
                return false;
            }
            if (name.empty() || nameTok.IsString()) {
                return ctx_.Fail(kErrSyntax, SyntaxText(name));
            }
            if (name.size() > kMaxIdentifier) {
                return ctx_.Fail(kErrIdentifierTooLong);
            }
            if (ctx_.file.globals.count(name) != 0) {
                return ctx_.Fail(kErrGlobalTwice);
            }
            // The run-time name is the variable's own name unless a literal follows. In INT count
            // "APP_COUNT"; the source goes on using count, while runtimeName becomes APP_COUNT,
            // cut at 20 characters.
            GlobalVar global{type, name};
            const Token* next = &reader.Next();
            if (next->IsString()) {
                global.runtimeName = next->StringValue().substr(0, kMaxGlobalRuntimeName);
                next = &reader.Next();
            }
            // The two containers are filled together: globals serves lookup by name, globalOrder
            // keeps the sequence for the map. A name present in only one of them would break the
            // listing at the end of CompileFile.
            ctx_.file.globals[name] = global;
            ctx_.file.globalOrder.push_back(name);
            if (next->text == ";"sv) {
                break;
            }
            if (next->text != ","sv) {
                return ctx_.Failed() ? false : ctx_.Fail(kErrSemicolon);
            }
        }
    }
    return false;
}

// structure -> ("STRUCT" | "STRUCTURE") name "{" { field-type name ["[" count "]"]
//              { "," name ["[" count "]"] } ";" } "}"
bool FileCompiler::Structure()
{
    auto& reader = ctx_.reader;
    const Token& nameTok = reader.Next();
    const std::string name = nameTok.text;
    if (ctx_.Failed()) {
        return false;
    }
    if (name.empty() || nameTok.IsString()) {
        return ctx_.Fail(kErrStructNameExpected);
    }
    if (ctx_.file.structs.count(name) != 0) {
        return ctx_.Fail(kErrStructureTwice);
    }
    StructDef def;
    def.name = name;
    if (reader.Next().text != "{"sv) {
        return ctx_.Failed() ? false : expr_.FailExpected("{");
    }
    // Running size in bytes and also the offset of the next field, as fields are laid end to end
    // without padding. It is wider than the 16-bit offsets so that a total that is too large can
    // be detected.
    std::uint32_t size = 0;
    while (!ctx_.Failed()) {
        const std::string word = reader.Next().text;
        if (word == "}"sv) {
            def.size = static_cast<std::uint16_t>(size);
            // The structure becomes known only at its closing "}", so a definition that stops on
            // an error leaves no partial entry behind.
            ctx_.file.structs.emplace(name, std::move(def));
            return true;
        }
        const FieldType* type = nullptr;
        for (const FieldType& t : kFieldTypes) {
            if (t.word == word) {
                type = &t;
            }
        }
        if (type == nullptr) {
            return ctx_.Failed() ? false : ctx_.Fail(kErrSyntax, SyntaxText(word));
        }
        for (;;) {
            const std::string field = reader.Next().text;
            if (ctx_.Failed()) {
                return false;
            }
            if (field.empty()) {
                return ctx_.Fail(kErrSyntax, SyntaxText(field));
            }
            if (def.Find(field) != nullptr) {
                return ctx_.Fail(kErrFieldTwice);
            }
            FieldDef f;
            f.name = field;
            f.kind = type->kind;
            f.valueType = type->valueType;
            f.offset = static_cast<std::uint16_t>(size);
            // For STR the count is the string's maximum length, 255 when no brackets are given;
            // for the other kinds it is the number of elements, 1 by default.
            f.count = type->kind == 6 ? 255 : 1;
            const Token* next = &reader.Next();
            if (next->text == "["sv) {
                long count = 0;
                const std::string countText = reader.Next().text;
                if (!ParseCount(countText, count) || count == 0) {
                    return ctx_.Fail(kErrSyntax, SyntaxText(countText));
                }
                f.count = static_cast<std::uint16_t>(count);
                if (!expr_.Expect("]", kErrSyntax)) {
                    return false;
                }
                next = &reader.Next();
            }
            // A string takes its length plus 4 bytes: STR s[20] occupies 24, and a plain STR 259.
            // The other kinds multiply, so REAL r[3] occupies 18.
            if (type->kind == 6) {
                f.elementSize = static_cast<std::uint16_t>(4 + f.count);
                size += f.elementSize;
            } else {
                f.elementSize = type->elementSize;
                size += static_cast<std::uint32_t>(f.elementSize) * f.count;
            }
            if (size > 65535) {
                return ctx_.Fail(kErrSyntax, SyntaxText(field));
            }
            def.fields.push_back(f);
            if (next->text == ";"sv) {
                break;
            }
            if (next->text != ","sv) {
                return ctx_.Failed() ? false : ctx_.Fail(kErrSemicolon);
            }
        }
    }
    return false;
}

// Callers add one to the returned kind for a "*" or "&", so each kind that can be pointed to must
// be followed directly by its pointer form. Whether the word was known is told by ok, not by the
// returned value.
std::uint8_t FileCompiler::ImportType(const std::string& word, bool& ok)
{
    ok = true;
    if (word == "POINTER"sv) {
        return kImportPointer;
    }
    if (word == "ASCIIZ"sv) {
        return kImportAsciiz;
    }
    if (word == "BYTE"sv) {
        return kImportByte;
    }
    if (word == "WORD"sv || word == "INT"sv) {
        return kImportWord;
    }
    if (word == "DWORD"sv) {
        return kImportDword;
    }
    if (word == "VOID"sv) {
        return kImportVoid;
    }
    ok = false;
    return 0;
}

// import -> "IMPORT" ["*"] type ["*"] name "(" [ ["*"|"&"] type name { "," ... } ] ")"
//           library [ literal | ordinal ] ";"
bool FileCompiler::Import()
{
    auto& reader = ctx_.reader;
    Prototype proto;
    proto.isImport = true;
    std::string word = reader.Next().text;
    const bool starBefore = word == "*"sv;
    if (starBefore) {
        word = reader.Next().text;
    }
    bool ok = false;
    std::uint8_t kind = ImportType(word, ok);
    if (!ok) {
        return ctx_.Failed() ? false : ctx_.Fail(kErrSyntax, SyntaxText(word));
    }
    std::string name = reader.Next().text;
    // The star may stand before or after the type and counts once even if both are written: "*
    // WORD f" and "WORD * f" give the same kind, one above kImportWord.
    if (name == "*"sv) {
        if (!starBefore && kind != kImportVoid) {
            ++kind;
        }
        name = reader.Next().text;
    } else if (starBefore && kind != kImportVoid) {
        ++kind;
    }
    proto.resultKind = kind;
    if (name.empty()) {
        return ctx_.Failed() ? false : ctx_.Fail(kErrSyntax, SyntaxText(name));
    }
    if (!expr_.Expect("(", kErrOpenParen)) {
        return false;
    }
    if (reader.Next().text != ")"sv) {
        reader.PushBack();
        for (;;) {
            std::string type = reader.Next().text;
            const bool pointer = type == "*"sv || type == "&"sv;
            if (pointer) {
                type = reader.Next().text;
            }
            std::uint8_t paramKind = ImportType(type, ok);
            // VOID is valid only as a result; as a parameter type it is refused, even behind a
            // pointer mark.
            if (!ok || paramKind == kImportVoid) {
                return ctx_.Failed() ? false : ctx_.Fail(kErrSyntax, SyntaxText(type));
            }
            // The pointer mark may also stand between the type word and the name.
            const std::string& name = reader.Next().text;
            // The local name refers to the reader's token and is no copy, so it is compared before
            // the next read. Parameter names are not kept; only the kind goes into the prototype.
            const bool pointerAfter = !pointer && (name == "*"sv || name == "&"sv);
            if (pointerAfter) {
                reader.Next(); // the parameter's name
            }
            if (pointer || pointerAfter) {
                ++paramKind;
            }
            Param param;
            param.importKind = paramKind;
            proto.params.push_back(param);
            const std::string sep = reader.Next().text;
            if (ctx_.Failed()) {
                return false;
            }
            if (sep == ")"sv) {
                break;
            }
            if (sep != ","sv) {
                return ctx_.Fail(kErrCloseParen);
            }
        }
    }
    const std::string library = reader.Next().text.substr(0, kMaxLibraryName);
    if (ctx_.Failed()) {
        return false;
    }
    if (library.empty() || library == ";"sv) {
        return ctx_.Fail(kErrSyntax, SyntaxText(library));
    }
    proto.library = library;
    bool known = false;
    // Each library is listed once, in order of first use. The comparison uses the shortened name,
    // the same one that is stored in the prototype.
    for (const std::string& l : ctx_.file.libraries) {
        known = known || l == library;
    }
    if (!known) {
        ctx_.file.libraries.push_back(library);
    }
    const Token& tail = reader.Next();
    if (ctx_.Failed()) {
        return false;
    }
    // Three endings are possible: a literal gives the export name, a number gives the ordinal, and
    // a bare ";" means that the function is exported under its own name.
    if (tail.IsString()) {
        proto.exportName = tail.StringValue();
    } else if (!tail.text.empty() && tail.text[0] >= '0' && tail.text[0] <= '9') {
        long ordinal = 0;
        // The highest ordinal accepted is 65534. ParseCount would still allow 65535, hence the
        // extra test.
        if (!ParseCount(tail.text, ordinal) || ordinal >= 65535) {
            return ctx_.Fail(kErrSyntax, SyntaxText(tail.text));
        }
        proto.ordinal = static_cast<std::uint16_t>(ordinal);
    } else if (tail.text == ";"sv) {
        // Here the semicolon has already been read, so the prototype is stored at once and the
        // check for ";" below must be skipped.
        proto.exportName = name;
        ctx_.file.prototypes.Set(name, std::move(proto));
        return true;
    } else {
        return ctx_.Fail(kErrSemicolon);
    }
    if (!expr_.Expect(";", kErrSemicolon)) {
        return false;
    }
    ctx_.file.prototypes.Set(name, std::move(proto));
    return true;
}

} // namespace kov::compiler
