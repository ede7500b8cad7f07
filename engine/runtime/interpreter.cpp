// The fetch loop, the ending rules of a run, control transfers, slots and run variables.
#include "engine/runtime/interpreter.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/runtime/dispatch.h"

namespace kov::runtime {

namespace {

// Writes the (type, far address) record of descriptor slot into the debugger's image.
void PublishDescriptor(Run& run, unsigned slot)
{
    const Descriptor& d = run.descriptors[slot];
    std::uint8_t* p = run.descriptorImage.data() + slot * 5;
    p[0] = d.type;
    std::memcpy(p + 1, &d.address, 4);
}

void PublishRun(Run& run)
{
    RegisterAreas(run);
    DebugBlock& b = *run.rt.debug;
    b.code = run.entry.imageAddress;
    b.pc = run.pc;
    b.ints = run.intsAddress;
    b.descriptors = run.descriptorsAddress;
    b.reals = run.realsAddress;
    b.chars = run.charsAddress;
    b.debugFlag = run.debugFlagAddress;
}

// Runs the debugger macro with a command line, as a plain run that keeps no results.
void RunDebugger(Run& run, const char* line)
{
    RunMacro(run.rt, line, false, false);
    (void)run;
}

} // namespace

void Fail(Run& run, int number)
{
    ShowMacroError(run.rt, number, run.opPc, RunTitle(run));
}

void PollBreak(Run& run)
{
    Runtime& rt = run.rt;
    rt.breakCountdown = 20;
    if (rt.Host().BreakPressed()) {
        rt.ctrlBreak = 1;
        rt.stop = true;
    }
}

void TakeJump(Run& run, std::uint32_t target)
{
    if (target < 1 || target > run.codeLength) {
        Fail(run, 7);
        return;
    }
    run.pc = static_cast<std::uint16_t>(target);
    CountJump(run);
}

std::int32_t* BadSlot(Run& run)
{
    Fail(run, 7);
    return nullptr;
}

std::uint8_t* RealSlot(Run& run, unsigned slot)
{
    // Divided rather than multiplied: a slot number a macro computes may be far too large.
    if (slot == 0 || slot > run.reals.size() / 6) {
        Fail(run, 7);
        return nullptr;
    }
    return &run.reals[(slot - 1) * 6];
}

std::uint8_t* CharSlot(Run& run, unsigned slot)
{
    if (slot == 0 || slot > run.chars.size()) {
        Fail(run, 7);
        return nullptr;
    }
    return &run.chars[slot - 1];
}

Descriptor* StrSlot(Run& run, unsigned slot)
{
    if (slot >= run.descriptors.size()) {
        Fail(run, 7);
        return nullptr;
    }
    if (slot == 0 && !run.paramRegistered) {
        RegisterParamString(run);
    }
    return &run.descriptors[slot];
}

FarAddress VariableAddress(Run& run, unsigned type, unsigned slot)
{
    RegisterAreas(run);
    switch (type) {
    case 2:
        return IntSlot(run, slot) ? run.intsAddress + (slot - 1) * 4 : 0;
    case 5:
        return RealSlot(run, slot) ? run.realsAddress + (slot - 1) * 6 : 0;
    case 7:
    case 77:
        return CharSlot(run, slot) ? run.charsAddress + (slot - 1) : 0;
    case 1:
    case 14: {
        const Descriptor* d = StrSlot(run, slot);
        return d ? d->address : 0;
    }
    default:
        Fail(run, 7);
        return 0;
    }
}

void PushRealValue(Run& run, double value)
{
    Real48 r{};
    if (!RealFromDouble(value, r)) {
        Fail(run, 6);
        return;
    }
    run.rt.stack.PushReal(r);
}

void StoreStrSlot(Run& run, unsigned slot, std::string_view text)
{
    Descriptor* d = StrSlot(run, slot);
    if (d == nullptr) {
        return;
    }
    if (d->type == kDescString) {
        d->str->Assign(text);
    } else if (d->type == kDescRefStr) {
        const Region* r = run.rt.addresses.FindStart(d->address, RegionKind::LongString);
        if (r != nullptr) {
            TextString::At(r->base)->Assign(text);
        }
    }
}

std::string_view StrSlotText(Run& run, unsigned slot)
{
    Descriptor* d = StrSlot(run, slot);
    if (d == nullptr) {
        return {};
    }
    if (d->type == kDescString) {
        return d->str != nullptr ? d->str->View() : std::string_view{};
    }
    if (d->type == kDescRefStr) {
        const Region* r = run.rt.addresses.FindStart(d->address, RegionKind::LongString);
        if (r != nullptr) {
            return TextString::At(r->base)->View();
        }
    }
    return {};
}

void RegisterParamString(Run& run)
{
    if (run.paramRegistered || run.descriptors.empty()) {
        return;
    }
    run.paramRegistered = true;
    Descriptor& d0 = run.descriptors[0];
    run.paramAddress =
        run.rt.addresses.Register(d0.str, BlockSize(*d0.str), RegionKind::LongString);
    d0.address = run.paramAddress;
}

void RegisterAreas(Run& run)
{
    if (run.areasRegistered) {
        return;
    }
    Runtime& rt = run.rt;
    RegisterParamString(run);
    try {
        run.descriptorImage.assign(run.descriptors.size() * 5u, 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    run.areasRegistered = true;
    if (!run.ints.empty()) {
        run.intsAddress =
            rt.addresses.Register(run.ints.data(), static_cast<std::uint32_t>(run.ints.size() * 4),
                                  RegionKind::Variables);
    }
    if (!run.reals.empty()) {
        run.realsAddress = rt.addresses.Register(
            run.reals.data(), static_cast<std::uint32_t>(run.reals.size()), RegionKind::Variables);
    }
    if (!run.chars.empty()) {
        run.charsAddress = rt.addresses.Register(
            run.chars.data(), static_cast<std::uint32_t>(run.chars.size()), RegionKind::Variables);
    }
    run.descriptorsAddress = rt.addresses.Register(
        run.descriptorImage.data(), static_cast<std::uint32_t>(run.descriptorImage.size()),
        RegionKind::Raw);
    run.debugFlagAddress = rt.addresses.Register(&run.debugFlag, 1, RegionKind::Raw);
    for (unsigned s = 0; s < run.descriptors.size(); ++s) {
        PublishDescriptor(run, s);
    }
}

void DestroyVariables(Run& run)
{
    Runtime& rt = run.rt;
    if (run.ownsBlocks) {
        for (Descriptor& d : run.descriptors) {
            if (!d.owned) {
                continue;
            }
            rt.addresses.Unregister(d.address);
            if (d.type == kDescString) {
                TextStringDeleter()(d.str);
            } else if (d.type == kDescStructure) {
                delete[] d.block;
            }
            d.owned = false;
        }
        run.ownsBlocks = false;
    }
    // The parameter string's own address: descriptor 0 may since have been given another.
    if (run.paramRegistered) {
        rt.addresses.Unregister(run.paramAddress);
        run.paramAddress = 0;
        run.paramRegistered = false;
    }
    if (run.areasRegistered) {
        rt.addresses.Unregister(run.intsAddress);
        rt.addresses.Unregister(run.realsAddress);
        rt.addresses.Unregister(run.charsAddress);
        rt.addresses.Unregister(run.descriptorsAddress);
        rt.addresses.Unregister(run.debugFlagAddress);
        run.intsAddress = run.realsAddress = run.charsAddress = run.descriptorsAddress = 0;
        run.debugFlagAddress = 0;
        run.areasRegistered = false;
    }
    if (run.strSwitch != nullptr) {
        run.strSwitch.reset();
    }
    if (run.params != nullptr) {
        if (run.ownsParams) {
            rt.addresses.Unregister(run.params->address);
            delete run.params;
        }
        run.params = nullptr;
        run.ownsParams = false;
    }
}

RunStorage* NewStorageForDepth(Runtime& rt, int depth)
{
    const std::size_t index = static_cast<std::size_t>(depth - 1);
    try {
        if (index >= rt.runPool.size()) {
            rt.runPool.resize(index + 1);
        }
        if (rt.runPool[index] == nullptr) {
            rt.runPool[index] = std::make_unique<RunStorage>();
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return rt.runPool[index].get();
}

void UpdateDescriptorImage(Run& run, unsigned slot)
{
    // Without far addresses nobody can read the image; RegisterAreas writes it whole.
    if (run.areasRegistered) {
        PublishDescriptor(run, slot);
    }
}

namespace {

// One instruction of a debug run: publish the program counter and, while single-stepping, let
// the debugger macro look at it first.
void DebugStep(Run& run)
{
    Runtime& rt = run.rt;
    PublishRun(run);
    if (rt.values[SettingId::SINGLE_STEP] != 0) {
        rt.values[SettingId::ABORT_MACRO] = 0;
        RunDebugger(run, "KODEBUG /B=2");
        if (rt.values[SettingId::ABORT_MACRO] != 0) {
            rt.stop = true;
        }
    }
}

} // namespace

namespace {

// The inline form of every page-0 slot, rebuilt when a handler is rebound.
struct FastTable
{
    std::uint32_t generation = 0;
    bool built = false;
    std::array<FastOp, 256> ops{};
};

FastTable fastTable;

inline const std::array<FastOp, 256>& FastOps(const DispatchTables& d)
{
    FastTable& table = fastTable;
    if (!table.built || table.generation != d.generation) [[unlikely]] {
        for (std::size_t i = 0; i < table.ops.size(); ++i) {
            table.ops[i] = FastOpOf(d.page0[i]);
        }
        table.generation = d.generation;
        table.built = true;
    }
    return table.ops;
}

inline std::int32_t LoadI32(const std::uint8_t* p)
{
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void StoreI32(std::uint8_t* p, std::int32_t v)
{
    std::memcpy(p, &v, 4);
}
inline std::int32_t WrapAdd(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t WrapSub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int32_t WrapMul(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// The plain fetch loop of a run that is not being debugged, until the stop flag is set. The
// program counter, the code, the INT slots and the value stack's height live in locals; the
// common INT operations run inline when their operands and the stack allow it, and everything
// else (including every error case of those operations) goes to the operation's handler, so
// that errors and their program counters are exactly the handlers' own. The stack keeps more
// than 14 bytes free before an inline push, as its own push does.
} // namespace

void RunPlain(Run& run)
{
    Runtime& rt = run.rt;
    ValueStack& stack = rt.stack;
    // The tables never move once built, so the fetch loop looks them up once per process.
    static const DispatchTables* const tables = &Dispatch();
    const DispatchTables& dispatch = *tables;
    const Handler* table = dispatch.page0.data();
    const std::uint8_t* code = run.code;
    const std::uint32_t length = run.codeLength;
    std::int32_t* ints = run.ints.data();
    const std::uint32_t intCount = static_cast<std::uint32_t>(run.ints.size());
    std::uint8_t* data = stack.Data();
    std::uint32_t capacity = stack.Capacity();
    std::uint32_t top = stack.Height();
    std::uint32_t pc = run.pc;
    const FarAddress image = run.entry.imageAddress;

// The operand bytes after the operation byte at pc.
#define KOV_HAVE(n) (pc + 1u + (n) <= length)
#define KOV_ROOM (capacity - top > 14)
// A taken jump: range check, then the break-key poll every 20 taken jumps.
#define KOV_JUMP(target)                                                                           \
    do {                                                                                           \
        const std::uint32_t t_ = (target);                                                         \
        if (t_ < 1 || t_ > length) {                                                               \
            goto slow;                                                                             \
        }                                                                                          \
        pc = t_;                                                                                   \
        if (--rt.breakCountdown == 0) {                                                            \
            rt.breakCountdown = 20;                                                                \
            if (rt.Host().BreakPressed()) {                                                        \
                rt.ctrlBreak = 1;                                                                  \
                rt.stop = true;                                                                    \
                goto leave;                                                                        \
            }                                                                                      \
        }                                                                                          \
    } while (0)
// Increment or decrement of an INT slot in place.
#define KOV_STEP_SLOT(expr)                                                                        \
    do {                                                                                           \
        if (!KOV_HAVE(1)) {                                                                        \
            goto slow;                                                                             \
        }                                                                                          \
        const std::uint32_t slot = code[pc + 1] - 1u;                                              \
        if (slot >= intCount) {                                                                    \
            goto slow;                                                                             \
        }                                                                                          \
        ints[slot] = (expr);                                                                       \
        pc += 2;                                                                                   \
    } while (0)
// A conditional jump on the popped INT compared with zero; a bad target is left to the
// handler, which pops again and reports it.
#define KOV_BRANCH(cmp)                                                                            \
    do {                                                                                           \
        if (!KOV_HAVE(2) || top < 4) {                                                             \
            goto slow;                                                                             \
        }                                                                                          \
        if (LoadI32(data + top - 4) cmp 0) {                                                       \
            const std::uint32_t to_ = code[pc + 1] | (code[pc + 2] << 8);                          \
            if (to_ < 1 || to_ > length) {                                                         \
                goto slow;                                                                         \
            }                                                                                      \
            top -= 4;                                                                              \
            KOV_JUMP(to_);                                                                         \
        } else {                                                                                   \
            top -= 4;                                                                              \
            pc += 3;                                                                               \
        }                                                                                          \
    } while (0)
#define KOV_BINARY(expr)                                                                           \
    do {                                                                                           \
        if (top < 8) {                                                                             \
            goto slow;                                                                             \
        }                                                                                          \
        const std::int32_t a = LoadI32(data + top - 8);                                            \
        const std::int32_t b = LoadI32(data + top - 4);                                            \
        StoreI32(data + top - 8, (expr));                                                          \
        top -= 4;                                                                                  \
        pc += 1;                                                                                   \
    } while (0)

    // Threaded dispatch: each inline operation ends with its own jump to the next one, which
    // the processor predicts far better than one shared jump.
    // The label of each FastOp, in its order: op_None is the handler call.
#define KOV_FAST_OP_LABEL(name) &&op_##name,
    static const void* const kLabels[] = {&&op_None, KOV_FAST_OPS(KOV_FAST_OP_LABEL)};
#undef KOV_FAST_OP_LABEL
    // Where each operation byte goes: the label of its inline form, or the handler call. The
    // table is shared by nested runs and rebuilt when a handler is rebound; targetsFor holds
    // the dispatch generation it was built for plus one (0 before the first build).
    static const void* targets[256];
    static std::uint32_t targetsFor = 0;
#define KOV_TARGETS                                                                                \
    do {                                                                                           \
        if (targetsFor != dispatch.generation + 1u) [[unlikely]] {                                 \
            const FastOp* fast_ = FastOps(dispatch).data();                                        \
            for (std::size_t i_ = 0; i_ < 256; ++i_) {                                             \
                targets[i_] = kLabels[static_cast<std::uint8_t>(fast_[i_])];                       \
            }                                                                                      \
            targetsFor = dispatch.generation + 1u;                                                 \
        }                                                                                          \
    } while (0)
#define KOV_NEXT goto* targets[code[pc]]

    KOV_TARGETS;
    KOV_NEXT;
op_LoadInt : {
    if (!KOV_HAVE(1) || !KOV_ROOM) {
        goto slow;
    }
    const std::uint32_t slot = code[pc + 1] - 1u;
    if (slot >= intCount) {
        goto slow;
    }
    StoreI32(data + top, ints[slot]);
    top += 4;
    pc += 2;
    KOV_NEXT;
}
op_StoreInt : {
    if (!KOV_HAVE(1) || top < 4) {
        goto slow;
    }
    const std::uint32_t slot = code[pc + 1] - 1u;
    if (slot >= intCount) {
        goto slow;
    }
    top -= 4;
    ints[slot] = LoadI32(data + top);
    pc += 2;
    KOV_NEXT;
}
op_IncrementInt:
    KOV_STEP_SLOT(WrapAdd(ints[slot], 1));
    KOV_NEXT;
op_DecrementInt:
    KOV_STEP_SLOT(WrapSub(ints[slot], 1));
    KOV_NEXT;
op_PushByte:
    if (!KOV_HAVE(1) || !KOV_ROOM) {
        goto slow;
    }
    StoreI32(data + top, code[pc + 1]);
    top += 4;
    pc += 2;
    KOV_NEXT;
op_PushWord:
    if (!KOV_HAVE(2) || !KOV_ROOM) {
        goto slow;
    }
    StoreI32(data + top, code[pc + 1] | (code[pc + 2] << 8));
    top += 4;
    pc += 3;
    KOV_NEXT;
op_PushDword:
    if (!KOV_HAVE(4) || !KOV_ROOM) {
        goto slow;
    }
    StoreI32(data + top, LoadI32(code + pc + 1));
    top += 4;
    pc += 5;
    KOV_NEXT;
op_Jump:
    if (!KOV_HAVE(2)) {
        goto slow;
    }
    KOV_JUMP(code[pc + 1] | (code[pc + 2] << 8));
    KOV_NEXT;
op_JumpIfZero:
    KOV_BRANCH(==);
    KOV_NEXT;
op_JumpIfNotZero:
    KOV_BRANCH(!=);
    KOV_NEXT;
op_DiscardInt:
    if (top < 4) {
        goto slow;
    }
    top -= 4;
    pc += 1;
    KOV_NEXT;
op_NegateInt:
    if (top < 4) {
        goto slow;
    }
    StoreI32(data + top - 4, WrapSub(0, LoadI32(data + top - 4)));
    pc += 1;
    KOV_NEXT;
op_Not:
    if (top < 4) {
        goto slow;
    }
    StoreI32(data + top - 4, LoadI32(data + top - 4) == 0 ? 1 : 0);
    pc += 1;
    KOV_NEXT;
op_Add:
    KOV_BINARY(WrapAdd(a, b));
    KOV_NEXT;
op_Subtract:
    KOV_BINARY(WrapSub(a, b));
    KOV_NEXT;
op_Multiply:
    KOV_BINARY(WrapMul(a, b));
    KOV_NEXT;
op_Modulo:
    KOV_BINARY(Remainder(a, b));
    KOV_NEXT;
op_Less:
    KOV_BINARY(a < b ? 1 : 0);
    KOV_NEXT;
op_Greater:
    KOV_BINARY(a > b ? 1 : 0);
    KOV_NEXT;
op_LessEq:
    KOV_BINARY(a <= b ? 1 : 0);
    KOV_NEXT;
op_GreaterEq:
    KOV_BINARY(a >= b ? 1 : 0);
    KOV_NEXT;
op_Equal:
    KOV_BINARY(a == b ? 1 : 0);
    KOV_NEXT;
op_NotEqual:
    KOV_BINARY(a != b ? 1 : 0);
    KOV_NEXT;
op_And:
    KOV_BINARY(a & b);
    KOV_NEXT;
op_Or:
    KOV_BINARY(a | b);
    KOV_NEXT;
op_Xor:
    KOV_BINARY(a ^ b);
    KOV_NEXT;
op_LogicalAnd:
    KOV_BINARY(a != 0 && b != 0 ? 1 : 0);
    KOV_NEXT;
op_LogicalOr:
    KOV_BINARY(a != 0 || b != 0 ? 1 : 0);
    KOV_NEXT;
op_PushLiteral : {
    // 116 s: a reference to the literal that follows.
    const std::uint32_t at = pc + 1;
    if (at >= length || at + 1u + code[at] > length || capacity - top <= 16) {
        goto slow;
    }
    StoreI32(data + top, static_cast<std::int32_t>(image + at));
    data[top + 4] = 0;
    data[top + 5] = kTagLiteral;
    top += 6;
    pc = at + 1u + code[at];
    KOV_NEXT;
}
op_PushLiteralAt : {
    // 121 w: by reference when bit 15 is clear; the copy by value is left to the handler.
    if (!KOV_HAVE(2)) {
        goto slow;
    }
    const std::uint32_t w = code[pc + 1] | (code[pc + 2] << 8);
    const std::uint32_t at = w + 1u;
    if ((w & 0x8000) != 0 || w >= length || at >= length || at + 1u + code[at] > length ||
        capacity - top <= 16) {
        goto slow;
    }
    StoreI32(data + top, static_cast<std::int32_t>(image + at));
    data[top + 4] = 0;
    data[top + 5] = kTagLiteral;
    top += 6;
    pc += 3;
    KOV_NEXT;
}
op_ReceiveParams : {
    // 128 w: a run started from a command line skips the parameter stores.
    if (!KOV_HAVE(2)) {
        goto slow;
    }
    const std::uint32_t target = code[pc + 1] | (code[pc + 2] << 8);
    if (run.keepResults) {
        run.receiveEnd = static_cast<std::uint16_t>(target);
        pc += 3;
    } else {
        KOV_JUMP(target);
    }
    KOV_NEXT;
}
op_Return:
    // 148 t: the end of the run; a STR result, copied by value, is left to the handler.
    if (!KOV_HAVE(1) || code[pc + 1] == 1) {
        goto slow;
    }
    pc += 2;
    rt.stop = true;
    goto leave;
op_CallMacro : {
    // 60 with a literal of this code on top whose call site still knows the entry it names: the
    // entry runs at once, as the handler would run it after finding it the same way.
    if (top < 6 || data[top - 1] != kTagLiteral || image == 0) {
        goto slow;
    }
    const auto address = static_cast<std::uint32_t>(LoadI32(data + top - 6));
    if (address < image || address - image >= length) {
        goto slow;
    }
    const std::uint32_t at = address - image;
    const std::uint32_t n = code[at];
    if (n == 0 || n > kMaxMacroName || at + 1u + n > length) {
        goto slow;
    }
    const std::string_view name(reinterpret_cast<const char*>(code + at + 1), n);
    MacroEntry* target = RememberedCall(run, at, name);
    if (target == nullptr) {
        goto slow;
    }
    stack.SetHeight(top - 6);
    run.opPc = static_cast<std::uint16_t>(pc);
    run.pc = static_cast<std::uint16_t>(pc + 1);
    RunFoundMacro(rt, *target, name, run.debug, true);
    goto resume;
}
op_None:
slow:
    // The handler sees the state as the plain loop keeps it.
    stack.SetHeight(top);
    run.opPc = static_cast<std::uint16_t>(pc);
    run.pc = static_cast<std::uint16_t>(pc + 1);
    table[code[pc]](run);
resume:
    pc = run.pc;
    KOV_TARGETS; // a handler may have rebound an operation
    data = stack.Data();
    capacity = stack.Capacity();
    top = stack.Height();
    if (rt.stop) {
        goto leave;
    }
    KOV_NEXT;
leave:
    stack.SetHeight(top);
    run.pc = static_cast<std::uint16_t>(pc);
#undef KOV_HAVE
#undef KOV_ROOM
#undef KOV_JUMP
#undef KOV_BINARY
#undef KOV_STEP_SLOT
#undef KOV_BRANCH
#undef KOV_NEXT
#undef KOV_TARGETS
}

bool EndWithBreakOrError(Run& run)
{
    Runtime& rt = run.rt;
    if (rt.ctrlBreak != 0) {
        if (run.debug) {
            rt.ctrlBreak = 0;
            ++rt.values[SettingId::SINGLE_STEP];
            return true;
        }
        const bool inside = run.pc < run.codeLength;
        if (inside && (run.entry.dir.flags & kFlagNoBreak)) {
            rt.ctrlBreak = 0;
            return true;
        }
        if (!ShowMacroError(rt, 1000, run.pc, RunTitle(run)) && inside) {
            return true;
        }
    }
    if (rt.pendingError != 0) {
        const int code = rt.pendingError;
        rt.pendingError = 0;
        ShowMacroError(rt, code, run.pc, RunTitle(run));
    }
    return false;
}

void ExecuteLoop(Run& run)
{
    Runtime& rt = run.rt;
    do {
        // The code image ends with a byte that has no handler, so a run that reaches the end
        // of its code stops with error 7 without a bounds test per instruction. The plain loop
        // is kept apart from the debug loop because it is the interpreter's hot path.
        if (run.debug) {
            const auto& table = Dispatch().page0;
            while (!rt.stop) {
                DebugStep(run);
                if (rt.stop) {
                    break;
                }
                run.opPc = run.pc;
                table[run.code[run.pc++]](run);
            }
        } else if (!rt.stop) {
            RunPlain(run);
        }
        // Ending.
        rt.stop = false;
    } while ((rt.ctrlBreak != 0 || rt.pendingError != 0) && EndWithBreakOrError(run));
}

// Breakpoint: step back onto the byte, publish it and let the debugger macro decide.
void OpBreakpoint(Run& run)
{
    Runtime& rt = run.rt;
    run.pc = run.opPc;
    PublishRun(run);
    rt.values[SettingId::ABORT_MACRO] = 0;
    RunDebugger(run, "KODEBUG /B=1");
    if (rt.values[SettingId::ABORT_MACRO] != 0) {
        rt.stop = true;
        return;
    }
    // Without a debugger macro nobody restores the replaced byte and the breakpoint would fire
    // forever: the run stops instead.
    const bool noDebugger = rt.values.errorLevel >= 5000 && rt.values.errorLevel <= 5999;
    if (noDebugger && run.code[run.pc] == 255) {
        Fail(run, 7);
        return;
    }
    CountJump(run);
}

} // namespace kov::runtime
