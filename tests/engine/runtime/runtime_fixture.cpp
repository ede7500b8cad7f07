// Test support for the macro runtime.
#include "tests/engine/runtime/runtime_fixture.h"

#include <atomic>
#include <cstring>
#include <fstream>

#include "engine/runtime/macro_loader.h"
#include "engine/runtime/real48.h"

namespace kov::runtime::testing {

// Builds macro code and macro files byte by byte, runs them and records what the runtime asks of
// its host. The methods of Code append encoded operations and mostly return the same object, so a
// macro reads as one chain. BuildMacFile puts such code behind a directory, and RuntimeTest writes
// the file below a temporary directory that serves as the runtime's program directory. RunCode
// goes the whole way: it writes, loads and runs a macro and keeps its results on the stack.
bool RecordingHost::MacroErrorBox(std::string_view caption, std::string_view text, bool yesNo)
{
    captions.emplace_back(caption);
    texts.emplace_back(text);
    // A box that asks no question returns false, whatever answerYes holds.
    return yesNo ? answerYes : false;
}

bool RecordingHost::BreakPressed()
{
    ++polls;
    // True for a single poll: with the count starting at zero and breakAfterPolls at 3, the third
    // poll reports the break and the fourth no longer does.
    return polls == breakAfterPolls;
}

void RecordingHost::BindMacroKey(std::uint16_t key, std::uint8_t mode, std::string_view macro)
{
    bindings.push_back(std::to_string(key) + "/" + std::to_string(mode) + "/" + std::string(macro));
}

Code::Code(int strs, int ints, int reals, int chars)
{
    // These five bytes precede the first operation, so positions in bytes, such as those given to
    // Patch, include them.
    bytes = {static_cast<std::uint8_t>(strs), static_cast<std::uint8_t>(ints),
             static_cast<std::uint8_t>(reals), static_cast<std::uint8_t>(chars), 0xAA};
}

Code& Code::B(int byte)
{
    bytes.push_back(static_cast<std::uint8_t>(byte));
    return *this;
}

Code& Code::W(int word)
{
    // Low byte first: 0x4800 is written as 00 48.
    B(word & 0xFF);
    return B((word >> 8) & 0xFF);
}

Code& Code::D(std::int32_t value)
{
    // The unsigned copy makes the shift well defined for negative values; -1 becomes four bytes of
    // FF.
    const auto u = static_cast<std::uint32_t>(value);
    W(static_cast<int>(u & 0xFFFF));
    return W(static_cast<int>(u >> 16));
}

Code& Code::Op(vocabulary::Operation op)
{
    const auto n = vocabulary::NumberOf(op);
    // Page 0 is left out, so such operations take one byte and the others two.
    if (n.page != 0) {
        B(n.page);
    }
    return B(n.code);
}

namespace {

void Emit(Code& c, vocabulary::BuiltinNumber n)
{
    if (n.page != 0) {
        c.B(n.page);
    }
    c.B(n.code);
}

} // namespace

Code& Code::Call(std::string_view name)
{
    // Procedures are searched before functions, and the spelling must match exactly. An unknown
    // name fails the test and adds no bytes, but the chain goes on.
    for (const auto& p : vocabulary::Procedures()) {
        if (p.name == name) {
            Emit(*this, p.number);
            return *this;
        }
    }
    for (const auto& f : vocabulary::Functions()) {
        if (f.name == name) {
            Emit(*this, f.number);
            return *this;
        }
    }
    ADD_FAILURE() << "no built-in " << name;
    return *this;
}

Code& Code::Load(std::string_view name)
{
    for (const auto& v : vocabulary::SystemVariables()) {
        if (v.name == name) {
            Emit(*this, v.Load());
            return *this;
        }
    }
    ADD_FAILURE() << "no system variable " << name;
    return *this;
}

Code& Code::Store(std::string_view name)
{
    for (const auto& v : vocabulary::SystemVariables()) {
        if (v.name == name) {
            Emit(*this, v.Store());
            return *this;
        }
    }
    ADD_FAILURE() << "no system variable " << name;
    return *this;
}

Code& Code::Operator(std::string_view text, vocabulary::ValueType type)
{
    // The operand type is part of the lookup, as the same sign can have a different number for
    // each type.
    const vocabulary::Operator* op = vocabulary::FindOperator(text, type);
    if (op == nullptr) {
        ADD_FAILURE() << "no operator " << text;
        return *this;
    }
    Emit(*this, op->number);
    return *this;
}

Code& Code::Int(std::int32_t value)
{
    using vocabulary::Operation;
    // Picks the shortest form that holds the value: 255 is pushed as a byte, 256 as a word, 65536
    // as a dword. Negative values fit neither short range and take the dword too.
    if (value >= 0 && value <= 255) {
        return Op(Operation::PushByte).B(value);
    }
    if (value >= 256 && value <= 65535) {
        return Op(Operation::PushWord).W(value);
    }
    return Op(Operation::PushDword).D(value);
}

Code& Code::Str(std::string_view literal)
{
    // The length is a single byte, so a literal may have at most 255 characters.
    Op(vocabulary::Operation::PushLiteral).B(static_cast<int>(literal.size()));
    for (const char c : literal) {
        B(static_cast<unsigned char>(c));
    }
    return *this;
}

Code& Code::Real(double value)
{
    Real48 r{};
    // A value that does not convert fails the test here rather than later as a wrong result.
    EXPECT_TRUE(RealFromDouble(value, r));
    Op(vocabulary::Operation::LoadReal).B(0);
    for (const std::uint8_t b : r) {
        B(b);
    }
    return *this;
}

Code& Code::End()
{
    return Op(vocabulary::Operation::EndMacro).B(0);
}

void Code::Patch(std::uint16_t at, std::uint16_t value)
{
    // Overwrites two bytes already written, low byte first, so the length and all later positions
    // stay as they are. Both at and at + 1 must lie within bytes.
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::vector<std::uint8_t> BuildMacFile(const std::vector<MacroSpec>& macros)
{
    std::vector<std::uint8_t> file;
    auto u16 = [&](std::uint32_t v) {
        file.push_back(static_cast<std::uint8_t>(v));
        file.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    u16(static_cast<std::uint32_t>(macros.size()));
    // Offsets count from the start of the code area, not of the file. Macros of 10 and 12 bytes
    // get 0 and 10, and a third would get 22.
    std::uint32_t offset = 0;
    for (const MacroSpec& m : macros) {
        std::uint8_t e[41] = {};
        e[0] = static_cast<std::uint8_t>(m.name.size());
        std::memcpy(e + 1, m.name.data(), std::min<std::size_t>(m.name.size(), 16));
        e[17] = 5;
        std::memcpy(e + 18, "X.MAC", 5);
        std::memcpy(e + 30, &offset, 4);
        e[34] = m.flags;
        e[35] = static_cast<std::uint8_t>(m.code.size());
        e[36] = static_cast<std::uint8_t>(m.code.size() >> 8);
        e[37] = m.mark;
        e[38] = m.mode;
        e[39] = static_cast<std::uint8_t>(m.key);
        e[40] = static_cast<std::uint8_t>(m.key >> 8);
        file.insert(file.end(), e, e + 41);
        offset += static_cast<std::uint32_t>(m.code.size());
    }
    // The code must follow in the same order as the entries, because the offsets were summed in
    // that order.
    for (const MacroSpec& m : macros) {
        file.insert(file.end(), m.code.begin(), m.code.end());
    }
    return file;
}

RuntimeTest::RuntimeTest()
{
    static std::atomic<int> counter{0};
    // The counter tells apart the fixtures made in one process. A directory of the same name left
    // by an earlier run is removed before use.
    dir = std::filesystem::temp_directory_path() /
          ("kov-runtime-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "-" + std::to_string(counter++) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "MAC");
    std::string program = dir.string();
    program += static_cast<char>(std::filesystem::path::preferred_separator);
    rt.SetProgramDirectory(program);
    ResetValues();
}

RuntimeTest::~RuntimeTest()
{
    std::error_code ec;
    // The error code overload reports a failed removal without throwing, which matters in a
    // destructor.
    std::filesystem::remove_all(dir, ec);
}

void RuntimeTest::WriteMac(const std::string& fileName, const std::vector<MacroSpec>& macros,
                           const std::filesystem::path& directory)
{
    const std::vector<std::uint8_t> bytes = BuildMacFile(macros);
    // An empty directory argument means the MAC directory. The stream closes on return, so the
    // file is complete before a caller loads it.
    std::ofstream out(directory.empty() ? dir / "MAC" / fileName : directory / fileName,
                      std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void RuntimeTest::RunCode(const Code& code, const std::string& line, std::uint8_t flags)
{
    // The name ends at the first blank: "T /A=1" gives T and the file T.MAC. Without a blank, find
    // returns npos and the whole line is the name.
    std::string name = line.substr(0, line.find(' '));
    WriteMac(name + ".MAC", {{name, code.bytes, flags}});
    // A failed assertion leaves only this function, so the calling test goes on without the macro
    // having run.
    ASSERT_TRUE(LoadMacroFile(rt, name));
    RunMacro(rt, line, false, true);
}

} // namespace kov::runtime::testing
