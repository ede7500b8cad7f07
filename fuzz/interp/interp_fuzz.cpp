// Fuzz target: arbitrary code bytes after a valid header, run as a macro. The first four input
// bytes give the header's variable counts; library calls are switched off. Endless programs are
// legitimate, so every run is bounded: after a budget of break-key polls the break key is
// pressed at every poll and no further macro run may start, so each run still going ends at its
// next poll (within 20 taken jumps or calls) and a tree of nested RUN_MACRO calls winds down
// instead of starting new branches.
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/runtime/macro_file.h"
#include "engine/runtime/macro_table.h"
#include "engine/runtime/runtime.h"

namespace {

class FuzzHost : public kov::runtime::RuntimeHost
{
public:
    bool MacroErrorBox(std::string_view, std::string_view, bool yesNo) override { return yesNo; }
    void MessageLine(std::string_view) override {}
    void Beep() override {}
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
    kov::runtime::Runtime* runtime = nullptr;
    int polls = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kov::runtime;
    if (size < 4 || size > 16000) {
        return 0;
    }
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
    entry->dir.name = "T";
    entry->dir.codeLength = static_cast<std::uint16_t>(length);
    entry->dir.mark = kEntryMark;
    if (!rt.macros.SetImage(*entry, std::move(image))) {
        delete entry;
        return 0;
    }
    rt.macros.PrependChain(entry, entry);
    RunMacro(rt, "T /P=1", false, (data[0] & 1) != 0);
    return 0;
}
