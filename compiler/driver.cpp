// The compiler driver: command line, single-file compiles to disk, map files and list mode.
#include "compiler/driver.h"

#include "common/buffered_file.h"
#include "common/short_string.h"
#include "compiler/compile.h"
#include "compiler/map_file.h"
#include "compiler/paths_util.h"

namespace kov::compiler {
namespace {

// Runs the compiler from the command line. Run takes the include path from the environment, parses
// the arguments, and then compiles one file or works through a list of compile, merge and split
// sections. The driver is also the message sink and reader observer, so progress and diagnostics
// come back to it and go to the log and the user interface. One error reporter serves parsing,
// compiling and the library, so its first error ends the list loop and decides the exit code.
// Compiled macros stay in memory until a compile has succeeded.
constexpr std::size_t kMaxFileArgument = 80;
constexpr std::size_t kMaxOutputDirectory = 40;
constexpr std::size_t kMaxSearchMacro = 16;
constexpr std::size_t kMaxMapBase = 8;

bool IsOptionStart(char c)
{
#ifdef _WIN32
    return c == '-' || c == '/';
#else
    // A slash cannot start an option here, because absolute paths begin with it.
    return c == '-';
#endif
}

// Writes the macros of one compile to disk: the compiled file is built in a working file
// (".MCC") that replaces the ".MAC" only when the whole file has been written, so that a
// compile that stops on an error leaves the previous compiled file as it was.
class DiskMacroSink : public MacroSink
{
public:
    // Both arguments are kept as references and must outlive the sink.
    DiskMacroSink(const RunOptions& options, MessageSink& messages)
        : options_(options), messages_(messages)
    {}

    bool Begin(const std::string& baseName, std::string& entryFileName) override
    {
        std::string name = UpperCase(baseName);
        if (!HasExtension(name)) {
            name += ".MAC";
        }
        // With the output directory "OUT/", the base name "edit" gives "OUT/EDIT.MAC". A name that
        // has its own directory ignores the output directory.
        output_ = HasDirectory(name) ? name : options_.outputDirectory + name;
        entryFileName = EntryFileName(output_);
        begun_ = true;
        if (options_.map && !options_.searchMode) {
            std::string base = WithoutExtension(NameAndExtension(UpperCase(baseName)));
            // Base "LONGMACROS" gives "LONGMACR.MAP". Unlike the compiled file, the map goes to
            // the output directory even when the base name carries a directory.
            mapName_ = options_.outputDirectory + base.substr(0, kMaxMapBase) + ".MAP";
            // Writing an empty map now shows early whether the file can be created. On failure the
            // name is cleared, so the later write is skipped and the compile goes on without a
            // map.
            if (WriteWholeFile(mapName_, std::vector<std::uint8_t>{}) != 0) {
                messages_.Progress("Error opening " + mapName_);
                mapName_.clear();
            }
        }
        return true;
    }

    bool Add(const MacroDirEntry& entry, const std::vector<std::uint8_t>& code) override
    {
        builder_.Add(entry, code);
        return true;
    }

    // Writes the working file and puts it in place of the output; 0 or a DOS error.
    int Finish()
    {
        // The working file shares the output's directory and base name, so putting it in place is
        // a rename within one directory.
        const std::string working = ReplaceExtension(output_, ".MCC");
        int rc = WriteWholeFile(working, builder_.Parts());
        if (rc == 0) {
            rc = ReplaceFile(working, output_);
        }
        if (rc != 0) {
            Discard();
        }
        return rc;
    }

    // Removes the working file of a failed compile; the previous output stays.
    void Discard()
    {
        // The output name is empty until Begin has run, so an error before that leaves nothing to
        // remove.
        if (!output_.empty()) {
            const std::string working = ReplaceExtension(output_, ".MCC");
            if (FileIsThere(working)) {
                RemoveFile(working);
            }
        }
    }

