// Holds the installed platform services and the quiet defaults used before installation.
#include "engine/platform/platform.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace kov::platform {
namespace {

class QuietMessages final : public MessageService
{
public:
    void Beep() override {}
    void ShowFatalBox(std::string_view title, std::string_view text) override
    {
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
        std::exit(exitCode);
    }
};

class QuietBreak final : public BreakKey
{
public:
    bool Pressed() override { return false; }
};

class QuietDisplay final : public DisplayNotify
{
public:
    void Progress(std::int32_t, std::int32_t) override {}
    void ProgressEnd() override {}
    void WaitCursor(bool) override {}
};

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

QuietMessages quietMessages;
QuietBreak quietBreak;
QuietDisplay quietDisplay;
ClockTicks clockTicks;
FixedMemory fixedMemory;

Services current{&quietMessages, &quietBreak, &quietDisplay, &clockTicks, &fixedMemory};

} // namespace

const Services& Current()
{
    return current;
}

void Install(const Services& services)
{
    current.messages = services.messages ? services.messages : &quietMessages;
    current.breakKey = services.breakKey ? services.breakKey : &quietBreak;
    current.display = services.display ? services.display : &quietDisplay;
    current.ticks = services.ticks ? services.ticks : &clockTicks;
    current.memory = services.memory ? services.memory : &fixedMemory;
}

} // namespace kov::platform
