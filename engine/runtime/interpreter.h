// The interpreter: one macro run's registers and variables, the fetch loop, control transfers,
// and the helpers every operation handler uses to read operands and report errors.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/short_string.h"
#include "engine/runtime/real48.h"
#include "engine/runtime/runtime.h"

namespace kov::runtime {

// Descriptor types of STR-class slots.
enum DescriptorType : std::uint8_t
{
    kDescString = 0,     // a long string owned by the run (or the shared empty string)
    kDescRefStr = 1,     // reference to another run's STR variable
    kDescRefInt = 2,     // ... INT variable
    kDescRefReal = 5,    // ... REAL variable
    kDescRefStruct = 14, // ... structure
    kDescStructure = 16, // a structure owned by the run: u16 size, then the bytes
    kDescRefChar = 77,   // ... CHAR variable
};

struct Descriptor
{
    std::uint8_t type = kDescString;
    TextString* str = nullptr;     // kDescString
    std::uint8_t* block = nullptr; // kDescStructure
    FarAddress address = 0;        // own block's address, or the referenced variable
    bool owned = false;            // str or block belongs to this run
};

// One typed value handed to a macro declared with "...".
struct TypedParam
{
    std::uint8_t type = 0; // 1 STR, 2 INT, 5 REAL
    std::string str;
    std::int32_t i = 0;
    Real48 r{};
};

struct TypedList
{
    std::vector<TypedParam> nodes; // in source order
    FarAddress address = 0;
};

// The storage of a run's variables. Runs nest strictly, so the engine keeps one record per
// nesting depth and every run at that depth reuses it: calls then allocate nothing.
struct RunStorage
{
    std::vector<Descriptor> descriptors;
    std::vector<std::int32_t> ints;
    std::vector<std::uint8_t> reals;
    std::vector<std::uint8_t> chars;
    std::vector<std::uint8_t> descriptorImage;
    TextStringPtr paramString;
    // The four counts of the code header (descriptors, INT, REAL, CHAR) the areas were last
    // sized for, as one little-endian word; wider than any such word until the first run.
    std::uint64_t shape = ~std::uint64_t{0};
};

// One macro run: created and destroyed by RunMacro.
struct Run
{
    Runtime& rt;
    MacroEntry& entry;
    std::uint8_t* code = nullptr;
    std::uint16_t codeLength = 0;
    std::uint16_t pc = kCodeHeaderSize;
    std::uint16_t opPc = 0;       // offset of the operation being executed
    std::uint16_t receiveEnd = 0; // end of the parameter stores after operation 128
    bool debug = false;
    bool keepResults = false;
    std::uint8_t debugFlag = 0;

    // The variables, in the storage record of the run's depth.
    std::vector<Descriptor>& descriptors; // slot 0 is the parameter string
    std::vector<std::int32_t>& ints;      // slots 1..n at index 0..n-1
    std::vector<std::uint8_t>& reals;     // 6 bytes per slot
    std::vector<std::uint8_t>& chars;
    std::vector<std::uint8_t>& descriptorImage; // (type, far address) records for the debugger
    FarAddress intsAddress = 0, realsAddress = 0, charsAddress = 0, descriptorsAddress = 0;
    FarAddress debugFlagAddress = 0;
    TextStringPtr& paramString; // descriptor 0's string

    TextStringPtr strSwitch;
    TypedList* params = nullptr;
    bool ownsParams = false;

    // The INT, REAL and CHAR areas, the descriptor image and the debug flag get far addresses
    // only when something asks for one (an address operation, the debugger), which most runs
    // never do.
    bool areasRegistered = false;
    // Descriptor 0's string gets its far address the same way, on the first access to slot 0.
    bool paramRegistered = false;
    FarAddress paramAddress = 0;
    // Set once a descriptor owns a string or structure, so that a run that created none skips
    // the walk over its descriptors at the end.
    bool ownsBlocks = false;

    RunStorage& storage;

