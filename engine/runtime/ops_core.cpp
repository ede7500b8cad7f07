// Page-0 operations the compiler emits (locals, constants, jumps, switches, literals, macro
// calls) and the INT and STR operators.
#include <cstring>

#include "engine/runtime/dispatch.h"

namespace kov::runtime {

namespace {

using vocabulary::Operation;
using vocabulary::ValueType;

// 0: pop an INT and discard it.
void OpDiscardInt(Run& run)
{
    (void)PopInt(run);
}

// 2 n: store the low byte of a popped INT into setting n.
void OpStoreSetting(Run& run)
{
    const std::uint8_t n = ReadByte(run);
    const std::int32_t v = PopInt(run);
    if (n >= 1 && n <= kSettingCount) {
        run.rt.values.settings[n] = static_cast<std::uint8_t>(v);
    }
}

// 3 n: push setting n, zero-extended.
void OpLoadSetting(Run& run)
{
    const std::uint8_t n = ReadByte(run);
    PushInt(run, n >= 1 && n <= kSettingCount ? run.rt.values.settings[n] : 0);
}

// 6 s: push INT slot s.
void OpLoadInt(Run& run)
{
    if (std::int32_t* v = IntSlot(run, ReadByte(run))) {
        PushInt(run, *v);
    }
}

// 7 s: pop into INT slot s.
void OpStoreInt(Run& run)
{
    if (std::int32_t* v = IntSlot(run, ReadByte(run))) {
        *v = PopInt(run);
    }
}

// 8: end of macro.
void OpEndMacro(Run& run)
{
    run.rt.stop = true;
}

// 9 w: local call: push the offset of the next instruction, jump to w.
void OpCallLabel(Run& run)
{
    const std::uint16_t target = ReadWord(run);
    if (run.rt.stop) {
        return;
    }
    PushInt(run, run.pc);
    TakeJump(run, target);
}

// 11 w: jump.
void OpJump(Run& run)
{
    const std::uint16_t target = ReadWord(run);
    if (!run.rt.stop) {
        TakeJump(run, target);
    }
}

// 12 w: pop an INT, jump when it is zero.
void OpJumpIfZero(Run& run)
{
    const std::uint16_t target = ReadWord(run);
    if (PopInt(run) == 0 && !run.rt.stop) {
        TakeJump(run, target);
    }
}

// 39 w: pop an INT, jump when it is not zero.
void OpJumpIfNotZero(Run& run)
{
    const std::uint16_t target = ReadWord(run);
    if (PopInt(run) != 0 && !run.rt.stop) {
        TakeJump(run, target);
    }
}

// 40: negate the INT on top (32-bit wraparound).
void OpNegateInt(Run& run)
{
    PushInt(run, static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(PopInt(run))));
}

// 45: logical not.
void OpNot(Run& run)
{
    PushInt(run, PopInt(run) == 0 ? 1 : 0);
}

// 57 b: editor command b.
void OpEditorCommand(Run& run)
{
    const std::uint8_t command = ReadByte(run);
    if (!run.rt.stop) {
        run.rt.Host().ExecuteCommand(command);
    }
}

// 58 s / 59 s: increment / decrement INT slot s in place.
void OpIncrementInt(Run& run)
{
    if (std::int32_t* v = IntSlot(run, ReadByte(run))) {
        *v = static_cast<std::int32_t>(static_cast<std::uint32_t>(*v) + 1u);
    }
}
void OpDecrementInt(Run& run)
{
    if (std::int32_t* v = IntSlot(run, ReadByte(run))) {
        *v = static_cast<std::int32_t>(static_cast<std::uint32_t>(*v) - 1u);
    }
}

// The entry named by the string on top of the stack when it is a literal of this run's code
// image that names a loaded macro exactly (upper case, at most 16 characters, no blank, no file
// name): such calls are remembered per literal, so that a repeated call skips parsing and
// lookup. name receives the literal. Null for every other string, which takes the full path.
MacroEntry* LiteralCallTarget(Run& run, std::string_view& name)
{
    Runtime& rt = run.rt;
    FarAddress address = 0;
    StringTag tag = kTagValue;
    const FarAddress image = run.entry.imageAddress;
    if (!rt.stack.TopStringRef(address, tag) || tag != kTagLiteral || image == 0 ||
        address < image || address - image >= run.codeLength) {
        return nullptr;
    }
    const std::uint32_t at = address - image;
    const std::uint32_t length = run.code[at];
    if (length == 0 || length > kMaxMacroName || at + 1u + length > run.codeLength) {
        return nullptr;
    }
    name = {reinterpret_cast<const char*>(run.code + at + 1), length};
    MacroEntry* target = RememberedCall(run, at, name);
    if (target != nullptr) {
        return target;
    }
    for (const char c : name) {
        if (c == ' ' || c == '^' || (c >= 'a' && c <= 'z')) {
            return nullptr;
        }
    }
    std::string key(name);
    target = rt.macros.Find(key);
    if (target == nullptr || target->dir.name != name) {
        return nullptr;
    }
    CallSite& site = run.entry.calls[at % run.entry.calls.size()];
    site.offset = static_cast<std::uint16_t>(at);
    site.generation = rt.macros.Generation();
    site.target = target;
    return target;
}

// 60: call a macro as a function: the name was pushed last; arguments stay on the stack for
// the called macro and its result is left there.
void OpCallMacro(Run& run)
{
    std::string_view name;
    if (MacroEntry* target = LiteralCallTarget(run, name)) {
        run.rt.stack.DropString();
        RunFoundMacro(run.rt, *target, name, run.debug, true);
        return;
    }
    char line[254];
    const std::uint16_t n = run.rt.stack.PopString(line, sizeof line);
    if (!run.rt.stop) {
        RunMacro(run.rt, {line, n}, run.debug, true);
    }
}

// 61 b / 62 w / 63 d: push a constant.
void OpPushByte(Run& run)
{
    PushInt(run, ReadByte(run));
}
void OpPushWord(Run& run)
{
    PushInt(run, ReadWord(run));
}
void OpPushDword(Run& run)
{
    PushInt(run, ReadDword(run));
}

// 64 / 114: pop a string and discard it.
void OpDiscardStr(Run& run)
{
    run.rt.stack.DropString();
}

// 65 s: push the current length of STR slot s.
void OpStrLength(Run& run)
{
    const std::uint8_t slot = ReadByte(run);
    if (StrSlot(run, slot) != nullptr) {
        PushInt(run, static_cast<std::int32_t>(StrSlotText(run, slot).size()));
    }
}

bool CreateSlotString(Run& run, Descriptor& d, unsigned slot, std::uint16_t capacity);

// 89 s: push STR slot s by reference.
void OpLoadStr(Run& run)
{
    Descriptor* d = StrSlot(run, ReadByte(run));
    if (d == nullptr) {
        return;
    }
    if (d->type == kDescString || d->type == kDescRefStr) {
        run.rt.stack.PushStringRef(d->address, kTagLongString);
    } else {
        run.rt.stack.PushString({});
    }
}

// 90 s: pop a string into STR slot s, cut to its capacity (an uncreated slot keeps nothing).
void OpStoreStr(Run& run)
{
    const std::uint8_t slot = ReadByte(run);
    Descriptor* d = StrSlot(run, slot);
    if (d == nullptr) {
        return;
    }
    if (d->type == kDescString && d->str == run.rt.emptyStr.get() && run.opPc < run.receiveEnd) {
        // A received STR parameter: the compiler creates no string for it, so it gets one here
        // that holds any string value.
        if (!CreateSlotString(run, *d, slot, kMaxString)) {
            return;
        }
    }
    if (d->type == kDescString) {
        run.rt.stack.PopString(*d->str);
    } else if (d->type == kDescRefStr) {
        const Region* r = run.rt.addresses.FindStart(d->address, RegionKind::LongString);
        if (r != nullptr) {
            run.rt.stack.PopString(*TextString::At(r->base));
        } else {
            run.rt.stack.DropString();
        }
    } else {
        run.rt.stack.DropString();
    }
}

// 94 s: push CHAR slot s as a one-character string.
void OpLoadChar(Run& run)
{
    if (std::uint8_t* c = CharSlot(run, ReadByte(run))) {
        const char ch = static_cast<char>(*c);
        run.rt.stack.PushString({&ch, 1});
    }
}

// 95 s: pop a string, store its first character (0 when empty) into CHAR slot s.
void OpStoreChar(Run& run)
{
    if (std::uint8_t* c = CharSlot(run, ReadByte(run))) {
        char first = 0;
        *c = run.rt.stack.PopString(&first, 1) == 1 ? static_cast<std::uint8_t>(first) : 0;
    }
}

// Gives descriptor d (of slot) its own empty string; false after error 104.
bool CreateSlotString(Run& run, Descriptor& d, unsigned slot, std::uint16_t capacity)
{
    TextStringPtr s = NewTextString(capacity);
    if (s == nullptr) {
        Fail(run, 104);
        return false;
    }
    d.address = run.rt.addresses.Register(s.get(), BlockSize(*s), RegionKind::LongString);
    d.str = s.release();
    d.owned = true;
    run.ownsBlocks = true;
    UpdateDescriptorImage(run, slot);
    return true;
}

// 103 s: pop a capacity; a slot still on the shared empty string gets its own string.
void OpCreateStr(Run& run)
{
    const std::uint8_t slot = ReadByte(run);
    std::int32_t capacity = PopInt(run);
    Descriptor* d = StrSlot(run, slot);
    if (d == nullptr || run.rt.stop) {
        return;
    }
    if (d->type != kDescString || d->str != run.rt.emptyStr.get()) {
        return;
    }
    if (capacity < 0 || capacity > kMaxString) {
        capacity = capacity < 0 ? 0 : kMaxString;
    }
    (void)CreateSlotString(run, *d, slot, static_cast<std::uint16_t>(capacity));
}

// 115: pop the INT switch selector.
void OpIntSwitch(Run& run)
{
    run.rt.intSwitch = PopInt(run);
}

// Checks the literal at offset (a length byte and its characters) lies inside the code.
bool LiteralInside(Run& run, std::uint32_t offset)
{
    if (offset >= run.codeLength || offset + 1u + run.code[offset] > run.codeLength) {
        Fail(run, 7);
        return false;
    }
    return true;
}

// 116 s: push the literal by reference into the code image; PC moves past it.
void OpPushLiteral(Run& run)
{
    const std::uint16_t at = run.pc;
    if (!LiteralInside(run, at)) {
        return;
    }
    run.pc = static_cast<std::uint16_t>(at + 1 + run.code[at]);
    run.rt.stack.PushStringRef(run.entry.imageAddress + at, kTagLiteral);
}

// 119 s: push the literal by value.
void OpPushLiteralValue(Run& run)
{
    const std::uint16_t at = run.pc;
    if (!LiteralInside(run, at)) {
        return;
    }
    run.pc = static_cast<std::uint16_t>(at + 1 + run.code[at]);
    run.rt.stack.PushString({reinterpret_cast<const char*>(run.code + at + 1), run.code[at]});
}

// 121 w: push the literal of the earlier operation 116 or 119 at offset w by reference, or
// (bit 15 set) by value.
void OpPushLiteralAt(Run& run)
{
    const std::uint16_t w = ReadWord(run);
    if (run.rt.stop) {
        return;
    }
    const std::uint16_t op = w & 0x7FFF;
    const std::uint16_t at = static_cast<std::uint16_t>(op + 1);
    if (op >= run.codeLength) {
        Fail(run, 7);
        return;
    }
    if (!LiteralInside(run, at)) {
        return; // reported there
    }
    if (w & 0x8000) {
        run.rt.stack.PushString({reinterpret_cast<const char*>(run.code + at + 1), run.code[at]});
    } else {
        run.rt.stack.PushStringRef(run.entry.imageAddress + at, kTagLiteral);
    }
}

// 123 w d: when the INT selector differs from d, jump to w.
void OpIntCase(Run& run)
{
    const std::uint16_t target = ReadWord(run);
    const std::int32_t value = ReadDword(run);
    if (!run.rt.stop && run.rt.intSwitch != value) {
        TakeJump(run, target);
    }
}

// 128 w: parameter reception: a run started from a command line skips the stores.
void OpReceiveParams(Run& run)
{
    const std::uint16_t target = ReadWord(run);
    if (run.rt.stop) {
        return;
    }
    if (!run.keepResults) {
        TakeJump(run, target);
    } else {
        run.receiveEnd = target; // the parameter stores end there
    }
}

// 148 t: return from the macro; a STR result is copied by value so that it outlives the run.
void OpReturn(Run& run)
{
    const std::uint8_t type = ReadByte(run);
    if (run.rt.stop) {
        return;
    }
    if (type == 1) {
        Runtime& rt = run.rt;
        rt.stack.PopString(*rt.regA);
        rt.stack.PushString(rt.regA->View());
    }
    run.rt.stop = true;
}

// 149 w: pop a string; when it differs from the run's STR selector, jump to w.
void OpStrCase(Run& run)
{
    const std::uint16_t target = ReadWord(run);
    Runtime& rt = run.rt;
    rt.stack.PopString(*rt.regA);
    if (rt.stop) {
        return;
    }
    const std::string_view selector = run.strSwitch ? run.strSwitch->View() : std::string_view{};
    if (rt.regA->View() != selector) {
        TakeJump(run, target);
    }
}

// 176 / 177: pop a variable type and a slot, push the segment / offset of its storage.
void SegOfs(Run& run, bool segment)
{
    const std::int32_t type = PopInt(run);
    const std::int32_t slot = PopInt(run);
    if (run.rt.stop) {
        return;
    }
    const FarAddress a =
        VariableAddress(run, static_cast<unsigned>(type), static_cast<unsigned>(slot));
    if (!run.rt.stop) {
        PushInt(run, segment ? SegmentOf(a) : OffsetOf(a));
    }
}
void OpSegOf(Run& run)
{
    SegOfs(run, true);
}
void OpOfsOf(Run& run)
{
    SegOfs(run, false);
}

// 187: pop the global's name, then an INT into it.
void OpStoreGlobalInt(Run& run)
{
    char buffer[kGlobalNameMax];
    const std::string_view name(buffer, run.rt.stack.PopString(buffer, kGlobalNameMax));
    const std::int32_t value = PopInt(run);
    if (!run.rt.stop) {
        run.rt.globals.SetInt(name, value);
    }
}

// 191: pop the global's name, then a string into it.
void OpStoreGlobalStr(Run& run)
{
    Runtime& rt = run.rt;
    char buffer[kGlobalNameMax];
    const std::string_view name(buffer, rt.stack.PopString(buffer, kGlobalNameMax));
    rt.stack.PopString(*rt.regA);
    if (!rt.stop) {
        rt.globals.SetStr(name, rt.regA->View());
    }
}

// INT operators: pop the right operand, then the left.
template <typename F> void IntBinary(Run& run, F f)
{
    const std::int32_t right = PopInt(run);
    const std::int32_t left = PopInt(run);
    PushInt(run, f(left, right));
}

std::int32_t Wrap(std::int64_t v)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

void OpGreater(Run& run)
{
    IntBinary(run, [](std::int32_t a, std::int32_t b) { return a > b ? 1 : 0; });
}
void OpLess(Run& run)
{
    IntBinary(run, [](std::int32_t a, std::int32_t b) { return a < b ? 1 : 0; });
}
void OpGreaterEq(Run& run)
{
    IntBinary(run, [](std::int32_t a, std::int32_t b) { return a >= b ? 1 : 0; });
}
void OpLessEq(Run& run)
{
    IntBinary(run, [](std::int32_t a, std::int32_t b) { return a <= b ? 1 : 0; });
}
void OpNotEqual(Run& run)
{
    IntBinary(run, [](std::int32_t a, std::int32_t b) { return a != b ? 1 : 0; });
}
void OpEqual(Run& run)
{
    IntBinary(run, [](std::int32_t a, std::int32_t b) { return a == b ? 1 : 0; });
}
void OpAnd(Run& run)
{
    IntBinary(run, [](std::int32_t a, std::int32_t b) { return a & b; });
}
void OpOr(Run& run)
{
    IntBinary(run, [](std::int32_t a, std::int32_t b) { return a | b; });
}
void OpXor(Run& run)
{
    IntBinary(run, [](std::int32_t a, std::int32_t b) { return a ^ b; });
}
void OpLogicalAnd(Run& run)
{
    IntBinary(run, [](std::int32_t a, std::int32_t b) { return a != 0 && b != 0 ? 1 : 0; });
}
void OpLogicalOr(Run& run)
{
    IntBinary(run, [](std::int32_t a, std::int32_t b) { return a != 0 || b != 0 ? 1 : 0; });
}
void OpAdd(Run& run)
{
    IntBinary(run, [](std::int32_t a, std::int32_t b) { return Wrap(std::int64_t{a} + b); });
}
void OpSubtract(Run& run)
{
    IntBinary(run, [](std::int32_t a, std::int32_t b) { return Wrap(std::int64_t{a} - b); });
}
void OpMultiply(Run& run)
{
    IntBinary(run, [](std::int32_t a, std::int32_t b) { return Wrap(std::int64_t{a} * b); });
}
void OpShiftLeft(Run& run)
{
    IntBinary(run, [](std::int32_t a, std::int32_t b) {
        const auto n = static_cast<std::uint32_t>(b);
        return n >= 32 ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << n);
    });
}
void OpShiftRight(Run& run)
{
    IntBinary(run, [](std::int32_t a, std::int32_t b) {
        const auto n = static_cast<std::uint32_t>(b);
        return n >= 32 ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(a) >> n);
    });
}

