// String built-ins: conversion, substrings, search, case, blanks, tabs, file-name parts,
// parameter parsing and the escape conversions.
#include <string>

#include "common/formatting.h"
#include "common/paths.h"
#include "engine/runtime/builtin_args.h"
#include "engine/runtime/dispatch.h"

namespace kov::runtime {

namespace {
FormatLineReader formatLineReader = nullptr;
} // namespace

void SetFormatLineReader(FormatLineReader reader)
{
    formatLineReader = reader;
}

FormatLineReader GetFormatLineReader()
{
    return formatLineReader;
}

namespace {

ValueStack& Stack(Run& run)
{
    return run.rt.stack;
}
std::string PopStr(Run& run, std::uint16_t capacity = kMaxString)
{
    return Stack(run).PopString(capacity);
}
void PushStr(Run& run, std::string_view s)
{
    Stack(run).PushString(s);
}

// STR(i): decimal text.
void BuiltinStr(Run& run)
{
    PushStr(run, std::to_string(PopArg(run)));
}

// VAL(var i, s): converts s into INT slot i; 0, or the position of the first bad character.
void BuiltinVal(Run& run)
{
    const std::string s = PopStr(run);
    const std::int32_t slot = PopArg(run);
    if (run.rt.stop) {
        return;
    }
    std::int32_t* target = IntSlot(run, static_cast<unsigned>(slot));
    if (target == nullptr) {
        return;
    }
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    }
    const std::size_t first = i;
    std::int64_t value = 0;
    const std::int64_t limit = hex ? 0xFFFFFFFFll : (negative ? 2147483648ll : 2147483647ll);
    for (; i < s.size(); ++i) {
        int digit = -1;
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        }
        if (digit < 0) {
            break;
        }
        value = value * (hex ? 16 : 10) + digit;
        if (value > limit) {
            break;
        }
    }
    if (i < s.size() || i == first) {
        *target = 0;
        PushInt(run, static_cast<std::int32_t>(i + 1));
        return;
    }
    const auto u = static_cast<std::uint32_t>(negative ? -value : value);
    *target = static_cast<std::int32_t>(u);
    PushInt(run, 0);
}

// COPY(s, pos, count): substring.
void BuiltinCopy(Run& run)
{
    const std::int32_t count = PopArg(run);
    const std::int32_t pos = PopArg(run);
    Runtime& rt = run.rt;
    Stack(run).PopString(*rt.regA);
    TsSub(*rt.regB, rt.regA->View(), pos, count);
    PushStr(run, rt.regB->View());
}

// STR_INS(ins, s, pos): s with ins inserted before pos.
void BuiltinStrIns(Run& run)
{
    const std::int32_t pos = PopArg(run);
    Runtime& rt = run.rt;
    Stack(run).PopString(*rt.regB);
    Stack(run).PopString(*rt.regA);
    TsInsert(*rt.regB, rt.regA->View(), pos);
    PushStr(run, rt.regB->View());
}

// STR_DEL(s, pos, count): s without count characters at pos.
void BuiltinStrDel(Run& run)
{
    const std::int32_t count = PopArg(run);
    const std::int32_t pos = PopArg(run);
    Runtime& rt = run.rt;
    Stack(run).PopString(*rt.regA);
    TsDelete(*rt.regA, pos, count);
    PushStr(run, rt.regA->View());
}

// POS(sub, s): position of the first occurrence, 0 when absent.
void BuiltinPos(Run& run)
{
    Runtime& rt = run.rt;
    Stack(run).PopString(*rt.regA);
    Stack(run).PopString(*rt.regB);
    PushInt(run, TsPos(rt.regB->View(), rt.regA->View(), 1, rt.regA->Length()));
}

// XPOS(sub, s, start): the same, searching from start.
void BuiltinXpos(Run& run)
{
    const std::int32_t start = PopArg(run);
    Runtime& rt = run.rt;
    Stack(run).PopString(*rt.regA);
    Stack(run).PopString(*rt.regB);
    PushInt(run, start < 1 ? 0 : TsPos(rt.regB->View(), rt.regA->View(), start, rt.regA->Length()));
}

