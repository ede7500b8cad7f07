// Error texts and the formatting of error and warning lines.
#include "compiler/diagnostics.h"

#include <string>

namespace kov::compiler {

// Turns an error number and a position into one report. The reporter fills a Diagnostic, takes the
// fixed text when the caller gives none, and passes it to the sink, which can use FormatDiagnostic
// to get a printable line. The reporter's failed state is shared by errors and warnings: the first
// error sets it, and from then on both are dropped without reaching the sink.
std::string_view ErrorText(int number)
{
    switch (number) {
    case 4:
        return "';' expected";
    case 5:
        return "Label to Long";
    case 6:
        return "To many labels";
    case 7:
        return "'(' Expected";
    case 8:
        return "',' Expected";
    case 9:
        return "')' Expected";
    case 10:
        return "Duplicate label";
    case 13:
        return "Variable expected";
    case 15:
        return "Type Mismatch or Syntax Error";
    case 16:
        return "Macro name must be <= 16 characters long";
    case 17:
        return "Out of variables";
    case 18:
        return "String Variable expected";
    case 24:
        return "Keycode expected";
    case 25:
        return "Mode expected";
    case 27:
        return "} NOT found";
    case 28:
        return "\"macro\" or \"macro_file\" expected";
    case 29:
        return "Macro has exceeded 16K";
    case 30:
        return "macro_file already defined";
    case 31:
        return "String Constant to long";
    case 32:
        return "Kovara command expected";
    case 33:
        return "Operator expected";
    case 34:
        return "Maximum string length is 2048 characters";
    case 35:
        return "Invalid hex constant";
    case 36:
        return "Attempt to define reserved word as variable name";
    case 37:
        return "Include files may NOT be nested.";
    case 38:
        return "Improper placement of \"break\" or \"continue\"";
    case 39:
        return "\"case\" not allowed after \"default\"";
    case 40:
        return "\"default\" already defined";
    case 41:
        return "Identifier too long (> 20 chars)";
    case 42:
        return "Comment not closed";
    case 43:
        return "Block not closed";
    case 44:
        return "#ENDIF without opening #IFDEF,#IFNDEF or #ELSE";
    case 45:
        return "#ELSE without opening #IFDEF or #IFNDEF";
    case 46:
        return "Global variable already defined";
    case 47:
        return "String constant expected";
    case 48:
        return "String or Integer expected";
    case 49:
        return "#ENDIF expected";
    case 50:
        return "Structure already defined";
    case 51:
        return "Field already defined";
    case 52:
        return "Field expected";
    case 53:
        return "Integer expression expected";
    case 54:
        return "Structure variable expected";
    case 55:
        return "Structure name expected";
    case 100:
        return "Premature End of File";
    case 101:
        return "File NOT Found";
    case 102:
        return "Output File Error";
    case 103:
        return "Invalid Debugging PC";
    case 104:
        return "Macro name needed for debugging";
    case 105:
        return "Insufficient memory to complete compile";
    case 106:
        return "Too many label references (more than 2000)";
    case 107:
        return "Blocks nested too deeply (more than 100)";
    case 108:
        return "Too many files to merge (more than 100)";
    case 109:
        return "Expression nested too deeply (more than 200)";
    case 110:
        return "Too many macros in one file (more than 65535)";
    case 200:
        return "Runtime Error Found";
    case 300:
        return "Compile aborted by user";
    case 400:
        return "Error opening list file";
    case 401:
        return "Error reading list file";
    // An unlisted number gives an empty text, not a failure, so its report shows only what the
    // caller supplied.
    default:
        return {};
    }
}

std::string FormatDiagnostic(const Diagnostic& d)
{
    std::string line =
        d.file + "(" + std::to_string(d.line) + ", " + std::to_string(d.column) + "): ";
    if (d.warning) {
        line += "WARNING ";
    } else {
        line += "ERROR " + std::to_string(d.number) + ": ";
    }
    line += d.text.substr(0, 60);
    // A long file name uses up the room of the text: 130 characters of name leave 10 for position
    // and message together. The size test is needed because resize would pad a shorter line with
    // null characters.
    if (line.size() > 140) {
        line.resize(140);
    }
    return line;
}

} // namespace kov::compiler

namespace kov::compiler {

// Because the result is false in both cases, a caller cannot tell from it whether this error was
// shown or dropped after an earlier one.
bool ErrorReporter::Error(int number, std::string text, const std::string& file, int line,
                          int column)
{
    if (failed_) {
        return false;
    }
    // Set before the sink is called, so an error raised while the sink handles this report is
    // dropped instead of being reported inside it.
    failed_ = true;
    Diagnostic d;
    d.file = file;
    d.line = line;
    d.column = column;
    d.number = number;
    // The emptiness test runs before the move, so the caller's text is still intact when it is
    // checked.
    d.text = text.empty() ? std::string(ErrorText(number)) : std::move(text);
    sink_.Report(d);
    return false;
}

// Takes no text of its own, so a number without a fixed text would be reported with an empty
// message. The failed state is read here but not changed, and compiling goes on.
void ErrorReporter::Warning(int number, const std::string& file, int line, int column)
{
    if (failed_) {
        return;
    }
    Diagnostic d;
    d.file = file;
    d.line = line;
    d.column = column;
    d.number = number;
    d.text = std::string(ErrorText(number));
    d.warning = true;
    sink_.Report(d);
}

} // namespace kov::compiler
