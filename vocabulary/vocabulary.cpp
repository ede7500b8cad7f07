// Expands the vocabulary .def files into tables and builds the reserved-word lookup.
#include "vocabulary/vocabulary.h"

#include "common/short_string.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_map>

namespace kov::vocabulary {
namespace {

// Turns the .def records into constant arrays and answers lookups over them. Each macro defined
// before an include picks the record's columns for one table. Reserved words go into a hash table
// built at compile time, editor commands into a map filled on first use, and operators into chains
// by first character, while key names are scanned in order. Results point into static storage or
// give positions in these arrays, so record order in a .def file matters: it sets the indexes and
// decides which duplicate is found.
constexpr Procedure kProcedures[] = {
#define KOV_PROCEDURE(name, isCommand, page, code, args)                                           \
    {name, isCommand != 0, {page, code}, ParseSignature(args)},
#include "vocabulary/procedures.def"
#undef KOV_PROCEDURE
};

constexpr Function kFunctions[] = {
#define KOV_FUNCTION(name, isConstant, result, page, code, args)                                   \
    {name, isConstant != 0, static_cast<ValueType>(result), {page, code}, ParseSignature(args)},
#include "vocabulary/functions.def"
#undef KOV_FUNCTION
};

constexpr SystemVariable kSystemVariables[] = {
#define KOV_SYSTEM_VARIABLE(name, type, page, load, store)                                         \
    {name, static_cast<ValueType>(type), page, load, store},
#include "vocabulary/system_variables.def"
#undef KOV_SYSTEM_VARIABLE
};

constexpr Operator kOperators[] = {
#define KOV_OPERATOR(text, operand, result, page, code)                                            \
    {text, static_cast<ValueType>(operand), static_cast<ValueType>(result), {page, code}},
#include "vocabulary/operators.def"
#undef KOV_OPERATOR
};

constexpr KeyName kKeyNames[] = {
#define KOV_KEY(name, plain, shift, ctrl, alt, ctrlShift, altShift)                                \
    {name, {plain, shift, ctrl, alt, ctrlShift, altShift}},
#include "vocabulary/keys.def"
#undef KOV_KEY
};

constexpr OperationInfo kOperations[] = {
#define KOV_OPERATION(id, page, code, operands, meaning)                                           \
    {Operation::id, #id, {page, code}, operands, meaning},
#include "vocabulary/operations.def"
#undef KOV_OPERATION
};

constexpr std::size_t kOperatorCount = std::size(kOperators);

// The operator records chained by first character, each chain in table order, so a lookup
// visits only the records that can match and still finds the first that does.
struct OperatorChains
{
    // Index of the first record for each possible first byte, or -1 when no operator starts with
    // it.
    std::array<int, 256> first{};
    // Index of the following record in the same chain, or -1 at its end.
    std::array<int, kOperatorCount> next{};
};

constexpr OperatorChains MakeOperatorChains()
{
    OperatorChains chains;
    chains.first.fill(-1);
    chains.next.fill(-1);
    // Holds the tail of each chain while building, so that appending keeps table order. If records
    // 3 and 7 alone start with the same character, first gives 3, next[3] gives 7 and next[7]
    // stays -1.
    std::array<int, 256> last{};
    last.fill(-1);
    for (std::size_t i = 0; i < kOperatorCount; ++i) {
        // Reads the first character unconditionally, so an operator record needs a non-empty text.
        // The unsigned cast keeps the index within 0 to 255.
        const auto c = static_cast<unsigned char>(kOperators[i].text[0]);
        if (last[c] < 0) {
            chains.first[c] = static_cast<int>(i);
        } else {
            chains.next[static_cast<std::size_t>(last[c])] = static_cast<int>(i);
        }
        last[c] = static_cast<int>(i);
    }
    return chains;
}

constexpr OperatorChains kOperatorChains = MakeOperatorChains();

struct KeywordName
{
    std::string_view name;
    Keyword keyword;
};

// Order carries no meaning here, because the table stores the enumerator's number rather than a
// position.
constexpr KeywordName kKeywords[] = {
    {"#INCLUDE", Keyword::Include},
    {"CALL", Keyword::Call},
    {"GOTO", Keyword::Goto},
    {"WHILE", Keyword::While},
    {"IF", Keyword::If},
    {"KEY_IN", Keyword::KeyIn},
    {"KEY_TO_WINDOW", Keyword::KeyToWindow},
    {"MACRO_TO_KEY", Keyword::MacroToKey},
    {"GLOBAL_TO_KEY", Keyword::GlobalToKey},
    {"CMD_TO_KEY", Keyword::CmdToKey},
    {"UNASSIGN_KEY", Keyword::UnassignKey},
    {"DO", Keyword::Do},
    {"CONTINUE", Keyword::Continue},
    {"FOR", Keyword::For},
    {"SWITCH", Keyword::Switch},
    {"BREAK", Keyword::Break},
    {"WCMD_TO_KEY", Keyword::WcmdToKey},
    {"RETURN", Keyword::Return},
    {"STR_TO_STRUCT", Keyword::StrToStruct},
    {"STRUCT_TO_STR", Keyword::StructToStr},
};

struct SpecialName
{
    std::string_view name;
    WordKind kind;
    SpecialWord word;
};

constexpr SpecialName kSpecialWords[] = {
    {"SVL", WordKind::Address, SpecialWord::Svl},  {"SEG", WordKind::Address, SpecialWord::Seg},
    {"OFS", WordKind::Address, SpecialWord::Ofs},  {"&", WordKind::Address, SpecialWord::AddressOf},
    {"MEMP", WordKind::Memory, SpecialWord::Memp}, {"MEMW", WordKind::Memory, SpecialWord::Memw},
    {"MEMB", WordKind::Memory, SpecialWord::Memb},
};

// A hash of the length and three characters of the spelling (first, middle, last), mixed: the
// words of the language differ there often enough for short probe runs, and a lookup of a
// long name costs no more than one of a short name.
constexpr std::uint32_t WordHash(std::string_view s)
{
    // The reads below need at least one character; the last index would wrap around for an empty
    // name.
    if (s.empty()) {
        return 0;
    }
    auto at = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i]));
    };
    std::uint32_t h = static_cast<std::uint32_t>(s.size()) * 0x9E3779B1u;
    h ^= at(0) * 0x85EBCA77u;
    // For an even length this is the later of the two middle characters: in CALL it is index 2,
    // the first L. A one-character name uses the same character three times.
    h ^= at(s.size() / 2) * 0xC2B2AE3Du;
    h ^= at(s.size() - 1) * 0x27D4EB2Fu;
    // Folds high bits into the low ones, since the table uses just the low 11 bits of the hash as
    // its slot number.
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// The reserved words in an open-addressing table built at compile time, so a lookup costs one
// hash and, for most words, one length and text comparison; no start-up work and no locking.
class ReservedTable
{
public:
    static constexpr std::size_t kSlots = 2048; // a power of two, over twice the word count

