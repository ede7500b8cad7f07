// Checks the vocabulary tables: counts, numbers that both compiler and interpreter rely on,
// the reserved-word lookup and the key-name translation.
#include "vocabulary/vocabulary.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kov::vocabulary {
namespace {

// Checks the vocabulary tables directly, without compiling anything. Table sizes are pinned first,
// then selected records are looked up by name and compared. A lookup gives a kind and a value, and
// for procedures, functions, settings and system variables the value is the index into the table
// of that kind. The last test walks whole tables to keep codes on page 0 apart from the bytes that
// mark a page.
TEST(Vocabulary, TablesHoldEveryRecord)
{
    // Commands are part of the 136 procedure records and not a table of their own, so 86 records
    // are not commands. Adding or removing a record means changing these counts.
    int commands = 0;
    for (const Procedure& p : Procedures()) {
        commands += p.isCommand ? 1 : 0;
    }
    EXPECT_EQ(Procedures().size(), 136u);
    EXPECT_EQ(commands, 50);
    int constants = 0;
    for (const Function& f : Functions()) {
        constants += f.isConstant ? 1 : 0;
    }
    EXPECT_EQ(Functions().size(), 200u);
    EXPECT_EQ(constants, 26);
    EXPECT_EQ(SystemVariables().size(), 84u);
    EXPECT_EQ(Settings().size(), 130u);
    EXPECT_EQ(Operators().size(), 41u);
    EXPECT_EQ(KeyNames().size(), 121u);
}

TEST(Vocabulary, NumbersAndSignatures)
{
    struct Case
    {
        const char* name;
        WordKind kind;
        BuiltinNumber number;
        const char* signature;
    };
    // Two names may share one number, as RM and RUN_MACRO do. An empty signature stands for no
    // arguments.
    const Case cases[] = {
        {"RM", WordKind::Procedure, {0, 47}, "S"},
        {"RUN_MACRO", WordKind::Procedure, {0, 47}, "S"},
        {"VAR_PARSE_INT", WordKind::Procedure, {0, 34}, "S S# I#"},
        {"SET_KEYWORDS",
         WordKind::Procedure,
         {4, 0},
         "S I S S S S S S S I S I S I S S I I S I I S S I S S I S I"},
        {"WCMD_FIND", WordKind::Function, {246, 161}, "I I I& I& I& S& S&"},
        {"RVAL", WordKind::Function, {0, 79}, "R& S"},
        {"PARSE_HEX_INT", WordKind::Function, {246, 38}, "S S"},
        {"CUR_CHAR", WordKind::Function, {4, 21}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReservedWord* word = FindReservedWord(c.name);
        ASSERT_NE(word, nullptr);
        // The kind has to be right before value is used, because the same index would pick an
        // unrelated record in the other table.
        ASSERT_EQ(word->kind, c.kind);
        const Signature expected = ParseSignature(c.signature);
        const Signature& actual = c.kind == WordKind::Procedure ? Procedures()[word->value].args
                                                                : Functions()[word->value].args;
        BuiltinNumber number = c.kind == WordKind::Procedure ? Procedures()[word->value].number
                                                             : Functions()[word->value].number;
        EXPECT_EQ(number, c.number);
        // The counts must agree first, since the loop compares only that many entries.
        ASSERT_EQ(actual.count, expected.count);
        for (int i = 0; i < actual.count; ++i) {
            EXPECT_EQ(actual.kinds[i], expected.kinds[i]) << i;
        }
    }
    const ReservedWord* alls = FindReservedWord("ALL");
    ASSERT_NE(alls, nullptr);
    EXPECT_EQ(Functions()[alls->value].ConstantValue(), 255);
    // Both names lead to setting number 8.
    const ReservedWord* text = FindReservedWord("TEXT_COLOR");
    const ReservedWord* wt = FindReservedWord("W_T_COLOR");
    ASSERT_TRUE(text && wt);
    EXPECT_EQ(Settings()[text->value].number, 8);
    EXPECT_EQ(Settings()[wt->value].number, 8);
    const ReservedWord* fileName = FindReservedWord("FILE_NAME");
    ASSERT_NE(fileName, nullptr);
    ASSERT_EQ(fileName->kind, WordKind::SystemVariable);
    // Reading and writing a system variable use different numbers, here 51 and 64.
    EXPECT_EQ(SystemVariables()[fileName->value].Load(), (BuiltinNumber{4, 51}));
    EXPECT_EQ(SystemVariables()[fileName->value].Store(), (BuiltinNumber{4, 64}));
    EXPECT_EQ(FindReservedWord("WHILE")->kind, WordKind::Keyword);
    EXPECT_EQ(FindReservedWord("MEMW")->value, 37);
    // A type name such as INT is not in this lookup. The lookup is also case-sensitive: "WHILE" is
    // found and "while" is not, so names must be passed in upper case.
    EXPECT_EQ(FindReservedWord("INT"), nullptr);
    EXPECT_EQ(FindReservedWord("while"), nullptr);
}

TEST(Vocabulary, OperatorsMatchByOperandType)
{
    // The operand type selects the record, so "+" has three numbers. The result type can differ
    // from it: comparing two reals gives an int. A null result means that there is no such
    // operator for the type, and plain "=" is not found for ints.
    EXPECT_EQ(FindOperator("+", ValueType::Int)->number, (BuiltinNumber{0, 21}));
    EXPECT_EQ(FindOperator("+", ValueType::Str)->number, (BuiltinNumber{0, 91}));
    EXPECT_EQ(FindOperator("+", ValueType::Real)->number, (BuiltinNumber{27, 3}));
    EXPECT_EQ(FindOperator("==", ValueType::Real)->resultType, ValueType::Int);
    EXPECT_EQ(FindOperator("*", ValueType::Str), nullptr);
    EXPECT_EQ(FindOperator("=", ValueType::Int), nullptr);
}

TEST(Vocabulary, KeyNameTranslation)
{
    struct Case
    {
        const char* written;
        std::uint16_t code;
    };
    // Names of keys match in any case, as "altup" shows, but a single letter does not: "A" and "a"
    // differ in the low byte, 0x41 against 0x61. The result 0 means that the name has no code,
    // which holds for the unknown NOSUCHKEY and also for CTRL1.
    const Case cases[] = {
        {"A", 0x1E41},          {"a", 0x1E61},   {"CTRLA", 0x1E01},   {"ALTSHFTA", 0x1EFE},
        {"CTRLSHFTF1", 0x5EFD}, {"CTRL1", 0},    {"UP", 0x4800},      {"altup", 0x9800},
        {"CtrlShftUp", 0x8DFD}, {"F12", 0x8600}, {"ENTER", 0x1C0D},   {"MEVENT2", 0xFB00},
        {"PS1000", 0xFEFE},     {"{", 0x1A7B},   {"shft{", 0x1A7B},   {"\x80", 0x0080},
        {"NOSUCHKEY", 0},       {"ESC", 0x011B}, {"SHFTTAB", 0x0F00}, {" ", 0x3920},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TranslateKeyName(c.written), c.code) << c.written;
    }
}

TEST(Vocabulary, OperationsDoNotCollideWithPageBytes)
{
    std::set<int> seen;
    for (const OperationInfo& op : Operations()) {
        // An operation on page 0 must not have a code that is itself a page byte, and another page
        // must be one. A byte that IsPageByte accepts is therefore never the code of a page 0
        // operation.
        if (op.number.page == 0) {
            EXPECT_FALSE(IsPageByte(op.number.code)) << op.name;
        } else {
            EXPECT_TRUE(IsPageByte(op.number.page)) << op.name;
        }
        // Page and code are joined into one key, for example 246 * 256 + 129 = 63105 for
        // CallImport. The insert reports false when the key is already there, so two operations
        // with the same number fail here.
        EXPECT_TRUE(seen.insert(op.number.page * 256 + op.number.code).second) << op.name;
    }
    // Only the page rule is checked for procedures, not uniqueness, as names may share a number.
    // Commands are exempt from the rule.
    for (const Procedure& p : Procedures()) {
        if (!p.isCommand && p.number.page == 0) {
            EXPECT_FALSE(IsPageByte(p.number.code)) << p.name;
        }
    }
    for (const Function& f : Functions()) {
        // Constants are skipped; they stand for a value, such as 255 for ALL.
        if (!f.isConstant && f.number.page == 0) {
            EXPECT_FALSE(IsPageByte(f.number.code)) << f.name;
        }
    }
    EXPECT_EQ(NumberOf(Operation::CallImport), (BuiltinNumber{246, 129}));
}

} // namespace
} // namespace kov::vocabulary