// LENGTH(s).
void BuiltinLength(Run& run)
{
    Runtime& rt = run.rt;
    Stack(run).PopString(*rt.regA);
    PushInt(run, rt.regA->Length());
}

// ASCII(s): code of the first character, 0 for the empty string.
void BuiltinAscii(Run& run)
{
    char c = 0;
    const std::uint16_t n = Stack(run).PopString(&c, 1);
    PushInt(run, n == 1 ? static_cast<unsigned char>(c) : 0);
}

// CHAR(i): one-character string.
void BuiltinChar(Run& run)
{
    const char c = static_cast<char>(PopArg(run));
    PushStr(run, {&c, 1});
}

// STR_CHAR(var s, i): character i of variable s, empty outside it.
void BuiltinStrChar(Run& run)
{
    const std::int32_t i = PopArg(run);
    const std::int32_t slot = PopArg(run);
    if (run.rt.stop) {
        return;
    }
    const std::string_view s = StrSlotText(run, static_cast<unsigned>(slot));
    if (i >= 1 && static_cast<std::size_t>(i) <= s.size()) {
        PushStr(run, s.substr(static_cast<std::size_t>(i - 1), 1));
    } else if (!run.rt.stop) {
        PushStr(run, {});
    }
}

template <void (*Op)(TextString&)> void InPlace(Run& run)
{
    Runtime& rt = run.rt;
    Stack(run).PopString(*rt.regA);
    Op(*rt.regA);
    PushStr(run, rt.regA->View());
}

// CAPS(s), LOWER(s), REMOVE_SPACE(s), SHORTEN_STR(s).
void BuiltinCaps(Run& run)
{
    InPlace<&TsUpper>(run);
}
void BuiltinLower(Run& run)
{
    InPlace<&TsLower>(run);
}
void BuiltinRemoveSpace(Run& run)
{
    InPlace<&TsNormalizeSpaces>(run);
}
void BuiltinShortenStr(Run& run)
{
    InPlace<&TsTrimRight>(run);
}

// PAD_STR(var s, length, pad): pads variable s with pad's first character to length.
void BuiltinPadStr(Run& run)
{
    const auto [slot, length, pad] = PopArgs<IntArg, IntArg, StrArgOf<1>>(run);
    if (run.rt.stop || pad.empty()) {
        return;
    }
    std::string s(StrSlotText(run, static_cast<unsigned>(slot)));
    if (length > 0 && static_cast<std::size_t>(length) > s.size()) {
        s.resize(std::min<std::size_t>(static_cast<std::size_t>(length), kMaxString), pad[0]);
        StoreStrSlot(run, static_cast<unsigned>(slot), s);
    }
}

// TABS_TO_SPACES(var s).
void BuiltinTabsToSpaces(Run& run)
{
    const std::int32_t slot = PopArg(run);
    if (run.rt.stop) {
        return;
    }
    Runtime& rt = run.rt;
    rt.regA->Assign(StrSlotText(run, static_cast<unsigned>(slot)));
    TsTabsToSpaces(*rt.regA);
    StoreStrSlot(run, static_cast<unsigned>(slot), rt.regA->View());
}