    constexpr ReservedTable()
    {
        for (const KeywordName& k : kKeywords) {
            Add(k.name, WordKind::Keyword, static_cast<std::uint16_t>(k.keyword));
        }
        // Plain loops rather than a member template: some compilers do not instantiate one in
        // time for a constant initialiser.
        std::uint16_t index = 0;
        for (const Procedure& p : kProcedures) {
            // The index advances even when Add drops a name that is already present, so the stored
            // value remains the record's position in its own table.
            Add(p.name, WordKind::Procedure, index++);
        }
        index = 0;
        for (const Function& f : kFunctions) {
            Add(f.name, WordKind::Function, index++);
        }
        index = 0;
        for (const SystemVariable& v : kSystemVariables) {
            Add(v.name, WordKind::SystemVariable, index++);
        }
        index = 0;
        for (const Setting& t : kSettings) {
            Add(t.name, WordKind::Setting, index++);
        }
        for (const SpecialName& s : kSpecialWords) {
            Add(s.name, s.kind, static_cast<std::uint16_t>(s.word));
        }
    }

    // Probes slot by slot from the hashed position, wrapping from 2047 to 0, until it meets the
    // word or an empty slot. The hash depends on letter case, so the name must be in upper case to
    // start at the right place.
    const ReservedWord* Find(std::string_view name) const
    {
        for (std::size_t i = WordHash(name) & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
            const Slot& slot = slots_[i];
            // An empty slot is recognized by its null data pointer, which a default string_view
            // has and a name from a literal does not.
            if (slot.name.data() == nullptr) {
                return nullptr;
            }
            if (SameText(slot.name, name)) {
                return &slot.word;
            }
        }
    }

    constexpr std::size_t Count() const { return count_; }

private:
    struct Slot
    {
        std::string_view name{};
        ReservedWord word{WordKind::Keyword, 0};
    };

    // Inserts a word unless it is already there: the first table that names it wins.
    constexpr void Add(std::string_view name, WordKind kind, std::uint16_t value)
    {
        for (std::size_t i = WordHash(name) & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
            Slot& slot = slots_[i];
            if (slot.name.data() == nullptr) {
                slot.name = name;
                slot.word = ReservedWord{kind, value};
                ++count_;
                return;
            }
            if (slot.name == name) {
                return;
            }
        }
    }

    std::array<Slot, kSlots> slots_{};
    std::size_t count_ = 0;
};

