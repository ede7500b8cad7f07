// Fuzz target: arbitrary code bytes after a valid header, run as a macro. The first four input
// bytes give the header's variable counts; library calls are switched off. Endless programs are
// legitimate, so every run is bounded: after a budget of break-key polls the break key is
// pressed at every poll and no further macro run may start, so each run still going ends at its
// next poll (within 20 taken jumps or calls) and a tree of nested RUN_MACRO calls winds down
// instead of starting new branches.
//
// Each input runs twice in fresh runtimes: once as the engine runs it, with the fetch loop's
// inline forms of the common operations, and once with every operation carried out by its
// handler alone. The two runs must end alike: the same value stack, variables, ERROR_LEVEL,
// settings, program counter, results and messages (error boxes show the program counter as well),
// so that the inline forms cannot drift from the handlers they stand for.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/dispatch.h"
#include "engine/runtime/interpreter.h"
#include "engine/runtime/macro_file.h"
#include "engine/runtime/macro_table.h"
#include "engine/runtime/runtime.h"

namespace {

using namespace kov::runtime;

class FuzzHost : public RuntimeHost
{
public:
    bool MacroErrorBox(std::string_view caption, std::string_view text, bool yesNo) override
    {
        transcript.append("box ").append(caption).append(": ").append(text).append("\n");
        return yesNo;
    }
    void MessageLine(std::string_view text) override
    {
        transcript.append("message ").append(text).append("\n");
    }
    void Beep() override { transcript.append("beep\n"); }
    // Pressed on every poll once the budget is spent; from then on a RUN_MACRO fails with the
    // nesting error, which stops its caller.
    bool BreakPressed() override
    {
        if (++polls < kPollBudget) {
            return false;
        }
        runtime->maxNesting = 0;
        return true;
    }
    static constexpr int kPollBudget = 20;
    Runtime* runtime = nullptr;
    int polls = 0;
    std::string transcript;
};

// How a run ended, as far as the macro and the user can see.
struct Outcome
{
    std::vector<std::uint8_t> stack;
    // The INT, REAL and CHAR variables of the runs at each depth, as they were left.
    std::vector<std::int32_t> ints;
    std::vector<std::uint8_t> reals;
    std::vector<std::uint8_t> chars;
    std::uint16_t errorLevel = 0;
    std::uint16_t pc = 0;
    std::array<std::uint8_t, kSettingCount + 1> settings{};
    std::int32_t returnInt = 0;
    std::string returnStr;
    std::string transcript;
    bool operator==(const Outcome&) const = default;
};

// The page-0 handlers that have an inline form, and for each slot a handler of its own that
// calls the one it replaces: the fetch loop sees no core handler there and calls the handler.
std::array<Handler, 256> replaced{};
template <std::size_t I> void ViaHandler(Run& run)
{
    replaced[I](run);
}
template <std::size_t... I> constexpr std::array<Handler, 256> Wrappers(std::index_sequence<I...>)
{
    return {&ViaHandler<I>...};
}
constexpr std::array<Handler, 256> kWrappers = Wrappers(std::make_index_sequence<256>());

// Sends every operation to its handler while it lives.
class HandlersOnly
{
public:
    HandlersOnly()
    {
        DispatchTables& d = Dispatch();
        for (std::size_t i = 0; i < d.page0.size(); ++i) {
            if (FastOpOf(d.page0[i]) != FastOp::None) {
                replaced[i] = d.page0[i];
                d.page0[i] = kWrappers[i];
            }
        }
        ++d.generation;
    }
    ~HandlersOnly()
    {
        DispatchTables& d = Dispatch();
        for (std::size_t i = 0; i < d.page0.size(); ++i) {
            if (d.page0[i] == kWrappers[i]) {
                d.page0[i] = replaced[i];
            }
        }
        ++d.generation;
    }
    HandlersOnly(const HandlersOnly&) = delete;
    HandlersOnly& operator=(const HandlersOnly&) = delete;
};

// DATE and TIME read the clock, which may tick between the two runs.
void FixedDate(Run& run)
{
    run.rt.stack.PushString("2026-01-01");
}
void FixedTime(Run& run)
{
    run.rt.stack.PushString("12:00:00");
}

Outcome RunOnce(const std::uint8_t* data, std::size_t size)
{
    ResetValues();
    FuzzHost host;
    Runtime rt(&host);
    host.runtime = &rt;
    rt.libraryCallsEnabled = false;
    rt.maxNesting = 4; // calls branch: a shallow tree keeps every input quick
    rt.SetProgramDirectory("/nonexistent/kov-fuzz/");
    const std::size_t length = size + 2; // header bytes 0..3 from the input, mark, code
    auto image = MacroTable::NewImage(static_cast<std::uint16_t>(length));
    std::memcpy(image.get(), data, 4);
    image[4] = kCodeHeaderMark;
    std::memcpy(image.get() + 5, data + 4, size - 4);
    image[length - 1] = 0;
    auto* entry = new MacroEntry;
    entry->dir.name.push_back('T'); // (an assignment of "T" trips a false -Wrestrict of GCC 12)
    entry->dir.codeLength = static_cast<std::uint16_t>(length);
    entry->dir.mark = kEntryMark;
    Outcome out;
    if (!rt.macros.SetImage(*entry, std::move(image))) {
        delete entry;
        return out;
    }
    rt.macros.PrependChain(entry, entry);
    RunMacro(rt, "T /P=1", false, (data[0] & 1) != 0);
    out.stack.assign(rt.stack.Data(), rt.stack.Data() + rt.stack.Height());
    for (const auto& storage : rt.runPool) {
        if (storage != nullptr) {
            out.ints.insert(out.ints.end(), storage->ints.begin(), storage->ints.end());
            out.reals.insert(out.reals.end(), storage->reals.begin(), storage->reals.end());
            out.chars.insert(out.chars.end(), storage->chars.begin(), storage->chars.end());
        }
    }
    out.errorLevel = rt.values.errorLevel;
    out.pc = rt.endPc;
    out.settings = rt.values.settings;
    out.returnInt = rt.returnInt;
    out.returnStr = rt.returnStr->Str();
    out.transcript = std::move(host.transcript);
    return out;
}

void Report(const char* what, const Outcome& plain, const Outcome& handlers)
{
    std::fprintf(stderr, "inline forms and handlers differ in %s\n", what);
    std::fprintf(stderr, "inline: stack %zu bytes, ERROR_LEVEL %u, pc %u\n%s", plain.stack.size(),
                 plain.errorLevel, plain.pc, plain.transcript.c_str());
    std::fprintf(stderr, "handlers: stack %zu bytes, ERROR_LEVEL %u, pc %u\n%s",
                 handlers.stack.size(), handlers.errorLevel, handlers.pc,
                 handlers.transcript.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4 || size > 16000) {
        return 0;
    }
    static const bool fixedClock =
        RegisterBuiltin("DATE", &FixedDate, true) && RegisterBuiltin("TIME", &FixedTime, true);
    (void)fixedClock;
    const Outcome plain = RunOnce(data, size);
    Outcome handlers;
    {
        HandlersOnly only;
        handlers = RunOnce(data, size);
    }
    if (plain == handlers) {
        return 0;
    }
    if (plain.stack != handlers.stack) {
        Report("the value stack", plain, handlers);
    }
    if (plain.errorLevel != handlers.errorLevel) {
        Report("ERROR_LEVEL", plain, handlers);
    }
    if (plain.pc != handlers.pc) {
        Report("the program counter", plain, handlers);
    }
    if (plain.ints != handlers.ints || plain.reals != handlers.reals ||
        plain.chars != handlers.chars) {
        Report("the variables", plain, handlers);
    }
    if (plain.settings != handlers.settings) {
        Report("the settings", plain, handlers);
    }
    Report("results or messages", plain, handlers);
    return 0;
}
