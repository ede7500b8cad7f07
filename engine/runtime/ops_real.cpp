// Page 27: REAL locals, constants, arithmetic, comparisons and conversions.
#include <cstring>

#include "engine/runtime/dispatch.h"

namespace kov::runtime {

namespace {

using vocabulary::Operation;
using vocabulary::ValueType;

double PopDouble(Run& run)
{
    return RealToDouble(run.rt.stack.PopReal());
}

// 27.0: pop a REAL and discard it.
void OpDiscardReal(Run& run)
{
    (void)run.rt.stack.PopReal();
}

// 27.1 s [r]: push REAL slot s; slot 0 means the 6-byte constant that follows.
void OpLoadReal(Run& run)
{
    const std::uint8_t slot = ReadByte(run);
    if (run.rt.stop) {
        return;
    }
    Real48 r{};
    if (slot == 0) {
        if (!HaveOperand(run, 6)) {
            return;
        }
        std::memcpy(r.data(), run.code + run.pc, 6);
        run.pc = static_cast<std::uint16_t>(run.pc + 6);
    } else if (std::uint8_t* p = RealSlot(run, slot)) {
        std::memcpy(r.data(), p, 6);
    } else {
        return;
    }
    run.rt.stack.PushReal(r);
}

// 27.2 s: pop into REAL slot s.
void OpStoreReal(Run& run)
{
    if (std::uint8_t* p = RealSlot(run, ReadByte(run))) {
        const Real48 r = run.rt.stack.PopReal();
        std::memcpy(p, r.data(), 6);
    }
}

template <typename F> void RealArith(Run& run, F f)
{
    const double right = PopDouble(run);
    const double left = PopDouble(run);
    PushRealValue(run, f(left, right));
}

void OpRealAdd(Run& run)
{
    RealArith(run, [](double a, double b) { return a + b; });
}
void OpRealSubtract(Run& run)
{
    RealArith(run, [](double a, double b) { return a - b; });
}
void OpRealMultiply(Run& run)
{
    RealArith(run, [](double a, double b) { return a * b; });
}

// 27.6 /: a divisor of 0 stops the run with error 3.
void OpRealDivide(Run& run)
{
    const double right = PopDouble(run);
    const double left = PopDouble(run);
    if (right == 0.0) {
        Fail(run, 3);
        return;
    }
    PushRealValue(run, left / right);
}

template <typename F> void RealCompare(Run& run, F f)
{
    const double right = PopDouble(run);
    const double left = PopDouble(run);
    PushInt(run, f(left, right) ? 1 : 0);
}
void OpRealGreater(Run& run)
{
    RealCompare(run, [](double a, double b) { return a > b; });
}
void OpRealLess(Run& run)
{
    RealCompare(run, [](double a, double b) { return a < b; });
}
void OpRealGreaterEq(Run& run)
{
    RealCompare(run, [](double a, double b) { return a >= b; });
}
void OpRealLessEq(Run& run)
{
    RealCompare(run, [](double a, double b) { return a <= b; });
}
void OpRealNotEqual(Run& run)
{
    RealCompare(run, [](double a, double b) { return a != b; });
}
void OpRealEqual(Run& run)
{
    RealCompare(run, [](double a, double b) { return a == b; });
}

// 27.7 INT_R: round halves away from zero; outside the INT range, error 4.
void OpIntR(Run& run)
{
    std::int32_t value = 0;
    if (!RealToInt(run.rt.stack.PopReal(), value)) {
        Fail(run, 4);
        return;
    }
    PushInt(run, value);
}

// 27.8 REAL_I: an INT converted exactly.
void OpRealI(Run& run)
{
    run.rt.stack.PushReal(RealFromInt(PopInt(run)));
}

// 27.15: negate the REAL on top (the compiler's unary minus before a REAL term); zero stays zero.
void OpNegateReal(Run& run)
{
    Real48 r = run.rt.stack.PopReal();
    if (r[0] != 0) {
        r[5] ^= 0x80;
    }
    run.rt.stack.PushReal(r);
}

// RSTR(r, width, decimals): text of r.
void BuiltinRstr(Run& run)
{
    const std::int32_t decimals = PopArg(run);
    const std::int32_t width = PopArg(run);
    const Real48 r = run.rt.stack.PopReal();
    run.rt.stack.PushString(RealToText(r, width, decimals));
}

// RVAL(var r, s): converts s into REAL slot r; 0 or the position of the first bad character.
void BuiltinRval(Run& run)
{
    const std::string text = run.rt.stack.PopString();
    const std::int32_t slot = PopArg(run);
    if (run.rt.stop) {
        return;
    }
    std::uint8_t* p = RealSlot(run, static_cast<unsigned>(slot));
    if (p == nullptr) {
        return;
    }
    Real48 r{};
    const std::int32_t bad = RealFromText(text, r);
    std::memcpy(p, r.data(), 6);
    PushInt(run, bad);
}

const OperationHandler kOperations[] = {
    {Operation::DiscardReal, &OpDiscardReal},
    {Operation::LoadReal, &OpLoadReal},
    {Operation::StoreReal, &OpStoreReal},
    {Operation::NegateReal, &OpNegateReal},
};

const OperatorHandler kOperators[] = {
    {"+", ValueType::Real, &OpRealAdd},        {"-", ValueType::Real, &OpRealSubtract},
    {"*", ValueType::Real, &OpRealMultiply},   {"/", ValueType::Real, &OpRealDivide},
    {">", ValueType::Real, &OpRealGreater},    {"<", ValueType::Real, &OpRealLess},
    {">=", ValueType::Real, &OpRealGreaterEq}, {"<=", ValueType::Real, &OpRealLessEq},
    {"!=", ValueType::Real, &OpRealNotEqual},  {"==", ValueType::Real, &OpRealEqual},
};

const NamedHandler kBuiltins[] = {
    {"INT_R", &OpIntR},
    {"REAL_I", &OpRealI},
    {"RSTR", &BuiltinRstr},
    {"RVAL", &BuiltinRval},
};

} // namespace

std::span<const OperationHandler> RealOperations()
{
    return kOperations;
}
std::span<const OperatorHandler> RealOperators()
{
    return kOperators;
}
std::span<const NamedHandler> RealBuiltins()
{
    return kBuiltins;
}

} // namespace kov::runtime
