// Page 29 and memory access: MEMB/MEMW/MEMP, MEMSTR, PEEK/POKE, MAKE_STR through the checked
// address space; the debugger's built-ins; INTR and FAR_CALL.
#include <cstring>

#include "engine/runtime/dispatch.h"

namespace kov::runtime {

void KeepStringHeader(Run& run, FarAddress address)
{
    const Region* r = run.rt.addresses.Find(address);
    if (r == nullptr || r->kind != RegionKind::LongString || address - r->start >= 4) {
        return;
    }
    const std::uint16_t length = TextString::At(r->base)->Length();
    TextString::Place(r->base, static_cast<std::uint16_t>(r->size - 4))->SetLength(length);
}

namespace {

using vocabulary::Operation;

// count bytes at address, or null after stopping the run with error 9.
std::uint8_t* Memory(Run& run, FarAddress address, std::uint32_t count)
{
    std::uint8_t* p = run.rt.addresses.Resolve(address, count);
    if (p == nullptr) {
        Fail(run, 9);
    }
    return p;
}

template <unsigned Size> void MemRead(Run& run)
{
    const auto address = static_cast<FarAddress>(PopInt(run));
    if (run.rt.stop) {
        return;
    }
    if (const std::uint8_t* p = Memory(run, address, Size)) {
        std::uint32_t v = 0;
        for (unsigned i = 0; i < Size; ++i) {
            v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
        }
        PushInt(run, static_cast<std::int32_t>(v));
    }
}

template <unsigned Size> void MemWrite(Run& run)
{
    const auto value = static_cast<std::uint32_t>(PopInt(run));
    const auto address = static_cast<FarAddress>(PopInt(run));
    if (run.rt.stop) {
        return;
    }
    if (std::uint8_t* p = Memory(run, address, Size)) {
        for (unsigned i = 0; i < Size; ++i) {
            p[i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
        KeepStringHeader(run, address);
    }
}

// 29.6..29.11: MEMB, MEMW and MEMP read (pop address, push value) and write (pop value, then
// address).
void OpMembRead(Run& run)
{
    MemRead<1>(run);
}
void OpMembWrite(Run& run)
{
    MemWrite<1>(run);
}
void OpMemwRead(Run& run)
{
    MemRead<2>(run);
}
void OpMemwWrite(Run& run)
{
    MemWrite<2>(run);
}
void OpMempRead(Run& run)
{
    MemRead<4>(run);
}
void OpMempWrite(Run& run)
{
    MemWrite<4>(run);
}

// Pushes length bytes at address as a string (at most 2048).
void PushMemoryString(Run& run, FarAddress address, std::int32_t length)
{
    if (length < 0) {
        length = 0;
    }
    if (length > kMaxString) {
        length = kMaxString;
    }
    if (length == 0) {
        run.rt.stack.PushString({});
        return;
    }
    if (const std::uint8_t* p = Memory(run, address, static_cast<std::uint32_t>(length))) {
        run.rt.stack.PushString(
            {reinterpret_cast<const char*>(p), static_cast<std::size_t>(length)});
    }
}

// MEMSTR(address, length).
void BuiltinMemStr(Run& run)
{
    const std::int32_t length = PopArg(run);
    const auto address = static_cast<FarAddress>(PopArg(run));
    if (!run.rt.stop) {
        PushMemoryString(run, address, length);
    }
}

FarAddress Join(std::int32_t segment, std::int32_t offset)
{
    return (static_cast<FarAddress>(segment) << 16) | (static_cast<FarAddress>(offset) & 0xFFFF);
}

// MAKE_STR(segment, offset, length).
void BuiltinMakeStr(Run& run)
{
    const std::int32_t length = PopArg(run);
    const std::int32_t offset = PopArg(run);
    const std::int32_t segment = PopArg(run);
    if (!run.rt.stop) {
        PushMemoryString(run, Join(segment, offset), length);
    }
}

// PEEK(segment, offset): the byte there.
void BuiltinPeek(Run& run)
{
    const std::int32_t offset = PopArg(run);
    const std::int32_t segment = PopArg(run);
    if (run.rt.stop) {
        return;
    }
    if (const std::uint8_t* p = Memory(run, Join(segment, offset), 1)) {
        PushInt(run, *p);
    }
}

// POKE(segment, offset, value): stores the low byte of value there.
void BuiltinPoke(Run& run)
{
    const std::int32_t value = PopArg(run);
    const std::int32_t offset = PopArg(run);
    const std::int32_t segment = PopArg(run);
    if (run.rt.stop) {
        return;
    }
    const FarAddress address = Join(segment, offset);
    if (std::uint8_t* p = Memory(run, address, 1)) {
        *p = static_cast<std::uint8_t>(value);
        KeepStringHeader(run, address);
    }
}

// CURRENT_ADDR: the program counter the last debug run published.
void BuiltinCurrentAddr(Run& run)
{
    PushInt(run, run.rt.debug->pc);
}
// MACRO_ADDR: far address of the code image being debugged.
void BuiltinMacroAddr(Run& run)
{
    PushInt(run, static_cast<std::int32_t>(run.rt.debug->code));
}
// DEBUG_PTRS: far address of the four variable-area addresses in the debugger block.
void BuiltinDebugPtrs(Run& run)
{
    PushInt(run, static_cast<std::int32_t>(run.rt.debugAddress + offsetof(DebugBlock, ints)));
}
// DEBUG_MACRO(line): runs a command line as a debug run.
void BuiltinDebugMacro(Run& run)
{
    const std::string line = run.rt.stack.PopString(254);
    if (!run.rt.stop) {
        RunMacro(run.rt, line, true, false);
    }
}
// MACRO_PAGE: does nothing and pushes nothing.
void BuiltinMacroPage(Run&) {}

// The carry flag of the register image reports that no interrupt or far call can be made here:
// software interrupts and far calls into 16-bit code have no counterpart on this platform.
constexpr int kRegAx = 0;
constexpr int kRegFlags = 9;
constexpr std::uint16_t kCarryFlag = 0x0001;
void RefuseLowLevelCall(Run& run)
{
    run.rt.registers[kRegAx] = 1; // "invalid function", as the system answers unknown calls
    run.rt.registers[kRegFlags] =
        static_cast<std::uint16_t>(run.rt.registers[kRegFlags] | kCarryFlag);
}
// INTR(n): no interrupt is raised; R_AX becomes 1 and the carry flag is set.
void BuiltinIntr(Run& run)
{
    (void)PopArg(run);
    RefuseLowLevelCall(run);
}
// FAR_CALL(address): nothing is called; R_AX becomes 1 and the carry flag is set.
void BuiltinFarCall(Run& run)
{
    (void)PopArg(run);
    RefuseLowLevelCall(run);
}

const OperationHandler kOperations[] = {
    {Operation::MemByteRead, &OpMembRead}, {Operation::MemByteWrite, &OpMembWrite},
    {Operation::MemWordRead, &OpMemwRead}, {Operation::MemWordWrite, &OpMemwWrite},
    {Operation::MemPtrRead, &OpMempRead},  {Operation::MemPtrWrite, &OpMempWrite},
};

const NamedHandler kBuiltins[] = {
    {"MEMSTR", &BuiltinMemStr},
    {"MAKE_STR", &BuiltinMakeStr},
    {"PEEK", &BuiltinPeek},
    {"POKE", &BuiltinPoke},
    {"CURRENT_ADDR", &BuiltinCurrentAddr},
    {"MACRO_ADDR", &BuiltinMacroAddr},
    {"DEBUG_PTRS", &BuiltinDebugPtrs},
    {"DEBUG_MACRO", &BuiltinDebugMacro},
    {"MACRO_PAGE", &BuiltinMacroPage},
    {"INTR", &BuiltinIntr},
    {"FAR_CALL", &BuiltinFarCall},
};

} // namespace

std::span<const OperationHandler> MemoryOperations()
{
    return kOperations;
}
std::span<const NamedHandler> MemoryBuiltins()
{
    return kBuiltins;
}

} // namespace kov::runtime
