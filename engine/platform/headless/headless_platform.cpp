// Recording implementations of the platform services for the headless host and the tests.
#include "engine/platform/headless/headless_platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kov::platform::headless {

void RecordingMessages::Beep()
{
    records.push_back({MessageRecord::Kind::Beep, {}, {}});
}

void RecordingMessages::ShowFatalBox(std::string_view title, std::string_view text)
{
    // A string_view need not end in NUL, so the length goes along as the precision, which printf
    // expects as an int.
    std::fprintf(stderr, "%.*s: %.*s\n", int(title.size()), title.data(), int(text.size()),
                 text.data());
    records.push_back({MessageRecord::Kind::Fatal, std::string(title), std::string(text)});
}

void RecordingMessages::ShowWarning(std::string_view title, std::string_view text)
{
    std::fprintf(stderr, "%.*s: %.*s\n", int(title.size()), title.data(), int(text.size()),
                 text.data());
    records.push_back({MessageRecord::Kind::Warning, std::string(title), std::string(text)});
}

bool RecordingMessages::AskYesNo(std::string_view title, std::string_view text)
{
    std::fprintf(stderr, "%.*s: %.*s [%s]\n", int(title.size()), title.data(), int(text.size()),
                 text.data(), questionAnswer ? "Yes" : "No");
    records.push_back({MessageRecord::Kind::Question, std::string(title), std::string(text)});
    return questionAnswer;
}

void RecordingMessages::ShowStatus(std::string_view text)
{
    records.push_back({MessageRecord::Kind::Status, {}, std::string(text)});
}

// std::exit does not return, as [[noreturn]] promises. Static objects are destroyed, but locals of
// the functions still on the call stack are not.
void RecordingMessages::Halt(int exitCode)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(exitCode);
}

std::vector<std::string> RecordingMessages::StatusTexts() const
{
    std::vector<std::string> texts;
    for (const MessageRecord& r : records)
        if (r.kind == MessageRecord::Kind::Status)
            texts.push_back(r.text);
    return texts;
}

// Counts down one poll at a time. After PressAfter(2) the answers are false, false, true and then
// false again; polls counts every call, whatever the answer.
bool ScriptedBreakKey::Pressed()
{
    ++polls;
    if (pollsBeforePress < 0)
        return false;
    if (pollsBeforePress == 0) {
        // Back to the idle value, so that one request gives a single press.
        pollsBeforePress = -1;
        return true;
    }
    --pollsBeforePress;
    return false;
}

namespace {
void Add(RecordingProgress& d, ProgressEvent::Kind kind, std::int32_t a, std::int32_t b)
{
    // The kind's enum value is the index, so counts needs an element for each ProgressEvent::Kind.
    // It goes up even when keepEvents is off, which keeps Count() right without the event list.
    ++d.counts[static_cast<int>(kind)];
    if (d.keepEvents)
        d.events.push_back({kind, a, b});
}
} // namespace

void RecordingProgress::Progress(std::int32_t done, std::int32_t total)
{
    Add(*this, ProgressEvent::Kind::Progress, done, total);
}
void RecordingProgress::ProgressEnd()
{
    Add(*this, ProgressEvent::Kind::ProgressEnd, 0, 0);
}
void RecordingProgress::WaitCursor(bool on)
{
    Add(*this, on ? ProgressEvent::Kind::WaitCursorOn : ProgressEvent::Kind::WaitCursorOff, 0, 0);
}

int RecordingProgress::Count(ProgressEvent::Kind kind) const
{
    return counts[static_cast<int>(kind)];
}

std::uint64_t SystemMemory::AvailableBytes()
{
    if (fixedBytes != 0)
        return fixedBytes;
    // 512 MiB, the answer when /proc/meminfo cannot be opened or has no MemAvailable line.
    std::uint64_t bytes = std::uint64_t(512) << 20;
    if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned long long kib = 0;
            // sscanf gives 1 only when the label matched and a number followed; the other lines of
            // the file give 0 and are passed over.
            if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
                // The kB of /proc/meminfo are units of 1024 bytes, so 2048 kB becomes 2097152.
                bytes = std::uint64_t(kib) * 1024;
                break;
            }
        }
        std::fclose(f);
    }
    return bytes;
}

// Apart from libraries, the record points at this object's own members. The object must therefore
// stay alive and in place for as long as a record taken from it is in use.
platform::Platform HeadlessPlatform::Record()
{
    platform::Platform record;
    record.messages = &messages;
    record.breakKey = &breakKey;
    record.ticks = &ticks;
    record.memory = &memory;
    record.clipboard = &clipboard;
    record.status = &status;
    record.progress = &progress;
    record.views = &views;
    record.frame = &frame;
    record.keyInput = &keyInput;
    record.keyNames = &keyNames;
    record.windowServices = &windowServices;
    record.libraries = &NativeLibraries();
    return record;
}

void HeadlessPlatform::Install()
{
    platform::Install(Record());
}

} // namespace kov::platform::headless
