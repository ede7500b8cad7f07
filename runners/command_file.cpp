// Reads command files and applies their key lines.
#include "runners/command_file.h"

#include <cstdio>

namespace kov::runners {

namespace {

// The keys whose value is kept as text, with the longest value kept.
struct TextKey
{
    char key;
    std::string CommandSettings::*field;
    std::size_t max;
};

constexpr TextKey kTextKeys[] = {
    {'C', &CommandSettings::command, kCommandMax},
    {'O', &CommandSettings::stdoutName, kFileNameMax},
    {'E', &CommandSettings::stderrName, kFileNameMax},
    {'S', &CommandSettings::statusName, kFileNameMax},
    {'W', &CommandSettings::workDir, kFileNameMax},
    {'K', &CommandSettings::keep, kFlagMax},
};

} // namespace

LineEffect ApplyCommandLine(std::string_view line, RunnerKind kind, CommandSettings& settings)
{
    if (line.size() < 3 || line[0] != '/' || line[2] != '=') {
        return LineEffect::Ignored;
    }
    char key = line[1];
    std::string_view value = line.substr(3);
    for (const TextKey& text : kTextKeys) {
        if (text.key == key) {
            (settings.*text.field).assign(value.substr(0, text.max));
            bool exit = key == 'C' && settings.command == kExitCommand;
            return exit ? LineEffect::Exit : LineEffect::Applied;
        }
    }
    if (key != 'R' || !TraitsOf(kind).hasConsoleModeKey) {
        return LineEffect::Ignored;
    }
    // An empty value leaves the mode as it was.
    if (!value.empty()) {
        settings.consoleMode = value[0];
    }
    return LineEffect::Applied;
}

ReadStatus ReadCommandFile(const std::string& path, RunnerKind kind, CommandSettings& settings)
{
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return ReadStatus::NotValid;
    }
    ReadStatus status = ReadStatus::Read;
    std::string line;
    bool more = true;
    while (more) {
        int c = std::fgetc(file);
        if (c == EOF) {
            more = false;
        } else if (c != '\n') {
            line.push_back(static_cast<char>(c));
            continue;
        }
        if (c == EOF && line.empty()) {
            break;
        }
        // A line ending written as CR LF counts the same as LF on every system.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (ApplyCommandLine(line, kind, settings) == LineEffect::Exit) {
            status = ReadStatus::Exit;
            break;
        }
        line.clear();
    }
    std::fclose(file);
    return status;
}

} // namespace kov::runners
