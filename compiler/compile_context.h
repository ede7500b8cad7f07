// State shared by the expression and statement compilers while one source file is compiled.
#pragma once

#include "compiler/code_buffer.h"
#include "compiler/prototype_table.h"
#include "compiler/reader.h"
#include "compiler/symbols.h"
#include "vocabulary/compiled_file.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kov::compiler {

class MapWriter;

// Limits of one macro and one file.
inline constexpr std::size_t kMaxLocals = 200;
inline constexpr int kMaxSlotsPerClass = 255;
inline constexpr std::size_t kMaxLabels = 500;
inline constexpr std::size_t kMaxLabelRefs = 2000;
inline constexpr int kMaxBlockDepth = 100;
inline constexpr std::size_t kMaxIdentifier = 20;
inline constexpr std::size_t kCodeBufferSize = 16364;
inline constexpr std::size_t kMaxMacroCode = kCodeBufferSize - 256; // 16108: rejected
inline constexpr int kDefaultStrSize = 254;
inline constexpr int kMaxStrSize = 2048;

// Attribute flags of a directory entry.
using vocabulary::kFlagDump;
using vocabulary::kFlagNoBreak;
using vocabulary::kFlagNoSwap;
using vocabulary::kFlagParams;
using vocabulary::kFlagTrans;
using vocabulary::kFlagTrans2;

// Slot classes of local variables, in the order of the code header bytes.
enum SlotClass
{
    kClassStr = 0,
    kClassInt = 1,
    kClassReal = 2,
    kClassChar = 3
};

// Options of the run that change what a compile does.
struct CompileOptions
{
    bool searchMode = false;
    std::uint32_t searchAddress = 0;
    std::string searchMacro;
};

// One macro being compiled.
struct MacroState
{
    std::string name;
    ValueType result = ValueType::None;
    std::uint8_t flags = 0;
    std::uint8_t mode = 0;
    std::uint16_t key = 0;
    std::vector<LocalVar> locals;
    std::array<int, 4> slotCounts{};
    std::vector<Label> labels;
    std::vector<std::size_t> labelRefs;
    int blockDepth = 0;

    // Starts the next macro, keeping the capacity of the tables (locals keeps room for the
    // most it may hold, so pointers to its entries stay valid while a macro is compiled).
    void Reset(std::string macroName, ValueType macroResult)
    {
        name = std::move(macroName);
        result = macroResult;
        flags = 0;
        mode = 0;
        key = 0;
        locals.clear();
        locals.reserve(kMaxLocals + 1);
        slotCounts = {};
        labels.clear();
        labelRefs.clear();
        blockDepth = 0;
    }
};

// Names declared at the top level of the file.
struct FileState
{
    FileState() { globals.reserve(256); }

    std::string macroFileName;
    PrototypeTable prototypes;
    std::vector<std::string> libraries;
    std::unordered_map<std::string, GlobalVar> globals;
    std::vector<std::string> globalOrder;
    std::map<std::string, StructDef> structs;
    int macroCount = 0;
};

struct CompileContext
{
    CompileContext(Reader& r, const CompileOptions& o) : reader(r), options(o) {}

    Reader& reader;
    const CompileOptions& options;
    CodeBuffer code;
    MacroState macro;
    FileState file;
    MapWriter* map = nullptr;
    bool searchHit = false;

    bool Failed() const { return reader.Errors().Failed(); }
    bool Fail(int number, std::string text = {}) { return reader.Fail(number, std::move(text)); }

    // In search mode, reports error 200 the first time the searched macro's code reaches the
    // searched address; false then.
    bool CheckSearch()
    {
        if (options.searchMode && !searchHit && macro.name == options.searchMacro &&
            code.Size() >= options.searchAddress) {
            searchHit = true;
            return Fail(kErrRuntimeErrorFound);
        }
        return true;
    }

    // The innermost visible local variable of this name.
    const LocalVar* FindLocal(std::string_view name) const
    {
        for (auto it = macro.locals.rbegin(); it != macro.locals.rend(); ++it) {
            if (SameText(it->name, name)) {
                return &*it;
            }
        }
        return nullptr;
    }
};

} // namespace kov::compiler
