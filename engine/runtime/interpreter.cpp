// The fetch loop, the ending rules of a run, control transfers, slots and run variables.
#include "engine/runtime/interpreter.h"

#include <cstring>

#include "engine/runtime/dispatch.h"

namespace kov::runtime {

namespace {

constexpr std::uint8_t kSettingSingleStep = 57;
constexpr std::uint8_t kSettingAbortMacro = 58;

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

void CountJump(Run& run)
{
    Runtime& rt = run.rt;
    if (--rt.breakCountdown == 0) {
        rt.breakCountdown = 20;
        if (rt.Host().BreakPressed()) {
            rt.ctrlBreak = 1;
            rt.stop = true;
        }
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
    if (slot == 0 || slot * 6 > run.reals.size()) {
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
    return &run.descriptors[slot];
}

FarAddress VariableAddress(Run& run, unsigned type, unsigned slot)
{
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
        return d->str->View();
    }
    if (d->type == kDescRefStr) {
        const Region* r = run.rt.addresses.FindStart(d->address, RegionKind::LongString);
        if (r != nullptr) {
            return TextString::At(r->base)->View();
        }
    }
    return {};
}

bool CreateVariables(Run& run)
{
    Runtime& rt = run.rt;
    const std::uint8_t* h = run.code;
    std::unique_ptr<RunStorage> storage;
    if (!rt.runPool.empty()) {
        storage = std::move(rt.runPool.back());
        rt.runPool.pop_back();
    } else {
        storage = std::make_unique<RunStorage>();
    }
    run.descriptors = std::move(storage->descriptors);
    run.ints = std::move(storage->ints);
    run.reals = std::move(storage->reals);
    run.chars = std::move(storage->chars);
    run.descriptorImage = std::move(storage->descriptorImage);
    run.paramString = std::move(storage->paramString);
    try {
        run.descriptors.assign(h[0] + 1u, Descriptor{});
        run.ints.assign(h[1], 0);
        run.reals.assign(h[2] * 6u, 0);
        run.chars.assign(h[3], 0);
        run.descriptorImage.assign(run.descriptors.size() * 5u, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (Descriptor& d : run.descriptors) {
        d.str = rt.emptyStr.get();
        d.address = rt.emptyStrAddress;
    }
    // Descriptor 0 is the parameter string: a copy of the parameter register.
    if (run.paramString == nullptr) {
        run.paramString = NewTextString(kMaxString);
        if (run.paramString == nullptr) {
            return false;
        }
    }
    run.paramString->Assign(rt.regA->View());
    Descriptor& d0 = run.descriptors[0];
    d0.str = run.paramString.get();
    d0.address = rt.addresses.Register(d0.str, BlockSize(*d0.str), RegionKind::LongString);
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
    run.debugFlag = run.debug ? 1 : 0;
    run.debugFlagAddress = rt.addresses.Register(&run.debugFlag, 1, RegionKind::Raw);
    for (unsigned s = 0; s < run.descriptors.size(); ++s) {
        PublishDescriptor(run, s);
    }
    return true;
}

void DestroyVariables(Run& run)
{
    Runtime& rt = run.rt;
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
    if (!run.descriptors.empty()) {
        rt.addresses.Unregister(run.descriptors[0].address);
    }
    rt.addresses.Unregister(run.intsAddress);
    rt.addresses.Unregister(run.realsAddress);
    rt.addresses.Unregister(run.charsAddress);
    rt.addresses.Unregister(run.descriptorsAddress);
    rt.addresses.Unregister(run.debugFlagAddress);
    run.intsAddress = run.realsAddress = run.charsAddress = run.descriptorsAddress = 0;
    run.debugFlagAddress = 0;
    run.strSwitch.reset();
    if (run.ownsParams && run.params != nullptr) {
        rt.addresses.Unregister(run.params->address);
        delete run.params;
    }
    run.params = nullptr;
    run.ownsParams = false;
    // The storage goes back to the pool for the next run.
    constexpr std::size_t kPoolLimit = 64;
    if (rt.runPool.size() < kPoolLimit) {
        auto storage = std::make_unique<RunStorage>();
        storage->descriptors = std::move(run.descriptors);
        storage->ints = std::move(run.ints);
        storage->reals = std::move(run.reals);
        storage->chars = std::move(run.chars);
        storage->descriptorImage = std::move(run.descriptorImage);
        storage->paramString = std::move(run.paramString);
        rt.runPool.push_back(std::move(storage));
    }
}

void UpdateDescriptorImage(Run& run, unsigned slot)
{
    PublishDescriptor(run, slot);
}

namespace {

// One instruction of a debug run: publish the program counter and, while single-stepping, let
// the debugger macro look at it first.
void DebugStep(Run& run)
{
    Runtime& rt = run.rt;
    PublishRun(run);
    if (rt.values.settings[kSettingSingleStep] != 0) {
        rt.values.settings[kSettingAbortMacro] = 0;
        RunDebugger(run, "KODEBUG /B=2");
        if (rt.values.settings[kSettingAbortMacro] != 0) {
            rt.stop = true;
        }
    }
}

} // namespace

void Execute(Run& run)
{
    Runtime& rt = run.rt;
    const auto& table = Dispatch().page0;
    for (;;) {
        // The code image ends with a byte that has no handler, so a run that reaches the end
        // of its code stops with error 7 without a bounds test per instruction. The plain loop
        // is kept apart from the debug loop because it is the interpreter's hot path.
        if (run.debug) {
            while (!rt.stop) {
                DebugStep(run);
                if (rt.stop) {
                    break;
                }
                run.opPc = run.pc;
                table[run.code[run.pc++]](run);
            }
        } else {
            while (!rt.stop) {
                run.opPc = run.pc;
                table[run.code[run.pc++]](run);
            }
        }
        // Ending.
        rt.stop = false;
        if (rt.ctrlBreak != 0) {
            if (run.debug) {
                rt.ctrlBreak = 0;
                ++rt.values.settings[kSettingSingleStep];
                continue;
            }
            const bool inside = run.pc < run.codeLength;
            if (inside && (run.entry.dir.flags & kFlagNoBreak)) {
                rt.ctrlBreak = 0;
                continue;
            }
            if (!ShowMacroError(rt, 1000, run.pc, RunTitle(run)) && inside) {
                continue;
            }
        }
        if (rt.pendingError != 0) {
            const int code = rt.pendingError;
            rt.pendingError = 0;
            ShowMacroError(rt, code, run.pc, RunTitle(run));
        }
        return;
    }
}

// Breakpoint: step back onto the byte, publish it and let the debugger macro decide.
void OpBreakpoint(Run& run)
{
    Runtime& rt = run.rt;
    run.pc = run.opPc;
    PublishRun(run);
    rt.values.settings[kSettingAbortMacro] = 0;
    RunDebugger(run, "KODEBUG /B=1");
    if (rt.values.settings[kSettingAbortMacro] != 0) {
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
