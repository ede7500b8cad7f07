// Test support for the macro runtime: a recording host, a builder for code images and compiled
// files, and a fixture with a runtime whose program directory is a fresh temporary folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/runtime/runtime.h"
#include "vocabulary/vocabulary.h"

namespace kov::runtime::testing {

// Records what the runtime shows; answers the Ctrl-Break question as told.
class RecordingHost : public RuntimeHost
{
public:
    bool MacroErrorBox(std::string_view caption, std::string_view text, bool yesNo) override;
    void MessageLine(std::string_view text) override { messages.emplace_back(text); }
    void Beep() override { ++beeps; }
    bool BreakPressed() override;
    void BindMacroKey(std::uint16_t key, std::uint8_t mode, std::string_view macro) override;

    std::vector<std::string> captions;
    std::vector<std::string> texts;
    std::vector<std::string> messages;
    std::vector<std::string> bindings;
    int beeps = 0;
    bool answerYes = true;
    int breakAfterPolls = -1; // press the break key on this poll (counting from 1), -1 never
    int polls = 0;
};

// Assembles the code of one macro: the five header bytes, then operations.
class Code
{
public:
    Code(int strs = 0, int ints = 0, int reals = 0, int chars = 0);

    Code& B(int byte);
    Code& W(int word);
    Code& D(std::int32_t value);
    Code& Op(vocabulary::Operation op);
    // A built-in by its vocabulary name (procedure, function or system variable load/store).
    Code& Call(std::string_view name);
    Code& Load(std::string_view systemVariable);
    Code& Store(std::string_view systemVariable);
    Code& Operator(std::string_view text, vocabulary::ValueType type);
    Code& Int(std::int32_t value);       // the shortest push of a constant
    Code& Str(std::string_view literal); // 116
    Code& Real(double value);            // 27.1 0 r
    Code& End();                         // 8 then 0

    // The offset the next byte will have.
    std::uint16_t Here() const { return static_cast<std::uint16_t>(bytes.size()); }
    // Patches a word at offset.
    void Patch(std::uint16_t at, std::uint16_t value);

    std::vector<std::uint8_t> bytes;
};

struct MacroSpec
{
    std::string name;
    std::vector<std::uint8_t> code;
    std::uint8_t flags = 0;
    std::uint16_t key = 0;
    std::uint8_t mode = 0;
    std::uint8_t mark = 38;
};

// The bytes of a compiled file holding the macros.
std::vector<std::uint8_t> BuildMacFile(const std::vector<MacroSpec>& macros);

class RuntimeTest : public ::testing::Test
{
protected:
    RuntimeTest();
    ~RuntimeTest() override;

    // Writes a compiled file into the program directory (or another directory).
    void WriteMac(const std::string& fileName, const std::vector<MacroSpec>& macros,
                  const std::filesystem::path& directory = {});
    // Loads one macro from a file named after it and runs the line.
    void RunCode(const Code& code, const std::string& line = "T", std::uint8_t flags = 0);
    std::int32_t PopInt() { return rt.stack.PopInt(); }
    std::string PopString() { return rt.stack.PopString(); }

    std::filesystem::path dir;
    RecordingHost host;
    Runtime rt{&host};
};

} // namespace kov::runtime::testing
