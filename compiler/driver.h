// The compiler driver: the command line, compiling one file to disk with its map, list mode
// with its compile, merge and split sections, and the progress and error lines of a run.
#pragma once

#include "compiler/diagnostics.h"
#include "compiler/disk_files.h"
#include "compiler/library.h"
#include "compiler/reader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kov::compiler {

// Fields of the progress dialog by control number.
enum DialogField : int
{
    kFieldFileLabel = 1100,
    kFieldFile = 1101,
    kFieldLineLabel = 1103,
    kFieldLine = 1104,
    kFieldCompilingLabel = 1106,
    kFieldCompiling = 1107,
    kFieldMessageLabel = 1109,
    kFieldMessage = 1110,
    kFieldToLabel = 1112,
    kFieldTo = 1113,
};

inline constexpr const char* kLogHeader = "Kovara for Windows KOVCW Macro Language Compiler V7.00";

// What shows a run: the console prints output lines, the dialog shows fields.
class DriverUi
{
public:
    virtual ~DriverUi() = default;
    // A line that also goes to the log file (progress, errors, warnings).
    virtual void OutputLine(const std::string& line) = 0;
    virtual void SetField(int field, const std::string& text) = 0;
    // Lets the user interface work; true when the user asked to abort.
    virtual bool Pump() = 0;
};

// The settings a command line gives.
struct RunOptions
{
    std::vector<std::string> includePath;
    std::string outputDirectory;
    std::string logFile;
    bool map = false;
    bool noWait = false;
    bool listMode = false;
    bool searchMode = false;
    std::uint32_t searchAddress = 0;
    std::string searchMacro;
    std::string fileArgument;
    std::vector<std::string> predefined;
};

// Splits a list of directories separated by ";".
std::vector<std::string> SplitPathList(const std::string& list);

class Driver : public MessageSink, public ReaderObserver
{
public:
    explicit Driver(DriverUi& ui);

    // Runs the command line (arguments without the program name) with the value of KOVC_INC;
    // returns the exit code: 0, or 2 when an error was reported.
    int Run(const std::vector<std::string>& args, const std::string& includeEnvironment);

    const RunOptions& Options() const { return options_; }
    bool NoWait() const { return options_.noWait; }

    // MessageSink
    void Progress(std::string_view line) override;
    void Report(const Diagnostic& d) override;
    // ReaderObserver
    void FileChanged(const std::string& name, int line) override;
    void LineReached(int line) override;
    bool Pump() override;

private:
    bool ParseArguments(const std::vector<std::string>& args);
    bool CompileFile(const std::string& name);
    bool RunList(const std::string& name);
    std::string InOutputDirectory(const std::string& name) const;

    DriverUi& ui_;
    ErrorReporter errors_;
    RunOptions options_;
    TextFileWriter log_;
    LibraryTools library_;
    bool aborted_ = false;
};

} // namespace kov::compiler
