// The timer event list: creation, removal and the servicing walk.
#include "engine/shell/timer_list.h"

#include <new>

#include <iterator>

#include "common/alloc_fault.h"

namespace kov::shell {
namespace {

// Tick arithmetic wraps like the 32-bit counter it models.
std::int32_t AddTicks(std::int32_t now, std::uint16_t interval)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) + interval);
}

} // namespace

std::uint16_t TimerList::Insert(Event event, std::int32_t now)
{
    lastId_ = static_cast<std::uint16_t>(lastId_ + 1);
    if (lastId_ == 0) {
        lastId_ = 1;
    }
    event.id = lastId_;
    event.due = AddTicks(now, event.interval);
    // A timer that finds no memory is not made: its id is 0.
    try {
        CheckAllocation();
        events_.push_front(std::move(event));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return lastId_;
}

std::uint16_t TimerList::AddMacro(std::string_view commandLine, std::uint16_t interval,
                                  std::int32_t mode, std::int32_t now)
{
    Event event;
    event.interval = interval;
    event.mode = static_cast<std::uint8_t>(mode & 0xFF);
    try {
        event.commandLine.assign(commandLine.substr(0, 255));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return Insert(std::move(event), now);
}

std::uint16_t TimerList::AddProcedure(Procedure procedure, std::uint16_t interval,
                                      std::int32_t mode, std::int32_t now)
{
    Event event;
    event.interval = interval;
    event.mode = static_cast<std::uint8_t>(mode & 0xFF);
    event.procedure = procedure;
    return Insert(std::move(event), now);
}

void TimerList::Kill(std::uint16_t id)
{
    if (id == 0) {
        return;
    }
    for (auto it = events_.begin(); it != events_.end(); ++it) {
        if (it->id == id) {
            if (!it->busy) {
                events_.erase(it);
            }
            return;
        }
    }
}

void TimerList::Clear()
{
    events_.clear();
    lastId_ = 0;
    serviced_ = false;
}

bool TimerList::Contains(std::uint16_t id) const
{
    for (const Event& e : events_) {
        if (e.id == id) {
            return true;
        }
    }
    return false;
}

void TimerList::Service(std::int32_t now, std::uint8_t keyMode, const CommandRunner& run)
{
    if (serviced_ && now == lastService_) {
        return;
    }
    serviced_ = true;
    lastService_ = now;
    for (auto it = events_.begin(); it != events_.end();) {
        Event& e = *it;
        if (now < e.due) {
            ++it;
            continue;
        }
        // The next due time is set before the busy and mode tests: a skipped occurrence is lost.
        e.due = AddTicks(now, e.interval);
        if (e.busy || (e.mode != kAnyMode && e.mode != keyMode)) {
            ++it;
            continue;
        }
        // A running event cannot be removed, so the iterator stays valid while it runs; the
        // next one is taken only afterwards because the action may remove it.
        e.busy = true;
        if (e.procedure) {
            e.procedure(now);
        } else if (run) {
            const std::string line = e.commandLine;
            run(line);
        }
        e.busy = false;
        it = std::next(it);
    }
}

} // namespace kov::shell
