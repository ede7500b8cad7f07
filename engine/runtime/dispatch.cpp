// Builds the dispatch tables from the vocabulary records and the handler families.
#include "engine/runtime/dispatch.h"

#include <algorithm>

#include "engine/runtime/runtime_host.h"

namespace kov::runtime {

namespace {

using vocabulary::BuiltinNumber;

// Handlers of the page bytes: read the code byte and dispatch within the page. Page-4 built-ins
// that change state are followed by the display refresh of the current window.
template <int Index> void DispatchPage(Run& run)
{
    // The code byte is read before stop is tested, and a stopped run returns here without using it
    // as an index.
    const std::uint8_t code = ReadByte(run);
    if (run.rt.stop) {
        return;
    }
    DispatchTables& tables = Dispatch();
    // Slots that Build found empty hold a fallback handler, so the call is made without a null
    // test.
    tables.pages[Index][code](run);
    if constexpr (kPageBytes[Index] == 4) {
        // Looked up after the handler has run, so a hook that the handler itself installs or
        // clears already counts. The refresh also follows a handler that stopped the run. Other
        // pages compile without this step.
        void (*refresh)() = Calls().refreshDisplay;
        if (refresh != nullptr && !tables.page4ReadsOnly[code]) {
            refresh();
        }
    }
}

// Besides failing the run, this function and UnknownFileFunction mark empty slots: HasHandler
// recognises them by address, so neither can be bound as a real handler without the slot being
// reported as empty.
void UnknownOperation(Run& run)
{
    Fail(run, 7);
}
void UnknownFileFunction(Run& run)
{
    Fail(run, 11);
}

// Expands to one DispatchPage instantiation per index, so element i reads from pages[i] and
// belongs to the page byte kPageBytes[i]. The three arrays must keep the same order.
template <std::size_t... I>
constexpr std::array<Handler, sizeof...(I)> PageHandlers(std::index_sequence<I...>)
{
    return {&DispatchPage<I>...};
}

bool Contains(std::span<const std::string_view> list, std::string_view name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Fills a table that the caller owns and must keep alive. Mismatches are added to its problems
// list and building goes on, so one pass gathers them together.
class Builder
{
public:
    explicit Builder(DispatchTables& t) : t_(t) {}

    void Place(BuiltinNumber number, Handler handler, std::string_view what)
    {
        Handler* slot = t_.Slot(number);
        if (slot == nullptr) {
            t_.problems.push_back(std::string(what) + ": page " + std::to_string(number.page) +
                                  " is not a page");
            return;
        }
        // Placing the same handler twice is accepted. With two different handlers the first stays
        // and the second is only reported, so the order of the passes in Build decides which one
        // wins.
        if (*slot != nullptr && *slot != handler) {
            t_.problems.push_back(std::string(what) + ": a different handler already sits at " +
                                  std::to_string(number.page) + "." + std::to_string(number.code));
            return;
        }
        *slot = handler;
    }

    Handler FindNamed(std::string_view name)
    {
        // The families are searched in this order and the first match is returned, so a name
        // present in two of them resolves to the earlier family.
        for (auto family : {StringBuiltins(), MacroBuiltins(), SystemBuiltins(), RealBuiltins(),
                            LanguageBuiltins(), MemoryBuiltins()}) {
            for (const NamedHandler& h : family) {
                if (h.name == name) {
                    return h.handler;
                }
            }
        }
        return nullptr;
    }

    // A vocabulary built-in: bound by name, or known to be carried out elsewhere or not at all.
    void Builtin(std::string_view name, BuiltinNumber number)
    {
        if (Handler h = FindNamed(name)) {
            Place(number, h, name);
            return;
        }
        // Being on either list only suppresses the report. The slot stays null here and receives a
        // fallback at the end of Build, which RegisterBuiltin can later replace.
        if (!Contains(NotCarriedOut(), name) && !Contains(ProvidedElsewhere(), name)) {
            t_.problems.push_back(std::string(name) + ": no handler");
        }
    }

private:
    DispatchTables& t_;
};

void Build(DispatchTables& t)
{
    Builder b(t);
    for (auto family : {CoreOperations(), RealOperations(), LanguageOperations(),
                        MemoryOperations(), KeyOperations(), LibraryOperations()}) {
        for (const OperationHandler& h : family) {
            b.Place(vocabulary::NumberOf(h.op), h.handler, "operation");
        }
    }
    // The loop above visits only handlers that exist. This one starts from the vocabulary and
    // finds operations that no family handles. ProvidedElsewhere is not consulted for operations.
    for (const vocabulary::OperationInfo& info : vocabulary::Operations()) {
        bool bound = false;
        for (auto family : {CoreOperations(), RealOperations(), LanguageOperations(),
                            MemoryOperations(), KeyOperations(), LibraryOperations()}) {
            for (const OperationHandler& h : family) {
                bound = bound || h.op == info.op;
            }
        }
        if (!bound && !Contains(NotCarriedOut(), info.name)) {
            t.problems.push_back(std::string(info.name) + ": operation without handler");
        }
    }
    for (const vocabulary::Operator& op : vocabulary::Operators()) {
        Handler found = nullptr;
        for (auto family : {CoreOperators(), RealOperators()}) {
            for (const OperatorHandler& h : family) {
                // The operand type is part of the key, so one operator text can have a separate
                // handler for each type. The loops do not stop at a match, so the last one found
                // is used, unlike in FindNamed.
                if (h.text == op.text && h.operandType == op.operandType) {
                    found = h.handler;
                }
            }
        }
        if (found == nullptr) {
            t.problems.push_back(std::string(op.text) + ": operator without handler");
        } else {
            b.Place(op.number, found, op.text);
        }
    }
    for (const vocabulary::Procedure& p : vocabulary::Procedures()) {
        if (!p.isCommand) {
            b.Builtin(p.name, p.number);
        }
    }
    for (const vocabulary::Function& f : vocabulary::Functions()) {
        if (!f.isConstant) {
            b.Builtin(f.name, f.number);
        }
    }
    for (const vocabulary::SystemVariable& v : vocabulary::SystemVariables()) {
        const SystemVariableHandler* found = nullptr;
        for (const SystemVariableHandler& h : SystemVariableHandlers()) {
            if (h.name == v.name) {
                // The pointer outlives the loop because the span views a static array, not a
                // temporary copy.
                found = &h;
            }
        }
        if (found != nullptr) {
            // Loading and storing have separate built-in numbers, so one variable takes two slots.
            b.Place(v.Load(), found->load, v.name);
            b.Place(v.Store(), found->store, v.name);
        } else if (!Contains(NotCarriedOut(), v.name) && !Contains(ProvidedElsewhere(), v.name)) {
            t.problems.push_back(std::string(v.name) + ": system variable without handler");
        }
    }
    // Page bytes dispatch into their pages; empty slots stop the run.
    constexpr auto pageHandlers = PageHandlers(std::make_index_sequence<kPageBytes.size()>());
    // This has to follow every Place call: once the fallbacks are in, an empty slot is no longer
    // null and Place would report it as a conflict.
    for (std::size_t i = 0; i < kPageBytes.size(); ++i) {
        if (t.page0[kPageBytes[i]] != nullptr) {
            t.problems.push_back("page byte " + std::to_string(kPageBytes[i]) +
                                 " has an operation bound to it");
        }
        // The page dispatcher overwrites an operation found on this byte, since the whole page
        // would be unreachable otherwise.
        t.page0[kPageBytes[i]] = pageHandlers[i];
        const Handler fallback = kPageBytes[i] == 1 ? &UnknownFileFunction : &UnknownOperation;
        for (Handler& h : t.pages[i]) {
            if (h == nullptr) {
                h = fallback;
            }
        }
    }
    for (Handler& h : t.page0) {
        if (h == nullptr) {
            h = &UnknownOperation;
        }
    }
}

} // namespace

// Gives the position in kPageBytes, which is also the index into pages, or -1 for a byte that is
// not listed.
int PageIndex(std::uint8_t page)
{
    for (std::size_t i = 0; i < kPageBytes.size(); ++i) {
        if (kPageBytes[i] == page) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The result points into the table itself, so writing through it changes what is dispatched. Page
// 0 has its own array and is handled before the search; an unknown page gives null.
Handler* DispatchTables::Slot(vocabulary::BuiltinNumber number)
{
    if (number.page == 0) {
        return &page0[number.code];
    }
    const int index = PageIndex(number.page);
    return index < 0 ? nullptr : &pages[index][number.code];
}

DispatchTables& Dispatch()
{
    // Built once, on the first call. Build works on the table passed to it and must not call
    // Dispatch(), because re-entering the initialisation of a local static is undefined.
    static DispatchTables tables = [] {
        DispatchTables t;
        Build(t);
        return t;
    }();
    return tables;
}

namespace {

// Unlike Builder::Place, this replaces whatever handler is in the slot and records no problem.
// Each call also advances generation, so a change of binding can be noticed.
void Bind(vocabulary::BuiltinNumber number, Handler handler, bool readsOnly)
{
    *Dispatch().Slot(number) = handler;
    ++Dispatch().generation;
    // The flag is rewritten on every bind, so a replacement handler does not inherit its
    // predecessor's setting. DispatchPage consults it for page 4 only.
    if (number.page == 4) {
        Dispatch().page4ReadsOnly[number.code] = readsOnly;
    }
}

} // namespace

// Procedures are searched before functions, so a name in both binds the procedure. Commands and
// constants are skipped, as in Build. An unknown name returns false and leaves the table
// unchanged.
bool RegisterBuiltin(std::string_view name, Handler handler, bool readsOnly)
{
    for (const vocabulary::Procedure& p : vocabulary::Procedures()) {
        if (p.name == name && !p.isCommand) {
            Bind(p.number, handler, readsOnly);
            return true;
        }
    }
    for (const vocabulary::Function& f : vocabulary::Functions()) {
        if (f.name == name && !f.isConstant) {
            Bind(f.number, handler, readsOnly);
            return true;
        }
    }
    return false;
}

void RegisterOperation(vocabulary::Operation op, Handler handler)
{
    // Operations live on page 0 or on a page of their own (KEY_TO_WINDOW on page 4, WCMD_TO_KEY
    // on page 246).
    if (Handler* slot = Dispatch().Slot(vocabulary::NumberOf(op))) {
        *slot = handler;
    }
    // Advanced even when no slot was found. The page4ReadsOnly flag is not touched, so an
    // operation on page 4 keeps the one it had.
    ++Dispatch().generation;
}

bool HasHandler(vocabulary::BuiltinNumber number)
{
    const Handler* slot = Dispatch().Slot(number);
    // Build leaves no null slots, so an empty one is recognised by its fallback. A handler that
    // merely takes its operands off the stack, such as OpCmdToKey, still counts as present.
    return slot != nullptr && *slot != &UnknownOperation && *slot != &UnknownFileFunction;
}

bool RegisterSystemVariable(std::string_view name, Handler load, Handler store)
{
    for (const vocabulary::SystemVariable& v : vocabulary::SystemVariables()) {
        if (v.name == name) {
            // A load is marked as reading only, so on page 4 it causes no display refresh, while a
            // store does. With a null store the store slot keeps its current handler.
            Bind(v.Load(), load, true);
            if (store != nullptr) {
                Bind(v.Store(), store, false);
            }
            return true;
        }
    }
    return false;
}

} // namespace kov::runtime