// EXPAND_TABS(var s, var column) / CRUNCH_TABS(var s, var column): the in-editing form of a
// line and back, with the column adjusted. Expansion follows the tab stops of the current
// buffer's format line, with filler bytes when TAB_EXPAND is on and spaces when it is off, as a
// line read from the buffer gets them; without a format line the text stays as it is. Taking
// fillers out needs no tab stops.
void TabConversion(Run& run, bool expand)
{
    const std::int32_t columnSlot = PopArg(run);
    const std::int32_t slot = PopArg(run);
    if (run.rt.stop) {
        return;
    }
    std::int32_t* column = IntSlot(run, static_cast<unsigned>(columnSlot));
    if (column == nullptr) {
        return;
    }
    Runtime& rt = run.rt;
    rt.regA->Assign(StrSlotText(run, static_cast<unsigned>(slot)));
    if (rt.stop) {
        return;
    }
    int c = *column;
    if (expand) {
        const FormatLineReader reader = GetFormatLineReader();
        std::string formatLine;
        if (reader == nullptr || !reader(formatLine)) {
            return;
        }
        TsExpandTabs(*rt.regA, formatLine, c, rt.values[SettingId::TAB_EXPAND] != 0);
    } else {
        TsCollapseTabs(*rt.regA, c);
    }
    *column = c;
    StoreStrSlot(run, static_cast<unsigned>(slot), rt.regA->View());
}
void BuiltinExpandTabs(Run& run)
{
    TabConversion(run, true);
}
void BuiltinCrunchTabs(Run& run)
{
    TabConversion(run, false);
}

// File-name parts, names cut to 80 characters.
template <std::string (*Part)(std::string_view)> void PathPart(Run& run)
{
    const std::string s = PopStr(run, 80);
    PushStr(run, Part(s));
}
std::string Expand(std::string_view p)
{
    return PathExpand(p);
}
void BuiltinGetExtension(Run& run)
{
    PathPart<&PathExtension>(run);
}
void BuiltinGetPath(Run& run)
{
    PathPart<&PathDirectory>(run);
}
void BuiltinTruncateExtension(Run& run)
{
    PathPart<&PathDirName>(run);
}
void BuiltinTruncatePath(Run& run)
{
    PathPart<&PathNameExt>(run);
}
void BuiltinFexpand(Run& run)
{
    PathPart<&Expand>(run);
}

// PARSE_STR(key, source), PARSE_INT(key, source), PARSE_HEX_INT(key, source).
using KeyArg = StrArgOf<255>;
void BuiltinParseStr(Run& run)
{
    const auto [key, source] = PopArgs<KeyArg, StrArg>(run);
    PushStr(run, ParseStr(key, source));
}
void BuiltinParseInt(Run& run)
{
    const auto [key, source] = PopArgs<KeyArg, StrArg>(run);
    PushInt(run, ParseInt(key, source));
}
void BuiltinParseHexInt(Run& run)
{
    const auto [key, source] = PopArgs<KeyArg, StrArg>(run);
    PushInt(run, ParseHexInt(ParseStr(key, source, 255)));
}

// VAR_PARSE_STR(key, S# source, S# destination): inline slots, source first.
void BuiltinVarParseStr(Run& run)
{
    const std::uint8_t sourceSlot = ReadByte(run);
    const std::uint8_t destSlot = ReadByte(run);
    const std::string key = PopStr(run, 255);
    if (run.rt.stop) {
        return;
    }
    const std::string value = ParseStr(key, StrSlotText(run, sourceSlot));
    StoreStrSlot(run, destSlot, value);
}

// VAR_PARSE_INT(key, S# source, I# destination).
void BuiltinVarParseInt(Run& run)
{
    const std::uint8_t sourceSlot = ReadByte(run);
    const std::uint8_t destSlot = ReadByte(run);
    const std::string key = PopStr(run, 255);
    if (run.rt.stop) {
        return;
    }
    const std::int32_t value = ParseInt(key, StrSlotText(run, sourceSlot));
    if (std::int32_t* d = IntSlot(run, destSlot)) {
        *d = value;
    }
}

// VAR_REMOVE_STR(key, S# variable): removes the key and its value from the variable.
void BuiltinVarRemoveStr(Run& run)
{
    const std::uint8_t slot = ReadByte(run);
    const std::string key = PopStr(run, 255);
    if (run.rt.stop || key.empty()) {
        return;
    }
    std::string s(StrSlotText(run, slot));
    const char delimiter = key[0];
    const std::string_view rest = std::string_view(key).substr(1);
    for (std::size_t at = s.find(delimiter); at != std::string::npos;
         at = s.find(delimiter, at + 1)) {
        if (std::string_view(s).substr(at + 1, rest.size()) != rest) {
            continue;
        }
        std::size_t end = at + key.size();
        while (end < s.size()) {
            if (s[end] == delimiter) {
                if (end + 1 < s.size() && s[end + 1] == delimiter) {
                    end += 2;
                    continue;
                }
                if (end + 1 < s.size()) {
                    break;
                }
            }
            ++end;
        }
        s.erase(at, end - at);
        StoreStrSlot(run, slot, s);
        return;
    }
}

