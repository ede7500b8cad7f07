// The engine-wide state of the macro runtime: the macro table, the value stack, the string
// registers, the global variables, the loader's directories and the run-control flags.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/buffered_file.h"
#include "engine/runtime/address_space.h"
#include "engine/runtime/globals.h"
#include "engine/runtime/long_string.h"
#include "engine/runtime/macro_table.h"
#include "engine/runtime/runtime_host.h"
#include "engine/runtime/value_stack.h"
#include "engine/settings/engine_values.h"

namespace kov::runtime {

struct Run;
struct RunStorage;
class LibraryCalls;

// The block the debugger macro reads through DEBUG_PTRS and MEMP: far addresses of the code
// image and of the run's four variable areas, the published program counter and the address of
// the run's debug flag.
struct DebugBlock
{
    FarAddress code = 0;
    std::uint16_t pc = 0;
    std::uint16_t reserved = 0;
    FarAddress ints = 0;
    FarAddress descriptors = 0;
    FarAddress reals = 0;
    FarAddress chars = 0;
    FarAddress debugFlag = 0;
};

class Runtime final : public StackFaultSink
{
public:
    explicit Runtime(RuntimeHost* host = nullptr);
    ~Runtime() override;
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    RuntimeHost& Host() { return *host_; }

    // The program directory and the user configuration directory of the macro search, each
    // with a trailing separator (the user directory may be empty).
    void SetProgramDirectory(std::string directory);
    void SetUserDirectory(std::string directory);
    const std::string& ProgramDirectory() const { return programDir_; }
    const std::string& UserDirectory() const { return userDir_; }

    // StackFaultSink: a failed pop stops the run before its next instruction.
    void DeferError(std::uint8_t code) override;
    void NoStackMemory() override;

    AddressSpace addresses;
    ValueStack stack;
    MacroTable macros;
    GlobalStore globals;

    // String registers A (also the parameter register) and B, RETURN_STR, and the shared empty
    // string every STR slot points at until it is created; each registered for far addresses.
    TextStringPtr regA, regB, returnStr, emptyStr;
    FarAddress regAAddress = 0, returnStrAddress = 0, emptyStrAddress = 0;

    std::int32_t returnInt = 0;
    std::string missingName; // at most 40 characters
    std::uint8_t inMacro = 0;
    bool stop = false;
    std::uint8_t pendingError = 0;
    std::uint16_t ctrlBreak = 0;
    std::uint16_t breakCountdown = 20;
    std::int32_t intSwitch = 0;
    int nesting = 0; // RunMacro frames in progress
    // Macro error boxes shown so far, and how many are on the screen now: a window hook that
    // runs macros for every message uses them to stop calling a macro that keeps failing.
    std::uint32_t errorBoxes = 0;
    int errorBoxesOpen = 0;
    // The program counter at which the last run to end stopped.
    std::uint16_t endPc = 0;
    // Nested runs allowed before error 110: the guard that keeps recursion off the end of the
    // machine stack.
    int maxNesting = 200;

    // Loader state: the default library once opened, and how many files were opened.
    DosHandle libraryHandle = kNoHandle;
    std::uint32_t openCount = 0;

    // Debugger information block.
    DebugBlock* debug = nullptr;
    FarAddress debugAddress = 0;

    // Values the runtime keeps for system variables.
    std::string userId;                        // at most 3 characters
    std::array<std::uint16_t, 10> registers{}; // R_AX .. R_FLAGS

    // The run the interpreter is executing (innermost), or null.
    Run* current = nullptr;

    LibraryCalls* libraries = nullptr;
    // The variable storage of runs by nesting depth (index 0 for depth 1), reused by the next
    // run at the same depth.
    std::vector<std::unique_ptr<RunStorage>> runPool;
    // Library calls may be switched off (the interpreter fuzzer does): they then fail with 50.
    bool libraryCallsEnabled = true;

    EngineValues& values;

private:
    RuntimeHost* host_;
    std::string programDir_;
    std::string userDir_;
};

// Shows the macro error box for number with the program counter and title (cut to 16
// characters) and sets the stop flag. For 1000 (the Ctrl-Break question) an answer of No clears
// the stop and Ctrl-Break flags. Returns the stop flag afterwards.
bool ShowMacroError(Runtime& rt, int number, int pc, std::string_view title);

// The text of a macro error number, empty when it has none.
std::string_view MacroErrorText(int number);

// Builds the caption and text of the error box exactly as shown.
void FormatMacroError(int number, int pc, std::string_view title, std::string& caption,
                      std::string& text);

// Runs a macro command line: parse, find or load, run, clean up (see run_macro.cpp).
void RunMacro(Runtime& rt, std::string_view commandLine, bool debug, bool keepResults);
// Runs an entry that the command line commandLine, a macro name without file name or parameters,
// finds in the table: what RunMacro does for such a line once its lookup has found the entry.
void RunFoundMacro(Runtime& rt, MacroEntry& entry, std::string_view commandLine, bool debug,
                   bool keepResults);

// Reads the current buffer's format line into text for EXPAND_TABS; false when the buffer has
// none or holds fixed-length records, whose tabs are not expanded. The part of the engine that
// owns the buffers installs it; without a reader no buffer has a format line.
using FormatLineReader = bool (*)(std::string& text);
void SetFormatLineReader(FormatLineReader reader);
FormatLineReader GetFormatLineReader();

// ParseStr / ParseInt: one parameter out of a parameter string.
std::string ParseStr(std::string_view key, std::string_view source,
                     std::size_t capacity = kMaxString);
std::int32_t ParseInt(std::string_view key, std::string_view source);

} // namespace kov::runtime
