// The interpreter on hand-assembled code: operators, locals, jumps, switches, literals, reals,
// and the errors that stop a run.
#include <functional>

#include "engine/runtime/dispatch.h"
#include "engine/runtime/interpreter.h"
#include "engine/runtime/runtime_host.h"
#include "tests/engine/runtime/runtime_fixture.h"

namespace kov::runtime::testing {
namespace {

using vocabulary::Operation;
using vocabulary::ValueType;
// Feeds the interpreter byte code built by hand and checks what is left on its stack. Calls on
// Code append pushes, operations and raw operands in order, End closes the main path, and RunCode
// executes the result. Values come off the stack in the reverse of the order they were pushed, and
// run-time errors are seen as the captions and texts the host records. A forward jump is written
// as a zero word whose position is kept, then patched once its target is known. The constants here
// choose the operand type of an operator.
constexpr auto I = ValueType::Int;
constexpr auto S = ValueType::Str;
constexpr auto R = ValueType::Real;

class InterpreterTest : public RuntimeTest
{};

// body appends only the code under test and must leave a single integer behind; the loop that runs
// it adds the End.
struct IntCase
{
    const char* what;
    std::function<void(Code&)> body;
    std::int32_t expected;
};

TEST_F(InterpreterTest, IntegerExpressionsLeaveTheirValue)
{
    // Arithmetic wraps at 32 bits: 2147483647 + 1 gives INT32_MIN, and 65536 * 65536 gives 0.
    // Several rows are undefined in plain C++ or trap on some processors, such as INT32_MIN / -1
    // and a shift by 32, yet must have fixed results here. A remainder by zero is 0, while a
    // division by zero is an error. Strings compare as unsigned bytes, so \xE9 sorts after z.
    // INT_R rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
    const IntCase cases[] = {
        {"add", [](Code& c) { c.Int(2).Int(3).Operator("+", I); }, 5},
        {"wrap add", [](Code& c) { c.Int(2147483647).Int(1).Operator("+", I); }, INT32_MIN},
        {"sub", [](Code& c) { c.Int(2).Int(3).Operator("-", I); }, -1},
        {"mul wraps", [](Code& c) { c.Int(65536).Int(65536).Operator("*", I); }, 0},
        {"div truncates", [](Code& c) { c.Int(-7).Int(2).Operator("/", I); }, -3},
        {"min div -1", [](Code& c) { c.Int(INT32_MIN).Int(-1).Operator("/", I); }, INT32_MIN},
        {"mod sign of dividend", [](Code& c) { c.Int(-7).Int(3).Operator("MOD", I); }, -1},
        {"mod zero", [](Code& c) { c.Int(7).Int(0).Operator("%", I); }, 0},
        {"min mod -1", [](Code& c) { c.Int(INT32_MIN).Int(-1).Operator("%", I); }, 0},
        {"shl", [](Code& c) { c.Int(1).Int(31).Operator("<<", I); }, INT32_MIN},
        {"shr logical", [](Code& c) { c.Int(-1).Int(28).Operator(">>", I); }, 15},
        {"shift 32", [](Code& c) { c.Int(1).Int(32).Operator("SHL", I); }, 0},
        {"and", [](Code& c) { c.Int(12).Int(10).Operator("&", I); }, 8},
        {"or", [](Code& c) { c.Int(12).Int(10).Operator("OR", I); }, 14},
        {"xor", [](Code& c) { c.Int(12).Int(10).Operator("^", I); }, 6},
        {"logical and", [](Code& c) { c.Int(2).Int(0).Operator("&&", I); }, 0},
        {"logical or", [](Code& c) { c.Int(0).Int(-5).Operator("||", I); }, 1},
        {"signed less", [](Code& c) { c.Int(-1).Int(1).Operator("<", I); }, 1},
        {"greater eq", [](Code& c) { c.Int(1).Int(1).Operator(">=", I); }, 1},
        {"not equal", [](Code& c) { c.Int(1).Int(2).Operator("!=", I); }, 1},
        {"negate", [](Code& c) { c.Int(5).Op(Operation::NegateInt); }, -5},
        {"not", [](Code& c) { c.Int(0).Op(Operation::Not); }, 1},
        {"left to right", [](Code& c) { c.Int(1).Int(2).Operator("+", I).Int(3).Operator("*", I); },
         9},
        {"str less", [](Code& c) { c.Str("abc").Str("abd").Operator("<", S); }, 1},
        {"prefix smaller", [](Code& c) { c.Str("ab").Str("abc").Operator("<", S); }, 1},
        {"b >= a", [](Code& c) { c.Str("b").Str("a").Operator(">=", S); }, 1},
        {"a >= b", [](Code& c) { c.Str("a").Str("b").Operator(">=", S); }, 0},
        {"unsigned chars", [](Code& c) { c.Str("\xE9").Str("z").Operator(">", S); }, 1},
        {"str equal", [](Code& c) { c.Str("x").Str("x").Operator("==", S); }, 1},
        {"int_r 2.5", [](Code& c) { c.Real(2.5).Call("INT_R"); }, 3},
        {"int_r -2.5", [](Code& c) { c.Real(-2.5).Call("INT_R"); }, -3},
        {"int_r max", [](Code& c) { c.Real(2147483647.0).Call("INT_R"); }, 2147483647},
        {"real compare", [](Code& c) { c.Real(1.5).Real(1.25).Operator(">", R); }, 1},
        {"real arith",
         [](Code& c) {
             // 1.5 * 2 - 0.5 is 2.5, which rounds to 3.
             c.Real(1.5).Real(2).Operator("*", R).Real(0.5).Operator("-", R).Call("INT_R");
         },
         3},
        {"real_i", [](Code& c) { c.Int(-7).Call("REAL_I").Real(-7).Operator("==", R); }, 1},
        {"real negate", [](Code& c) { c.Real(2).Op(Operation::NegateReal).Call("INT_R"); }, -2},
        {"setting wraps to byte",
         [](Code& c) {
             // The expected 44 is what is left of 300 in one byte, 300 - 256. That it equals the
             // operand, which names the setting, is a coincidence.
             c.Int(300).Op(Operation::StoreSetting).B(44).Op(Operation::LoadSetting).B(44);
         },
         44},
        {"length", [](Code& c) { c.Str("hello").Call("LENGTH"); }, 5},
        {"ascii empty", [](Code& c) { c.Str("").Call("ASCII"); }, 0},
        {"pos", [](Code& c) { c.Str("lo").Str("hello").Call("POS"); }, 4},
        {"xpos", [](Code& c) { c.Str("l").Str("hello").Int(4).Call("XPOS"); }, 4},
        {"make_long", [](Code& c) { c.Int(0x1234).Int(0xABCD).Call("MAKE_LONG"); },
         static_cast<std::int32_t>(0xABCD1234)},
        {"make_word", [](Code& c) { c.Int(0x134).Int(0x2AB).Call("MAKE_WORD"); }, 0xAB34},
    };
    // In the last two rows the first argument is the low half. MAKE_WORD keeps only the low byte
    // of both: 0x134 and 0x2AB give 0x34 and 0xAB, hence 0xAB34.
    for (const IntCase& tc : cases) {
        SCOPED_TRACE(tc.what);
        Code code;
        tc.body(code);
        code.End();
        // An integer takes 4 bytes, so the height must grow by exactly that much. An operand left
        // behind would show here even when the value on top is right.
        const std::uint32_t before = rt.stack.Height();
        RunCode(code);
        EXPECT_TRUE(host.captions.empty()) << (host.texts.empty() ? "" : host.texts[0]);
        ASSERT_EQ(rt.stack.Height(), before + 4);
        EXPECT_EQ(PopInt(), tc.expected);
        // The host is shared by all rows and keeps adding to its lists, so a box from one row
        // would otherwise fail the next.
        host.captions.clear();
        host.texts.clear();
    }
}

struct ErrorCase
{
    const char* what;
    std::function<void(Code&)> body;
    int error;
};

TEST_F(InterpreterTest, RunTimeErrorsStopTheMacroWithTheirNumber)
{
    // 7 covers code that cannot be carried out, such as a jump outside the code, an unknown
    // operation or a slot that was not declared. An empty stack has several numbers, depending on
    // who pops: 14 and 13 for the interpreter's own integer and string discards, 12 for a
    // built-in, 2 for RET.
    const ErrorCase cases[] = {
        {"int divide by zero", [](Code& c) { c.Int(7).Int(0).Operator("/", I); }, 3},
        {"real divide by zero", [](Code& c) { c.Real(7).Real(0).Operator("/", R); }, 3},
        {"int_r out of range", [](Code& c) { c.Real(3e9).Call("INT_R"); }, 4},
        {"jump to 0", [](Code& c) { c.Op(Operation::Jump).W(0); }, 7},
        {"jump beyond", [](Code& c) { c.Op(Operation::Jump).W(500); }, 7},
        {"ret on empty stack", [](Code& c) { c.Call("RET"); }, 2},
        {"unknown operation", [](Code& c) { c.B(30); }, 7},
        {"unknown page 4 code", [](Code& c) { c.B(4).B(230); }, 7},
        {"unknown page 1 code", [](Code& c) { c.B(1).B(99); }, 11},
        {"page 32", [](Code& c) { c.Load("HELP_CURRENT_LINK"); }, 7},
        {"not carried out", [](Code& c) { c.Call("CPU"); }, 7},
        {"int slot out of range", [](Code& c) { c.Op(Operation::LoadInt).B(3); }, 7},
        {"truncated operand", [](Code& c) { c.B(63).B(1); }, 7},
        // 121 naming offset 5, whose "literal" (the pushed byte 200) runs past the code.
        {"literal at runs past the code",
         [](Code& c) { c.Int(200).Op(Operation::PushLiteralAt).W(5); }, 7},
        {"memory outside blocks", [](Code& c) { c.Int(0x12345678).Op(Operation::MemByteRead); }, 9},
        {"interp int underflow", [](Code& c) { c.Op(Operation::DiscardInt); }, 14},
        {"string underflow", [](Code& c) { c.Op(Operation::DiscardStr); }, 13},
        {"builtin int underflow", [](Code& c) { c.Call("STR"); }, 12},
    };
    for (const ErrorCase& tc : cases) {
        SCOPED_TRACE(tc.what);
        // A run that stops on an error can leave operands behind, and the underflow rows mean
        // something only on an empty stack.
        rt.stack.CutTo(0);
        Code code;
        tc.body(code);
        // 99 is a marker: finding it on top afterwards would mean that the run went on past the
        // error.
        code.Int(99).End(); // never reached
        RunCode(code);
        ASSERT_EQ(host.captions.size(), 1u);
        EXPECT_EQ(host.captions[0], "MACRO ERROR #" + std::to_string(tc.error));
        std::int32_t top = 0;
        // Passes when there is no integer to look at, or when the one on top is not the marker.
        EXPECT_FALSE(rt.stack.PeekInt(top) && top == 99);
        host.captions.clear();
        host.texts.clear();
    }
}

TEST_F(InterpreterTest, ErrorBoxTextNamesMacroAndProgramCounter)
{
    Code code;
    code.Int(7).Int(0).Operator("/", I).End(); // the divide is at offset 9
    RunCode(code, "ABC");
    ASSERT_EQ(host.texts.size(), 1u);
    EXPECT_EQ(host.captions[0], "MACRO ERROR #3");
    EXPECT_EQ(host.texts[0], "ABC   PC = 9\r\n\nDivide by zero");
    std::string caption;
    std::string text;
    // Calls the formatter directly with a number that has no message, so the text ends after the
    // blank line. The 20-letter name is cut to 16 letters, A to P.
    FormatMacroError(50, 12, "ABCDEFGHIJKLMNOPQRST", caption, text);
    EXPECT_EQ(text, "ABCDEFGHIJKLMNOP   PC = 12\r\n\n");
}

TEST_F(InterpreterTest, LocalsLoopsAndLocalCalls)
{
    // i = 0; sum = 0; while (i < 10) { ++i; sum += i; } CALL sub; ... sub: sum*2, RET
    Code c(0, 2);
    // Integer slots count from 1: slot 1 is i and slot 2 is the sum.
    c.Int(0).Op(Operation::StoreInt).B(1).Int(0).Op(Operation::StoreInt).B(2);
    const std::uint16_t loop = c.Here();
    c.Op(Operation::LoadInt).B(1).Int(10).Operator("<", I).Op(Operation::JumpIfZero);
    // The word after JumpIfZero is the loop's exit, not known yet. Its position is kept here and
    // filled in after the backward jump has been written.
    const std::uint16_t exitAt = c.Here();
    c.W(0).Op(Operation::IncrementInt).B(1);
    c.Op(Operation::LoadInt).B(2).Op(Operation::LoadInt).B(1).Operator("+", I);
    c.Op(Operation::StoreInt).B(2).Op(Operation::Jump).W(loop);
    c.Patch(exitAt, c.Here());
    c.Op(Operation::CallLabel);
    const std::uint16_t subAt = c.Here();
    c.W(0).Op(Operation::LoadInt).B(2).End();
    // The subroutine lies after End, so only the CallLabel reaches it. Its RET goes back to the
    // LoadInt that follows the call.
    c.Patch(subAt, c.Here());
    c.Op(Operation::LoadInt).B(2).Int(2).Operator("*", I).Op(Operation::StoreInt).B(2);
    c.Call("RET");
    RunCode(c);
    EXPECT_TRUE(host.captions.empty());
    // The test comes before the increment, so i runs from 1 to 10 inside the loop. The sum is 55,
    // and the subroutine doubles it.
    EXPECT_EQ(PopInt(), 110);
    // RET takes its return address from this same stack, so an address left behind would show up
    // as extra height.
    EXPECT_EQ(rt.stack.Height(), 0u);
}

TEST_F(InterpreterTest, SwitchesOnIntegersAndStrings)
{
    for (const std::int32_t selector : {1, 2, 3}) {
        Code c(1);
        c.Int(selector).Op(Operation::IntSwitch);
        c.Op(Operation::IntCase);
        // IntCase carries two operands: the word says where to go when the value does not match,
        // the double word is the value to compare with. The matching path runs on into the Int
        // that follows.
        const std::uint16_t case2 = c.Here();
        c.W(0).D(1).Int(10).Op(Operation::Jump);
        const std::uint16_t end1 = c.Here();
        c.W(0);
        c.Patch(case2, c.Here());
        c.Op(Operation::IntCase);
        const std::uint16_t deflt = c.Here();
        c.W(0).D(2).Int(20).Op(Operation::Jump);
        const std::uint16_t end2 = c.Here();
        c.W(0);
        // Selector 3 matches neither case and arrives here, which gives 30.
        c.Patch(deflt, c.Here());
        c.Int(30);
        c.Patch(end1, c.Here());
        c.Patch(end2, c.Here());
        // STR switch on "b": case "a" -> 1, case "b" -> 2.
        c.Str(selector == 2 ? "b" : "a").Op(Operation::StrSwitch);
        // Unlike IntCase, StrCase takes the string to compare with from the stack, so only the
        // jump word follows it.
        c.Str("a").Op(Operation::StrCase);
        const std::uint16_t next = c.Here();
        c.W(0).Int(1).Op(Operation::Jump);
        const std::uint16_t done = c.Here();
        c.W(0);
        c.Patch(next, c.Here());
        c.Str("b").Op(Operation::StrCase);
        const std::uint16_t none = c.Here();
        c.W(0).Int(2);
        c.Patch(none, c.Here());
        c.Patch(done, c.Here());
        c.End();
        RunCode(c);
        SCOPED_TRACE(selector);
        EXPECT_TRUE(host.captions.empty());
        // The string switch ran last, so its result is popped first.
        EXPECT_EQ(PopInt(), selector == 2 ? 2 : 1);
        // 1, 2 and 3 give 10, 20 and 30. The selectors themselves must be gone from the stack by
        // now.
        EXPECT_EQ(PopInt(), selector * 10);
    }
}

// Kept at namespace scope so that the refresh callback can count without capturing anything.
int refreshes = 0;

// A page-4 built-in is followed by the display refresh unless it was registered as one that only
// reads state; page-0 built-ins never refresh.
TEST_F(InterpreterTest, PageFourBuiltinsRefreshTheDisplayUnlessTheyOnlyRead)
{
    Calls().refreshDisplay = [] { ++refreshes; };
    refreshes = 0;
    // HEX_STR is on page 4 and STR on page 0, so the two calls together must give one refresh.
    RunCode(Code().Int(255).Call("HEX_STR").Int(7).Call("STR").End());
    EXPECT_EQ(refreshes, 1);

    // The dispatch table is indexed by page and code, so the number of HEX_STR is looked up by
    // name first.
    vocabulary::BuiltinNumber hex{};
    for (const vocabulary::Function& f : vocabulary::Functions()) {
        if (f.name == "HEX_STR") {
            hex = f.number;
        }
    }
    ASSERT_EQ(hex.page, 4);
    // The handler is copied out before the slot is registered again, so that the same one can go
    // back in with and without the flag.
    const Handler handler = *Dispatch().Slot(hex);
    ASSERT_TRUE(RegisterBuiltin("HEX_STR", handler, true));
    refreshes = 0;
    RunCode(Code().Int(255).Call("HEX_STR").End());
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(PopString(), "FF");

    // The registration and the callback outlast this test's fixture, so both are put back; later
    // tests would otherwise run HEX_STR without its refresh.
    ASSERT_TRUE(RegisterBuiltin("HEX_STR", handler));
    Calls().refreshDisplay = nullptr;
}

TEST_F(InterpreterTest, StringLocalsLiteralsAndCapacity)
{
    Code c(3, 0, 0, 1);
    c.Int(3).Op(Operation::CreateStr).B(1); // STR a[3]
    // This is the position of the push itself, which PushLiteralAt uses further down to reach the
    // same text again.
    const std::uint16_t literal = c.Here();
    c.Str("abcdef").Op(Operation::StoreStr).B(1); // cut to 3
    c.Str("never").Op(Operation::StoreStr).B(2);  // uncreated slot keeps nothing
    c.Op(Operation::LoadStr).B(1).Op(Operation::LoadStr).B(2).Operator("+", S);
    c.Op(Operation::PushLiteralAt).W(0x8000 | literal); // the literal "abcdef" by value
    // The pieces are "abc", nothing from the slot that was not created, and the whole "abcdef".
    // The cut to 3 applies to the variable, not to the literal in the code.
    c.Operator("+", S);
    c.Op(Operation::StrLength).B(1);
    // A character slot keeps only the first character of what is stored, so "xyz" comes back as
    // "x".
    c.Str("xyz").Op(Operation::StoreChar).B(1).Op(Operation::LoadChar).B(1);
    c.End();
    RunCode(c);
    EXPECT_TRUE(host.captions.empty());
    EXPECT_EQ(PopString(), "x");
    EXPECT_EQ(PopInt(), 3);
    EXPECT_EQ(PopString(), "abcabcdef");
}

TEST_F(InterpreterTest, StringBuiltins)
{
    struct StrCase
    {
        const char* what;
        std::function<void(Code&)> body;
        // A std::string rather than a C string, because the CHAR(0) row expects one zero byte,
        // which a C string would show as empty.
        std::string expected;
    };
    // Positions count from 1, so COPY from 2 for 3 takes "ell". STR_INS past the end appends, and
    // at position 0 leaves the text alone. The case built-ins leave \xE9 as it is. A doubled slash
    // inside a PARSE_STR value stands for one slash, so "/FN=A//B/X=2" gives "A/B". RSTR pads to
    // its width: four blanks and "3.14" make 8.
    const StrCase cases[] = {
        {"str", [](Code& c) { c.Int(-42).Call("STR"); }, "-42"},
        {"copy", [](Code& c) { c.Str("hello").Int(2).Int(3).Call("COPY"); }, "ell"},
        {"str_ins append", [](Code& c) { c.Str("XY").Str("ab").Int(9).Call("STR_INS"); }, "abXY"},
        {"str_ins pos 0", [](Code& c) { c.Str("XY").Str("ab").Int(0).Call("STR_INS"); }, "ab"},
        {"str_del", [](Code& c) { c.Str("hello").Int(2).Int(2).Call("STR_DEL"); }, "hlo"},
        {"caps", [](Code& c) { c.Str("aB\xE9z").Call("CAPS"); }, "AB\xE9Z"},
        {"lower", [](Code& c) { c.Str("aB1Z").Call("LOWER"); }, "ab1z"},
        {"remove_space", [](Code& c) { c.Str("  a   b \t").Call("REMOVE_SPACE"); }, "a b"},
        {"shorten_str", [](Code& c) { c.Str(" a \t\xFF").Call("SHORTEN_STR"); }, " a"},
        {"char 0", [](Code& c) { c.Int(0).Call("CHAR"); }, std::string(1, '\0')},
        {"hex_str", [](Code& c) { c.Int(-1).Call("HEX_STR"); }, "FFFFFFFF"},
        {"convert", [](Code& c) { c.Str("a\\b\tc\r\n").Call("CONVERT_STRING"); },
         "a\\\\b\\Tc\\C\\L"},
        {"reconvert", [](Code& c) { c.Str("a\\\\b\\Tc\\C\\L\\x").Call("RECONVERT_STRING"); },
         "a\\b\tc\r\n\\x"},
        {"parse_str", [](Code& c) { c.Str("/FN=").Str("/P=1/FN=A//B/X=2").Call("PARSE_STR"); },
         "A/B"},
        {"rstr", [](Code& c) { c.Real(3.14159).Int(8).Int(2).Call("RSTR"); }, "    3.14"},
    };
    for (const StrCase& tc : cases) {
        SCOPED_TRACE(tc.what);
        Code code;
        tc.body(code);
        code.End();
        RunCode(code);
        EXPECT_TRUE(host.captions.empty());
        EXPECT_EQ(PopString(), tc.expected);
        // Each row must use up all its operands; since the result has just been popped, nothing
        // may remain.
        EXPECT_EQ(rt.stack.Height(), 0u);
    }
}

// RVAL's slot number is an argument a macro computes: one whose byte offset wraps round in 32
// bits (0xAAAAAAAB slots of 6 bytes make 2 bytes) is still out of range.
TEST_F(InterpreterTest, RvalIntoASlotFarOutOfRangeStopsWithError7)
{
    Code c(0, 0, 1);
    // The cast turns the slot number into -1431655765, so the range check has to refuse it whether
    // it is read as signed or unsigned.
    c.Int(static_cast<std::int32_t>(0xAAAAAAABu)).Str("1").Call("RVAL");
    c.End();
    RunCode(c);
    ASSERT_EQ(host.captions.size(), 1u);
    EXPECT_EQ(host.captions[0], "MACRO ERROR #7");
}

TEST_F(InterpreterTest, ValAndRvalReportTheFirstBadPosition)
{
    Code c(0, 1, 1);
    // VAL takes a slot number and a text, stores the value in that slot and pushes 0, or the
    // position of the first bad character. In "12x4" that is position 3, and the slot reads 0
    // afterwards.
    c.Int(1).Str("12x4").Call("VAL").Op(Operation::LoadInt).B(1);
    // A leading blank is accepted, and the smallest integer must be read although its positive
    // counterpart does not fit 32 bits.
    c.Int(1).Str(" -2147483648").Call("VAL").Op(Operation::LoadInt).B(1);
    // The three raw bytes push the real in slot 1, so that INT_R can turn 1.5E2 into 150.
    c.Int(1).Str("1.5E2").Call("RVAL").B(27).B(1).B(1).Call("INT_R");
    c.Int(1).Str("1.2.3").Call("RVAL");
    c.End();
    RunCode(c);
    EXPECT_TRUE(host.captions.empty());
    // Popped from the last push backwards: this 4 is the second dot in "1.2.3", and the final 3 is
    // the x in "12x4".
    EXPECT_EQ(PopInt(), 4);
    EXPECT_EQ(PopInt(), 150);
    EXPECT_EQ(PopInt(), 0);
    EXPECT_EQ(PopInt(), INT32_MIN);
    EXPECT_EQ(PopInt(), 0);
    EXPECT_EQ(PopInt(), 0);
    EXPECT_EQ(PopInt(), 3);
}

TEST_F(InterpreterTest, CtrlBreakAsksAndNoContinues)
{
    // An endless loop that counts; Ctrl-Break arrives on the first poll (after 20 jumps).
    auto loop = [] {
        Code c(0, 1);
        const std::uint16_t top = c.Here();
        c.Op(Operation::IncrementInt).B(1).Op(Operation::LoadInt).B(1).Int(100).Operator("<", I);
        c.Op(Operation::JumpIfNotZero).W(top).Op(Operation::LoadInt).B(1).End();
        return c;
    };
    // The loop jumps back 99 times, far more than the 20 jumps before a poll, so the break surely
    // arrives while it is running.
    host.breakAfterPolls = 1;
    host.answerYes = false;
    RunCode(loop());
    ASSERT_EQ(host.captions.size(), 1u);
    EXPECT_EQ(host.captions[0], "MACRO ERROR #1000");
    EXPECT_EQ(PopInt(), 100); // No: the loop went on to its end

    host.captions.clear();
    // The poll count carries over between runs, so it is cleared to let the break arrive on the
    // first poll again.
    host.polls = 0;
    host.answerYes = true;
    RunCode(loop());
    EXPECT_EQ(host.captions.size(), 1u);
    EXPECT_EQ(rt.stack.Height(), 0u); // Yes: stopped inside the loop

    host.captions.clear();
    host.polls = 0;
    // The answer is still Yes from the run before, so a break that got through would stop this
    // loop. No box and a full count of 100 show that the flag keeps it out.
    RunCode(loop(), "T", kFlagNoBreak);
    EXPECT_TRUE(host.captions.empty());
    EXPECT_EQ(PopInt(), 100);
}

TEST_F(InterpreterTest, StructuresCheckTheirIndex)
{
    // STRUCT s { INT a[3]; STR name[5]; } at slot 1, 12 + 9 = 21 bytes.
    auto field = [](Code& c, int type, int offset, bool indexed, int count, int size) {
        // Appends the description that follows a field operation: type, offset plus 2, whether an
        // index is taken from the stack, element count and element size.
        c.B(type).W(offset + 2).B(indexed ? 1 : 0).W(count).W(size);
    };
    Code c(1);
    c.Op(Operation::CreateStruct).B(1).W(21);
    // The value is pushed first and the index after it. Index 2 is the last valid one for three
    // elements, since they count from 0.
    c.Int(77).Int(2).Op(Operation::StoreField).B(1).B(14);
    field(c, 4, 0, true, 3, 4);
    // The text is longer than name[5] allows, so the load further down returns "abcde".
    c.Str("abcdefg").Op(Operation::StoreField).B(1).B(14);
    field(c, 6, 12, false, 1, 9);
    c.Int(2).Op(Operation::LoadField).B(1).B(14);
    field(c, 4, 0, true, 3, 4);
    c.Op(Operation::LoadField).B(1).B(14);
    field(c, 6, 12, false, 1, 9);
    // One past the last element. The run stops here with error 8, and the two values loaded before
    // it stay on the stack for the checks below.
    c.Int(3).Op(Operation::LoadField).B(1).B(14);
    field(c, 4, 0, true, 3, 4);
    c.End();
    RunCode(c);
    ASSERT_EQ(host.captions.size(), 1u);
    EXPECT_EQ(host.captions[0], "MACRO ERROR #8");
    EXPECT_EQ(PopString(), "abcde");
    EXPECT_EQ(PopInt(), 77);
}

TEST_F(InterpreterTest, MemoryAccessThroughRegisteredAddresses)
{
    // j = &i; MEMW(j) = 0x1234; then i, MEMB(j) and SEG(i).
    Code c(0, 2);
    // The reference to slot 1 is kept as a plain integer in slot 2, so later accesses go through a
    // number the macro could also have computed.
    c.Op(Operation::PushReference).B(1).B(2).B(0).Op(Operation::StoreInt).B(2);
    // The address goes on the stack before the value to write.
    c.Op(Operation::LoadInt).B(2).Int(0x1234).Op(Operation::MemWordWrite);
    c.Op(Operation::LoadInt).B(1);
    c.Op(Operation::LoadInt).B(2).Op(Operation::MemByteRead);
    c.Int(1).Int(2).Op(Operation::SegOf);
    c.End();
    RunCode(c);
    EXPECT_TRUE(host.captions.empty()) << host.texts[0];
    const std::int32_t segment = PopInt();
    // The low byte of 0x1234 lies first in memory, so a byte read at the same address gives 0x34.
    EXPECT_EQ(PopInt(), 0x34);
    EXPECT_EQ(PopInt(), 0x1234);
    // The segment is checked only where addresses are not real pointers; with real ones no
    // particular value is expected.
    if (!AddressSpace::kRealPointers) {
        EXPECT_NE(segment, 0);
    }
}

} // namespace
} // namespace kov::runtime::testing
