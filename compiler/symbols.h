// Names the compiler keeps while compiling: local variables, structures and their fields,
// global variables, labels, and the prototypes of user macros and imported functions.
#pragma once

#include "vocabulary/vocabulary.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kov::compiler {

using vocabulary::ValueType;

// A field of a structure; kind is the field type word's number (1 BYTE ... 8 ASCIIZ).
struct FieldDef
{
    std::string name;
    std::uint8_t kind = 0;
    ValueType valueType = ValueType::Int;
    std::uint16_t offset = 0;
    std::uint16_t elementSize = 0;
    std::uint16_t count = 1;
};

struct StructDef
{
    std::string name;
    std::uint16_t size = 0;
    std::vector<FieldDef> fields;
    const FieldDef* Find(const std::string& field) const
    {
        for (const FieldDef& f : fields) {
            if (f.name == field) {
                return &f;
            }
        }
        return nullptr;
    }
};

// A local variable or parameter of the macro being compiled.
struct LocalVar
{
    std::string name;
    ValueType type = ValueType::Int;
    std::uint8_t slot = 0;
    bool isRef = false;
    int depth = 0;
    const StructDef* structDef = nullptr;
};

struct GlobalVar
{
    ValueType type = ValueType::Int;
    std::string runtimeName;
};

// A declared parameter of a user macro or an imported function.
struct Param
{
    ValueType type = ValueType::Int;
    bool isRef = false;
    bool isVarArgs = false;
    std::uint8_t importKind = 0; // import kinds 20..28
};

// Import kinds of results and parameters.
enum ImportKind : std::uint8_t
{
    kImportVoid = 0,
    kImportPointer = 20,
    kImportAsciiz = 21,
    kImportAsciizPtr = 22,
    kImportByte = 23,
    kImportBytePtr = 24,
    kImportWord = 25,
    kImportWordPtr = 26,
    kImportDword = 27,
    kImportDwordPtr = 28,
};

// The signature of a user macro (prototype or earlier macro header) or of an import.
struct Prototype
{
    std::string fileName; // empty: a macro of this file
    ValueType result = ValueType::None;
    std::vector<Param> params;
    bool isImport = false;
    std::string library;
    std::string exportName;        // pushed when ordinal is 65535
    std::uint16_t ordinal = 65535; // 65535: imported by name
    std::uint8_t resultKind = 0;
};

struct Label
{
    std::string name;
    std::uint16_t offset = 0;
    bool defined = false;
};

} // namespace kov::compiler
