// Page 246 language operations: typed parameter lists, reference parameters, structures, the
// string switch, and the built-ins that read typed parameters.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/runtime/dispatch.h"

namespace kov::runtime {

namespace {

using vocabulary::Operation;

// 246.0: build the run's typed parameter list from the values the caller pushed: pairs of a
// value and its type (1 STR, 2 INT, 5 REAL), last argument on top, above a 255 end marker; or,
// instead of the pairs, the caller's own list (passed on with 246.10), 0 meaning none.
void OpVarArgs(Run& run)
{
    Runtime& rt = run.rt;
    if (!run.keepResults) {
        return; // a run from a command line received no arguments
    }
    for (;;) {
        const std::int32_t type = PopInt(run);
        if (rt.stop || type == 255) {
            return;
        }
        if (run.params == nullptr && (type == 0 || SegmentOf(static_cast<FarAddress>(type)) != 0)) {
            if (type != 0) {
                const Region* r =
                    rt.addresses.FindStart(static_cast<FarAddress>(type), RegionKind::ParamList);
                if (r == nullptr) {
                    Fail(run, 9);
                    return;
                }
                run.params = reinterpret_cast<TypedList*>(r->base);
            }
            run.ownsParams = false;
            return;
        }
        if (run.params == nullptr) {
            run.params = new TypedList;
            run.params->address = rt.addresses.Register(run.params, 1, RegionKind::ParamList);
            run.ownsParams = true;
        } else if (!run.ownsParams) {
            Fail(run, 7);
            return;
        }
        TypedParam p;
        p.type = static_cast<std::uint8_t>(type);
        switch (type) {
        case 1:
            p.str = rt.stack.PopString();
            break;
        case 2:
            p.i = PopInt(run);
            break;
        case 5:
            p.r = rt.stack.PopReal();
            break;
        default:
            Fail(run, 7);
            return;
        }
        // Values arrive last first; the list keeps source order.
        run.params->nodes.insert(run.params->nodes.begin(), std::move(p));
    }
}

// 246.10: push the run's own typed parameter list (0 when none).
void OpPassOptionalParams(Run& run)
{
    PushInt(run, run.params != nullptr ? static_cast<std::int32_t>(run.params->address) : 0);
}

// Node n (1-based) of the run's typed parameter list, or null.
const TypedParam* Param(Run& run, std::int32_t n)
{
    if (run.params == nullptr || n < 1 || static_cast<std::size_t>(n) > run.params->nodes.size()) {
        return nullptr;
    }
    return &run.params->nodes[static_cast<std::size_t>(n - 1)];
}

// GET_PARAM_TYPE(n): 1, 2 or 5, or 0 when there is no node n.
void BuiltinGetParamType(Run& run)
{
    const TypedParam* p = Param(run, PopArg(run));
    PushInt(run, p != nullptr ? p->type : 0);
}
void BuiltinGetParamInt(Run& run)
{
    const TypedParam* p = Param(run, PopArg(run));
    PushInt(run, p != nullptr && p->type == 2 ? p->i : 0);
}
void BuiltinGetParamStr(Run& run)
{
    const TypedParam* p = Param(run, PopArg(run));
    run.rt.stack.PushString(p != nullptr && p->type == 1 ? std::string_view(p->str) : "");
}
void BuiltinGetParamReal(Run& run)
{
    const TypedParam* p = Param(run, PopArg(run));
    run.rt.stack.PushReal(p != nullptr && p->type == 5 ? p->r : Real48{});
}

// Bytes through a reference: null reads as nothing, anything else must be registered.
std::uint8_t* RefBytes(Run& run, FarAddress address, std::uint32_t count)
{
    if (address == 0) {
        return nullptr;
    }
    std::uint8_t* p = run.rt.addresses.Resolve(address, count);
    if (p == nullptr) {
        Fail(run, 9);
    }
    return p;
}

// 246.5 s: push through reference parameter s, by its descriptor type.
void OpLoadRefParam(Run& run)
{
    Descriptor* d = StrSlot(run, ReadByte(run));
    if (d == nullptr) {
        return;
    }
    Runtime& rt = run.rt;
    switch (d->type) {
    case kDescRefInt: {
        std::int32_t v = 0;
        if (const std::uint8_t* p = RefBytes(run, d->address, 4)) {
            std::memcpy(&v, p, 4);
        }
        PushInt(run, v);
        break;
    }
    case kDescRefReal: {
        Real48 r{};
        if (const std::uint8_t* p = RefBytes(run, d->address, 6)) {
            std::memcpy(r.data(), p, 6);
        }
        rt.stack.PushReal(r);
        break;
    }
    case kDescRefChar: {
        char c = 0;
        if (const std::uint8_t* p = RefBytes(run, d->address, 1)) {
            c = static_cast<char>(*p);
        }
        rt.stack.PushString({&c, 1});
        break;
    }
    default:
        rt.stack.PushStringRef(d->address, kTagLongString);
        break;
    }
}

// 246.6 s: store through reference parameter s, by its descriptor type.
void OpStoreRefParam(Run& run)
{
    Descriptor* d = StrSlot(run, ReadByte(run));
    if (d == nullptr) {
        return;
    }
    Runtime& rt = run.rt;
    switch (d->type) {
    case kDescRefInt: {
        const std::int32_t v = PopInt(run);
        if (std::uint8_t* p = RefBytes(run, d->address, 4)) {
            std::memcpy(p, &v, 4);
            KeepStringHeader(run, d->address);
        }
        break;
    }
    case kDescRefReal: {
        const Real48 r = rt.stack.PopReal();
        if (std::uint8_t* p = RefBytes(run, d->address, 6)) {
            std::memcpy(p, r.data(), 6);
            KeepStringHeader(run, d->address);
        }
        break;
    }
    case kDescRefChar: {
        char c = 0;
        const std::uint16_t n = rt.stack.PopString(&c, 1);
        if (std::uint8_t* p = RefBytes(run, d->address, 1)) {
            *p = n == 1 ? static_cast<std::uint8_t>(c) : 0;
            KeepStringHeader(run, d->address);
        }
        break;
    }
    default: {
        const Region* r =
            d->address == 0 ? nullptr : rt.addresses.FindStart(d->address, RegionKind::LongString);
        if (r != nullptr) {
            rt.stack.PopString(*TextString::At(r->base));
        } else {
            rt.stack.DropString();
            if (d->address != 0) {
                Fail(run, 9);
            }
        }
        break;
    }
    }
}

// 246.7 s t: declare descriptor s as a reference of type t.
void OpDeclareRefParam(Run& run)
{
    const std::uint8_t slot = ReadByte(run);
    const std::uint8_t type = ReadByte(run);
    Descriptor* d = StrSlot(run, slot);
    if (d == nullptr || run.rt.stop) {
        return;
    }
    // Only the reference types exist; any other byte is not code the compiler writes.
    const bool reference = type == kDescRefStr || type == kDescRefInt || type == kDescRefReal ||
                           type == kDescRefStruct || type == 7 || type == kDescRefChar;
    if (d->owned || !reference) {
        Fail(run, 7);
        return;
    }
    d->type = type == 7 ? std::uint8_t{kDescRefChar} : type;
    d->str = nullptr;
    d->address = 0;
    UpdateDescriptorImage(run, slot);
}

// 246.9 s: pop a far address into descriptor s (a received reference argument).
void OpReceiveRefParam(Run& run)
{
    const std::uint8_t slot = ReadByte(run);
    const auto address = static_cast<FarAddress>(PopInt(run));
    Descriptor* d = StrSlot(run, slot);
    if (d == nullptr || run.rt.stop) {
        return;
    }
    if (d->owned || d->type == kDescString) {
        Fail(run, 7); // not declared as a reference
        return;
    }
    d->address = address;
    UpdateDescriptorImage(run, slot);
}

// 246.11: pop the STR switch selector into storage owned by the run.
void OpStrSwitch(Run& run)
{
    if (!run.strSwitch) {
        run.strSwitch = NewTextString(kMaxString);
        if (!run.strSwitch) {
            Fail(run, 104);
            return;
        }
    }
    run.rt.stack.PopString(*run.strSwitch);
}

// A structure field operand as compiled after slot and type.
struct FieldOperand
{
    std::uint8_t type = 0;    // 1 BYTE, 2 CHAR, 3 WORD, 4 INT, 5 INT16, 6 STR, 7 REAL, 8 ASCIIZ
    std::uint16_t offset = 0; // offset within the structure block (size word included)
    bool indexed = false;
    std::uint16_t count = 1;
    std::uint16_t elementSize = 1;
};

bool ReadField(Run& run, FieldOperand& f)
{
    f.type = ReadByte(run);
    f.offset = ReadWord(run);
    f.indexed = ReadByte(run) != 0;
    f.count = ReadWord(run);
    f.elementSize = ReadWord(run);
    if (run.rt.stop) {
        return false;
    }
    // The bytes an element of each field type needs; an element size below that is not code the
    // compiler writes, and reading or writing the value would leave the element.
    constexpr std::uint8_t kLeastSize[] = {0, 1, 1, 2, 4, 2, 4, 6, 0};
    if (f.type < std::size(kLeastSize) && f.elementSize < kLeastSize[f.type]) {
        Fail(run, 7);
        return false;
    }
    return true;
}

// The far address of the structure held by STR-class slot: its own block or the referenced one.
FarAddress StructureAddress(Run& run, unsigned slot)
{
    Descriptor* d = StrSlot(run, slot);
    if (d == nullptr) {
        return 0;
    }
    if (d->type != kDescStructure && d->type != kDescRefStruct) {
        Fail(run, 7);
        return 0;
    }
    return d->address;
}

// The bytes one access to a field element covers: the element, or for an ASCIIZ field the text
// from the element to the end of the field (such a field holds one character per element).
std::uint32_t AccessSize(const FieldOperand& f, std::int32_t index)
{
    return f.type == 8 ? static_cast<std::uint32_t>(f.count - index) * f.elementSize
                       : f.elementSize;
}

// Pointer to the field's element (index popped when the operand says so and checked against
// the element count: error 8), or null after an error. The whole element must lie inside the
// structure's registered block.
std::uint8_t* FieldElement(Run& run, FarAddress structure, const FieldOperand& f,
                           std::int32_t index)
{
    if (index < 0 || index >= f.count) {
        Fail(run, 8);
        return nullptr;
    }
    if (structure == 0) {
        Fail(run, 9);
        return nullptr;
    }
    const std::uint32_t at = f.offset + static_cast<std::uint32_t>(index) * f.elementSize;
    std::uint8_t* p = run.rt.addresses.Resolve(structure + at, AccessSize(f, index));
    if (p == nullptr) {
        Fail(run, 9);
    }
    return p;
}

// Pushes the value of one field element by its field type.
void PushField(Run& run, const FieldOperand& f, const std::uint8_t* p, std::uint32_t size)
{
    Runtime& rt = run.rt;
    switch (f.type) {
    case 1:
        PushInt(run, p[0]);
        break;
    case 2:
        rt.stack.PushString({reinterpret_cast<const char*>(p), 1});
        break;
    case 3:
        PushInt(run, p[0] | (p[1] << 8));
        break;
    case 4: {
        std::int32_t v = 0;
        std::memcpy(&v, p, 4);
        PushInt(run, v);
        break;
    }
    case 5:
        PushInt(run, static_cast<std::int16_t>(p[0] | (p[1] << 8)));
        break;
    case 6: {
        const std::uint16_t capacity = static_cast<std::uint16_t>(f.elementSize - 4);
        std::uint16_t length = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
        if (length > capacity) {
            length = capacity;
        }
        rt.stack.PushString({reinterpret_cast<const char*>(p + 4), length});
        break;
    }
    case 7: {
        Real48 r{};
        std::memcpy(r.data(), p, 6);
        rt.stack.PushReal(r);
        break;
    }
    case 8: {
        const std::size_t room = size;
        const void* nul = std::memchr(p, 0, room);
        const std::size_t n = nul ? static_cast<const std::uint8_t*>(nul) - p : room;
        rt.stack.PushString({reinterpret_cast<const char*>(p), n});
        break;
    }
    default:
        Fail(run, 7);
        break;
    }
}

// Pops a value of the field's type and stores it into one field element.
void PopField(Run& run, const FieldOperand& f, std::uint8_t* p, std::uint32_t size)
{
    Runtime& rt = run.rt;
    switch (f.type) {
    case 1:
        p[0] = static_cast<std::uint8_t>(PopInt(run));
        break;
    case 2: {
        char c = 0;
        p[0] = rt.stack.PopString(&c, 1) == 1 ? static_cast<std::uint8_t>(c) : 0;
        break;
    }
    case 3:
    case 5: {
        const auto v = static_cast<std::uint16_t>(PopInt(run));
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        break;
    }
    case 4: {
        const std::int32_t v = PopInt(run);
        std::memcpy(p, &v, 4);
        break;
    }
    case 6: {
        const auto capacity = static_cast<std::uint16_t>(f.elementSize - 4);
        const std::uint16_t n = rt.stack.PopString(reinterpret_cast<char*>(p + 4), capacity);
        p[0] = static_cast<std::uint8_t>(n);
        p[1] = static_cast<std::uint8_t>(n >> 8);
        p[2] = static_cast<std::uint8_t>(capacity);
        p[3] = static_cast<std::uint8_t>(capacity >> 8);
        break;
    }
    case 7: {
        const Real48 r = rt.stack.PopReal();
        std::memcpy(p, r.data(), 6);
        break;
    }
    case 8: {
        if (size == 0) {
            rt.stack.DropString();
            break;
        }
        const std::uint16_t n = rt.stack.PopString(
            reinterpret_cast<char*>(p),
            static_cast<std::uint16_t>(std::min<std::uint32_t>(size - 1, kMaxString)));
        p[n] = 0;
        break;
    }
    default:
        Fail(run, 7);
        break;
    }
}

// Reads slot, type and (for structures) the field operand of 246.8/30/31.
struct VariableOperand
{
    std::uint8_t slot = 0;
    std::uint8_t type = 0;
    bool isField = false;
    FieldOperand field;
};

bool ReadVariableOperand(Run& run, VariableOperand& v, bool fieldRequired)
{
    v.slot = ReadByte(run);
    v.type = ReadByte(run);
    if (run.rt.stop) {
        return false;
    }
    if (!fieldRequired) {
        // A plain variable or a whole structure is followed by a zero byte.
        if (!HaveOperand(run, 1)) {
            return false;
        }
        if (run.code[run.pc] == 0) {
            ++run.pc;
            return true;
        }
    }
    if (v.type != 14) {
        Fail(run, 7);
        return false;
    }
    v.isField = true;
    return ReadField(run, v.field);
}

// 246.8: push the far address of a variable or of a structure field element.
void OpPushReference(Run& run)
{
    VariableOperand v;
    if (!ReadVariableOperand(run, v, false)) {
        return;
    }
    if (!v.isField) {
        const FarAddress a = VariableAddress(run, v.type, v.slot);
        if (!run.rt.stop) {
            PushInt(run, static_cast<std::int32_t>(a));
        }
        return;
    }
    const std::int32_t index = v.field.indexed ? PopInt(run) : 0;
    const FarAddress s = StructureAddress(run, v.slot);
    if (run.rt.stop) {
        return;
    }
    if (FieldElement(run, s, v.field, index) != nullptr) {
        PushInt(run,
                static_cast<std::int32_t>(s + v.field.offset +
                                          static_cast<std::uint32_t>(index) * v.field.elementSize));
    }
}

// 246.30: load a structure field.
void OpLoadField(Run& run)
{
    VariableOperand v;
    if (!ReadVariableOperand(run, v, true)) {
        return;
    }
    const std::int32_t index = v.field.indexed ? PopInt(run) : 0;
    const FarAddress s = StructureAddress(run, v.slot);
    if (run.rt.stop) {
        return;
    }
    if (const std::uint8_t* p = FieldElement(run, s, v.field, index)) {
        PushField(run, v.field, p, AccessSize(v.field, index));
    }
}

// 246.31: store a structure field; the index (when given) is on top of the value.
void OpStoreField(Run& run)
{
    VariableOperand v;
    if (!ReadVariableOperand(run, v, true)) {
        return;
    }
    // The index was pushed after the value.
    const std::int32_t index = v.field.indexed ? PopInt(run) : 0;
    const FarAddress s = StructureAddress(run, v.slot);
    if (run.rt.stop) {
        return;
    }
    if (std::uint8_t* p = FieldElement(run, s, v.field, index)) {
        PopField(run, v.field, p, AccessSize(v.field, index));
        KeepStringHeader(run, s + v.field.offset +
                                  static_cast<std::uint32_t>(index) * v.field.elementSize);
    }
}

// 246.33 s w: a slot still on the shared empty string gets a zeroed structure of w bytes.
void OpCreateStruct(Run& run)
{
    const std::uint8_t slot = ReadByte(run);
    const std::uint16_t size = ReadWord(run);
    Descriptor* d = StrSlot(run, slot);
    if (d == nullptr || run.rt.stop) {
        return;
    }
    if (d->type != kDescString || d->str != run.rt.emptyStr.get()) {
        return;
    }
    const std::uint32_t blockSize = 2u + size;
    if (blockSize > AddressSpace::kMaxRegion) {
        Fail(run, 104);
        return;
    }
    auto* block = new (std::nothrow) std::uint8_t[blockSize]();
    if (block == nullptr) {
        Fail(run, 104);
        return;
    }
    block[0] = static_cast<std::uint8_t>(size);
    block[1] = static_cast<std::uint8_t>(size >> 8);
    d->type = kDescStructure;
    d->str = nullptr;
    d->block = block;
    d->owned = true;
    run.ownsBlocks = true;
    d->address = run.rt.addresses.Register(block, blockSize, RegionKind::Structure);
    UpdateDescriptorImage(run, slot);
}

// The bytes and size of the structure in slot, or null.
std::uint8_t* StructureBytes(Run& run, unsigned slot, std::uint16_t& size)
{
    const FarAddress a = StructureAddress(run, slot);
    if (run.rt.stop) {
        return nullptr;
    }
    const std::uint8_t* header = a == 0 ? nullptr : run.rt.addresses.Resolve(a, 2);
    if (header == nullptr) {
        Fail(run, 9);
        return nullptr;
    }
    size = static_cast<std::uint16_t>(header[0] | (header[1] << 8));
    std::uint8_t* p = run.rt.addresses.Resolve(a, 2u + size);
    if (p == nullptr) {
        Fail(run, 9);
        return nullptr;
    }
    return p + 2;
}

// 246.35 a b: STRUCT_TO_STR: STR slot a receives the bytes of structure slot b.
void OpStructToStr(Run& run)
{
    const std::uint8_t strSlot = ReadByte(run);
    const std::uint8_t structSlot = ReadByte(run);
    if (run.rt.stop) {
        return;
    }
    std::uint16_t size = 0;
    const std::uint8_t* p = StructureBytes(run, structSlot, size);
    if (p != nullptr) {
        StoreStrSlot(run, strSlot, {reinterpret_cast<const char*>(p), size});
    }
}

// 246.36 a b: STR_TO_STRUCT: structure slot a receives the characters of STR slot b (at most
// its size; the rest of the structure is kept).
void OpStrToStruct(Run& run)
{
    const std::uint8_t structSlot = ReadByte(run);
    const std::uint8_t strSlot = ReadByte(run);
    if (run.rt.stop) {
        return;
    }
    std::uint16_t size = 0;
    std::uint8_t* p = StructureBytes(run, structSlot, size);
    if (p == nullptr) {
        return;
    }
    const std::string_view text = StrSlotText(run, strSlot);
    if (!text.empty()) {
        std::memmove(p, text.data(), text.size() < size ? text.size() : size);
        KeepStringHeader(run, StructureAddress(run, structSlot) + 2);
    }
}

// MAKE_WORD(low, high): two bytes packed into 16 bits.
void BuiltinMakeWord(Run& run)
{
    const std::int32_t high = PopArg(run);
    const std::int32_t low = PopArg(run);
    PushInt(run, (low & 0xFF) | ((high & 0xFF) << 8));
}

// MAKE_LONG(low, high): two 16-bit values packed into 32 bits.
void BuiltinMakeLong(Run& run)
{
    const std::int32_t high = PopArg(run);
    const std::int32_t low = PopArg(run);
    PushInt(run, static_cast<std::int32_t>((static_cast<std::uint32_t>(low) & 0xFFFF) |
                                           (static_cast<std::uint32_t>(high) << 16)));
}

const OperationHandler kOperations[] = {
    {Operation::VarArgs, &OpVarArgs},
    {Operation::LoadRefParam, &OpLoadRefParam},
    {Operation::StoreRefParam, &OpStoreRefParam},
    {Operation::DeclareRefParam, &OpDeclareRefParam},
    {Operation::PushReference, &OpPushReference},
    {Operation::ReceiveRefParam, &OpReceiveRefParam},
    {Operation::PassOptionalParams, &OpPassOptionalParams},
    {Operation::StrSwitch, &OpStrSwitch},
    {Operation::LoadField, &OpLoadField},
    {Operation::StoreField, &OpStoreField},
    {Operation::CreateStruct, &OpCreateStruct},
    {Operation::StructToStr, &OpStructToStr},
    {Operation::StrToStruct, &OpStrToStruct},
};

const NamedHandler kBuiltins[] = {
    {"GET_PARAM_TYPE", &BuiltinGetParamType}, {"GET_PARAM_INT", &BuiltinGetParamInt},
    {"GET_PARAM_STR", &BuiltinGetParamStr},   {"GET_PARAM_REAL", &BuiltinGetParamReal},
    {"MAKE_WORD", &BuiltinMakeWord},          {"MAKE_LONG", &BuiltinMakeLong},
};

} // namespace

std::span<const OperationHandler> LanguageOperations()
{
    return kOperations;
}
std::span<const NamedHandler> LanguageBuiltins()
{
    return kBuiltins;
}

} // namespace kov::runtime