// 24 /: quotient truncated toward zero; a divisor of 0 stops the run with error 3.
void OpDivide(Run& run)
{
    const std::int32_t right = PopInt(run);
    const std::int32_t left = PopInt(run);
    if (right == 0) {
        Fail(run, 3);
        return;
    }
    PushInt(run, Wrap(std::int64_t{left} / right));
}

// 43 MOD: remainder with the sign of the dividend; a divisor of 0 gives 0.
void OpModulo(Run& run)
{
    const std::int32_t right = PopInt(run);
    const std::int32_t left = PopInt(run);
    PushInt(run, Remainder(left, right));
}

constexpr std::uint8_t kStoreStrCode = vocabulary::NumberOf(Operation::StoreStr).code;

// STR operators: the right operand is popped into register A and the left into B.
void PopStrOperands(Run& run)
{
    Runtime& rt = run.rt;
    rt.stack.PopString(*rt.regA);
    rt.stack.PopString(*rt.regB);
}

// The string that "s = s + x" can extend in place: when the left operand on the stack is a
// reference to STR slot s's own string and the next operation stores into that slot, the
// result is the same as building it in register B and storing it, because the slot's capacity
// is at most the 2048 characters the concatenation is cut to.
TextString* AppendTarget(Run& run)
{
    Runtime& rt = run.rt;
    FarAddress address = 0;
    StringTag tag = kTagValue;
    const std::uint32_t next = run.pc;
    if (rt.stop || run.debug || next + 1u >= run.codeLength || run.code[next] != kStoreStrCode ||
        Dispatch().page0[kStoreStrCode] != &OpStoreStr || !rt.stack.TopStringRef(address, tag) ||
        tag != kTagLongString) {
        return nullptr;
    }
    const unsigned slot = run.code[next + 1];
    if (slot >= run.descriptors.size()) {
        return nullptr;
    }
    const Descriptor& d = run.descriptors[slot];
    if (d.type != kDescString || d.address != address || d.str == rt.emptyStr.get() ||
        d.str->Length() > d.str->Capacity()) {
        return nullptr;
    }
    return d.str;
}

