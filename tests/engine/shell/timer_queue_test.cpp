// The timer list's firing, busy and mode-filter rules and the command-line queue's order, over a
// clock the tests set.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/shell/command_queue.h"
#include "engine/shell/timer_list.h"

namespace kov::shell {
namespace {

class TimerListTest : public ::testing::Test
{
protected:
    // Services at tick now in key mode and returns the command lines that fired, in order.
    std::vector<std::string> At(std::int32_t now, std::uint8_t mode = 0)
    {
        fired.clear();
        timers.Service(now, mode, [this](std::string_view line) { fired.emplace_back(line); });
        return fired;
    }

    TimerList timers;
    std::vector<std::string> fired;
};

using Lines = std::vector<std::string>;

TEST_F(TimerListTest, FiresWhenDueAndThenEveryInterval)
{
    timers.AddMacro("A", 3, kAnyMode, 10);
    EXPECT_EQ(At(12), Lines{});
    EXPECT_EQ(At(13), Lines{"A"});
    EXPECT_EQ(At(15), Lines{});
    EXPECT_EQ(At(16), Lines{"A"});
    // A late service fires once, and the next period counts from then.
    EXPECT_EQ(At(30), Lines{"A"});
    EXPECT_EQ(At(32), Lines{});
    EXPECT_EQ(At(33), Lines{"A"});
}

TEST_F(TimerListTest, IntervalZeroFiresOncePerTick)
{
    timers.AddMacro("Z", 0, kAnyMode, 5);
    EXPECT_EQ(At(5), Lines{"Z"});
    EXPECT_EQ(At(5), Lines{}); // the same tick is not serviced twice
    EXPECT_EQ(At(6), Lines{"Z"});
    EXPECT_EQ(At(7), Lines{"Z"});
}

TEST_F(TimerListTest, NewestEventFiresFirst)
{
    timers.AddMacro("OLD", 1, kAnyMode, 0);
    timers.AddMacro("NEW", 1, kAnyMode, 0);
    EXPECT_EQ(At(1), (Lines{"NEW", "OLD"}));
}

TEST_F(TimerListTest, ModeFilterSkipsAndLosesOccurrences)
{
    timers.AddMacro("M", 4, 3, 0);
    timers.AddMacro("ANY", 4, kAnyMode, 0);
    // Due at 4 in mode 0: the filtered event is skipped and its due time still moves to 8.
    EXPECT_EQ(At(4, 0), Lines{"ANY"});
    // The mode now matches, but the event is not due again until 8.
    EXPECT_EQ(At(6, 3), Lines{});
    EXPECT_EQ(At(8, 3), (Lines{"ANY", "M"}));
    // Only the low byte of the given mode counts.
    timers.Clear();
    timers.AddMacro("LOW", 0, 0x103, 0);
    EXPECT_EQ(At(1, 3), Lines{"LOW"});
}

TEST_F(TimerListTest, ARunningEventCannotKillItselfButCanKillOthers)
{
    std::uint16_t self = 0;
    std::uint16_t other = 0;
    int runs = 0;
    auto run = [&](std::string_view line) {
        ++runs;
        if (line == "SELF") {
            timers.Kill(self);
            timers.Kill(other);
        }
    };
    other = timers.AddMacro("OTHER", 1, kAnyMode, 0);
    self = timers.AddMacro("SELF", 1, kAnyMode, 0);
    timers.Service(1, 0, run);
    EXPECT_EQ(runs, 1); // OTHER, next in the list, was removed before its turn
    EXPECT_TRUE(timers.Contains(self));
    EXPECT_FALSE(timers.Contains(other));
    // Killed from outside its action, it goes.
    timers.Kill(self);
    EXPECT_EQ(timers.Count(), 0u);
}

TEST_F(TimerListTest, ANestedServiceSkipsTheRunningEvent)
{
    int runs = 0;
    timers.AddMacro("R", 0, kAnyMode, 0);
    timers.Service(1, 0, [&](std::string_view) {
        ++runs;
        timers.Service(2, 0, [&](std::string_view) { ++runs; });
    });
    EXPECT_EQ(runs, 1);
}

TEST_F(TimerListTest, IdsCountFromOneAndSkipZeroWhenTheyWrap)
{
    EXPECT_EQ(timers.AddMacro("A", 1, kAnyMode, 0), 1);
    EXPECT_EQ(timers.AddMacro("B", 1, kAnyMode, 0), 2);
    for (int i = 3; i <= 65535; ++i) {
        timers.AddMacro("C", 1, kAnyMode, 0);
        timers.Kill(static_cast<std::uint16_t>(i));
    }
    EXPECT_EQ(timers.AddMacro("D", 1, kAnyMode, 0), 1);
    timers.Kill(0);
    timers.Kill(999);
    EXPECT_EQ(timers.Count(), 3u);
}

TEST_F(TimerListTest, ProcedureTimersGetTheTick)
{
    static std::int32_t seen = 0;
    timers.AddProcedure([](std::int32_t now) { seen = now; }, 2, kAnyMode, 100);
    At(102);
    EXPECT_EQ(seen, 102);
}

TEST(CommandQueueTest, NewestFirstEmptyIgnoredAndLateArrivalsInTheSamePass)
{
    CommandQueue queue;
    EXPECT_TRUE(queue.HandOver("first.txt"));
    EXPECT_FALSE(queue.HandOver(""));
    EXPECT_TRUE(queue.HandOver("second.txt"));
    std::vector<std::string> seen;
    queue.ProcessAll([&](const std::string& line) {
        seen.push_back(line);
        if (line == "second.txt") {
            queue.HandOver("during.txt");
        }
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"second.txt", "during.txt", "first.txt"}));
    EXPECT_TRUE(queue.Empty());
}

} // namespace
} // namespace kov::shell
