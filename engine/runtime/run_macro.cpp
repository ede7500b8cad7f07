// RunMacro: the single entry point that parses a macro command line, finds or loads the macro,
// prepares its run, executes it and cleans up.
#include <algorithm>
#include <cstring>
#include <new>

#include "engine/runtime/interpreter.h"
#include "engine/runtime/macro_loader.h"

namespace kov::runtime {

namespace {

struct ParsedLine
{
    std::string_view file;
    std::string_view macro;
};

// The longest command line looked at.
constexpr std::size_t kMaxCommandLine = 255;

// Steps 1-3: copies the line into buffer (the line may be the parameter register itself),
// fills the parameter register and splits file and macro names, which point into buffer.
ParsedLine ParseLine(Runtime& rt, std::string_view commandLine, char (&buffer)[kMaxCommandLine])
{
    const std::size_t size = std::min(commandLine.size(), kMaxCommandLine);
    std::memcpy(buffer, commandLine.data(), size);
    std::string_view line(buffer, size);
    rt.regA->Clear();
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == ' ') {
            if (i + 1 < line.size()) {
                rt.regA->Assign(line.substr(i + 1));
            }
            line = line.substr(0, i);
            break;
        }
    }
    ParsedLine parsed;
    parsed.macro = line;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '^') {
            parsed.file = line.substr(0, i);
            parsed.macro = line.substr(i + 1);
            break;
        }
    }
    return parsed;
}

// Step 12 for the entry, and the end of the outermost run.
[[gnu::always_inline]] inline void FinishEntry(Runtime& rt, MacroEntry* entry,
                                               std::uint8_t savedInMacro)
{
    if (entry->activeCount == 0) {
        if (entry->dir.flags & kFlagTrans) {
            rt.macros.ReleaseImage(*entry);
        }
        if (entry->dir.flags & kFlagDump) {
            rt.macros.Remove(entry);
        }
    }
    rt.inMacro = savedInMacro;
    if (rt.inMacro == 0) {
        rt.ctrlBreak = 0;
        rt.Host().OutermostRunEnded();
    }
}

// The nesting guard, and the Ctrl-Break poll a call from a running macro counts for; false when
// the call must not go ahead.
inline bool BeginCall(Runtime& rt)
{
    if (rt.nesting >= rt.maxNesting) {
        ShowMacroError(rt, 110, 0, "");
        return false;
    }
    // A call from a running macro counts like a taken jump for the Ctrl-Break poll, so that
    // recursion without loops can be stopped too.
    if (rt.current != nullptr) {
        CountJump(*rt.current);
        if (rt.stop) {
            return false;
        }
    }
    return true;
}

// Step 9: creates the run's variables from the code header in its depth's record; false when
// memory is short. Compiled into the steps of a run, the only place that creates variables.
[[gnu::always_inline]] inline bool CreateVariables(Run& run)
{
    Runtime& rt = run.rt;
    const std::uint8_t* h = run.code;
    const unsigned strCount = h[0] + 1u;
    const unsigned intCount = h[1];
    const unsigned realBytes = h[2] * 6u;
    const unsigned charCount = h[3];
    // The depth's record keeps its allocations; they change size only when the macro at this
    // depth declares other counts than the one before.
    std::uint32_t shape;
    std::memcpy(&shape, h, 4);
    if (run.storage.shape != shape) [[unlikely]] {
        run.storage.shape = ~std::uint64_t{0};
        try {
            run.descriptors.resize(strCount);
            run.ints.resize(intCount);
            run.reals.resize(realBytes);
            run.chars.resize(charCount);
        } catch (const std::bad_alloc&) {
            return false;
        }
        run.storage.shape = shape;
    }
    // Descriptor 0 is the parameter string: a copy of the parameter register.
    if (run.paramString == nullptr) [[unlikely]] {
        run.paramString = NewTextString(kMaxString);
        if (run.paramString == nullptr) {
            return false;
        }
    }
    if (rt.regA->Length() != 0 || run.paramString->Length() != 0) {
        run.paramString->Assign(rt.regA->View());
    }
    Descriptor* d = run.descriptors.data();
    d[0] = Descriptor{kDescString, run.paramString.get(), nullptr, 0, false}; // address: on use
    // Every other STR-class slot starts on the shared empty string.
    for (unsigned i = 1; i < strCount; ++i) {
        d[i] = Descriptor{kDescString, rt.emptyStr.get(), nullptr, rt.emptyStrAddress, false};
    }
    std::int32_t* ints = run.ints.data();
    for (unsigned i = 0; i < intCount; ++i) {
        ints[i] = 0;
    }
    if (realBytes != 0) {
        std::memset(run.reals.data(), 0, realBytes);
    }
    if (charCount != 0) {
        std::memset(run.chars.data(), 0, charCount);
    }
    run.debugFlag = run.debug ? 1 : 0;
    if (run.debug) {
        RegisterAreas(run);
        return run.areasRegistered;
    }
    return true;
}