    Run(Runtime& runtime, MacroEntry& e, RunStorage& s)
        : rt(runtime), entry(e), descriptors(s.descriptors), ints(s.ints), reals(s.reals),
          chars(s.chars), descriptorImage(s.descriptorImage), paramString(s.paramString), storage(s)
    {}
};

// The storage record for runs at nesting depth (from 1), created when first needed; null when
// memory is short.
RunStorage* NewStorageForDepth(Runtime& rt, int depth);
inline RunStorage* StorageForDepth(Runtime& rt, int depth)
{
    const std::size_t index = static_cast<std::size_t>(depth - 1);
    if (index < rt.runPool.size() && rt.runPool[index] != nullptr) {
        return rt.runPool[index].get();
    }
    return NewStorageForDepth(rt, depth);
}

using Handler = void (*)(Run&);

// The page-0 operations the fetch loop carries out inline while their slot still holds the core
// handler; every other operation goes through the dispatch table. Each entry X(Name) pairs the
// fetch loop's inline form op_Name with the core handler OpName, which does the same and handles
// every case the inline form leaves to it.
#define KOV_FAST_OPS(X)                                                                            \
    X(LoadInt)                                                                                     \
    X(StoreInt)                                                                                    \
    X(IncrementInt)                                                                                \
    X(DecrementInt)                                                                                \
    X(PushByte)                                                                                    \
    X(PushWord)                                                                                    \
    X(PushDword)                                                                                   \
    X(Jump)                                                                                        \
    X(JumpIfZero)                                                                                  \
    X(JumpIfNotZero)                                                                               \
    X(DiscardInt)                                                                                  \
    X(NegateInt)                                                                                   \
    X(Not)                                                                                         \
    X(Add)                                                                                         \
    X(Subtract)                                                                                    \
    X(Multiply)                                                                                    \
    X(Modulo)                                                                                      \
    X(Less)                                                                                        \
    X(Greater)                                                                                     \
    X(LessEq)                                                                                      \
    X(GreaterEq)                                                                                   \
    X(Equal)                                                                                       \
    X(NotEqual)                                                                                    \
    X(And)                                                                                         \
    X(Or)                                                                                          \
    X(Xor)                                                                                         \
    X(LogicalAnd)                                                                                  \
    X(LogicalOr)                                                                                   \
    X(PushLiteral)                                                                                 \
    X(PushLiteralAt)                                                                               \
    X(ReceiveParams)                                                                               \
    X(Return)                                                                                      \
    X(CallMacro)

// MOD: the remainder with the sign of the dividend. A divisor of 0 gives 0, as does -1 (the
// remainder is always 0 there, and the smallest INT divided by -1 would overflow).
inline std::int32_t Remainder(std::int32_t a, std::int32_t b)
{
    return b == 0 || b == -1 ? 0 : a % b;
}

enum class FastOp : std::uint8_t
{
    None,
#define KOV_FAST_OP_ID(name) name,
    KOV_FAST_OPS(KOV_FAST_OP_ID)
#undef KOV_FAST_OP_ID
};

// The inline form of a core handler, or None for any other handler.
FastOp FastOpOf(Handler handler);

// Frees what the run owns and unregisters its areas.
void DestroyVariables(Run& run);
// DestroyVariables for the run that owns or registered nothing, as most runs do, is a few
// tests; only a run with something to free takes the call.
inline void FreeVariables(Run& run)
{
    if (run.ownsBlocks || run.paramRegistered || run.areasRegistered || run.strSwitch != nullptr ||
        run.params != nullptr) {
        DestroyVariables(run);
    }
}

// Gives the run's variable areas their far addresses if they have none yet.
void RegisterAreas(Run& run);
// Gives descriptor 0's string (the parameter string) its far address if it has none yet.
void RegisterParamString(Run& run);

// Refreshes the debugger's record of descriptor slot after its type or address changed.
void UpdateDescriptorImage(Run& run, unsigned slot);

// Operation 255, the breakpoint the debugger places over an operation byte.
void OpBreakpoint(Run& run);

// The fetch loop of a run that is not being debugged, until the stop flag is set.
void RunPlain(Run& run);
// The ending rules once the fetch loop has stopped with a Ctrl-Break or a deferred error
// pending: true when the run goes on.
bool EndWithBreakOrError(Run& run);
// The fetch loops of a run, debugged or not, with the ending rules applied, until it ends.
void ExecuteLoop(Run& run);

// The fetch loop for one prepared run, until it stops, with the ending rules applied. A plain
// run that ends with nothing pending, the common case, is handled here without a further call.
inline void Execute(Run& run)
{
    Runtime& rt = run.rt;
    if (!run.debug) {
        if (!rt.stop) {
            RunPlain(run);
        }
        rt.stop = false;
        if ((rt.ctrlBreak == 0 && rt.pendingError == 0) || !EndWithBreakOrError(run)) {
            return;
        }
    }
    ExecuteLoop(run);
}

// Stops the run with an error shown at once (program counter of the current operation).
void Fail(Run& run, int number);

// Operand readers: each checks that the bytes lie inside the code and otherwise stops the run
// with error 7 and returns 0.
inline bool HaveOperand(Run& run, unsigned count)
{
    if (run.pc + count > run.codeLength) {
        Fail(run, 7);
        return false;
    }
    return true;
}
inline std::uint8_t ReadByte(Run& run)
{
    if (!HaveOperand(run, 1)) {
        return 0;
    }
    return run.code[run.pc++];
}
inline std::uint16_t ReadWord(Run& run)
{
    if (!HaveOperand(run, 2)) {
        return 0;
    }
    const std::uint16_t v =
        static_cast<std::uint16_t>(run.code[run.pc] | (run.code[run.pc + 1] << 8));
    run.pc = static_cast<std::uint16_t>(run.pc + 2);
    return v;
}
inline std::int32_t ReadDword(Run& run)
{
    if (!HaveOperand(run, 4)) {
        return 0;
    }
    const std::uint8_t* p = run.code + run.pc;
    run.pc = static_cast<std::uint16_t>(run.pc + 4);
    return static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

// Takes a jump to target (checked: 1..code length, else error 7) and counts it for the
// Ctrl-Break poll.
void TakeJump(Run& run, std::uint32_t target);
// Counts a taken jump without a range check (operation 149); every 20th asks the host whether
// the break key is down.
void PollBreak(Run& run);
inline void CountJump(Run& run)
{
    if (--run.rt.breakCountdown == 0) {
        PollBreak(run);
    }
}

// Slot access; a slot outside the macro's declared counts stops the run with error 7 and
// returns null.
std::int32_t* BadSlot(Run& run);
inline std::int32_t* IntSlot(Run& run, unsigned slot)
{
    if (slot - 1u < run.ints.size()) {
        return &run.ints[slot - 1u];
    }
    return BadSlot(run);
}
std::uint8_t* RealSlot(Run& run, unsigned slot);
std::uint8_t* CharSlot(Run& run, unsigned slot);
// Slot 0, the parameter string, is given its far address here, so that every reader of a
// descriptor's address finds it set.
Descriptor* StrSlot(Run& run, unsigned slot);

// The far address of a variable of the given type code in slot (1 STR, 2 INT, 5 REAL, 7 or 77
// CHAR, 14 STRUCT); 0 after an error.
FarAddress VariableAddress(Run& run, unsigned type, unsigned slot);

// Value-stack shortcuts with the interpreter's underflow code.
inline std::int32_t PopInt(Run& run)
{
    return run.rt.stack.PopInt(kUnderflowInterpInt);
}
inline void PushInt(Run& run, std::int32_t v)
{
    run.rt.stack.PushInt(v);
}
// Pops an INT argument of a built-in.
inline std::int32_t PopArg(Run& run)
{
    return run.rt.stack.PopInt(kUnderflowBuiltinInt);
}
// Pushes a real; values out of range stop the run with error 6.
void PushRealValue(Run& run, double value);

// Stores text into STR slot s of the run (built-in output arguments), cut to its capacity.
void StoreStrSlot(Run& run, unsigned slot, std::string_view text);
// After a macro wrote through a far address: when the write reached into the four header bytes
// of a long string, its capacity is put back and its length cut to it. A macro may set a
// string's length that way, but the capacity belongs to the engine, and no reader of the
// string may run past its block.
void KeepStringHeader(Run& run, FarAddress address);
// The text of STR slot s (empty after an error).
std::string_view StrSlotText(Run& run, unsigned slot);

// The entry that the call site of the literal at offset at of the run's code remembers, while
// the macro table's membership is unchanged and the literal's text (name) still names it; null
// otherwise. The text is compared because a macro may write into its own code image.
inline MacroEntry* RememberedCall(const Run& run, std::uint32_t at, std::string_view name)
{
    const CallSite& site = run.entry.calls[at % run.entry.calls.size()];
    MacroEntry* target = site.target;
    if (site.offset != at || site.generation != run.rt.macros.Generation() || target == nullptr) {
        return nullptr;
    }
    return SameText(target->dir.name, name) ? target : nullptr;
}

// The name shown in error boxes for this run.
inline std::string_view RunTitle(const Run& run)
{
    return run.entry.dir.name;
}

} // namespace kov::runtime
