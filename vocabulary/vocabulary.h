// The macro language's vocabulary: built-ins, system variables, settings, operators, keywords,
// key names and the operations the compiler emits, defined once in vocabulary/*.def.
//
// Both sides use these tables: the compiler looks words up here, and the interpreter builds its
// dispatch tables from the same records (every Procedure, Function, SystemVariable and
// Operation carries the page and code the interpreter must handle). To add or renumber a word,
// edit the .def file; nothing else holds a copy.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace kov::vocabulary {

// Value types of the language and of compiled code.
enum class ValueType : std::uint8_t
{
    None = 0,
    Str = 1,
    Int = 2,
    Real = 5,
    Char = 7,
    Struct = 14
};

// How a built-in's argument is passed.
enum class ArgKind : std::uint8_t
{
    Str = 1,        // S: a STR expression
    Int = 2,        // I: an INT expression
    StrRef = 3,     // S&: a STR variable, its slot pushed as an INT constant
    IntRef = 4,     // I&: an INT variable by slot
    Real = 5,       // R: a REAL expression
    RealRef = 6,    // R&: a REAL variable by slot
    CharRef = 8,    // CHAR variable by slot (unused by the tables)
    StrInline = 9,  // S#: a STR variable whose slot byte follows the operation byte
    IntInline = 10, // I#: an INT variable, slot byte inline
    RealInline = 11,
    CharInline = 12,
};

// Page byte (0 for none) and code byte of a built-in or operation.
struct BuiltinNumber
{
    std::uint8_t page = 0;
    std::uint8_t code = 0;
    constexpr bool operator==(const BuiltinNumber&) const = default;
};

// The pages that prefix an operation byte.
inline constexpr std::array<std::uint8_t, 8> kPages = {1, 4, 5, 27, 28, 29, 32, 246};

constexpr bool IsPageByte(std::uint8_t byte)
{
    for (std::uint8_t page : kPages) {
        if (page == byte) {
            return true;
        }
    }
    return false;
}

inline constexpr int kMaxArgs = 32;

// Argument kinds of a built-in, in source order.
struct Signature
{
    std::uint8_t count = 0;
    std::array<ArgKind, kMaxArgs> kinds{};
    constexpr std::span<const ArgKind> Kinds() const { return {kinds.data(), count}; }
};

// Parses a signature written as kind letters separated by blanks ("S I& S#").
constexpr Signature ParseSignature(std::string_view text)
{
    Signature sig;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        char letter = text[i++];
        char suffix = i < text.size() && text[i] != ' ' ? text[i++] : '\0';
        ArgKind kind = ArgKind::Int;
        if (letter == 'S') {
            kind = suffix == '&'   ? ArgKind::StrRef
                   : suffix == '#' ? ArgKind::StrInline
                                   : ArgKind::Str;
        } else if (letter == 'I') {
            kind = suffix == '&'   ? ArgKind::IntRef
                   : suffix == '#' ? ArgKind::IntInline
                                   : ArgKind::Int;
        } else if (letter == 'R') {
            kind = suffix == '&'   ? ArgKind::RealRef
                   : suffix == '#' ? ArgKind::RealInline
                                   : ArgKind::Real;
        }
        sig.kinds[sig.count++] = kind;
    }
    return sig;
}

// A built-in procedure (no result) or editor command (compiled as operation 57, code).
struct Procedure
{
    std::string_view name;
    bool isCommand;
    BuiltinNumber number;
    Signature args;
};

// A built-in function, or a named constant whose value is code + 256 * page.
struct Function
{
    std::string_view name;
    bool isConstant;
    ValueType result;
    BuiltinNumber number;
    Signature args;
    constexpr std::int32_t ConstantValue() const { return number.code + 256 * number.page; }
};

// A system variable: loaded by (page, loadCode), stored by (page, storeCode).
struct SystemVariable
{
    std::string_view name;
    ValueType type;
    std::uint8_t page;
    std::uint8_t loadCode;
    std::uint8_t storeCode;
    constexpr BuiltinNumber Load() const { return {page, loadCode}; }
    constexpr BuiltinNumber Store() const { return {page, storeCode}; }
};

// A numbered setting, named as macros write it; its value is the number (operations 3 and 2).
// Names that share a number are ids of the same setting.
enum class SettingId : std::uint8_t
{
#define KOV_SETTING(id, number, start) id = (number),
#include "vocabulary/settings.def"
#undef KOV_SETTING
};

// An integer setting addressed by number (operations 3 and 2), with its start value.
struct Setting
{
    std::string_view name;
    std::uint8_t number;
    std::uint8_t start;
    constexpr SettingId Id() const { return static_cast<SettingId>(number); }
};