constexpr ReservedTable kReservedWords;
// Find stops for an unknown word only at an empty slot, so a full table would make it loop
// forever. With 2048 slots, up to 1024 words pass this check; beyond that, kSlots must grow to the
// next power of two.
static_assert(kReservedWords.Count() * 2 <= ReservedTable::kSlots,
              "the reserved-word table must stay at most half full");

struct CommandHash
{
    std::size_t operator()(std::string_view s) const noexcept { return WordHash(s); }
};

// Editor commands by name, filled once on first use.
class EditorCommands
{
public:
    EditorCommands()
    {
        for (const Procedure& p : kProcedures) {
            if (p.isCommand) {
                // The keys are views of the names in kProcedures, so no text is copied. If two
                // commands share a name, emplace keeps the earlier record.
                commands_.emplace(p.name, &p);
            }
        }
    }

    const Procedure* Find(std::string_view name) const
    {
        auto it = commands_.find(name);
        return it == commands_.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<std::string_view, const Procedure*, CommandHash> commands_;
};

const EditorCommands& Commands()
{
    // Initialization of a local static is thread-safe in C++, so concurrent first calls build the
    // map once.
    static const EditorCommands commands;
    return commands;
}

} // namespace

// The array has static storage, so the span stays valid for the whole run. A ReservedWord of kind
// Procedure holds an index into it; functions, system variables and settings pair with their spans
// in the same way.
std::span<const Procedure> Procedures()
{
    return kProcedures;
}
std::span<const Function> Functions()
{
    return kFunctions;
}
std::span<const SystemVariable> SystemVariables()
{
    return kSystemVariables;
}
std::span<const Setting> Settings()
{
    return kSettings;
}
std::span<const Operator> Operators()
{
    return kOperators;
}
std::span<const KeyName> KeyNames()
{
    return kKeyNames;
}
std::span<const OperationInfo> Operations()
{
    return kOperations;
}

// Returns a pointer into the constant table, which the caller must not free and may keep.
const ReservedWord* FindReservedWord(std::string_view upperName)
{
    return kReservedWords.Find(upperName);
}

const Procedure* FindEditorCommand(std::string_view upperName)
{
    return Commands().Find(upperName);
}

const Operator* FindOperator(std::string_view text, ValueType operandType)
{
    // The chain is chosen by the first character, so an empty text has to be turned away before it
    // is read.
    if (text.empty()) {
        return nullptr;
    }
    for (int i = kOperatorChains.first[static_cast<unsigned char>(text[0])]; i >= 0;
         i = kOperatorChains.next[static_cast<std::size_t>(i)]) {
        const Operator& op = kOperators[i];
        // The same text may appear once for each operand type, so both must match; the cheap type
        // comparison goes first.
        if (op.operandType == operandType && op.text == text) {
            return &op;
        }
    }
    return nullptr;
}

// Works in three steps: normalize the spelling to upper case, strip one combination prefix to
// choose a column, then look up the remaining key name in that column. With a row named A, "a"
// gives its Plain code, while "A" becomes "SHFTA" and gives its Shift code.
std::uint16_t TranslateKeyName(std::string_view written)
{
    std::string name;
    // This test must come before StrUpper, which removes the difference between a typed capital
    // and a small letter.
    if (written.size() == 1 && written[0] >= 'A' && written[0] <= 'Z') {
        name = "SHFT";
    }
    name.append(written);
    StrUpper(name);
    struct Prefix
    {
        std::string_view text;
        KeyColumn column;
    };
    // The longer prefixes must precede the ones they begin with: were CTRL tried first,
    // "CTRLSHFTF1" would leave "SHFTF1" as the key name.
    static constexpr Prefix kPrefixes[] = {{"SHFT", KeyColumn::Shift},
                                           {"CTRLSHFT", KeyColumn::CtrlShift},
                                           {"ALTSHFT", KeyColumn::AltShift},
                                           {"CTRL", KeyColumn::Ctrl},
                                           {"ALT", KeyColumn::Alt}};
    KeyColumn column = KeyColumn::Plain;
    // A view into name, so name must not change from here on.
    std::string_view rest = name;
    for (const Prefix& prefix : kPrefixes) {
        if (rest.starts_with(prefix.text)) {
            rest.remove_prefix(prefix.text.size());
            column = prefix.column;
            break;
        }
    }
    for (const KeyName& key : kKeyNames) {
        if (key.name == rest) {
            // A code of 0 in the chosen column is returned as it is, without falling through to
            // the single-character rule below.
            return key.codes[static_cast<std::size_t>(column)];
        }
    }
    // A single character without a row stands for itself: if "%" has none, the result is 37.
    // Letters arrive here already in upper case.
    if (rest.size() == 1) {
        return static_cast<unsigned char>(rest[0]);
    }
    return 0;
}

} // namespace kov::vocabulary
