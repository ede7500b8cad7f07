// The interpreter's dispatch tables, built once from the vocabulary: each handler is bound to a
// vocabulary record by name (built-ins, system variables), by operation id (the operations the
// compiler emits) or by operator text and operand type; the page and code come from the record.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/interpreter.h"
#include "vocabulary/vocabulary.h"

namespace kov::runtime {

struct NamedHandler
{
    std::string_view name;
    Handler handler;
};

struct OperationHandler
{
    vocabulary::Operation op;
    Handler handler;
};

struct OperatorHandler
{
    std::string_view text;
    vocabulary::ValueType operandType;
    Handler handler;
};

struct SystemVariableHandler
{
    std::string_view name;
    Handler load;
    Handler store;
};

// Handler families, one list per family file.
std::span<const OperationHandler> CoreOperations();
std::span<const OperatorHandler> CoreOperators();
std::span<const OperationHandler> RealOperations();
std::span<const OperatorHandler> RealOperators();
std::span<const NamedHandler> RealBuiltins();
std::span<const OperationHandler> LanguageOperations();
std::span<const NamedHandler> LanguageBuiltins();
std::span<const OperationHandler> MemoryOperations();
std::span<const NamedHandler> MemoryBuiltins();
std::span<const NamedHandler> StringBuiltins();
std::span<const NamedHandler> MacroBuiltins();
std::span<const NamedHandler> SystemBuiltins();
std::span<const SystemVariableHandler> SystemVariableHandlers();
std::span<const OperationHandler> KeyOperations();
std::span<const OperationHandler> LibraryOperations();

// Built-ins and system variables the vocabulary names that this engine does not carry out
// (using one stops the macro with error 7), and those whose handlers other parts of the engine
// register (until then they stop the macro with error 7 as well).
std::span<const std::string_view> NotCarriedOut();
std::span<const std::string_view> ProvidedElsewhere();

// The page bytes, in the order of the page tables.
constexpr std::array<std::uint8_t, 8> kPageBytes = vocabulary::kPages;

struct DispatchTables
{
    std::array<Handler, 256> page0{};
    std::array<std::array<Handler, 256>, kPageBytes.size()> pages{};
    // Page-4 codes after which the display of the current window is not refreshed: built-ins
    // that only read state.
    std::array<bool, 256> page4ReadsOnly{};
    // Problems found while building: a record without handler or two handlers on one number.
    std::vector<std::string> problems;
    // Counts the rebindings after the build, so that tables derived from page0 know when to
    // be rebuilt.
    std::uint32_t generation = 0;

    Handler* Slot(vocabulary::BuiltinNumber number);
};

// The tables, built on first use.
DispatchTables& Dispatch();

// Binds a handler for a built-in by name (parts of the engine outside the runtime register the
// built-ins they carry out); false when the vocabulary has no such built-in. A page-4 built-in
// that only reads state is registered with readsOnly, so that no display refresh follows it.
bool RegisterBuiltin(std::string_view name, Handler handler, bool readsOnly = false);

// Replaces the handler of an operation the compiler emits (key assignment and the like, whose
// work another part of the engine carries out).
void RegisterOperation(vocabulary::Operation op, Handler handler);

// Binds the load and store handlers of a system variable by name (a null store leaves the store
// slot as it is); false when the vocabulary has no such system variable.
bool RegisterSystemVariable(std::string_view name, Handler load, Handler store);

// True when the slot of a built-in number holds a handler of its own rather than the one that
// stops the run with error 7 (or 11 on page 1).
bool HasHandler(vocabulary::BuiltinNumber number);

// Index of a page byte in the page tables, or -1.
int PageIndex(std::uint8_t page);

} // namespace kov::runtime
