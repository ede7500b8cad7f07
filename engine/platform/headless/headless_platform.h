// Platform services without a window system: they record what the core asked for so that
// tests and the headless engine host can inspect it.
#pragma once

#include "engine/platform/platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kov::platform::headless {

// One message the core showed.
struct MessageRecord
{
    enum class Kind
    {
        Fatal,
        Warning,
        Question,
        Status,
        Beep
    };
    Kind kind;
    std::string title;
    std::string text;
};

// Message boxes become lines on standard error and records; Halt exits the process. Questions
// are answered from `questionAnswer`, which the test or the host sets.
class RecordingMessages final : public MessageService
{
public:
    void Beep() override;
    void ShowFatalBox(std::string_view title, std::string_view text) override;
    void ShowWarning(std::string_view title, std::string_view text) override;
    bool AskYesNo(std::string_view title, std::string_view text) override;
    void ShowStatus(std::string_view text) override;
    [[noreturn]] void Halt(int exitCode) override;

    // The status texts shown so far, oldest first.
    std::vector<std::string> StatusTexts() const;
    std::vector<MessageRecord> records;
    // The answer to every question: true Yes (as a user who wants a runaway macro stopped).
    bool questionAnswer = true;
};

// The break key is pressed when a test says so: after `pollsBeforePress` further polls.
class ScriptedBreakKey final : public BreakKey
{
public:
    bool Pressed() override;
    // Makes the poll after `polls` more polls answer true once; -1 never.
    void PressAfter(int polls) { pollsBeforePress = polls; }
    int pollsBeforePress = -1;
    int polls = 0;
};

// One progress or wait-cursor notification.
struct ProgressEvent
{
    enum class Kind
    {
        Progress,
        ProgressEnd,
        WaitCursorOn,
        WaitCursorOff
    };
    Kind kind;
    std::int32_t a = 0; // progress done
    std::int32_t b = 0; // progress total
};

// Records every progress and wait-cursor notification.
class RecordingProgress final : public ProgressFeedback
{
public:
    void Progress(std::int32_t done, std::int32_t total) override;
    void ProgressEnd() override;
    void WaitCursor(bool on) override;

    // How many events of a kind were recorded.
    int Count(ProgressEvent::Kind kind) const;
    // Recording every progress step costs memory in long runs; tests that only count may
    // switch the record list off and keep the counters.
    bool keepEvents = true;
    std::vector<ProgressEvent> events;
    int counts[4] = {};
};

// A tick counter that moves only when a test advances it.
class ManualTicks final : public TickSource
{
public:
    std::int32_t Ticks() override { return now; }
    std::int32_t now = 0;
};

// The memory the machine reports as available (Linux: MemAvailable of /proc/meminfo), or a
// fixed figure set by a test.
class SystemMemory final : public MemoryStatus
{
public:
    std::uint64_t AvailableBytes() override;
    // When not 0, reported instead of the machine's figure.
    std::uint64_t fixedBytes = 0;
};

// A platform record without a window system, every concern filled: recorded messages, a
// scripted break key, recorded progress, manual ticks, the machine's
// memory, an in-process clipboard, a recording status window, no views or frame, an empty key
// queue, US key names, no window services and the system's libraries. Record() gives the
// record (a member may be replaced before it is installed); Install() makes it current.
class HeadlessPlatform
{
public:
    platform::Platform Record();
    void Install();

    RecordingMessages messages;
    ScriptedBreakKey breakKey;
    RecordingProgress progress;
    ManualTicks ticks;
    SystemMemory memory;
    ProcessClipboard clipboard;
    RecordedStatusWindow status;
    Views views;
    FrameWindow frame;
    KeyInput keyInput;
    UsKeyNames keyNames;
    WindowServices windowServices;
};

} // namespace kov::platform::headless