    bool Begun() const { return begun_; }
    const std::string& Output() const { return output_; }
    const std::string& MapName() const { return mapName_; }

private:
    const RunOptions& options_;
    MessageSink& messages_;
    MacroFileBuilder builder_;
    std::string output_;
    std::string mapName_;
    bool begun_ = false;
};

std::string TrimListLine(std::string line)
{
    // The cast is needed where char is signed: byte 255 would then compare as -1 and never match.
    while (!line.empty() &&
           (line.back() == ' ' || line.back() == '\t' ||
            static_cast<unsigned char>(line.back()) == 255 || line.back() == '\r')) {
        line.pop_back();
    }
    // Upper case lets section headers such as "[merge]" match in any spelling of case.
    return UpperCase(line);
}

} // namespace

std::vector<std::string> SplitPathList(const std::string& list)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    // "A;;B" gives "A" and "B": the empty piece between the semicolons is skipped. An empty list
    // passes through once, adds nothing and ends.
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        if (end > start) {
            out.push_back(list.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

// The reporter gets the driver itself as its sink, so errors return through Report. The library
// shares the reporter, so a failure there is seen by the list loop too.
Driver::Driver(DriverUi& ui) : ui_(ui), errors_(*this), library_(errors_) {}

void Driver::Progress(std::string_view line)
{
    const std::string text(line);
    log_.WriteLine(text);
    ui_.OutputLine(text);
    ui_.SetField(kFieldMessage, text);
}

void Driver::Report(const Diagnostic& d)
{
    const std::string line = FormatDiagnostic(d);
    // The empty strings put a blank line before and after the diagnostic in both the log and the
    // output.
    for (const std::string& l : {std::string(), line, std::string()}) {
        log_.WriteLine(l);
        ui_.OutputLine(l);
    }
    ui_.SetField(kFieldMessage, d.text.substr(0, 60));
}

void Driver::FileChanged(const std::string& name, int line)
{
    ui_.SetField(kFieldFile, name);
    ui_.SetField(kFieldLine, std::to_string(line));
}

void Driver::LineReached(int line)
{
    ui_.SetField(kFieldLine, std::to_string(line));
}

bool Driver::Pump()
{
    // An abort sticks: once it is set, the interface is no longer asked and every later call
    // returns true.
    aborted_ = aborted_ || ui_.Pump();
    return aborted_;
}

std::string Driver::InOutputDirectory(const std::string& name) const
{
    return HasDirectory(name) ? name : options_.outputDirectory + name;
}

// Arguments are upper-cased before they are examined, option values included. Where several file
// arguments are given, the last one is kept.
bool Driver::ParseArguments(const std::vector<std::string>& args)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string arg = UpperCase(args[i]);
        if (arg.size() < 2 || !IsOptionStart(arg[0])) {
            options_.fileArgument = arg.substr(0, kMaxFileArgument);
            continue;
        }
        const char option = arg[1];
        const std::string value = arg.substr(2);
        if (option == 'P') {
            // The cut comes before the separator is added, so the stored directory can be 41
            // characters long. A bare -P leaves it empty, and names are then used without a
            // prefix.
            std::string dir = value.substr(0, kMaxOutputDirectory);
            if (!dir.empty() && !IsSeparator(dir.back())) {
                dir += kSeparator;
            }
            options_.outputDirectory = dir;
        } else if (option == '#') {
            options_.predefined.push_back(value);
        } else if (option == 'M') {
            options_.map = true;
        } else if (option == 'W') {
            options_.noWait = true;
        } else if (option == 'O') {
            // A log that cannot be created does not stop the run; its lines then go only to the
            // interface.
            if (log_.Create(value)) {
                options_.logFile = value;
                log_.WriteLine(kLogHeader);
            }
        } else if (option == 'I') {
            // Replaces the list taken from the environment or from an earlier -I instead of adding
            // to it.
            options_.includePath = SplitPathList(value);
        } else if (option == 'L' && value.empty()) {
            options_.listMode = true;
        } else if (option == 'D') {
            std::uint64_t number = 0;
            // Ten digits are enough for 4294967295, the largest 32-bit address, and cannot
            // overflow the 64-bit sum. "4294967296" passes this test and is refused by the range
            // check below.
            bool valid = !value.empty() && value.size() <= 10;
            for (char c : value) {
                valid = valid && c >= '0' && c <= '9';
                number = valid ? number * 10 + static_cast<unsigned>(c - '0') : number;
            }
            if (!valid || number > 0xFFFFFFFFull) {
                return errors_.Error(kErrInvalidDebugPc, {}, options_.fileArgument, 0, 0);
            }
            if (i + 1 >= args.size()) {
                return errors_.Error(kErrDebugMacroName, {}, options_.fileArgument, 0, 0);
            }
            options_.searchMode = true;
            options_.searchAddress = static_cast<std::uint32_t>(number);
            // Advancing i consumes the macro name, which would otherwise be taken as the file
            // argument on the next pass.
            options_.searchMacro = UpperCase(args[++i]).substr(0, kMaxSearchMacro);
            Progress("Finding RTE in macro " + options_.searchMacro + "...");
        } else {
            // An unknown option ends up as the file argument, and so does -L with anything after
            // it.
            options_.fileArgument = arg.substr(0, kMaxFileArgument);
        }
    }
    return true;
}

bool Driver::CompileFile(const std::string& fileName)
{
    std::string name = fileName;
    if (!HasExtension(name)) {
        name += ".S";
    }
    ui_.SetField(kFieldCompiling, name);
    DiskSources sources;
    DiskMacroSink sink(options_, *this);
    MapWriter map;
    SourceSettings settings;
    settings.includePath = options_.includePath;
    settings.predefined = options_.predefined;
    settings.options.searchMode = options_.searchMode;
    settings.options.searchAddress = options_.searchAddress;
    settings.options.searchMacro = options_.searchMacro;
    settings.observer = this;
    // The map writer is a local that the compile only borrows. Search mode passes none, as it
    // produces no files.
    settings.map = options_.map && !options_.searchMode ? &map : nullptr;
    std::string opened = name;
    bool ok = CompileSource(sources, name, settings, errors_, sink, &opened);
    // Search mode compiles only to find an address, so even a successful run leaves the output
    // untouched. A source that never began an output has no name to write to.
    const bool write = ok && !options_.searchMode && sink.Begun();
    if (write) {
        ui_.SetField(kFieldTo, sink.Output());
        if (sink.Finish() != 0) {
            ok = errors_.Error(kErrOutputFile, {}, opened, 0, 0);
        }
    } else if (!ok) {
        sink.Discard();
    }
    // Also reached after a failed compile, so a map begun by the sink is filled with the lines the
    // writer holds at that point.
    if (!sink.MapName().empty() && !options_.searchMode) {
        WriteTextFile(sink.MapName(), map.Lines());
    }
    if (ok && write) {
        Progress("");
        Progress("Output-file = " + sink.Output());
    }
    return ok;
}

bool Driver::RunList(const std::string& name)
{
    BufferedFileBlock<4096> list{};
    if (BfOpen(name, kModeRead, list, decltype(list)::kSize) != 0) {
        return errors_.Error(kErrListOpen, {}, name, 0, 0);
    }
    UseLineFeedLines(list);
    // Lines before the first header are treated as files to compile.
    enum class Section
    {
        Compile,
        Merge,
        Split
    } section = Section::Compile;
    bool needLibrary = false;
    char buffer[kMaxLineLength + 1];
    int lineNumber = 0;
    while (!errors_.Failed()) {
        int length = 0;
        const int rc = BfReadLine(list, buffer, static_cast<int>(kMaxLineLength), length);
        // The end of the file is also a nonzero result, so it must be tested before the general
        // error check or each list would end in a read error.
        if (rc == kBfEndOfFile) {
            break;
        }
        ++lineNumber;
        if (rc != 0) {
            errors_.Error(kErrListRead, {}, name, lineNumber, 0);
            break;
        }
        const std::string line =
            TrimListLine(std::string(buffer, static_cast<std::size_t>(length)));
        if (line.empty()) {
            continue;
        }
        ui_.SetField(kFieldCompiling, line);
        ui_.SetField(kFieldFile, name);
        if (line == "[COMPILE]" || line == "[MERGE]" || line == "[SPLIT]") {
            // A new header closes the section before it, so a merge still being collected is
            // carried out first. If it fails, the rest of the list is not processed.
            if (library_.HasPendingMerge() && !library_.Merge(true)) {
                break;
            }
            section = line == "[COMPILE]" ? Section::Compile
                      : line == "[MERGE]" ? Section::Merge
                                          : Section::Split;
            // After "[MERGE]" the first name is the library to build and the following ones are
            // its inputs: "ALL", "A", "B" merges A and B into ALL.
            needLibrary = section == Section::Merge;
            ui_.SetField(kFieldCompilingLabel, section == Section::Compile ? "Compile:"
                                               : section == Section::Merge ? "Merge:"
                                                                           : "Split:");
            continue;
        }
        switch (section) {
        case Section::Compile:
            Progress("Compiling " + line);
            Progress("");
            // The result is not needed here, because a failure is kept in the reporter and ends
            // the loop at its next test.
            CompileFile(line);
            break;
        case Section::Merge:
            if (needLibrary) {
                needLibrary = false;
                library_.BeginMerge(InOutputDirectory(line));
                ui_.SetField(kFieldTo, library_.Library());
            } else {
                library_.AddToMerge(InOutputDirectory(line));
            }
            break;
        case Section::Split:
            library_.Split(InOutputDirectory(line));
            break;
        }
    }
    BfClose(list);
    // A merge in the last section has no header after it to trigger it, so it runs here, unless an
    // error came first.
    if (!errors_.Failed() && library_.HasPendingMerge()) {
        library_.Merge(true);
    }
    Progress("Finished.");
    return !errors_.Failed();
}

int Driver::Run(const std::vector<std::string>& args, const std::string& includeEnvironment)
{
    ui_.SetField(kFieldMessage, "Compiling...");
    // Must come before the arguments are parsed, or it would overwrite a path given with -I.
    options_.includePath = SplitPathList(includeEnvironment);
    // Goes to the interface only, as no log is open yet; parsing -O writes the header to the log
    // itself.
    ui_.OutputLine(kLogHeader);
    if (ParseArguments(args)) {
        if (options_.fileArgument.empty()) {
            Progress("Usage: KOVC [-Ppath] [-Iinclude;...] [-Olog] [-#symbol] [-M] [-W] "
                     "[-L] [-Dpc macro] file");
            // The usage text is not a reported error, so the state is set by hand to make the run
            // return 2.
            errors_.SetFailed();
        } else if (options_.listMode) {
            RunList(options_.fileArgument);
        } else {
            CompileFile(options_.fileArgument);
        }
    }
    log_.Close();
    return errors_.Failed() ? 2 : 0;
}

} // namespace kov::compiler
