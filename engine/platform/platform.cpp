// Holds the platform record in force and the quiet default of each concern.
#include "engine/platform/platform.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace kov::platform {
namespace {

// Messages without a window system: boxes become lines on standard error, while beeps and status
// texts are dropped.
class QuietMessages final : public MessageService
{
public:
    void Beep() override {}
    void ShowFatalBox(std::string_view title, std::string_view text) override
    {
        // The views need not end in a null, so each length is passed as the precision of its text.
        std::fprintf(stderr, "%.*s: %.*s\n", int(title.size()), title.data(), int(text.size()),
                     text.data());
    }
    void ShowWarning(std::string_view title, std::string_view text) override
    {
        ShowFatalBox(title, text);
    }
    void ShowStatus(std::string_view) override {}
    [[noreturn]] void Halt(int exitCode) override
    {
        std::fflush(stderr);
        // Exit runs static destructors, the defaults' included, but does not unwind the callers'
        // locals.
        std::exit(exitCode);
    }
};

class QuietBreak final : public BreakKey
{
public:
    bool Pressed() override { return false; }
};

// Counts 55 ms steps of the steady clock, so setting the system time does not disturb it; 1000 ms
// give 18 ticks. The clock's epoch is unspecified, so only differences between ticks mean
// anything.
class ClockTicks final : public TickSource
{
public:
    std::int32_t Ticks() override
    {
        using namespace std::chrono;
        const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        return static_cast<std::int32_t>(ms / 55);
    }
};

// Without a platform that knows better, the engine assumes 512 MiB are free.
class FixedMemory final : public MemoryStatus
{
public:
    std::uint64_t AvailableBytes() override { return std::uint64_t(512) << 20; }
};

struct Defaults
{
    QuietMessages messages;
    QuietBreak breakKey;
    ClockTicks ticks;
    FixedMemory memory;
    ProcessClipboard clipboard;
    RecordedStatusWindow status;
    ProgressFeedback progress;
    Views views;
    FrameWindow frame;
    KeyInput keyInput;
    UsKeyNames keyNames;
    WindowServices windowServices;
};

Defaults& TheDefaults()
{
    // Built on first use, so even another file's static initialiser can ask for the platform.
    static Defaults defaults;
    return defaults;
}

template <typename T> T* Or(T* given, T& fallback)
{
    return given != nullptr ? given : &fallback;
}

Platform Filled(const Platform& record)
{
    Defaults& d = TheDefaults();
    Platform p;
    // The cast to the interface lets both arguments of Or deduce the same T; members whose default
    // is the interface class itself need none.
    p.messages = Or(record.messages, static_cast<MessageService&>(d.messages));
    p.breakKey = Or(record.breakKey, static_cast<BreakKey&>(d.breakKey));
    p.ticks = Or(record.ticks, static_cast<TickSource&>(d.ticks));
    p.memory = Or(record.memory, static_cast<MemoryStatus&>(d.memory));
    p.clipboard = Or(record.clipboard, static_cast<Clipboard&>(d.clipboard));
    p.status = Or(record.status, static_cast<StatusWindow&>(d.status));
    p.progress = Or(record.progress, d.progress);
    p.views = Or(record.views, d.views);
    p.frame = Or(record.frame, d.frame);
    p.keyInput = Or(record.keyInput, d.keyInput);
    p.keyNames = Or(record.keyNames, static_cast<KeyNameSource&>(d.keyNames));
    p.windowServices = Or(record.windowServices, d.windowServices);
    p.libraries = Or(record.libraries, NativeLibraries());
    return p;
}

Platform& InForce()
{
    // Starts out filled, so the shortcuts can dereference any member before the first Install.
    static Platform current = Filled({});
    return current;
}

} // namespace

const Platform& Current()
{
    return InForce();
}

// Replaces the whole record rather than merging: installing only ticks and then only a clipboard
// puts ticks back to ClockTicks. Only pointers are kept, so the caller's objects must outlive
// their use here. References from Current() see the new record.
void Install(const Platform& record)
{
    InForce() = Filled(record);
}

bool HasWindowSystem()
{
    return InForce().views->Present();
}

// Gives the default clipboard even while another one is installed.
ProcessClipboard& InProcessClipboard()
{
    return TheDefaults().clipboard;
}

RecordedStatusWindow& RecordedStatus()
{
    return TheDefaults().status;
}

} // namespace kov::platform
