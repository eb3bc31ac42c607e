#include "screen/virtual_clock.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using screen::VirtualClock;

TEST(VirtualClock, StartsAtItsTimeOfDayAndWrapsAtMidnight) {
    VirtualClock clock(86399.5);
    EXPECT_EQ(clock.now(), 0.0);
    EXPECT_DOUBLE_EQ(clock.clock_seconds(), 86399.5);
    clock.sleep_until(1.0);
    EXPECT_DOUBLE_EQ(clock.clock_seconds(), 0.5);
}

TEST(VirtualClock, APauseEndsAtOnceAndNeverGoesBack) {
    VirtualClock clock(0);
    clock.sleep_until(2.5);
    EXPECT_EQ(clock.now(), 2.5);
    clock.sleep_until(1.0);
    EXPECT_EQ(clock.now(), 2.5);
    EXPECT_TRUE(clock.used_up());  // a pause allows nothing to a look for a key
}

// One look for a key after `allowed` seconds were allowed: where the clock stands after it
// and whether the look reached its deadline.
struct LookCase {
    const char* name;
    double allowed;
    double deadline;
    double now_after;
    bool deadline_reached;
    bool used_up_after;
};

class Looks : public testing::TestWithParam<LookCase> {};

TEST_P(Looks, PassOnlyTheAllowedTime) {
    const LookCase& c = GetParam();
    VirtualClock clock(43200);
    clock.sleep_until(10);
    clock.allow(c.allowed);
    EXPECT_EQ(clock.pass_toward(c.deadline), c.deadline_reached);
    EXPECT_DOUBLE_EQ(clock.now(), c.now_after);
    EXPECT_EQ(clock.used_up(), c.used_up_after);
}

constexpr double never = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Screen, Looks,
    testing::Values(LookCase{"deadline_within_the_allowed_time", 5, 12, 12, true, false},
                    LookCase{"deadline_at_its_end", 5, 15, 15, true, true},
                    LookCase{"allowed_time_ends_first", 5, 20, 15, false, true},
                    LookCase{"no_deadline_uses_all_of_it", 5, never, 15, false, true},
                    LookCase{"deadline_already_past_only_polls", 5, 8, 10, true, false},
                    LookCase{"nothing_allowed", 0, 20, 10, false, true}),
    [](const testing::TestParamInfo<LookCase>& param) { return std::string(param.param.name); });

TEST(VirtualClock, AllowedTimeAddsUpAfterWhatIsStillLeft) {
    VirtualClock clock(0);
    clock.allow(2);
    clock.allow(3);  // queued after the first: 5 seconds in all
    EXPECT_FALSE(clock.pass_toward(never));
    EXPECT_EQ(clock.now(), 5.0);
    clock.sleep_until(7);  // a pause past the allowed time
    clock.allow(1);        // counts from where the clock stands
    EXPECT_FALSE(clock.pass_toward(never));
    EXPECT_EQ(clock.now(), 8.0);
}

}  // namespace