// 91 +: concatenation, cut to 2048 characters.
void OpConcat(Run& run)
{
    Runtime& rt = run.rt;
    rt.stack.PopString(*rt.regA);
    if (TextString* target = AppendTarget(run)) {
        rt.stack.DropString();
        TsAppend(*target, rt.regA->View());
        run.pc = static_cast<std::uint16_t>(run.pc + 2); // the store is done
        return;
    }
    rt.stack.PopString(*rt.regB);
    TsAppend(*rt.regB, rt.regA->View());
    rt.stack.PushString(rt.regB->View());
}

template <typename F> void StrCompare(Run& run, F f)
{
    PopStrOperands(run);
    PushInt(run, f(TsCompare(run.rt.regB->View(), run.rt.regA->View())) ? 1 : 0);
}
void OpStrEqual(Run& run)
{
    StrCompare(run, [](int c) { return c == 0; });
}
void OpStrNotEqual(Run& run)
{
    StrCompare(run, [](int c) { return c != 0; });
}
void OpStrGreater(Run& run)
{
    StrCompare(run, [](int c) { return c > 0; });
}
void OpStrLess(Run& run)
{
    StrCompare(run, [](int c) { return c < 0; });
}
void OpStrGreaterEq(Run& run)
{
    StrCompare(run, [](int c) { return c >= 0; });
}
void OpStrLessEq(Run& run)
{
    StrCompare(run, [](int c) { return c <= 0; });
}