// The record of a run for which memory was too short for its depth's record: it stays empty
// (step 9 then fails before anything is stored in it).
RunStorage noStorage;

// Steps 5-12 for a found entry; commandLine is the title of a failed on-demand read.
[[gnu::always_inline]] inline void
RunEntry(Runtime& rt, MacroEntry* entry, std::string_view commandLine, bool debug, bool keepResults)
{
    ++rt.nesting;
    // Step 5.
    ++entry->activeCount;
    const std::uint8_t savedInMacro = rt.inMacro;
    rt.inMacro = 1;
    // Step 6: on-demand code.
    if (!entry->Resident()) {
        int dosError = 0;
        const int error = ReadMacroImage(rt, *entry, dosError);
        if (error != 0) {
            ShowMacroError(rt, error, error == 101 ? dosError : 1, commandLine);
            --entry->activeCount;
            FinishEntry(rt, entry, savedInMacro);
            --rt.nesting;
            return;
        }
    }
    // Step 7.
    rt.macros.MoveToHead(entry);
    // Step 8.
    const std::uint32_t height = rt.stack.Height();
    RunStorage* storage = StorageForDepth(rt, rt.nesting);
    const bool haveStorage = storage != nullptr;
    Run run(rt, *entry, haveStorage ? *storage : noStorage);
    run.code = entry->image.get();
    run.codeLength = entry->dir.codeLength;
    run.debug = debug;
    run.keepResults = keepResults;
    rt.stop = false;
    Run* outer = rt.current;
    rt.current = &run;
    // Step 9.
    if (run.codeLength <= kCodeHeaderSize || !haveStorage || !CreateVariables(run)) {
        ShowMacroError(rt, run.codeLength <= kCodeHeaderSize ? 7 : 104, 1, entry->dir.name);
    } else {
        // Step 10.
        bool skip = false;
        if (debug) {
            DebugBlock& b = *rt.debug;
            b.code = entry->imageAddress;
            b.pc = run.pc;
            b.ints = run.intsAddress;
            b.descriptors = run.descriptorsAddress;
            b.reals = run.realsAddress;
            b.chars = run.charsAddress;
            b.debugFlag = run.debugFlagAddress;
            const std::string line =
                "KODEBUG /B=0/N=" + entry->dir.name + "/FN=" + entry->dir.fileName;
            RunMacro(rt, line, false, false);
            skip = rt.stop;
        }
        if (!skip) {
            Execute(run);
        }
    }
    // Step 11.
    rt.endPc = run.pc;
    FreeVariables(run);
    rt.current = outer;
    entry->dir.flags |= kFlagHasRun;
    --entry->activeCount;
    if (!keepResults) {
        rt.stack.CutTo(height);
    }
    if (debug) {
        const bool stopped = rt.stop;
        RunMacro(rt, "KODEBUG /B=3", false, false);
        rt.stop = stopped;
    }
    // Step 12.
    FinishEntry(rt, entry, savedInMacro);
    --rt.nesting;
}

} // namespace

void RunMacro(Runtime& rt, std::string_view commandLine, bool debug, bool keepResults)
{
    if (!BeginCall(rt)) {
        return;
    }
    rt.pendingError = 0;
    char lineBuffer[kMaxCommandLine];
    const ParsedLine parsed = ParseLine(rt, commandLine, lineBuffer);
    std::string name(parsed.macro);
    MacroEntry* entry = rt.macros.Find(name);
    if (entry == nullptr) {
        const std::string file(parsed.file.empty() ? parsed.macro : parsed.file);
        if (!LoadMacroFile(rt, file)) {
            return;
        }
        name = parsed.macro;
        entry = rt.macros.Find(name);
        if (entry == nullptr) {
            rt.missingName = parsed.macro.substr(0, 40);
            rt.values.errorLevel = 5001;
            return;
        }
    }
    RunEntry(rt, entry, commandLine, debug, keepResults);
}

void RunFoundMacro(Runtime& rt, MacroEntry& entry, std::string_view commandLine, bool debug,
                   bool keepResults)
{
    if (!BeginCall(rt)) {
        return;
    }
    rt.pendingError = 0;
    rt.regA->Clear();
    rt.macros.SetCurrent(&entry);
    // A function call from a plain run, the common case, has its own copy of the steps without
    // the debugger's work.
    if (!debug && keepResults) {
        RunEntry(rt, &entry, commandLine, false, true);
    } else {
        RunEntry(rt, &entry, commandLine, debug, keepResults);
    }
}

} // namespace kov::runtime
