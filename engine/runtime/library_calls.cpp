// Resolving imported functions through the DLL registry, the resolved-function cache, and
// operation 246.129 that calls an imported function.
#include "engine/runtime/library_calls.h"

#include <cstring>
#include <memory>

#include "engine/runtime/dispatch.h"

namespace kov::runtime {

// Runs a macro's call of an imported function. OpCallImport reads the operands and pops the names,
// then asks Cached for the address. If there is none it goes to Resolve, and the number Cache
// gives is written back into the code image, so the next run of the same call skips the lookup.
// The arguments are then popped and converted by kind, the call goes through the registry's
// loader, and the result is pushed. The pops must keep this order, names before arguments, because
// both lie on the one macro stack.
void* LibraryCalls::Resolve(const std::string& library, std::uint16_t ordinal,
                            const std::string& function)
{
    const ModuleHandle module = registry_->Register(library, false);
    if (!IsModuleHandle(module)) {
        return nullptr;
    }
    return registry_->FindExport(module, ordinal, function);
}

std::uint32_t LibraryCalls::Call(void* function, const std::vector<CallArgument>& args)
{
    return registry_->Loader().Call(function, args);
}

// A function already in the list gets its old number back, so call sites importing the same
// function share one entry. The first function stored sits at functions_[0] and is number 1, which
// leaves 0 free to mean unresolved. Entries are added and never removed, so numbers already
// written into code stay valid.
std::uint32_t LibraryCalls::Cache(void* function)
{
    for (std::size_t i = 0; i < functions_.size(); ++i) {
        if (functions_[i] == function) {
            return static_cast<std::uint32_t>(i + 1);
        }
    }
    functions_.push_back(function);
    return static_cast<std::uint32_t>(functions_.size());
}

void* LibraryCalls::Cached(std::uint32_t number) const
{
    if (number == 0 || number > functions_.size()) {
        return nullptr;
    }
    return functions_[number - 1];
}

namespace {

// Argument kinds of imported functions.
enum ImportKind : std::uint8_t
{
    kVoid = 0,
    kPointer = 20,
    kAsciiz = 21,
    kPtrAsciiz = 22,
    kByte = 23,
    kPtrByte = 24,
    kWord = 25,
    kPtrWord = 26,
    kDword = 27,
    kPtrDword = 28,
};

// 246.129: call an imported library function. Operands: 4 bytes holding the cached function
// number (0 until resolved), u16 ordinal (65535: by name), result kind, argument count and the
// argument kinds. The library name and (by name) the function name were pushed last.
void OpCallImport(Run& run)
{
    Runtime& rt = run.rt;
    // Taken before the reads move pc on, since the resolved number is written back to this place.
    const std::uint16_t cacheAt = run.pc;
    const std::uint32_t cached = static_cast<std::uint32_t>(ReadDword(run));
    const std::uint16_t ordinal = ReadWord(run);
    const std::uint8_t resultKind = ReadByte(run);
    const std::uint8_t count = ReadByte(run);
    if (rt.stop || !HaveOperand(run, count)) {
        return;
    }
    const std::uint8_t* kinds = run.code + run.pc;
    run.pc = static_cast<std::uint16_t>(run.pc + count);
    // The names are popped even when the function is already cached; left on the stack, they would
    // be taken for the last arguments.
    const std::string library = rt.stack.PopString(255);
    const std::string function = ordinal == 65535 ? rt.stack.PopString(255) : std::string();
    if (rt.stop) {
        return;
    }
    if (!rt.libraryCallsEnabled) {
        Fail(run, 50);
        return;
    }
    // Null for 0 and also for a number beyond the list, so either case is resolved afresh and the
    // operand overwritten.
    void* address = rt.libraries->Cached(cached);
    if (address == nullptr) {
        address = rt.libraries->Resolve(library, ordinal, function);
        if (address == nullptr) {
            Fail(run, 50);
            return;
        }
        const std::uint32_t n = rt.libraries->Cache(address);
        std::memcpy(run.code + cacheAt, &n, 4);
    }
    // Arguments come off the stack last first.
    std::vector<CallArgument> args(count);
    std::vector<std::unique_ptr<char[]>> copies;
    std::vector<unsigned> terminated; // STR slots passed as kind 22
    // The kinds stand in the order of the arguments, so both are walked backwards: with three
    // arguments, kinds[2] goes with the value on top of the stack.
    for (int i = count - 1; i >= 0; --i) {
        CallArgument& a = args[static_cast<std::size_t>(i)];
        switch (kinds[i]) {
        case kByte:
            a.value = static_cast<std::uint32_t>(PopArg(run)) & 0xFF;
            break;
        case kWord:
            a.value = static_cast<std::uint32_t>(PopArg(run)) & 0xFFFF;
            break;
        case kDword:
            a.value = static_cast<std::uint32_t>(PopArg(run));
            break;
        case kPointer: {
            const auto far = static_cast<FarAddress>(PopArg(run));
            if constexpr (AddressSpace::kRealPointers) {
                a.value = far;
            } else {
                a.isPointer = true;
                // Address 0 is passed on as a null pointer; any other address that does not
                // resolve ends the operation with error 50 before the call.
                a.pointer = far == 0 ? nullptr : rt.addresses.Resolve(far, 1);
                if (far != 0 && a.pointer == nullptr) {
                    Fail(run, 50);
                    return;
                }
            }
            break;
        }
        case kPtrByte:
        case kPtrWord:
        case kPtrDword: {
            std::int32_t* v = IntSlot(run, static_cast<unsigned>(PopArg(run)));
            if (v == nullptr) {
                return;
            }
            // The variable itself is cut to the width the function expects, so 0x1234 passed as
            // kPtrByte holds 0x34 when the call begins.
            if (kinds[i] == kPtrByte) {
                *v &= 0xFF;
            } else if (kinds[i] == kPtrWord) {
                *v &= 0xFFFF;
            }
            a.isPointer = true;
            a.pointer = v;
            break;
        }
        case kAsciiz: {
            const std::string s = rt.stack.PopString(255);
            auto copy = std::make_unique<char[]>(s.size() + 1);
            std::memcpy(copy.get(), s.c_str(), s.size() + 1);
            a.isPointer = true;
            a.pointer = copy.get();
            // Moving the unique_ptr leaves the characters where they are, so a.pointer stays good
            // until the operation returns. What the function writes there does not reach the
            // macro.
            copies.push_back(std::move(copy));
            break;
        }
        case kPtrAsciiz: {
            const auto slot = static_cast<unsigned>(PopArg(run));
            Descriptor* d = StrSlot(run, slot);
            if (d == nullptr) {
                return;
            }
            // The function gets the string's own buffer and may write to it, so the runtime's
            // emptyStr object is refused.
            if (d->type != kDescString || d->str == rt.emptyStr.get()) {
                Fail(run, 50);
                return;
            }
            d->str->Data()[d->str->Length()] = '\0';
            a.isPointer = true;
            a.pointer = d->str->Data();
            terminated.push_back(slot);
            break;
        }
        default:
            Fail(run, 50);
            return;
        }
    }
    // A failed pop may only set rt.stop and let the loop go on, so the arguments are not used
    // until this has been checked.
    if (rt.stop) {
        return;
    }
    if constexpr (AddressSpace::kRealPointers) {
        for (CallArgument& a : args) {
            if (a.isPointer) {
                a.value = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(a.pointer));
                a.isPointer = false;
            }
        }
    }
    const std::uint32_t result = rt.libraries->Call(address, args);
    // The function may have changed the text, so each length is taken again from the terminating
    // NUL and capped at the capacity: "abc" written over a longer string gives length 3.
    for (const unsigned slot : terminated) {
        TextString* s = run.descriptors[slot].str;
        s->SetLength(std::strlen(s->Data()) < s->Capacity() ? std::strlen(s->Data())
                                                            : s->Capacity());
    }
    // Narrow results are masked without sign extension, so a kByte result of 0xFFFFFFFF is pushed
    // as 255. Kinds not listed, kVoid among them, push nothing.
    switch (resultKind) {
    case kPointer:
    case kPtrAsciiz:
    case kPtrByte:
    case kDword:
    case kPtrDword:
        PushInt(run, static_cast<std::int32_t>(result));
        break;
    case kByte:
        PushInt(run, static_cast<std::int32_t>(result & 0xFF));
        break;
    case kWord:
        PushInt(run, static_cast<std::int32_t>(result & 0xFFFF));
        break;
    default:
        break;
    }
}

const OperationHandler kOperations[] = {
    {vocabulary::Operation::CallImport, &OpCallImport},
};

} // namespace

std::span<const OperationHandler> LibraryOperations()
{
    return kOperations;
}

} // namespace kov::runtime