const OperationHandler kOperations[] = {
    {Operation::DiscardInt, &OpDiscardInt},
    {Operation::StoreSetting, &OpStoreSetting},
    {Operation::LoadSetting, &OpLoadSetting},
    {Operation::LoadInt, &OpLoadInt},
    {Operation::StoreInt, &OpStoreInt},
    {Operation::EndMacro, &OpEndMacro},
    {Operation::CallLabel, &OpCallLabel},
    {Operation::Jump, &OpJump},
    {Operation::JumpIfZero, &OpJumpIfZero},
    {Operation::JumpIfNotZero, &OpJumpIfNotZero},
    {Operation::NegateInt, &OpNegateInt},
    {Operation::Not, &OpNot},
    {Operation::EditorCommand, &OpEditorCommand},
    {Operation::IncrementInt, &OpIncrementInt},
    {Operation::DecrementInt, &OpDecrementInt},
    {Operation::CallMacro, &OpCallMacro},
    {Operation::PushByte, &OpPushByte},
    {Operation::PushWord, &OpPushWord},
    {Operation::PushDword, &OpPushDword},
    {Operation::DiscardStr, &OpDiscardStr},
    {Operation::StrLength, &OpStrLength},
    {Operation::LoadStr, &OpLoadStr},
    {Operation::StoreStr, &OpStoreStr},
    {Operation::LoadChar, &OpLoadChar},
    {Operation::StoreChar, &OpStoreChar},
    {Operation::CreateStr, &OpCreateStr},
    {Operation::DiscardStr254, &OpDiscardStr},
    {Operation::IntSwitch, &OpIntSwitch},
    {Operation::PushLiteral, &OpPushLiteral},
    {Operation::PushLiteralValue, &OpPushLiteralValue},
    {Operation::PushLiteralAt, &OpPushLiteralAt},
    {Operation::IntCase, &OpIntCase},
    {Operation::ReceiveParams, &OpReceiveParams},
    {Operation::Return, &OpReturn},
    {Operation::StrCase, &OpStrCase},
    {Operation::SegOf, &OpSegOf},
    {Operation::OfsOf, &OpOfsOf},
    {Operation::StoreGlobalInt, &OpStoreGlobalInt},
    {Operation::StoreGlobalStr, &OpStoreGlobalStr},
    {Operation::Breakpoint, &OpBreakpoint},
};