// HEX_STR(i): upper-case hexadecimal digits.
void BuiltinHexStr(Run& run)
{
    PushStr(run, HexStr(static_cast<std::uint32_t>(PopArg(run))));
}

// CONVERT_STRING(s): backslash, CR, LF, character 255 and tab written as a backslash and the
// letter at the same place in "\CLNT"; RECONVERT_STRING(s) turns the pairs back.
constexpr char kSpecials[] = {'\\', '\r', '\n', static_cast<char>(255), '\t'};
constexpr char kLetters[] = "\\CLNT";
void BuiltinConvertString(Run& run)
{
    const std::string s = PopStr(run);
    std::string out;
    for (const char c : s) {
        int k = -1;
        for (int i = 0; i < 5; ++i) {
            if (c == kSpecials[i]) {
                k = i;
            }
        }
        if (k >= 0) {
            out += '\\';
            out += kLetters[k];
        } else {
            out += c;
        }
    }
    PushStr(run, out);
}
void BuiltinReconvertString(Run& run)
{
    const std::string s = PopStr(run);
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            int k = -1;
            for (int j = 0; j < 5; ++j) {
                if (s[i + 1] == kLetters[j]) {
                    k = j;
                }
            }
            if (k >= 0) {
                out += kSpecials[k];
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    PushStr(run, out);
}

const NamedHandler kBuiltins[] = {
    {"STR", &BuiltinStr},
    {"VAL", &BuiltinVal},
    {"COPY", &BuiltinCopy},
    {"STR_INS", &BuiltinStrIns},
    {"STR_DEL", &BuiltinStrDel},
    {"POS", &BuiltinPos},
    {"XPOS", &BuiltinXpos},
    {"LENGTH", &BuiltinLength},
    {"ASCII", &BuiltinAscii},
    {"CHAR", &BuiltinChar},
    {"STR_CHAR", &BuiltinStrChar},
    {"CAPS", &BuiltinCaps},
    {"LOWER", &BuiltinLower},
    {"REMOVE_SPACE", &BuiltinRemoveSpace},
    {"SHORTEN_STR", &BuiltinShortenStr},
    {"PAD_STR", &BuiltinPadStr},
    {"TABS_TO_SPACES", &BuiltinTabsToSpaces},
    {"EXPAND_TABS", &BuiltinExpandTabs},
    {"CRUNCH_TABS", &BuiltinCrunchTabs},
    {"GET_EXTENSION", &BuiltinGetExtension},
    {"GET_PATH", &BuiltinGetPath},
    {"TRUNCATE_EXTENSION", &BuiltinTruncateExtension},
    {"TRUNCATE_PATH", &BuiltinTruncatePath},
    {"FEXPAND", &BuiltinFexpand},
    {"PARSE_STR", &BuiltinParseStr},
    {"PARSE_INT", &BuiltinParseInt},
    {"PARSE_HEX_INT", &BuiltinParseHexInt},
    {"VAR_PARSE_STR", &BuiltinVarParseStr},
    {"VAR_PARSE_INT", &BuiltinVarParseInt},
    {"VAR_REMOVE_STR", &BuiltinVarRemoveStr},
    {"HEX_STR", &BuiltinHexStr},
    {"CONVERT_STRING", &BuiltinConvertString},
    {"RECONVERT_STRING", &BuiltinReconvertString},
};

} // namespace

std::span<const NamedHandler> StringBuiltins()
{
    return kBuiltins;
}

} // namespace kov::runtime