inline constexpr Setting kSettings[] = {
#define KOV_SETTING(id, number, start) {#id, number, start},
#define KOV_SETTING_NAMED(id, name, number, start) {name, number, start},
#include "vocabulary/settings.def"
#undef KOV_SETTING_NAMED
#undef KOV_SETTING
};

// The highest setting number; the settings bytes are numbered 1 to this.
inline constexpr int kSettingCount = [] {
    int highest = 0;
    for (const Setting& s : kSettings) {
        highest = s.number > highest ? s.number : highest;
    }
    return highest;
}();

constexpr std::uint8_t NumberOf(SettingId id)
{
    return static_cast<std::uint8_t>(id);
}

// Settings that share a number are one byte, so they must start at the same value; and no
// setting is numbered 0.
static_assert(
    [] {
        for (const Setting& a : kSettings) {
            if (a.number == 0) {
                return false;
            }
            for (const Setting& b : kSettings) {
                if (a.number == b.number && a.start != b.start) {
                    return false;
                }
            }
        }
        return true;
    }(),
    "settings that share a number must share their start value");

// A binary operator for one operand type.
struct Operator
{
    std::string_view text;
    ValueType operandType;
    ValueType resultType;
    BuiltinNumber number;
};

// Columns of the key table.
enum class KeyColumn : std::uint8_t
{
    Plain,
    Shift,
    Ctrl,
    Alt,
    CtrlShift,
    AltShift
};

struct KeyName
{
    std::string_view name;
    std::array<std::uint16_t, 6> codes;
};

// Statement keywords kept in the reserved-word lookup.
enum class Keyword : std::uint8_t
{
    Include = 1,
    Call = 11,
    Goto = 12,
    While = 18,
    If = 19,
    KeyIn = 23,
    KeyToWindow = 24,
    MacroToKey = 25,
    GlobalToKey = 26,
    CmdToKey = 27,
    UnassignKey = 28,
    Do = 29,
    Continue = 30,
    For = 31,
    Switch = 32,
    Break = 33,
    WcmdToKey = 34,
    Return = 38,
    StrToStruct = 40,
    StructToStr = 41,
};

// Words of kind 11 (address words) and 15 (memory access words), with their numbers.
enum class SpecialWord : std::uint8_t
{
    Svl = 2,
    Seg = 3,
    Ofs = 4,
    AddressOf = 39,
    Memp = 35,
    Memb = 36,
    Memw = 37
};

// An operation the compiler emits itself; see vocabulary/operations.def.
enum class Operation : std::uint16_t
{
#define KOV_OPERATION(id, page, code, operands, meaning) id = (page)*256 + (code),
#include "vocabulary/operations.def"
#undef KOV_OPERATION
};

constexpr BuiltinNumber NumberOf(Operation op)
{
    return {static_cast<std::uint8_t>(static_cast<std::uint16_t>(op) >> 8),
            static_cast<std::uint8_t>(static_cast<std::uint16_t>(op) & 0xFF)};
}

struct OperationInfo
{
    Operation op;
    std::string_view name;
    BuiltinNumber number;
    std::string_view operands;
    std::string_view meaning;
};

std::span<const Procedure> Procedures();
std::span<const Function> Functions();
std::span<const SystemVariable> SystemVariables();
std::span<const Setting> Settings();
std::span<const Operator> Operators();
std::span<const KeyName> KeyNames();
std::span<const OperationInfo> Operations();

// Kind of a reserved word, numbered as in the reserved-word tree.
enum class WordKind : std::uint8_t
{
    Procedure = 1,
    Function = 2,
    SystemVariable = 3,
    Setting = 4,
    Keyword = 10,
    Address = 11,
    Memory = 15,
};

// A reserved word: its kind and its record (index into the table of its kind, or the keyword or
// special-word number for kinds 10, 11 and 15).
struct ReservedWord
{
    WordKind kind;
    std::uint16_t value;
};

// Finds a reserved word by its upper-case spelling; nullptr when it is not reserved. When a word
// appears in several tables, the first inserted (keywords, procedures, functions, system
// variables, settings, special words) wins.
const ReservedWord* FindReservedWord(std::string_view upperName);

// Finds the first operator record with this text and operand type; nullptr when none.
const Operator* FindOperator(std::string_view text, ValueType operandType);

// Finds an editor command by name; nullptr when the name is not one.
const Procedure* FindEditorCommand(std::string_view upperName);

// Translates a key written between "<" and ">" (or one character alone) into its key code;
// 0 when it names no key in the selected combination.
std::uint16_t TranslateKeyName(std::string_view written);

} // namespace kov::vocabulary