const OperatorHandler kOperators[] = {
    {">", ValueType::Int, &OpGreater},      {"<", ValueType::Int, &OpLess},
    {">=", ValueType::Int, &OpGreaterEq},   {"<=", ValueType::Int, &OpLessEq},
    {"!=", ValueType::Int, &OpNotEqual},    {"==", ValueType::Int, &OpEqual},
    {"&", ValueType::Int, &OpAnd},          {"AND", ValueType::Int, &OpAnd},
    {"|", ValueType::Int, &OpOr},           {"OR", ValueType::Int, &OpOr},
    {"^", ValueType::Int, &OpXor},          {"XOR", ValueType::Int, &OpXor},
    {"&&", ValueType::Int, &OpLogicalAnd},  {"||", ValueType::Int, &OpLogicalOr},
    {"+", ValueType::Int, &OpAdd},          {"-", ValueType::Int, &OpSubtract},
    {"*", ValueType::Int, &OpMultiply},     {"/", ValueType::Int, &OpDivide},
    {"%", ValueType::Int, &OpModulo},       {"MOD", ValueType::Int, &OpModulo},
    {"<<", ValueType::Int, &OpShiftLeft},   {"SHL", ValueType::Int, &OpShiftLeft},
    {">>", ValueType::Int, &OpShiftRight},  {"SHR", ValueType::Int, &OpShiftRight},
    {"+", ValueType::Str, &OpConcat},       {"==", ValueType::Str, &OpStrEqual},
    {"!=", ValueType::Str, &OpStrNotEqual}, {">", ValueType::Str, &OpStrGreater},
    {"<", ValueType::Str, &OpStrLess},      {">=", ValueType::Str, &OpStrGreaterEq},
    {"<=", ValueType::Str, &OpStrLessEq},
};

} // namespace

// The logical not is both an operation and the built-in NOT.
Handler NotHandler()
{
    return &OpNot;
}

FastOp FastOpOf(Handler handler)
{
    struct Pair
    {
        Handler handler;
        FastOp op;
    };
    static constexpr Pair kInline[] = {
#define KOV_FAST_OP_PAIR(name) {&Op##name, FastOp::name},
        KOV_FAST_OPS(KOV_FAST_OP_PAIR)
#undef KOV_FAST_OP_PAIR
    };
    for (const Pair& p : kInline) {
        if (p.handler == handler) {
            return p.op;
        }
    }
    return FastOp::None;
}

std::span<const OperationHandler> CoreOperations()
{
    return kOperations;
}
std::span<const OperatorHandler> CoreOperators()
{
    return kOperators;
}

} // namespace kov::runtime
