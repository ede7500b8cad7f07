// The timer event list: macro command lines and procedures that fire at tick intervals, polled
// by whoever runs the message loop.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <string_view>

namespace kov::shell {

// A mode filter that lets an event fire in every key mode.
inline constexpr std::uint8_t kAnyMode = 255;

class TimerList
{
public:
    using Procedure = void (*)(std::int32_t now);
    using CommandRunner = std::function<void(std::string_view commandLine)>;

    // Adds a macro timer at the head of the list, due at now + interval; returns its id
    // (1..65535). The mode filter is the low byte of mode.
    std::uint16_t AddMacro(std::string_view commandLine, std::uint16_t interval, std::int32_t mode,
                           std::int32_t now);
    // Adds a procedure timer that is called with the tick count when it fires.
    std::uint16_t AddProcedure(Procedure procedure, std::uint16_t interval, std::int32_t mode,
                               std::int32_t now);
    // Removes the first event with that id unless it is running; id 0 or an unknown id does
    // nothing.
    void Kill(std::uint16_t id);
    // Removes every event and restarts the id counter (used when the engine is reset).
    void Clear();

    // Fires the events that are due at now, walking from the head: each due event gets its next
    // due time first, then fires unless it is running or its mode filter differs from keyMode.
    // Does nothing when now equals the tick of the previous service.
    void Service(std::int32_t now, std::uint8_t keyMode, const CommandRunner& run);

    std::size_t Count() const { return events_.size(); }
    bool Contains(std::uint16_t id) const;

private:
    struct Event
    {
        std::uint16_t interval = 0;
        std::int32_t due = 0;
        std::uint16_t id = 0;
        std::uint8_t mode = kAnyMode;
        bool busy = false;
        Procedure procedure = nullptr; // set for a procedure timer
        std::string commandLine;       // for a macro timer
    };

    std::uint16_t Insert(Event event, std::int32_t now);

    std::list<Event> events_;
    std::uint16_t lastId_ = 0;
    bool serviced_ = false;
    std::int32_t lastService_ = 0;
};

} // namespace kov::shell
