// Compiler error numbers and texts, the report of one error or warning, and its formatting.
#pragma once

#include <string>
#include <string_view>

namespace kov::compiler {

// Error numbers the compiler reports. Numbers 106 to 109 cover limits that have no number of
// their own: too many label references, blocks nested too deeply, too many merge inputs,
// expressions nested too deeply.
enum ErrorNumber : int
{
    kErrSyntax = 1,
    kErrExpected = 2,
    kErrSemicolon = 4,
    kErrLabelTooLong = 5,
    kErrTooManyLabels = 6,
    kErrOpenParen = 7,
    kErrComma = 8,
    kErrCloseParen = 9,
    kErrDuplicateLabel = 10,
    kErrVariableExpected = 13,
    kErrLabelNotFound = 14,
    kErrTypeMismatch = 15,
    kErrMacroNameTooLong = 16,
    kErrOutOfVariables = 17,
    kErrStrVariableExpected = 18,
    kErrKeycodeExpected = 24,
    kErrModeExpected = 25,
    kErrBraceNotFound = 27,
    kErrMacroExpected = 28,
    kErrMacroTooBig = 29,
    kWarnMacroFileTwice = 30,
    kErrStringTooLong = 31,
    kErrCommandExpected = 32,
    kErrOperatorExpected = 33,
    kErrMaxStringLength = 34,
    kErrInvalidHex = 35,
    kErrReservedWord = 36,
    kErrNestedInclude = 37,
    kErrBreakPlacement = 38,
    kErrCaseAfterDefault = 39,
    kErrDefaultTwice = 40,
    kErrIdentifierTooLong = 41,
    kErrCommentNotClosed = 42,
    kErrBlockNotClosed = 43,
    kErrEndifWithoutIf = 44,
    kErrElseWithoutIf = 45,
    kErrGlobalTwice = 46,
    kErrStringConstantExpected = 47,
    kErrStrOrIntExpected = 48,
    kErrEndifExpected = 49,
    kErrStructureTwice = 50,
    kErrFieldTwice = 51,
    kErrFieldExpected = 52,
    kErrIntExpressionExpected = 53,
    kErrStructVariableExpected = 54,
    kErrStructNameExpected = 55,
    kErrPrematureEnd = 100,
    kErrFileNotFound = 101,
    kErrOutputFile = 102,
    kErrInvalidDebugPc = 103,
    kErrDebugMacroName = 104,
    kErrNoMemory = 105,
    kErrTooManyLabelRefs = 106,
    kErrNestingTooDeep = 107,
    kErrTooManyMergeInputs = 108,
    kErrExpressionTooDeep = 109,
    kErrTooManyMacros = 110,
    kErrRuntimeErrorFound = 200,
    kErrAborted = 300,
    kErrListOpen = 400,
    kErrListRead = 401,
};

// The fixed text of an error number; empty for numbers whose text is built at the error
// (1, 2 and 14 take the token, the expected text or the label name).
std::string_view ErrorText(int number);

// One reported error or warning with the position of the token it concerns.
struct Diagnostic
{
    std::string file;
    int line = 0;
    int column = 0;
    int number = 0;
    std::string text;
    bool warning = false;
};

// The report line: file "(" line ", " column "): ERROR " number ": " text, or the WARNING
// form; the text is cut to 60 characters and the whole line to 140.
std::string FormatDiagnostic(const Diagnostic& d);

// Receives everything the compiler shows: progress lines and diagnostics. The driver writes
// them to the dialog, the console and the log file.
class MessageSink
{
public:
    virtual ~MessageSink() = default;
    virtual void Progress(std::string_view line) = 0;
    virtual void Report(const Diagnostic& d) = 0;
};

} // namespace kov::compiler

namespace kov::compiler {

// Keeps the error state of a run: the first error is reported, later ones are dropped. Once
// set, the state stays for the rest of the run, so every loop of the compilers stops on it.
class ErrorReporter
{
public:
    explicit ErrorReporter(MessageSink& sink) : sink_(sink) {}

    bool Failed() const { return failed_; }

    // Reports error number with text (its fixed text when empty) at the position, unless an
    // error was already reported. Always returns false, so callers can write
    // "return reporter.Error(...)".
    bool Error(int number, std::string text, const std::string& file, int line, int column);

    // Reports a warning; warnings do not set the error state.
    void Warning(int number, const std::string& file, int line, int column);

    // Marks the run as failed after an error reported in another form (library errors).
    void SetFailed() { failed_ = true; }

    MessageSink& Sink() { return sink_; }

private:
    MessageSink& sink_;
    bool failed_ = false;
};

} // namespace kov::compiler
